// The property snapshot of an audio effect: its effect number and the one parameter that number uses, the
// float parameter (0, 0) of the pitch effect 1 and the integer parameter (1, 0) of the reverb effect 3; other
// numbers carry none. Written back, the number goes first, so that a new number's parameter is set on it.
#pragma once

#include <cstdint>

#include "props/j_object_data_impl.h"

namespace JEditor {

class AudioEffectData : public JObjectDataImpl {
 public:
  static constexpr unsigned int kPitch = 1;
  static constexpr unsigned int kReverb = 3;

  AudioEffectData();
  ~AudioEffectData() override;

  void read(const J::Object& object, bool copy) override;
  bool write(const J::Object& object, bool copy) override;
  // The float parameter compares exactly.
  bool equals(const JObjectData& other) const override;
  // A new effect of the recorded name in the recorded database.
  J::Object create() override;
  J::Object find() override;
  void destroy() override;

  uint32_t effect() const { return effect_; }
  int32_t intParam() const { return intParam_; }
  float floatParam() const { return floatParam_; }

 private:
  uint32_t effect_ = 0;
  int32_t intParam_ = 0;
  float floatParam_ = 0.0f;
};

}  // namespace JEditor
