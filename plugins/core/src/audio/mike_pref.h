// The microphone's preferences, page "Core/Audio/Microphone": how the audio manager's listening microphone
// hears (simple or head, as J::Microphone::InputType numbers them) and its level in decibels. Bad stored values
// read as the defaults, a head microphone at full level.
#pragma once

#include "jemanager/prefs_page.h"

namespace JEditor {

class MikePref : public AppPrefsPageBuilder {
  Q_OBJECT

 public:
  static constexpr unsigned int kSimple = 0;
  static constexpr unsigned int kHead = 1;

  static MikePref& instance();

  MikePref();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  void read(const Utils::Ref<PropertyBag>& bag) override;
  Utils::Ref<PropertyBag> write() override;

  unsigned int type() const { return type_; }
  float volume() const { return volume_; }

 public slots:
  // A type other than simple or head is refused.
  void setType(unsigned int type);
  void setVolume(float level);

 signals:
  void changedType(unsigned int type);
  void changedVolume(float level);

 private:
  void markChanged();

  unsigned int type_ = kHead;
  float volume_ = 0.0f;
  bool loading_ = false;
};

}  // namespace JEditor
