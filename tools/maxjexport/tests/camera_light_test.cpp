// Cameras and lights of an exported level read back through the engine: clip planes with and without manual
// clipping at two scales, the square screen, the intensity at a light's radius, and a spot's cones.
#include <gtest/gtest.h>

#include <memory>

#include "export_options.h"
#include "jserver/camera.h"
#include "jserver/group.h"
#include "jserver/light.h"
#include "level_export.h"
#include "maxsdk/lights_cameras.h"

namespace {

// Builds small scenes in memory, exports them with run() and looks the results up by node name in
// database_, with the exporter's warnings checked through logged(). The helpers turn a few numbers
// into the host's camera and light states, and the fixture wraps those states in objects on named
// nodes. Nodes and scene properties have to be in place before run(), since the export reads them
// then.
CameraState camera(float near, float far, bool manual, float fovDegrees = 90.0f) {
  CameraState state;
  // Degrees to radians: 90 becomes about 1.5708.
  state.fov = fovDegrees * 0.017453292f;
  state.nearRange = near;
  state.farRange = far;
  state.manualClip = manual ? TRUE : FALSE;
  return state;
}

LightState light(int type, float multiplier, float nearEnd, float farEnd) {
  LightState state;
  state.type = type;
  state.intens = multiplier;
  state.nearAttenEnd = nearEnd;
  state.attenEnd = farEnd;
  return state;
}

class CameraLightTest : public ExportTesting::LevelExportTest {
 protected:
  void addCamera(const char* name, const CameraState& state) {
    add(name, std::make_shared<CameraObject>(state));
  }
  // The class id and the type inside the state are given separately, so a caller that changes one
  // has to change the other. The node is returned so that children can be hung below it.
  MaxHost::SceneNode& addLight(const char* name, const LightState& state, Class_ID id = OMNI_LIGHT_CLASS_ID) {
    return add(name, std::make_shared<LightObject>(id, state));
  }
};

TEST_F(CameraLightTest, ClipPlanesAndTheScreenFollowTheStateAndTheScale) {
  addCamera("Near", camera(0.05f, 100.0f, true));
  // The same ranges as "Near" but without manual clipping: the expected planes, 3 and 2000, owe
  // nothing to 0.05 and 100.
  addCamera("Auto", camera(0.05f, 100.0f, false));
  run();
  const J::Camera nearCamera = J::Camera::find("Near", database_);
  ASSERT_TRUE(nearCamera.valid());
  EXPECT_FLOAT_EQ(nearCamera.frontClip(), 0.1f);
  EXPECT_FLOAT_EQ(nearCamera.farClip(), 100.0f);
  EXPECT_TRUE(logged("warning|exporter|Camera 'Near' frontClipping plane is less than 0.1, constraining to 0.1"));
  const J::Camera automatic = J::Camera::find("Auto", database_);
  EXPECT_FLOAT_EQ(automatic.frontClip(), 3.0f);
  EXPECT_FLOAT_EQ(automatic.farClip(), 2000.0f);
  const Maths::Box2<float> screen = automatic.frustumScreen();
  // With a field of view of 90 degrees the half width is 3 x tan(45 degrees) = 3 at the front
  // plane of 3, and the height is the same.
  EXPECT_NEAR(screen.x0, -3.0f, 1e-4);
  EXPECT_NEAR(screen.y0, -3.0f, 1e-4);
  EXPECT_NEAR(screen.x1, 3.0f, 1e-4);
  EXPECT_NEAR(screen.y1, 3.0f, 1e-4);
}

TEST_F(CameraLightTest, TheScaleMovesTheClipPlanes) {
  addCamera("Near", camera(0.05f, 100.0f, true));
  scene_->setTextProperty("JScale", "10");
  run();
  // The scale comes before the lower limit: 0.05 x 10 = 0.5 is above 0.1 and needs no warning.
  // Limiting first would have given 0.1 x 10 = 1.
  EXPECT_FLOAT_EQ(J::Camera::find("Near", database_).frontClip(), 0.5f);
  EXPECT_FALSE(logged("warning|exporter|Camera 'Near' frontClipping plane is less than 0.1, constraining to 0.1"));
  exportScale = 1.0f;  // the scale stays from one run to the next
}

TEST_F(CameraLightTest, TheIntensityAtTheRadiusAndTheSpotsCones) {
  addLight("Weak", light(OMNI_LGT, 1.0f, 10.0f, 100.0f));
  addLight("NoNear", light(OMNI_LGT, 2.0f, 0.0f, 50.0f));
  addLight("Strong", light(OMNI_LGT, 2.0f, 10.0f, 100.0f));
  LightState spot = light(SPOT_LGT, 2.0f, 10.0f, 100.0f);
  spot.hotsize = 30.0f;
  spot.fallsize = 60.0f;
  addLight("Spot", spot, SPOT_LIGHT_CLASS_ID);
  // The child holds a dummy so that there is something below the light whose absence can be
  // checked.
  addLight("Sun", light(DIRECT_LGT, 1.0f, 0.0f, 10.0f), DIR_LIGHT_CLASS_ID)
      .addChild("UnderSun")
      .setObject(MaxHost::makeDummy());
  run();
  EXPECT_FLOAT_EQ(J::Light::find("Weak", database_).intensityR(), 0.1f);
  EXPECT_TRUE(logged("warning|exporter|Setting Light 'Weak' intensity at radius to 0.1 (intensity at origin < 1.01)"));
  EXPECT_FLOAT_EQ(J::Light::find("NoNear", database_).intensityR(), 0.1f);
  const J::Light strong = J::Light::find("Strong", database_);
  // The fraction equals 2 / 101, about 0.0198. That is 2 / (1 + 0.01 d²) at the radius d = 100, a
  // curve that passes through 1 at the near end, d = 10.
  EXPECT_NEAR(strong.intensityR(), 100.0f / 5050.0f, 1e-6);
  EXPECT_FLOAT_EQ(strong.radius(), 100.0f);
  EXPECT_FLOAT_EQ(strong.intensityO(), 2.0f);
  const J::Light cone = J::Light::find("Spot", database_);
  // The angles are the full 30 and 60 degrees in radians, not halved.
  EXPECT_NEAR(cone.minAngle(), 0.5235988f, 1e-5);
  EXPECT_NEAR(cone.maxAngle(), 1.0471976f, 1e-5);
  // A directional light reaches the light builder, which refuses it and what lies below it.
  EXPECT_FALSE(J::Light::find("Sun", database_).valid());
  EXPECT_FALSE(J::Group::find("Sun", database_).valid());
  EXPECT_FALSE(J::Group::find("UnderSun", database_).valid());
  EXPECT_TRUE(logged("warning|exporter|Not exporting light 'Sun' - not a spot or omni light"));
}

}  // namespace
