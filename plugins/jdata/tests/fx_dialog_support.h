// What the tests of the fx dialogs share (fx source cuboid, fx class sequence, fx instance, level-of-detail
// holder): the sample database with the fx fixture opened in the editor, its objects found by name, a
// dialog opened as the tool opens it, and the recomputations of an instance's box counted.
#pragma once

#include <QtTest/QSignalSpy>

#include <vector>

#include "audio_dialog_support.h"
#include "jserver/fx_instance.h"
#include "jserver/fx_source.h"
#include "jserver/lodholder.h"

namespace JDataTest {

// A vector's components x, y and z, which the tests' messages show.
std::vector<float> componentsOf(const Maths::Vec3f& vector);

class FxDialogTest : public AudioDialogTest {
 protected:
  std::vector<std::string> addedScenes() const override { return {FX_SCENE}; }
  // The sample with the fixture opened with that access; false, with a failure, when it did not open.
  bool openFxScene(const char* access = "read-modify-create");
  // The dialog the tool shows for the object, or null.
  JEditor::JPropsDlg* open(const J::Object& object);
  // The times the tool announced the instance changed, as it does each time its box is recomputed.
  static int boxResets(const QSignalSpy& toolChanges, const J::Object& instance);

  static J::FxSourceCuboid spray() { return J::FxSourceCuboid::find("spray"); }
  static J::FxClassSequence burst() { return J::FxClassSequence::find("burst"); }
  static J::FxInstance jet() { return J::FxInstance::find("jet"); }
  static J::LodHolder ladder() { return J::LodHolder::find("ladder"); }

  J::Database database_;
};

}  // namespace JDataTest
