/*
 * Passes construction to the instance row and supplies the type text and icon, and reports the row
 * as creatable.
 */
#include "fx_instance/fx_instance_item.h"

#include "fx_instance/fx_instance_builder.h"

namespace JEditor {

FXInstanceItem::FXInstanceItem(const J::Concept& concept) : InstanceItemBase(concept) {}
FXInstanceItem::FXInstanceItem(const J::Object& object) : InstanceItemBase(object) {}
FXInstanceItem::~FXInstanceItem() = default;

QString FXInstanceItem::typeText() { return QStringLiteral("FxInstance"); }
// The builder's icon is const; the cast only fits it to the return type.
QPixmap* FXInstanceItem::pixmap() { return const_cast<QPixmap*>(FXInstanceBuilder::instance().pixmap()); }
bool FXInstanceItem::isCreatable() { return true; }

}  // namespace JEditor
