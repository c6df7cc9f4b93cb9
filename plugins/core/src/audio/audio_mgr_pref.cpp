/*
 * Holds the audio settings and turns each real change into signals. A setter ignores an equal or
 * refused value, otherwise stores it, emits the signal of that setting and then the page's general
 * changed(). read() goes through the same setters, so listeners hear of loaded values too, but
 * changed() is held back while it runs.
 */
#include "audio/audio_mgr_pref.h"

#include "audio/audio_driver.h"
#include "audio/stored_level.h"
#include "jemanager/plugin_tool.h"
#include "prefs/pref_values.h"

namespace JEditor {

AudioMgrPref::AudioMgrPref() : driver_(QString::fromUtf8(DX8AudioDriver::kName)) {
  registerWithEditor(this);
}

QStringList AudioMgrPref::speakerTypeNames() {
  // The position in this list is the number that is stored, from 0 for Stereo to 5 for 5.1, so
  // reordering it would change what saved settings mean. Its length also bounds setSpeakerType().
  return {QStringLiteral("Stereo"), QStringLiteral("Headphones"), QStringLiteral("Mono"), QStringLiteral("Quad"),
          QStringLiteral("Surround"), QStringLiteral("5.1")};
}

QString AudioMgrPref::name() { return QStringLiteral("Core/Audio"); }

void AudioMgrPref::read(const Utils::Ref<PropertyBag>& bag) {
  loading_ = true;
  setEnabled(storedBool(bag, "EnableAudio", true));
  QString driver;
  // A missing or blank driver falls back to DX8; surrounding spaces are trimmed, since the builder
  // is looked up by its exact name.
  setDriver(bag && bag->getString("SoundDriver", driver) && !driver.trimmed().isEmpty()
                ? driver.trimmed()
                : QString::fromUtf8(DX8AudioDriver::kName));
  const unsigned int types = static_cast<unsigned int>(speakerTypeNames().size());
  setSpeakerType(storedUInt(bag, "SpeakerType", 0, 0, types - 1));
  setCacheSize(storedUInt(bag, "CacheSize", kDefaultCacheSize, 1, kMostCacheSize));
  setMasterVolume(storedLevel(bag, "MasterVolume", 0.0f));
  setAmbientVolume(storedLevel(bag, "AmbientVolume", 0.0f));
  loading_ = false;
}

Utils::Ref<PropertyBag> AudioMgrPref::write() {
  // The keys and value types must match those in read(), or a saved setting comes back as its
  // default.
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setBool("EnableAudio", enabled_);
  bag->setString("SoundDriver", driver_.toUtf8().constData());
  bag->setUInt("SpeakerType", speakerType_);
  bag->setUInt("CacheSize", cacheSize_);
  bag->setFloat("MasterVolume", masterVolume_);
  bag->setFloat("AmbientVolume", ambientVolume_);
  return bag;
}

void AudioMgrPref::setEnabled(bool on) {
  if (on == enabled_) return;
  // The value is stored before the signal goes out because the audio manager's slots read it back
  // through the getters.
  enabled_ = on;
  emit changedEnabled(on);
  markChanged();
}

void AudioMgrPref::setDriver(const QString& driver) {
  if (driver == driver_ || driver.isEmpty()) return;
  driver_ = driver;
  emit changedDriver(driver);
  markChanged();
}

void AudioMgrPref::setSpeakerType(unsigned int type) {
  if (type == speakerType_ || type >= static_cast<unsigned int>(speakerTypeNames().size())) return;
  speakerType_ = type;
  emit changedSpeakerType(type);
  markChanged();
}

void AudioMgrPref::setCacheSize(unsigned int megabytes) {
  // With 64 set, 0 or 1025 leaves 64 and emits nothing, while 1024 is taken.
  if (megabytes == cacheSize_ || megabytes == 0 || megabytes > kMostCacheSize) return;
  cacheSize_ = megabytes;
  emit changedCacheSize(megabytes);
  markChanged();
}

void AudioMgrPref::setMasterVolume(float level) {
  if (level == masterVolume_) return;
  masterVolume_ = level;
  emit changedMasterVolume(level);
  markChanged();
}

void AudioMgrPref::setAmbientVolume(float level) {
  if (level == ambientVolume_) return;
  ambientVolume_ = level;
  emit changedAmbientVolume(level);
  markChanged();
}

void AudioMgrPref::markChanged() {
  // Loading is not an edit, so it does not report the page as changed.
  if (!loading_) emit changed();
}

}  // namespace JEditor
