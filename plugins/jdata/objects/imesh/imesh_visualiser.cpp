/*
 * Binds the mesh copy marker to the IMeshVis preferences and recolours it whenever one of their
 * colours changes.
 */
#include "imesh/imesh_visualiser.h"

namespace JEditor {

IMeshVisualiser::IMeshVisualiser(VisType type, Visualisee* visualisee)
    : MeshCopyVisualiser(type, visualisee, *imeshVis()) {
  connect(imeshVis(), &IMeshVis::imvcColorChanged, this, &IMeshVisualiser::onIMvcColorChanged);
}

IMeshVisualiser::~IMeshVisualiser() = default;

void IMeshVisualiser::onIMvcColorChanged(IMeshVisColor) { recolour(); }

}  // namespace JEditor
