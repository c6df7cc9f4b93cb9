/*
 * Opens the sample database and checks that the fixture's objects are found by name, then shows
 * their dialogs through the tool. Failures are recorded without ending the test, so callers must
 * check the returned value.
 */
#include "fx_dialog_support.h"

namespace JDataTest {

std::vector<float> componentsOf(const Maths::Vec3f& vector) { return {vector.x, vector.y, vector.z}; }

bool FxDialogTest::openFxScene(const char* access) {
  database_ = openSample(access);
  EXPECT_TRUE(database_.valid());
  EXPECT_TRUE(spray().valid() && burst().valid() && jet().valid() && ladder().valid()) << "the fixture is imported";
  return database_.valid() && spray().valid() && jet().valid() && ladder().valid();
}

JEditor::JPropsDlg* FxDialogTest::open(const J::Object& object) {
  auto* dialog = qobject_cast<JEditor::JPropsDlg*>(tool()->showProperties(object));
  EXPECT_NE(dialog, nullptr);
  return dialog;
}

// Each recorded call carries the changed object as its first argument; calls for other objects add
// nothing.
int FxDialogTest::boxResets(const QSignalSpy& toolChanges, const J::Object& instance) {
  int count = 0;
  for (const QList<QVariant>& call : toolChanges) count += call.at(0).value<J::Object>() == instance ? 1 : 0;
  return count;
}

}  // namespace JDataTest
