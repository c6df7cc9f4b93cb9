// The screen manager's component object: the window sizes in the order they were added.
#pragma once

#include <vector>

#include "jcom/com_object.h"
#include "jview/screen_manager.h"

namespace JServerHelpers {

class ScreenManagerImpl : public Com::ComObject<ScreenManager> {
 public:
  unsigned int count() override { return static_cast<unsigned int>(sizes_.size()); }
  Maths::Vec2<float> size(unsigned int index) override { return sizes_[index]; }
  Com::Result addSize(const Maths::Vec2<float>& size) override;
  Com::Result removeSize(const Maths::Vec2<float>& size) override;

 private:
  std::vector<Maths::Vec2<float>> sizes_;
};

}  // namespace JServerHelpers
