/*
 * Shows a transition as a tree row that takes its icon and children from the transition builder
 * and leaves filling the rows and showing the properties to its helper.
 */
#include "transition/transition_item.h"

#include "common/properties_menu.h"
#include "transition/transition_builder.h"

namespace JEditor {

TransitionItem::TransitionItem(const J::Concept& concept) : JObjectItemImpl(concept) {}
TransitionItem::TransitionItem(const J::Object& object) : JObjectItemImpl(object) {}
TransitionItem::~TransitionItem() = default;

QString TransitionItem::typeText() { return QStringLiteral("Transition"); }

QPixmap* TransitionItem::pixmap() { return const_cast<QPixmap*>(TransitionBuilder::instance()->pixmap()); }

void TransitionItem::populate() {
  // The children are computed afresh at each call; without a helper the builder is not even asked.
  if (helper()) helper()->populate(TransitionBuilder::instance()->children(object()));
}

bool TransitionItem::expandable() { return true; }

void TransitionItem::returnPressed() {
  if (helper()) helper()->showProperties();
}

Utils::Ref<RefHolder> TransitionItem::contextMenu(QMenu* menu) { return propertiesMenu(helper(), menu); }

}  // namespace JEditor
