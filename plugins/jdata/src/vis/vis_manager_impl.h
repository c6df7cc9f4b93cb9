// The visualiser manager: one entry per visualisee (equal visualisees share it) with two marks, ordinary and
// active (type 1), and the one visualiser that shows it, of type 1 while the active mark is on, else of type
// 0. It routes the 3-D screen's pointer to the visualisers of registered objects, gives the project's scene
// scale, and unplugs every visualiser around a save and drops them all when the project closes; an object
// that goes takes its entries with it, and so does a file that closes those of its objects.
#pragma once

#include <memory>

#include "jejwidgets/vis_manager.h"
#include "jemanager/file_handler.h"

namespace JEditor {

class MarkerRouter;

class VisManagerImpl : public VisManager {
  Q_OBJECT

 public:
  static Utils::Ref<Tool> create(ToolInfo& info);

  explicit VisManagerImpl(ToolInfo& info);
  ~VisManagerImpl() override;

  ToolInfo* info() override;
  void initialise(int stage) override;

  using VisManager::visualise;
  void visualise(bool mark, VisType type, const J::Zone& zone, bool tree, bool instances) override;
  void visualise(bool mark, VisType type, const J::Group& group, bool hierarchy, bool instances,
                 bool geometries) override;
  void visualise(bool mark, VisType type, Visualisee* visualisee) override;
  using VisManager::findVisualiser;
  Utils::Ref<Visualiser> findVisualiser(const Visualisee& visualisee) override;
  void registerObject(const J::Object& object, Visualiser* visualiser) override;
  bool unregisterObject(const J::Object& object, Visualiser* visualiser) override;
  Utils::Ref<Visualiser> visualiser(const J::Object& object) override;
  float sceneScale() override;

  // The pointer's way to the markers; the screen's listener hands it every event.
  MarkerRouter& router();
  // The number of entries, less the stale ones whose object was destroyed without the lifetime signal: those
  // match no visualisee and wait for the project's close.
  int entryCount() const;
  // The entry's marks: kOrdinaryMark and kActiveMark, 0 when it has none.
  enum Mark { kOrdinaryMark = 1, kActiveMark = 2 };
  int marks(const Visualisee& visualisee) const;

 public slots:
  void clear() override;
  void _unplug() override;
  void _replug() override;

 private:
  class Impl;

  void markGroupContents(bool mark, VisType type, const J::Group& group, bool instances, bool geometries);
  void onObjectLifetime(const J::Object& object, bool created);
  void onFileOpStarted(FileOperation operation, FileItem* item);
  // The clustered geometries' own marks come and go with the cluster preferences' switch.
  void onShowGeomsChanged(bool on);

  ToolInfo& info_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace JEditor
