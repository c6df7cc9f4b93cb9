// The visualiser of a group in the 3-D screens. A marked group (type 0) shows the marker every marked group
// shares, a small box at its origin in the group preferences' size and colour; the active group (type 1)
// shows the tripod whose handles move and turn it. What it draws lives in the run time's transient database,
// out of the scene while a database is saved.
#pragma once

#include <memory>

#include "jejwidgets/visualisee.h"

namespace JEditor {

class GroupVisualiser : public VisualiserImpl {
  Q_OBJECT

 public:
  // The visualiser of the group visualisee; none for a visualisee of another kind.
  static Utils::Ref<Visualiser> make(Visualisee& visualisee, VisType type);

  GroupVisualiser(VisType type, GroupVisualisee* visualisee);
  ~GroupVisualiser() override;

  void unplug() override;
  void replug() override;
  void onButtonPress(const PointerEvent& event, const J::RayInfo* pick) override;
  void onButtonRelease(const PointerEvent& event) override;
  void onPosition(const PointerEvent& event) override;
  void onMouseOver(const PointerEvent& event, bool entered, const J::RayInfo* pick) override;

  // Destroys the shared marker mesh, which the markers make again as the preferences tell them.
  static void dropMarkerMesh();

 public slots:
  // The marker mesh was dropped: the marker again, over the mesh as it is now.
  void onChangedNormalMesh();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// Files the group visualiser's maker under "Group" for as long as it lives: the plug-in keeps one static.
class GroupVisualiserMaker {
 public:
  GroupVisualiserMaker();
  ~GroupVisualiserMaker();
  GroupVisualiserMaker(const GroupVisualiserMaker&) = delete;
  GroupVisualiserMaker& operator=(const GroupVisualiserMaker&) = delete;
};

}  // namespace JEditor
