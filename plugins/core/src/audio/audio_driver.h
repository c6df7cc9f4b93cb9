// The audio drivers of the audio manager, filed under "vesk/core/audiodriver": each opens the world's sound
// output its own way. "vesk/core/audiodriver/null" plays nothing; "vesk/core/audiodriver/dx8" plays through
// the kit's "Sound" driver "DX8" and jaudio, and is filed only when the sound layer enumerates a device.
#pragma once

#include <QtCore/QStringList>

#include "jemanager/builder.h"
#include "jserver/speaker_set.h"

namespace JEditor {

class DX8Pref;

class AudioDriverBuilder : public Builder {
 public:
  static constexpr const char kType[] = "vesk/core/audiodriver";

  QString type() override;
  // The driver's entry in the audio page's list.
  virtual QString label() = 0;
  // The output opened; an invalid set for a driver that plays nothing.
  virtual J::SpeakerSet openSpeakers() = 0;
};

class NullAudioDriver : public AudioDriverBuilder {
 public:
  static constexpr const char kName[] = "vesk/core/audiodriver/null";

  NullAudioDriver();
  QString name() override;
  QString label() override;
  J::SpeakerSet openSpeakers() override;
};

// Files its page "Core/Audio/DX8" with itself.
class DX8AudioDriver : public AudioDriverBuilder {
 public:
  static constexpr const char kName[] = "vesk/core/audiodriver/dx8";

  explicit DX8AudioDriver(DX8Pref& page);
  QString name() override;
  QString label() override;
  J::SpeakerSet openSpeakers() override;

  // The device descriptions the "Sound" driver "DX8" enumerates; none without the driver.
  static QStringList deviceNames();
};

}  // namespace JEditor
