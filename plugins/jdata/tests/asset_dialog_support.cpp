/*
 * Opens one object's dialog at a time through the tool and keeps a recorder on the requested page,
 * so a test can tell what its edits announced. The objects come from the sample that SetUp opens.
 * Exports run the data shell over the sample's file, so they show what was saved, not unsaved
 * edits.
 */
#include "asset_dialog_support.h"

#include <QtWidgets/QLineEdit>

#include "jewidgets/float_scaled_slider.h"
#include "road_scene.h"

namespace JDataTest {

void AssetDialogTest::SetUp() {
  ASSERT_NO_FATAL_FAILURE(AudioDialogTest::SetUp());
  if (IsSkipped()) return;
  database_ = openSample();
  ASSERT_TRUE(database_.valid());
}

void AssetDialogTest::TearDown() {
  // Dropped before the base teardown, so nothing announced there is recorded.
  announced_.reset();
  AudioDialogTest::TearDown();
}

QWidget* AssetDialogTest::open(const J::Object& object, unsigned int classType, const char* pageName,
                               bool readOnly) {
  // The old recorder goes first: when opening fails, heard() is empty instead of repeating the
  // last page.
  announced_.reset();
  dialog_ = qobject_cast<JEditor::JPropsDlg*>(tool()->showProperties(classType, object, nullptr, readOnly, false));
  EXPECT_NE(dialog_, nullptr);
  QWidget* found = dialog_ ? page<QWidget>(*dialog_, pageName) : nullptr;
  EXPECT_NE(found, nullptr) << pageName;
  if (found) announced_ = std::make_unique<Announcements>(*found);
  return found;
}

void AssetDialogTest::type(FloatScaledSlider& slider, const QString& text) {
  typeAndLeave(*slider.findChild<QLineEdit*>(QStringLiteral("edtValue_")), text);
}

QStringList AssetDialogTest::exported(const char* name) {
  const JkitTesting::CommandOutcome shown =
      runJds(folder_.path(), std::string("r sample.j -c 'exportXML ") + name + "'");
  EXPECT_EQ(shown.status, 0) << shown.output;
  return elementsOf(bytesOf(path(name)));
}

QString AssetDialogTest::elementWith(const QStringList& elements, const QString& text) {
  const QStringList found = elements.filter(text);
  return found.size() == 1 ? found.first() : QString();
}

bool AssetDialogTest::fileChanged() { return handler().item(0)->shouldSave(); }

}  // namespace JDataTest
