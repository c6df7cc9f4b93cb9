/*
 * Marks a disabled instance with a coloured copy of its geometry and drops the mark once the
 * instance is enabled again. The constructor has the base place the copy, looks it up in the
 * marker group, shows and colours it, and then listens to JData. From there onObjectChanged
 * decides when the mark goes.
 */
#include "mesh/mesh_copy_visualiser.h"

#include "jejwidgets/busy_mark.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/list.h"
#include "mesh/copy_colour_vis.h"

namespace JEditor {

namespace {

constexpr VisType kActiveMark = 1;

}  // namespace

bool MeshCopyVisualiser::showsDisabledInstance(Visualisee& visualisee) {
  const auto* shown = dynamic_cast<const InstancedGeomVisualisee*>(&visualisee);
  if (!shown || !shown->instance().valid()) return false;
  JData* tool = getJData();
  // Without JData the instance counts as not disabled, so it gets no mark.
  return tool && tool->isDisabled(shown->instance());
}

MeshCopyVisualiser::MeshCopyVisualiser(VisType type, Visualisee* visualisee, const CopyColourVis& colours)
    : GeomVisualiser(type, visualisee), colours_(colours) {
  const InstancedGeomVisualisee* shown = instancedGeom();
  // Returns before the connection is made, so a mark without an instance has no copy and follows
  // no changes.
  if (!shown || !shown->instance().valid()) return;
  const J::Geom geom = shown->geom();
  // Has to come before findCopy, which searches the group that this call fills.
  addGeom(geom);
  {
    BusyMark busy;
    copy_ = findCopy(geom);
    copy_.setVisible(true);
    copy_.setIntersectable(true);
  }
  recolour();
  if (JData* tool = getJData()) connect(tool, &JData::objectChanged, this, &MeshCopyVisualiser::onObjectChanged);
}

MeshCopyVisualiser::~MeshCopyVisualiser() = default;

const InstancedGeomVisualisee* MeshCopyVisualiser::instancedGeom() const {
  return dynamic_cast<const InstancedGeomVisualisee*>(theVisualisee());
}

// The base placed the copy as the one instance of its marker group.
J::Instance MeshCopyVisualiser::findCopy(const J::Geom& geom) const {
  if (!markerGroup().valid()) return J::Instance();
  const J::List placed = markerGroup().instances();
  for (unsigned int index = 0; index < placed.size(); ++index) {
    const J::Instance marker = J::Instance::cast(placed.at(index));
    // Matched by geometry, and the first match wins; without one the caller gets an invalid
    // handle.
    if (marker.valid() && marker.geom() == geom) return marker;
  }
  return J::Instance();
}

void MeshCopyVisualiser::recolour() {
  // Without a copy there is nothing to colour.
  if (!copy_.valid()) return;
  const J::Shader shader = VisHelpers::uniformShader(colours_.colourOfType(kind()));
  BusyMark busy;
  copy_.setOverride(J::Shader(), shader);
}

// Dropping the marks drops this visualiser: it is kept alive until the slot returns.
void MeshCopyVisualiser::onObjectChanged(const J::Object& object) {
  const InstancedGeomVisualisee* shown = instancedGeom();
  JData* tool = getJData();
  VisManager* marks = getVisManager();
  // Goes on only for the marked instance and only once it is no longer disabled; a change that
  // leaves it disabled keeps the mark.
  if (!shown || !(object == shown->instance()) || !tool || !marks || tool->isDisabled(shown->instance())) return;
  const Utils::Ref<Visualiser> keep(this);
  // Both handles are held as locals, so the second visualise call need not go back to shown after
  // the first has dropped a mark.
  const J::Geom geom = shown->geom();
  const J::Instance instance = shown->instance();
  // The active mark and the ordinary one are both dropped, whichever of them this visualiser is.
  marks->visualise(false, kActiveMark, geom, instance);
  marks->visualise(false, 0, geom, instance);
}

}  // namespace JEditor
