// A light list of the recording pipeline: the lights in the order of adding.
#pragma once

#include <vector>

#include "jdraw/simple_light_list.h"
#include "recorder_impl.h"

namespace DisplayRecorder {

class RecordingLightList : public Draw::SimpleLightList {
 public:
  RecordingLightList();
  ~RecordingLightList() override;

  unsigned int add(Draw::SimpleLight* light) override;
  bool remove(Draw::SimpleLight* light) override;
  void clear() override;

 private:
  std::vector<Draw::SimpleLight*> lights_;
  RecordedName recorded_;
};

}  // namespace DisplayRecorder
