#include "jkworld/camera_instance.h"

JT_WORLD_REGISTER_PACKED(JtCameraInstance)

unsigned int JtCameraInstance::pack(DStream& stream) const {
  JtBody::pack(stream);
  stream.put(frustum_.front);
  stream.put(frustum_.far);
  stream.put(frustum_.left);
  stream.put(frustum_.right);
  stream.put(frustum_.top);
  return stream.put(frustum_.bottom);
}

unsigned int JtCameraInstance::unpack(DStream& stream) {
  unsigned int result = JtBody::unpack(stream);
  for (float* value :
       {&frustum_.front, &frustum_.far, &frustum_.left, &frustum_.right, &frustum_.top, &frustum_.bottom}) {
    if (result == 0) result = stream.get(*value);
  }
  return result;
}
