// The grid-snap tool: it snaps by the values of the grid and snap pages, the grid spacing of the project and
// the move and rotate snap of the user, and keeps the constraint of the highlighted move handle.
#pragma once

#include "jeplugcore/grid_snap.h"

namespace JEditor {

class GridSnapAppPref;
class GridSnapProjPref;

class GridSnapImpl : public GridSnap {
  Q_OBJECT

 public:
  // The tool of the plug-in, snapping by the plug-in's two preference objects.
  static Utils::Ref<Tool> create(ToolInfo& info);

  // The tool answers with the information given and snaps by the two preference objects.
  GridSnapImpl(ToolInfo& info, const GridSnapAppPref& appPrefs, const GridSnapProjPref& projPrefs);

  ToolInfo* info() override;
  void initialise(int stage) override;
  void snapPosition(Maths::Vec3f& target, int constraint) override;
  float snapAngle(float angle) override;

  int constraint() const { return constraint_; }

 public slots:
  // A code outside 0 to 6 counts as none.
  void setConstraint(int constraint) override;

 private:
  ToolInfo& info_;
  const GridSnapAppPref& appPrefs_;
  const GridSnapProjPref& projPrefs_;
  int constraint_ = kNone;
};

}  // namespace JEditor
