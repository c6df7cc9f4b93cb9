// What one render pushes on the render cache: the camera's frustum and position, and the portal views through
// which cells are drawn. The first view of a render shows the camera's cell through the whole clip box; each
// portal seen opens a view of the cell behind it, clipped to the portal's rectangle on the screen.
#pragma once

#include "jkstore/oid_ref.h"
#include "jkwheels/list.h"
#include "jkworld/camera_instance.h"
#include "jkworld/export.h"
#include "jmaths/box.h"
#include "jmaths/matrix4f.h"
#include "jmaths/vec.h"

class JtCell;
class JtPortalInstance;

// A cell seen through a rectangle of the screen (window coordinates), through the portal instance named
// (null for the first view of a render), with the transform that portal applies to what lies behind it.
class JKWORLD_API JtPortalView : public DListRec {
 public:
  JtPortalView(const JtOIDRef<JtCell>& cell, const Maths::Box2<float>& rectangle,
               const JtOIDRef<JtPortalInstance>& portal);

  JtOIDRef<JtCell> cell;
  Maths::Box2<float> rectangle;
  JtOIDRef<JtPortalInstance> portal;
  Maths::Matrix4f transform;
};

struct JKWORLD_API JtRenderContext {
  JtRenderContext();

  JtViewFrustum frustum;
  Maths::Vec3<float> cameraPosition;
  // The tangent of half the horizontal field of view.
  float xAngle = 0.0f;
  // The views to draw, in order; the list owns them.
  DList views;
  JtPortalView* currentView = nullptr;
  bool environmentPending = true;
  bool drawBackdrop = false;
  bool lighting = true;
};
