// What the software pipeline prepares for each draw and its per-vertex work reads: the derived matrices,
// the clip box, the material, the lights in view space, the ambient colour and the fog range. One workspace
// serves one pipeline at a time. The box, material, ambient and fog start at 0, so a draw before the clip
// box is set draws nothing.
#pragma once

#include <memory>
#include <vector>

#include "jmaths/box.h"
#include "jmaths/matrix3f.h"
#include "jmaths/matrix4f.h"
#include "jmaths/vec.h"
#include "jtandl/export.h"
#include "jtandl/tl_light.h"
#include "jtandl/workspace_material.h"

namespace Draw {

struct JTANDL_API GenericWorkspace {
  GenericWorkspace() = default;
  GenericWorkspace(const GenericWorkspace&) = delete;
  GenericWorkspace& operator=(const GenericWorkspace&) = delete;

  // model x view x projection x window.
  std::unique_ptr<Maths::Matrix4f> combined;
  // model x view.
  std::unique_ptr<Maths::Matrix4f> modelView;
  // The transpose of the inverse of the model-view matrix's 3 x 3 part.
  std::unique_ptr<Maths::Matrix3f> normal;
  // projection x window.
  std::unique_ptr<Maths::Matrix4f> projectionToWindow;
  // The pipeline's texture matrix while its texture transform is on, else null.
  const Maths::Matrix4f* texture = nullptr;
  // In window coordinates.
  Maths::Box2<float> clip{0.0f, 0.0f, 0.0f, 0.0f};
  WorkspaceMaterial material;
  // One record per light of the last draw's list, in list order.
  std::vector<LightRecord> lights;
  // Red, green, blue, alpha.
  Maths::Vec4<float> ambient{0.0f, 0.0f, 0.0f, 0.0f};
  float fogStart = 0.0f;
  float fogEnd = 0.0f;
};

}  // namespace Draw
