/*
 * Joins the copy marker to the mesh colour page: a colour signal leads to recolour(), whichever
 * index it carries.
 */
#include "mesh/mesh_visualiser.h"

namespace JEditor {

MeshVisualiser::MeshVisualiser(VisType type, Visualisee* visualisee)
    : MeshCopyVisualiser(type, visualisee, *meshVis()) {
  connect(meshVis(), &MeshVis::mvcColorChanged, this, &MeshVisualiser::onMvcColorChanged);
}

MeshVisualiser::~MeshVisualiser() = default;

void MeshVisualiser::onMvcColorChanged(MeshVisColor) { recolour(); }

}  // namespace JEditor
