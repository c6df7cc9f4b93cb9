// An audio context: the effect that the voices given it play through, chosen by number, with its parameters
// by index and sub-index (the sound device's parameter codes and words). Effect 0 is none; 1 changes the
// playback rate by its float parameter 0; 3 is a reverb whose int parameter 1 names a preset; 100 to 108 are
// the sound device's standard effects. A voice without a context plays without effect.
#pragma once

#include "jcom/unknown.h"

namespace Audio {

constexpr Com::UUID kContextClassId{0x410A791C, 0x38EA, 0x4340, {0xAC, 0xF2, 0x0E, 0x73, 0x07, 0xD7, 0x58, 0xCE}};

class Context2 : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x80F143A1, 0x6A68, 0x4DA9, {0x92, 0x02, 0x3D, 0xF8, 0x28, 0x79, 0x40, 0xC8}};

  // The value last set, 0 for one never set.
  virtual float floatParameter(unsigned index, unsigned subIndex) = 0;
  virtual int intParameter(unsigned index, unsigned subIndex) = 0;
  // kInvalidArgument for another number, or the output's refusal, with the effect unchanged; else 0.
  virtual Com::Result setEffect(unsigned number) = 0;
  virtual void setFloatParameter(unsigned index, unsigned subIndex, float value) = 0;
  virtual void setIntParameter(unsigned index, unsigned subIndex, int value) = 0;
};

}  // namespace Audio
