/*
 * Supplies the keys, page and typed signal for the colours that CopyColourVis holds. A colour goes
 * in through storeColour, and the colourChanged override turns an index into imvcColorChanged.
 */
#include "imesh/imesh_vis.h"

#include "imesh/imesh_vis_prefs_page.h"
#include "jemanager/plugin_tool.h"

namespace JEditor {

namespace {

// The order must match IMeshVisColor, whose values index this array.
const char* const kKeys[CopyColourVis::kColourCount] = {"IMVCInactive", "IMVCActive"};

}  // namespace

IMeshVis::IMeshVis() : CopyColourVis(kKeys) {
  setDefaults();
  registerWithEditor(this);
}

QString IMeshVis::name() { return QStringLiteral("Core/Visualisation/Intersect Mesh"); }

Utils::Ref<PrefsPage> IMeshVis::createPage() { return Utils::Ref<PrefsPage>(new IMeshVisPrefsPage); }

void IMeshVis::setIMvcColor(IMeshVisColor index, Maths::Color4b colour) { storeColour(index, colour); }

void IMeshVis::colourChanged(int index) { emit imvcColorChanged(static_cast<IMeshVisColor>(index)); }

}  // namespace JEditor
