// The audio manager's preferences, page "Core/Audio": whether audio is on, the audio driver that opens the
// output (its builder's name key), the speaker type, the size of the sound memory in MB and the master and
// ambient levels in decibels. The audio manager follows their changes; bad stored values read as the defaults.
#pragma once

#include <QtCore/QStringList>

#include "jemanager/prefs_page.h"

namespace JEditor {

class AudioMgrPref : public AppPrefsPageBuilder {
  Q_OBJECT

 public:
  static constexpr unsigned int kDefaultCacheSize = 64;
  static constexpr unsigned int kMostCacheSize = 1024;

  // The plug-in's one instance.
  static AudioMgrPref& instance();
  // The speaker types in the order of their numbers.
  static QStringList speakerTypeNames();

  AudioMgrPref();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  void read(const Utils::Ref<PropertyBag>& bag) override;
  Utils::Ref<PropertyBag> write() override;

  bool enabled() const { return enabled_; }
  const QString& driver() const { return driver_; }
  unsigned int speakerType() const { return speakerType_; }
  unsigned int cacheSize() const { return cacheSize_; }
  float masterVolume() const { return masterVolume_; }
  float ambientVolume() const { return ambientVolume_; }

 public slots:
  void setEnabled(bool on);
  void setDriver(const QString& driver);
  // A number past the list is refused, as is a cache size of 0 or past the most.
  void setSpeakerType(unsigned int type);
  void setCacheSize(unsigned int megabytes);
  void setMasterVolume(float level);
  void setAmbientVolume(float level);

 signals:
  void changedEnabled(bool on);
  void changedDriver(const QString& driver);
  void changedSpeakerType(unsigned int type);
  void changedCacheSize(unsigned int megabytes);
  void changedMasterVolume(float level);
  void changedAmbientVolume(float level);

 private:
  void markChanged();

  bool enabled_ = true;
  QString driver_;
  unsigned int speakerType_ = 0;
  unsigned int cacheSize_ = kDefaultCacheSize;
  float masterVolume_ = 0.0f;
  float ambientVolume_ = 0.0f;
  bool loading_ = false;
};

}  // namespace JEditor
