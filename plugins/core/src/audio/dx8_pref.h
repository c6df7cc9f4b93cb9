// The DX8 audio driver's preferences, page "Core/Audio/DX8": the device (its description as the sound layer
// enumerates it; empty for the system's default), the co-operative level, the primary buffer's rate and bit
// depth and the number of voices. Filed with the driver, only when a device is enumerated; bad stored values
// read as the defaults.
#pragma once

#include <QtCore/QStringList>

#include "jemanager/prefs_page.h"

namespace JEditor {

class DX8Pref : public AppPrefsPageBuilder {
  Q_OBJECT

 public:
  static constexpr unsigned int kNormal = 0;
  static constexpr unsigned int kPriority = 1;
  static constexpr unsigned int kDefaultRate = 44100;
  static constexpr unsigned int kDefaultBitDepth = 16;
  static constexpr unsigned int kDefaultVoiceCount = 32;

  static DX8Pref& instance();
  // The co-operative levels in the order of their numbers.
  static QStringList coopLevelNames();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  void read(const Utils::Ref<PropertyBag>& bag) override;
  Utils::Ref<PropertyBag> write() override;

  const QString& device() const { return device_; }
  unsigned int coopLevel() const { return coopLevel_; }
  unsigned int rate() const { return rate_; }
  unsigned int bitDepth() const { return bitDepth_; }
  unsigned int voiceCount() const { return voiceCount_; }

 public slots:
  void setDevice(const QString& device);
  // Values outside the page's ranges are refused: a level other than normal or priority, a rate outside
  // 8000 to 192000, a depth other than 8 or 16, a voice count outside 1 to 256.
  void setCoopLevel(unsigned int level);
  void setRate(unsigned int rate);
  void setBitDepth(unsigned int depth);
  void setVoiceCount(unsigned int count);

 private:
  void update(unsigned int& kept, unsigned int value, bool allowed);
  void markChanged();

  QString device_;
  unsigned int coopLevel_ = kNormal;
  unsigned int rate_ = kDefaultRate;
  unsigned int bitDepth_ = kDefaultBitDepth;
  unsigned int voiceCount_ = kDefaultVoiceCount;
  bool loading_ = false;
};

}  // namespace JEditor
