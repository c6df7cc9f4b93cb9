// The mastering tool's settings, kept from one run of the editor to the next under the application preference
// "Core/Utilities/Mastering Tool" (no page: the tool's dialog edits them): the object list's filter flags, the
// target platform and the Custom platform's limits, with the table of the named platforms' limits.
#pragma once

#include <cstdint>

#include "jemanager/prefs_page.h"

namespace JEditor {

class ClumperPref : public AppPrefsPageBuilder {
  Q_OBJECT

 public:
  enum PlatformType : unsigned int { Custom = 0, PC = 1, PlayStation2 = 2, Xbox = 3, XboxDebugKit = 4 };
  static constexpr unsigned int kPlatformCount = 5;

  // The object list's filter flags.
  enum Flag : uint32_t {
    kShowEssential = 1,
    kShowLuxury = 2,
    kShowNonDuplicate = 4,
    kShowDuplicate = 8,
    kShowGrouped = 16,
  };
  static constexpr uint32_t kDefaultFlags = kShowEssential | kShowLuxury | kShowNonDuplicate | kShowGrouped;

  // A platform's access speed (kilobytes per second) and memory limits (kilobytes).
  struct Limits {
    uint32_t accessSpeed;
    uint32_t memoryLimit;
    uint32_t videoMemoryLimit;
  };

  // The plug-in's one instance.
  static ClumperPref* instance();

  // "Custom", "PC", "PlayStation 2", "Xbox", "Xbox Debug Kit"; "<error>" for any other value.
  static QString platformName(unsigned int type);
  // The first platform of that name; Custom when none has it.
  static PlatformType platformFromName(const QString& name);
  // The named platform's row of the table; zeros for Custom and for values that name no platform.
  static const Limits& platformDefaults(unsigned int type);

  ClumperPref();

  QString name() override;
  // No page of its own.
  Utils::Ref<PrefsPage> createPage() override;
  // No bag restores the defaults; keys missing from a bag keep their values.
  void read(const Utils::Ref<PropertyBag>& bag) override;
  // The stored values, the Custom limits as stored rather than effective.
  Utils::Ref<PropertyBag> write() override;

  // The defaults, without a change signal.
  void setDefaults();

  uint32_t flags() const { return flags_; }
  PlatformType platformType() const { return platformType_; }
  // The Custom values when the platform is Custom, else the platform's row of the table.
  uint32_t accessSpeed() const;
  uint32_t memoryLimit() const;
  uint32_t videoMemoryLimit() const;

 public slots:
  // Each setter signals `changed()` for a new value, except while defaults are applied or a bag is read; the
  // flag setters signal `changedFlags` for new flags in every case.
  void setShowEssential(bool on);
  void setShowLuxury(bool on);
  void setShowNonDuplicate(bool on);
  void setShowDuplicate(bool on);
  void setShowGrouped(bool on);
  void setFlags(unsigned int flags);
  void setPlatformType(PlatformType type);
  void setAccessSpeed(unsigned int kilobytesPerSecond);
  void setMemoryLimit(unsigned int kilobytes);
  void setVideoMemoryLimit(unsigned int kilobytes);

 signals:
  void changedFlags(unsigned int flags);

 private:
  void setFlag(uint32_t flag, bool on);
  // Stores a new value and signals it.
  void store(uint32_t& field, uint32_t value);
  const Limits& effective() const;

  bool loading_ = false;
  uint32_t flags_ = 0;
  PlatformType platformType_ = Custom;
  Limits custom_{0, 0, 0};
};

}  // namespace JEditor
