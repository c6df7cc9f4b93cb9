// The animation manager's component object: the list of (animation, target) pairs that the last scan found.
#pragma once

#include <vector>

#include "jcom/com_object.h"
#include "jserver/object.h"
#include "jview/animation_manager.h"

namespace JServerHelpers {

class AnimationManagerImpl : public Com::ComObject<AnimationManager> {
 public:
  Com::Result scan() override;
  unsigned int count() override { return static_cast<unsigned int>(entries_.size()); }
  Com::Result get(unsigned int index, J::Object& animation, J::Object& target) override;
  Com::Result play(const J::Object& target, const J::Object& animation, float speed, float start,
                   float end) override;

 private:
  struct Entry {
    J::Object animation;
    J::Object target;
  };

  // Appends every object of the kind that an animation of the same name exists for.
  void addNamesakes(unsigned int classType);

  std::vector<Entry> entries_;
};

}  // namespace JServerHelpers
