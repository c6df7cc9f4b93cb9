/*
 * Gives the shared pair of copy colours its mesh keys, page name and typed signal.
 */
#include "mesh/mesh_vis.h"

#include "jemanager/plugin_tool.h"
#include "mesh/mesh_vis_prefs_page.h"

namespace JEditor {

namespace {

// The order must match MeshVisColor, whose values index the colours: 0 is inactive, 1 is active.
const char* const kKeys[CopyColourVis::kColourCount] = {"MVCInactive", "MVCActive"};

}  // namespace

MeshVis::MeshVis() : CopyColourVis(kKeys) {
  setDefaults();
  registerWithEditor(this);
}

QString MeshVis::name() { return QStringLiteral("Core/Visualisation/Mesh"); }

Utils::Ref<PrefsPage> MeshVis::createPage() { return Utils::Ref<PrefsPage>(new MeshVisPrefsPage); }

void MeshVis::setMvcColor(MeshVisColor index, Maths::Color4b colour) { storeColour(index, colour); }

// Turns the base's plain index into the typed signal that each MeshVisualiser listens to.
void MeshVis::colourChanged(int index) { emit mvcColorChanged(static_cast<MeshVisColor>(index)); }

}  // namespace JEditor
