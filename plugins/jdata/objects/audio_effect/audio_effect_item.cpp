/*
 * Presents one audio effect in the tree. Opening the properties and building the menu are left to
 * the helper from the base class, and both do nothing when there is none.
 */
#include "audio_effect/audio_effect_item.h"

#include <QtWidgets/QMenu>

#include "audio_effect/audio_effect_builder.h"
#include "jemanager/ref_holder.h"

namespace JEditor {

namespace {

// These are the only standard entries an effect's menu asks for.
constexpr unsigned int kEffectEntries = JObjectHelper::kProperties | JObjectHelper::kDuplicate | JObjectHelper::kDelete;

}  // namespace

AudioEffectItem::AudioEffectItem(const J::Concept& concept) : JObjectItemImpl(concept) {}
AudioEffectItem::AudioEffectItem(const J::Object& object) : JObjectItemImpl(object) {}
AudioEffectItem::~AudioEffectItem() = default;

QString AudioEffectItem::typeText() { return QStringLiteral("AudioEffect"); }

// The const is cast away only to fit the interface; the pixmap is the builder's and shared by all
// rows.
QPixmap* AudioEffectItem::pixmap() { return const_cast<QPixmap*>(AudioEffectBuilder::instance().pixmap()); }

void AudioEffectItem::populate() {}

bool AudioEffectItem::expandable() { return false; }

void AudioEffectItem::returnPressed() {
  if (helper()) helper()->showProperties();
}

Utils::Ref<RefHolder> AudioEffectItem::contextMenu(QMenu* menu) {
  if (!helper()) return Utils::Ref<RefHolder>();
  const Utils::Ref<RefHolder> holder = helper()->contextMenu(menu);
  // The helper's own entries come first, and the separator is added only if the menu holds
  // something by then.
  if (!menu->isEmpty()) menu->addSeparator();
  helper()->addStandardMenuItems(menu, kEffectEntries, 0);
  return holder;
}

}  // namespace JEditor
