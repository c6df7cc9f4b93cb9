// The filter that narrows a class combo of clips to the audio clips: those whose major type is "audio".
#pragma once

#include "jejwidgets/class_combo_filter.h"

namespace JEditor {

class AudioClipFilter : public ClassComboFilter {
 public:
  AudioClipFilter();
  ~AudioClipFilter() override;

  // True for a clip of the major type "audio"; any other object, or an invalid handle, is refused.
  bool accept(const J::Object& object) override;
};

}  // namespace JEditor
