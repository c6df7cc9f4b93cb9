/*
 * Holds the DX8 driver's settings and carries them to and from a property bag. Loading and page
 * edits share the same setters, which ignore a value equal to the kept one, and the numeric ones
 * also ignore a value out of range. A value that is taken emits changed(), except while read() has
 * loading_ raised, so loading is not mistaken for an edit.
 */
#include "audio/dx8_pref.h"

#include "prefs/pref_values.h"

namespace JEditor {

namespace {

constexpr unsigned int kLeastRate = 8000;
constexpr unsigned int kMostRate = 192000;
constexpr unsigned int kMostVoiceCount = 256;

bool depthAllowed(unsigned int depth) { return depth == 8 || depth == 16; }

}  // namespace

// Position equals number: kNormal is 0 and kPriority is 1.
QStringList DX8Pref::coopLevelNames() { return {QStringLiteral("Normal"), QStringLiteral("Priority")}; }

QString DX8Pref::name() { return QStringLiteral("Core/Audio/DX8"); }

void DX8Pref::read(const Utils::Ref<PropertyBag>& bag) {
  loading_ = true;
  QString device;
  // A null bag or a missing key gives the empty name, which stands for the system's default
  // device.
  setDevice(bag && bag->getString("Device", device) ? device : QString());
  setCoopLevel(storedUInt(bag, "CoopLevel", kNormal, kNormal, kPriority));
  setRate(storedUInt(bag, "Rate", kDefaultRate, kLeastRate, kMostRate));
  // The bounds alone would let a stored 12 through, so depthAllowed checks again and turns it into
  // the default, 16.
  const unsigned int depth = storedUInt(bag, "BitDepth", kDefaultBitDepth, 8, 16);
  setBitDepth(depthAllowed(depth) ? depth : kDefaultBitDepth);
  setVoiceCount(storedUInt(bag, "VoiceCount", kDefaultVoiceCount, 1, kMostVoiceCount));
  loading_ = false;
}

Utils::Ref<PropertyBag> DX8Pref::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setString("Device", device_.toUtf8().constData());
  bag->setUInt("CoopLevel", coopLevel_);
  bag->setUInt("Rate", rate_);
  bag->setUInt("BitDepth", bitDepth_);
  bag->setUInt("VoiceCount", voiceCount_);
  return bag;
}

void DX8Pref::setDevice(const QString& device) {
  if (device == device_) return;
  device_ = device;
  markChanged();
}

void DX8Pref::setCoopLevel(unsigned int level) { update(coopLevel_, level, level <= kPriority); }

void DX8Pref::setRate(unsigned int rate) { update(rate_, rate, rate >= kLeastRate && rate <= kMostRate); }

void DX8Pref::setBitDepth(unsigned int depth) { update(bitDepth_, depth, depthAllowed(depth)); }

void DX8Pref::setVoiceCount(unsigned int count) { update(voiceCount_, count, count >= 1 && count <= kMostVoiceCount); }

// Takes the field by reference, so one routine serves all four numbers.
void DX8Pref::update(unsigned int& kept, unsigned int value, bool allowed) {
  if (value == kept || !allowed) return;
  kept = value;
  markChanged();
}

void DX8Pref::markChanged() {
  if (!loading_) emit changed();
}

}  // namespace JEditor
