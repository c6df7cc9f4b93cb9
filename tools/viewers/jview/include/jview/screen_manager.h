// The screen manager: the window sizes, in pixels, that the viewer cycles through.
#pragma once

#include "jcom/unknown.h"
#include "jmaths/vec.h"

namespace JServerHelpers {

class ScreenManager : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x50DFCA66, 0x28B3, 0x49C2, {0xA0, 0x28, 0xA8, 0xE6, 0x87, 0x39, 0x5A, 0x30}};
  static constexpr Com::UUID clsid{0x5179C167, 0xCD04, 0x4EF2, {0xAB, 0xF2, 0x12, 0x3A, 0xFC, 0x00, 0x3A, 0x74}};

  virtual unsigned int count() = 0;
  // The size at the index, which the caller keeps below the count.
  virtual Maths::Vec2<float> size(unsigned int index) = 0;
  // Appends the size (width, height).
  virtual Com::Result addSize(const Maths::Vec2<float>& size) = 0;
  // Removes the first size equal to it, when there is one.
  virtual Com::Result removeSize(const Maths::Vec2<float>& size) = 0;
};

}  // namespace JServerHelpers
