// The listener: where the device hears from, given to the device once and changed at will. Vectors are the
// platform's left-handed coordinates; the orientation is a quaternion whose identity looks along +z.
#pragma once

#include "jcom/unknown.h"
#include "jmaths/vec.h"

namespace Audio {

constexpr Com::UUID kListenerClassId{0xFBB36793, 0xA2DF, 0x4E73, {0x91, 0x65, 0xD8, 0xF7, 0xB5, 0x74, 0x53, 0xE7}};

class Listener2 : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0xDF62AC16, 0xA81A, 0x42FA, {0xA3, 0xDF, 0x41, 0xC2, 0xFD, 0xAA, 0xF9, 0xFB}};

  virtual void setPosition(const Maths::Vec3<float>& position) = 0;
  virtual void setVelocity(const Maths::Vec3<float>& velocity) = 0;
  virtual void setOrientation(float x, float y, float z, float w) = 0;
};

}  // namespace Audio
