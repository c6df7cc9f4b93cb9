/*
 * Presents a simple sound as a tree row. Everything that touches the tree goes through helper(),
 * and each method that uses it first checks that there is one. The icon and the child concepts
 * come from the one SimpleSoundBuilder, so the row holds no sound data of its own.
 */
#include "simple_sound/simple_sound_item.h"

#include <QtWidgets/QMenu>

#include "jemanager/ref_holder.h"
#include "simple_sound/simple_sound_builder.h"

namespace JEditor {

namespace {

// A bit set, joined with OR; contextMenu() passes it on to choose the standard entries.
constexpr unsigned int kSimpleSoundEntries =
    JObjectHelper::kProperties | JObjectHelper::kDuplicate | JObjectHelper::kDelete;

}  // namespace

SimpleSoundItem::SimpleSoundItem(const J::Concept& concept) : JObjectItemImpl(concept) {}
SimpleSoundItem::SimpleSoundItem(const J::Object& object) : JObjectItemImpl(object) {}
SimpleSoundItem::~SimpleSoundItem() = default;

QString SimpleSoundItem::typeText() { return QStringLiteral("SimpleSound"); }

// The cast only fits the base signature: the picture is the builder's own, so callers must not
// change or delete it.
QPixmap* SimpleSoundItem::pixmap() { return const_cast<QPixmap*>(SimpleSoundBuilder::instance().pixmap()); }

void SimpleSoundItem::populate() {
  if (helper()) helper()->populate(SimpleSoundBuilder::instance().children(object()));
}

bool SimpleSoundItem::expandable() { return true; }

void SimpleSoundItem::returnPressed() {
  if (helper()) helper()->showProperties();
}

Utils::Ref<RefHolder> SimpleSoundItem::contextMenu(QMenu* menu) {
  if (!helper()) return Utils::Ref<RefHolder>();
  const Utils::Ref<RefHolder> holder = helper()->contextMenu(menu);
  // The helper's own entries come first; the separator is left out when there are none, so the
  // menu cannot start with one.
  if (!menu->isEmpty()) menu->addSeparator();
  helper()->addStandardMenuItems(menu, kSimpleSoundEntries, 0);
  return holder;
}

}  // namespace JEditor
