/*
 * Gives the editor a grid-snap tool that leaves its latest constraint readable from outside, as a
 * property that holds kNone until the first setConstraint.
 */
#include "recording_grid_snap.h"

#include <QtCore/QVariant>

#include "jemanager/plugin_tool.h"

namespace JDataTestSnap {

Utils::Ref<JEditor::Tool> RecordingGridSnap::create(JEditor::ToolInfo& info) {
  return Utils::Ref<JEditor::Tool>(new RecordingGridSnap(info));
}

RecordingGridSnap::RecordingGridSnap(JEditor::ToolInfo& info) : info_(info) { setProperty("constraint", QVariant(int(kNone))); }

JEditor::ToolInfo* RecordingGridSnap::info() { return &info_; }

void RecordingGridSnap::setConstraint(int constraint) { setProperty("constraint", QVariant(constraint)); }

namespace {

// Must stay above theBuilder, which takes it: objects in one file are constructed in order.
JEditor::PluginToolInfo theInfo(JEditor::GridSnap::kToolKey, 1, "Records the snap constraint for tests");
JEditor::PluginToolBuilder theBuilder(theInfo, &RecordingGridSnap::create);

}  // namespace

}  // namespace JDataTestSnap
