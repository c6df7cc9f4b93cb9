// The grid-snap tool of the scene-data tests' editor when the core plug-in is not loaded: positions and angles
// stay as they are, and the constraint of the highlighted handle shows as the property "constraint".
#pragma once

#include "jeplugcore/grid_snap.h"

namespace JDataTestSnap {

class RecordingGridSnap : public JEditor::GridSnap {
 public:
  static Utils::Ref<JEditor::Tool> create(JEditor::ToolInfo& info);

  explicit RecordingGridSnap(JEditor::ToolInfo& info);
  JEditor::ToolInfo* info() override;
  void initialise(int) override {}
  void snapPosition(Maths::Vec3f&, int) override {}
  float snapAngle(float angle) override { return angle; }
  void setConstraint(int constraint) override;

 private:
  JEditor::ToolInfo& info_;
};

}  // namespace JDataTestSnap
