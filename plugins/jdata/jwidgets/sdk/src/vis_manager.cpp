/*
 * Turns requests about zones, groups, geometry, instances and cluster transforms into one common
 * form, a Visualisee key, and hands it to the generic visualise() or findVisualiser() overload.
 * The typed overloads pick the key class and hold no state of their own. In this class the generic
 * overloads do nothing or return an empty result.
 */
#include "jejwidgets/vis_manager.h"

#include "registry.h"

namespace JEditor {

VisManager::VisManager() = default;
VisManager::~VisManager() = default;

Utils::Ref<VisManager> VisManager::find() { return findTool<VisManager>(kToolKey); }

// Holds the new visualisee in a Ref for the length of the call and frees it on return if no one
// else took a reference. Whoever wants to keep the mark must therefore hold a Ref of their own.
void VisManager::markMade(bool mark, VisType type, Visualisee* made) {
  const Utils::Ref<Visualisee> visualisee(made);
  visualise(mark, type, visualisee.get());
}

// With these bodies a mark has no effect, a look-up finds nothing and unregisterObject() reports
// false.
void VisManager::visualise(bool, VisType, Visualisee*) {}
Utils::Ref<Visualiser> VisManager::findVisualiser(const Visualisee&) { return {}; }
void VisManager::registerObject(const J::Object&, Visualiser*) {}
bool VisManager::unregisterObject(const J::Object&, Visualiser*) { return false; }

// An invalid zone is dropped silently, and the two trailing flags have no influence here.
void VisManager::visualise(bool mark, VisType type, const J::Zone& zone, bool, bool) {
  if (zone.valid()) markMade(mark, type, new ZoneVisualisee(zone));
}

void VisManager::visualise(bool mark, VisType type, const J::Group& group, bool, bool, bool) {
  // Validity is tested first, so isPersistent() is not asked of a null handle. A group that is not
  // persistent is skipped without notice.
  if (group.valid() && group.isPersistent()) markMade(mark, type, new GroupVisualisee(group));
}

void VisManager::visualise(bool mark, VisType type, const J::Geom& geom, const J::ClusterInstance& cluster,
                           unsigned int transformIndex) {
  markMade(mark, type, new ClusteredGeomVisualisee(geom, cluster, transformIndex));
}

void VisManager::visualise(bool mark, VisType type, const J::Geom& geom, const J::Instance& instance) {
  markMade(mark, type, new InstancedGeomVisualisee(geom, instance));
}

void VisManager::visualise(bool mark, VisType type, const J::Instance& instance) {
  markMade(mark, type, new InstanceVisualisee(instance));
}

void VisManager::visualise(bool mark, VisType type, const J::ClusterInstance& cluster,
                           unsigned int transformIndex) {
  markMade(mark, type, new ClusterTransformVisualisee(cluster, transformIndex));
}

// Takes the same three values as the mark for a clustered geometry; the type name of the key class
// keeps the two marks apart.
void VisManager::visualiseGeomBox(bool mark, VisType type, const J::Geom& geom, const J::ClusterInstance& cluster,
                                  unsigned int transformIndex) {
  markMade(mark, type, new ClusterGeomBoxVisualisee(geom, cluster, transformIndex));
}

Utils::Ref<Visualiser> VisManager::findVisualiser(const J::Zone& zone) {
  // The key is a temporary on the stack, compared by value, so the generic overload must not keep
  // a pointer or Ref to it after returning.
  return findVisualiser(ZoneVisualisee(zone));
}

Utils::Ref<Visualiser> VisManager::findVisualiser(const J::Group& group) {
  return findVisualiser(GroupVisualisee(group));
}

Utils::Ref<Visualiser> VisManager::findVisualiser(const J::Geom& geom, const J::ClusterInstance& cluster,
                                                  unsigned int transformIndex) {
  return findVisualiser(ClusteredGeomVisualisee(geom, cluster, transformIndex));
}

Utils::Ref<Visualiser> VisManager::findVisualiser(const J::Geom& geom, const J::Instance& instance) {
  return findVisualiser(InstancedGeomVisualisee(geom, instance));
}

Utils::Ref<Visualiser> VisManager::findVisualiser(const J::Instance& instance) {
  return findVisualiser(InstanceVisualisee(instance));
}

Utils::Ref<Visualiser> VisManager::findVisualiser(const J::ClusterInstance& cluster, unsigned int transformIndex) {
  return findVisualiser(ClusterTransformVisualisee(cluster, transformIndex));
}

Utils::Ref<Visualiser> VisManager::findGeomBoxVisualiser(const J::Geom& geom, const J::ClusterInstance& cluster,
                                                         unsigned int transformIndex) {
  return findVisualiser(ClusterGeomBoxVisualisee(geom, cluster, transformIndex));
}

Utils::Ref<Visualiser> VisManager::visualiser(const J::Object&) { return {}; }
void VisManager::clear() {}
void VisManager::_unplug() {}
void VisManager::_replug() {}

}  // namespace JEditor
