// The smallest scene that passes the scene check without a warning: a zone with a camera and a light, below
// the root. Its walk visits four nodes, so the progress bar shows four steps.
#pragma once

#include <memory>

#include "maxsdk/lights_cameras.h"
#include "maxsdk/scene.h"

namespace ExportTesting {

class LevelScene : public MaxHost::Scene {
 public:
  LevelScene() {
    MaxHost::SceneNode& zone = root().addChild("ZONE_Level");
    zone.setObject(MaxHost::makeDummy());
    zone.addChild("Camera01").setObject(std::make_unique<CameraObject>(CameraState()));
    // A light bright enough at its origin and attenuated from near its origin, which sets its intensity at its
    // radius without a warning.
    LightState light;
    light.intens = 2.0f;
    light.nearAttenEnd = 1.0f;
    light.attenEnd = 10.0f;
    zone.addChild("Omni01").setObject(std::make_unique<LightObject>(OMNI_LIGHT_CLASS_ID, light));
  }
};

// The line its zone gives in the log: it holds no portal.
inline const char kLevelZoneLine[] = "info|exporter|Zone 'ZONE_Level' has no portals as direct children.";

// What the progress bar shows for the walk of a level scene.
inline const char kLevelProgress[] =
    "progress \"Burning database...\"\nprogress 20%\nprogress 40%\nprogress 60%\nprogress 80%\nprogress 100%\n"
    "progress end\n";

}  // namespace ExportTesting
