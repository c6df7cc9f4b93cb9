/*
 * Shows a sound as an expandable tree row and hands the work to the row's helper: filling in
 * children, opening the properties and building the context menu. The children and the icon come
 * from SoundBuilder. Without a helper, each of these actions does nothing.
 */
#include "sound/sound_item.h"

#include <QtWidgets/QMenu>

#include "jemanager/ref_holder.h"
#include "sound/sound_builder.h"

namespace JEditor {

namespace {

constexpr unsigned int kSoundEntries = JObjectHelper::kProperties | JObjectHelper::kDuplicate | JObjectHelper::kDelete;

}  // namespace

SoundItem::SoundItem(const J::Concept& concept) : JObjectItemImpl(concept) {}
SoundItem::SoundItem(const J::Object& object) : JObjectItemImpl(object) {}
SoundItem::~SoundItem() = default;

QString SoundItem::typeText() { return QStringLiteral("Sound"); }

QPixmap* SoundItem::pixmap() { return const_cast<QPixmap*>(SoundBuilder::instance().pixmap()); }

void SoundItem::populate() {
  if (helper()) helper()->populate(SoundBuilder::instance().children(object()));
}

bool SoundItem::expandable() { return true; }

void SoundItem::returnPressed() {
  if (helper()) helper()->showProperties();
}

Utils::Ref<RefHolder> SoundItem::contextMenu(QMenu* menu) {
  if (!helper()) return Utils::Ref<RefHolder>();
  const Utils::Ref<RefHolder> holder = helper()->contextMenu(menu);
  // The separator is added only when the helper has already put entries in the menu, so the menu
  // does not start with one.
  if (!menu->isEmpty()) menu->addSeparator();
  helper()->addStandardMenuItems(menu, kSoundEntries, 0);
  return holder;
}

}  // namespace JEditor
