// A camera instance: the body that places a camera in the world.
#pragma once

#include "jkworld/body.h"
#include "jkworld/export.h"
#include "jkworld/world_class.h"

class JKWORLD_API JtCameraInstance : public JtBody {
  JT_WORLD_IMAGE_MEMBERS(JtCameraInstance, 2235)

 public:
  // A new stored object.
  JtCameraInstance();
  // The blank prototype: no record, and nothing owned.
  explicit JtCameraInstance(JtRegBlank* blank);
  JtCameraInstance(const JtCameraInstance& other) = default;
  JtCameraInstance& operator=(const JtCameraInstance& other) = default;
  ~JtCameraInstance() override = default;
};
