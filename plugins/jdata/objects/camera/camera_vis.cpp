/*
 * Supplies the camera's part of the shared marker preferences: setting keys, size base, default
 * colours, page and model shape, the last passed on to CameraModel.
 */
#include "camera/camera_vis.h"

#include "camera/camera_model.h"
#include "camera/camera_vis_prefs_page.h"
#include "jemanager/plugin_tool.h"

namespace JEditor {

namespace {

// In the order of CameraVisColor, as are the default colours.
const char* const kColourKeys[CameraVis::kColourCount] = {"CVCInactive", "CVCActive"};

}  // namespace

CameraVis::CameraVis() : MarkerModelPrefs(kColourKeys, kMarkerSizeBase, kDefaultColours) {
  setDefaults();
  registerWithEditor(this);
}

QString CameraVis::name() { return QStringLiteral("Core/Visualisation/Camera"); }

Utils::Ref<PrefsPage> CameraVis::createPage() { return Utils::Ref<PrefsPage>(new CameraVisPrefsPage); }

void CameraVis::buildModel(J::Mesh& mesh, float s, const J::Shader& shader) { CameraModel::build(mesh, s, shader); }

}  // namespace JEditor
