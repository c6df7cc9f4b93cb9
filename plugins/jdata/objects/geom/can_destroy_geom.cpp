/*
 * Both functions ask the scene-data tool for the geometry's instances over the whole scene, one to
 * report them and the other to clear marks from them. Without the tool the check still allows the
 * destroy but adds nothing to the list, and the mark removal does nothing.
 */
#include "geom/can_destroy_geom.h"

#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jserver/instance.h"
#include "jserver/geom.h"

namespace JEditor {

bool canDestroyGeom(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) {
  const J::Geom geom = J::Geom::cast(object);
  if (!geom.valid()) {
    reason = QStringLiteral("Software error: not a geom.");
    return false;
  }
  JData* tool = getJData();
  if (!tool) return true;
  Utils::Vector<J::Object> instances;
  tool->geomInstances(instances, geom, J::Object(), true);
  for (unsigned int index = 0; index < instances.count(); ++index) affected.add(instances[index]);
  return true;
}

void dropGeomMarks(const J::Geom& geom) {
  VisManager* marks = getVisManager();
  JData* tool = getJData();
  if (!geom.valid() || !marks || !tool) return;
  Utils::Vector<J::Object> instances;
  tool->geomInstances(instances, geom, J::Object(), true);
  for (unsigned int index = 0; index < instances.count(); ++index) {
    // Both mark types are cleared for each instance, so three instances give six calls.
    for (VisType type : {0, 1}) marks->visualise(false, type, geom, J::Instance::cast(instances[index]));
  }
}

}  // namespace JEditor
