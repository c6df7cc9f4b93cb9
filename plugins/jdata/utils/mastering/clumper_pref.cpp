/*
 * Holds the mastering tool's settings and carries them to and from a property bag. The limits are
 * read through effective(), which picks either the stored Custom values or a row of a constant
 * table, so the Custom values survive a switch to a named platform and back. Setters drop a value
 * that is already set, and loading_ holds back changed() while a bag is read or the defaults are
 * applied.
 */
#include "mastering/clumper_pref.h"

#include <array>

#include "jemanager/plugin_tool.h"

namespace JEditor {

namespace {

// read() and write() share these keys, so changing one leaves values saved under the old key
// unread.
const char* const kFlags = "Flags";
const char* const kPlatformType = "PlatformType";
const char* const kAccessSpeed = "AccessSpeed";
const char* const kMemoryLimit = "MemoryLimit";
const char* const kVideoMemoryLimit = "VideoMemoryLimit";

// Indexed by PlatformType, so the order must follow the enum: PlayStation2 is 2 and takes the
// third name.
const std::array<const char*, ClumperPref::kPlatformCount> kPlatformNames = {"Custom", "PC", "PlayStation 2", "Xbox",
                                                                             "Xbox Debug Kit"};

}  // namespace

QString ClumperPref::platformName(unsigned int type) {
  return type < kPlatformCount ? QString::fromLatin1(kPlatformNames[type]) : QStringLiteral("<error>");
}

ClumperPref::PlatformType ClumperPref::platformFromName(const QString& name) {
  for (unsigned int type = 0; type < kPlatformCount; ++type) {
    if (name == QLatin1String(kPlatformNames[type])) return static_cast<PlatformType>(type);
  }
  return Custom;
}

// The table is static, so the returned reference stays good after the call. A type outside it,
// such as 7, gets the Custom row of zeros instead of reading past the end.
const ClumperPref::Limits& ClumperPref::platformDefaults(unsigned int type) {
  static const std::array<Limits, kPlatformCount> table = {{
      {0, 0, 0},
      {500, 32768, 32768},
      {500, 20480, 4096},
      {500, 32768, 32768},
      {2500, 98304, 98304},
  }};
  return type < kPlatformCount ? table[type] : table[Custom];
}

ClumperPref::ClumperPref() {
  setDefaults();
  registerWithEditor(this);
}

QString ClumperPref::name() { return QStringLiteral("Core/Utilities/Mastering Tool"); }

Utils::Ref<PrefsPage> ClumperPref::createPage() { return Utils::Ref<PrefsPage>(); }

void ClumperPref::read(const Utils::Ref<PropertyBag>& bag) {
  if (!bag) {
    setDefaults();
    return;
  }
  // Set for the whole loop, so that restoring saved values does not signal changed() as if the
  // user had edited them. Keys that match none of the names are skipped.
  loading_ = true;
  for (const Utils::Ref<PropertyBagIterator> entry = bag->iterator(); entry->valid(); entry->next()) {
    const QString key = entry->key();
    if (key == QLatin1String(kFlags)) {
      setFlags(entry->uintValue());
    } else if (key == QLatin1String(kPlatformType)) {
      setPlatformType(static_cast<PlatformType>(entry->uintValue()));
    } else if (key == QLatin1String(kAccessSpeed)) {
      setAccessSpeed(entry->uintValue());
    } else if (key == QLatin1String(kMemoryLimit)) {
      setMemoryLimit(entry->uintValue());
    } else if (key == QLatin1String(kVideoMemoryLimit)) {
      setVideoMemoryLimit(entry->uintValue());
    }
  }
  loading_ = false;
}

Utils::Ref<PropertyBag> ClumperPref::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setUInt(kFlags, flags_);
  bag->setUInt(kPlatformType, platformType_);
  bag->setUInt(kAccessSpeed, custom_.accessSpeed);
  bag->setUInt(kMemoryLimit, custom_.memoryLimit);
  bag->setUInt(kVideoMemoryLimit, custom_.videoMemoryLimit);
  return bag;
}

void ClumperPref::setDefaults() {
  loading_ = true;
  setFlags(kDefaultFlags);
  setPlatformType(PC);
  loading_ = false;
}

const ClumperPref::Limits& ClumperPref::effective() const {
  return platformType_ == Custom ? custom_ : platformDefaults(platformType_);
}

uint32_t ClumperPref::accessSpeed() const { return effective().accessSpeed; }

uint32_t ClumperPref::memoryLimit() const { return effective().memoryLimit; }

uint32_t ClumperPref::videoMemoryLimit() const { return effective().videoMemoryLimit; }

void ClumperPref::setShowEssential(bool on) { setFlag(kShowEssential, on); }

void ClumperPref::setShowLuxury(bool on) { setFlag(kShowLuxury, on); }

void ClumperPref::setShowNonDuplicate(bool on) { setFlag(kShowNonDuplicate, on); }

void ClumperPref::setShowDuplicate(bool on) { setFlag(kShowDuplicate, on); }

void ClumperPref::setShowGrouped(bool on) { setFlag(kShowGrouped, on); }

// With the default flags, 23, turning luxury (2) off gives 21 and turning duplicates (8) on gives
// 31; the other bits stay as they are.
void ClumperPref::setFlag(uint32_t flag, bool on) { setFlags(on ? flags_ | flag : flags_ & ~flag); }

// For new flags store() emits changed() first, unless loading, and changedFlags follows in either
// case.
void ClumperPref::setFlags(unsigned int flags) {
  if (flags == flags_) return;
  store(flags_, flags);
  emit changedFlags(flags_);
}

void ClumperPref::setPlatformType(PlatformType type) {
  if (type == platformType_) return;
  platformType_ = type;
  if (!loading_) emit changed();
}

void ClumperPref::setAccessSpeed(unsigned int kilobytesPerSecond) {
  if (kilobytesPerSecond != custom_.accessSpeed) store(custom_.accessSpeed, kilobytesPerSecond);
}

void ClumperPref::setMemoryLimit(unsigned int kilobytes) {
  if (kilobytes != custom_.memoryLimit) store(custom_.memoryLimit, kilobytes);
}

void ClumperPref::setVideoMemoryLimit(unsigned int kilobytes) {
  if (kilobytes != custom_.videoMemoryLimit) store(custom_.videoMemoryLimit, kilobytes);
}

void ClumperPref::store(uint32_t& field, uint32_t value) {
  field = value;
  if (!loading_) emit changed();
}

}  // namespace JEditor
