// The sound device that every jaudio object of the process plays into: the "Sound" driver "DX8" opened on
// the first use and closed when the last object that holds it goes. Voices enter themselves while they live
// and are handed over to the device at each update.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "audio/device.h"
#include "jcom/unknown.h"
#include "jutils/object.h"

namespace Audio {

class VoiceCore;
class ListenerImpl;

class Output : public Utils::Object {
 public:
  // The output alive, or a new one.
  static Utils::Ref<Output> shared();

  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output() override;

  bool ready() const { return device_ != nullptr; }
  // Null when not ready.
  Device* device() const { return device_.get(); }
  float silenceLevel() const { return ready() ? device_->minimumVolume() : kSilence; }
  // The group of the voices without a context (0 when not ready).
  uint32_t plainGroup() const { return plainGroup_; }

  void enter(VoiceCore* voice) { voices_.push_back(voice); }
  void leave(VoiceCore* voice);
  // A voice fading out to stop is kept (with a reference) until it has stopped, so that its owner may let
  // it go while it fades.
  void linger(Com::Unknown* voice, VoiceCore* core);
  void releaseLingering();
  void setListener(ListenerImpl* listener);
  void update();
  float masterLevel() const { return masterLevel_; }
  void setMasterLevel(float level);

 private:
  static constexpr float kSilence = -100.0f;

  Output();
  void open();

  Utils::Ref<Device> device_;
  uint32_t plainGroup_;
  std::vector<VoiceCore*> voices_;
  std::vector<std::pair<Com::Unknown*, VoiceCore*>> lingering_;
  ListenerImpl* listener_;
  float masterLevel_ = 0.0f;
};

}  // namespace Audio
