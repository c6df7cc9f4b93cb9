/*
 * Keeps the microphone's type and level, loading and saving them through a property bag. Each
 * setter announces its own value first and then the general changed(). During read() only the
 * latter is held back by loading_, so listeners to changedType and changedVolume also follow a
 * load.
 */
#include "audio/mike_pref.h"

#include "audio/stored_level.h"
#include "jemanager/plugin_tool.h"
#include "prefs/pref_values.h"

namespace JEditor {

MikePref::MikePref() {
  registerWithEditor(this);
}

QString MikePref::name() { return QStringLiteral("Core/Audio/Microphone"); }

void MikePref::read(const Utils::Ref<PropertyBag>& bag) {
  loading_ = true;
  setType(storedUInt(bag, "Type", kHead, kSimple, kHead));
  setVolume(storedLevel(bag, "Volume", 0.0f));
  loading_ = false;
}

Utils::Ref<PropertyBag> MikePref::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setUInt("Type", type_);
  bag->setFloat("Volume", volume_);
  return bag;
}

void MikePref::setType(unsigned int type) {
  // Because kSimple is 0 and the type is unsigned, the upper bound is the only one to test.
  if (type == type_ || type > kHead) return;
  type_ = type;
  emit changedType(type);
  markChanged();
}

void MikePref::setVolume(float level) {
  if (level == volume_) return;
  volume_ = level;
  emit changedVolume(level);
  markChanged();
}

void MikePref::markChanged() {
  if (!loading_) emit changed();
}

}  // namespace JEditor
