/*
 * Binds the shared marker preferences to microphones by supplying the colour keys, the base size,
 * the page and the model builder.
 */
#include "microphone/mike_vis.h"

#include "jemanager/plugin_tool.h"
#include "microphone/mike_model.h"
#include "microphone/mike_vis_prefs_page.h"

namespace JEditor {

namespace {

// The order must follow MikeVisColor, since the index of a colour picks its key.
const char* const kColourKeys[MikeVis::kColourCount] = {"MVCInactive", "MVCActive"};

}  // namespace

MikeVis::MikeVis() : MarkerModelPrefs(kColourKeys, kMarkerSizeBase, kDefaultColours) {
  // Defaults come before registration, so the editor is handed an object that already has its
  // values.
  setDefaults();
  registerWithEditor(this);
}

QString MikeVis::name() { return QStringLiteral("Core/Visualisation/Microphone"); }

Utils::Ref<PrefsPage> MikeVis::createPage() { return Utils::Ref<PrefsPage>(new MikeVisPrefsPage); }

void MikeVis::buildModel(J::Mesh& mesh, float s, const J::Shader& shader) { MikeModel::build(mesh, s, shader); }

}  // namespace JEditor
