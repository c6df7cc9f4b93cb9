/*
 * Adapts the instance row to transition instances with its own type label, its builder's icon and
 * a refusal to be created; all other behaviour comes from InstanceItemBase.
 */
#include "transition_instance/transition_instance_item.h"

#include "transition_instance/transition_instance_builder.h"

namespace JEditor {

TransitionInstanceItem::TransitionInstanceItem(const J::Concept& concept) : InstanceItemBase(concept) {}
TransitionInstanceItem::TransitionInstanceItem(const J::Object& object) : InstanceItemBase(object) {}
TransitionInstanceItem::~TransitionInstanceItem() = default;

QString TransitionInstanceItem::typeText() { return QStringLiteral("TransitionInstance"); }

QPixmap* TransitionInstanceItem::pixmap() {
  // The cast only meets the interface's non-const return type.
  return const_cast<QPixmap*>(TransitionInstanceBuilder::instance().pixmap());
}

bool TransitionInstanceItem::isCreatable() { return false; }

}  // namespace JEditor
