// The visualiser manager of the scene-data plug-in (tool "vesk/core/visualiser"): it keeps the markers that
// show engine objects in the 3-D screen, drawn at the scene's scale. Marking makes a visualisee and its
// visualiser, unmarking drops them; pointer events on an object registered with a visualiser go to it.
// Before a database is saved every visualiser is unplugged, after it replugged.
#pragma once

#include <QtCore/QObject>

#include "jejwidgets/export.h"
#include "jejwidgets/visualisee.h"
#include "jemanager/tool.h"
#include "jserver/object.h"
#include "jutils/object.h"

namespace JEditor {

class JEJWIDGETS_API VisManager : public QObject, public Tool {
  Q_OBJECT

 public:
  static constexpr const char kToolKey[] = "vesk/core/visualiser";

  // The visualiser manager of the running editor, or null when it is not registered.
  static Utils::Ref<VisManager> find();

  VisManager();
  ~VisManager() override;

  // `tree` takes in the zone's groups, `instances` their instances.
  virtual void visualise(bool mark, VisType type, const J::Zone& zone, bool tree, bool instances);
  // `hierarchy` takes in the child groups, `instances` the instances, `geometries` their geometries.
  virtual void visualise(bool mark, VisType type, const J::Group& group, bool hierarchy, bool instances,
                         bool geometries);
  virtual void visualise(bool mark, VisType type, const J::Geom& geom, const J::ClusterInstance& cluster,
                         unsigned int transformIndex);
  virtual void visualise(bool mark, VisType type, const J::Geom& geom, const J::Instance& instance);
  virtual void visualise(bool mark, VisType type, const J::Instance& instance);
  virtual void visualise(bool mark, VisType type, const J::ClusterInstance& cluster, unsigned int transformIndex);
  // The box of a cluster transform's geometry; its arguments are those of the clustered geometry.
  virtual void visualiseGeomBox(bool mark, VisType type, const J::Geom& geom, const J::ClusterInstance& cluster,
                                unsigned int transformIndex);
  // The visualisee is held by the caller; the manager keeps its own reference while it is marked. Nothing
  // for a null one.
  virtual void visualise(bool mark, VisType type, Visualisee* visualisee);

  // The visualiser that shows the visualisee now (found by equality), or none.
  virtual Utils::Ref<Visualiser> findVisualiser(const Visualisee& visualisee);
  Utils::Ref<Visualiser> visualiserOf(const Visualisee& visualisee) { return findVisualiser(visualisee); }
  Utils::Ref<Visualiser> findVisualiser(const J::Zone& zone);
  Utils::Ref<Visualiser> findVisualiser(const J::Group& group);
  Utils::Ref<Visualiser> findVisualiser(const J::Geom& geom, const J::ClusterInstance& cluster,
                                        unsigned int transformIndex);
  Utils::Ref<Visualiser> findVisualiser(const J::Geom& geom, const J::Instance& instance);
  Utils::Ref<Visualiser> findVisualiser(const J::Instance& instance);
  Utils::Ref<Visualiser> findVisualiser(const J::ClusterInstance& cluster, unsigned int transformIndex);
  Utils::Ref<Visualiser> findGeomBoxVisualiser(const J::Geom& geom, const J::ClusterInstance& cluster,
                                               unsigned int transformIndex);

  // Pointer events on a valid object go to the visualiser; an invalid object is ignored.
  virtual void registerObject(const J::Object& object, Visualiser* visualiser);
  // Forgets the object's record; true when there was one.
  virtual bool unregisterObject(const J::Object& object, Visualiser* visualiser);
  void addObject(const J::Object& object, Visualiser* visualiser) { registerObject(object, visualiser); }
  bool removeObject(const J::Object& object, Visualiser* visualiser) { return unregisterObject(object, visualiser); }
  // The visualiser recorded for the object, or none.
  virtual Utils::Ref<Visualiser> visualiser(const J::Object& object);

  virtual float sceneScale() = 0;

 public slots:
  // Drops every mark.
  virtual void clear();
  // Every visualiser out of the screen before a save, and back after it.
  virtual void _unplug();
  virtual void _replug();

 signals:
  void changedScale(float scale);

 private:
  // Marks or unmarks a visualisee made for the call.
  void markMade(bool mark, VisType type, Visualisee* made);
};

}  // namespace JEditor
