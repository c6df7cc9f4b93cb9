/*
 * Supplies the label, icon and creatable flag of a sound instance's row; everything else comes
 * from the instance base.
 */
#include "sound_instance/sound_instance_item.h"

#include "sound_instance/sound_instance_builder.h"

namespace JEditor {

SoundInstanceItem::SoundInstanceItem(const J::Concept& concept) : InstanceItemBase(concept) {}
SoundInstanceItem::SoundInstanceItem(const J::Object& object) : InstanceItemBase(object) {}
SoundInstanceItem::~SoundInstanceItem() = default;

QString SoundInstanceItem::typeText() { return QStringLiteral("SoundInstance"); }

QPixmap* SoundInstanceItem::pixmap() {
  // The row interface wants a non-const pointer, but this is the builder's shared icon and must
  // not be modified.
  return const_cast<QPixmap*>(SoundInstanceBuilder::instance().pixmap());
}

bool SoundInstanceItem::isCreatable() { return true; }

}  // namespace JEditor
