/*
 * Supplies a plain instance's row text, icon and creatability on top of InstanceItemBase.
 */
#include "instance/instance_item.h"

#include "instance/instance_builder.h"

namespace JEditor {

InstanceItem::InstanceItem(const J::Concept& concept) : InstanceItemBase(concept) {}
InstanceItem::InstanceItem(const J::Object& object) : InstanceItemBase(object) {}
InstanceItem::~InstanceItem() = default;

QString InstanceItem::typeText() { return QStringLiteral("Instance"); }
// The cast only fits the signature; the pixmap is the builder's, not the caller's to change.
QPixmap* InstanceItem::pixmap() { return const_cast<QPixmap*>(InstanceBuilder::instance().pixmap()); }
bool InstanceItem::isCreatable() { return true; }

}  // namespace JEditor
