// What the markers ask of the camera and the scene: which of a frame's axes turns most towards the camera,
// whether a face turns towards it or against a view direction, and whether a group holds an instance.
#pragma once

#include "jmaths/matrix3f.h"
#include "jmaths/vec.h"
#include "jserver/instance.h"

namespace JEditor {

class JeCameraLayer;

// Of the directions along the two axes of `rotation` other than `axis` (0 to 2), in both senses, writes the
// one that points most towards the layer's camera from `point`; false, with `normal` left, when none does.
bool pickCameraFacingAxis(JeCameraLayer* layer, unsigned int axis, const Maths::Vec3<float>& point,
                          const Maths::Matrix3f& rotation, Maths::Vec3<float>& normal);
// Whether a face through the point with that normal turns towards the layer's camera.
bool isFacingCamera(JeCameraLayer* layer, const Maths::Vec3<float>& point, const Maths::Vec3<float>& normal);
// Whether a face with that normal turns against the view direction: their dot product is below -0.1.
bool isFrontFacing(const Maths::Vec3<float>& viewDirection, const Maths::Vec3<float>& normal);
// Whether the object is a group and the instance's group is that group or lies below it.
bool groupContains(const J::Object& object, const J::Instance& instance);

}  // namespace JEditor
