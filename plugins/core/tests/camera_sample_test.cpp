// The editor's own camera selection and screen over the demo's sample scene, drawn offscreen: the camera
// chosen in the selection dialog shows the crate in the middle of the view, and a zone chosen there gives the
// temporary camera that the screen shows and its window names.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QTreeWidget>

#include "core_test_support.h"
#include "jeplugcore/camera_select.h"
#include "jeplugcore/screen.h"
#include "jkit_testing/child_process.h"
#include "jkit_testing/program_location.h"
#include "jkit_testing/temporary_folder.h"
#include "jserver/application.h"
#include "jserver/database.h"
#include "screen/screen_view.h"
#include "screen/screen_widget.h"
#include "screen_test_support.h"

namespace {

// Imports the sample scene into a fresh database, then runs the editor's real tools on it. SetUp()
// leaves cameras_ and screen_ as plain pointers into the plug-in manager's tools, so they must not
// be used once Editor::TearDown() has run.
class CameraSample : public CoreTest::Editor {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Editor::SetUp());
    // A skip in the base SetUp() is not a fatal failure, so the assertion above lets it through
    // and it needs its own return.
    if (IsSkipped()) return;
    // The cd makes sample.j land in the temporary folder, and 2>&1 puts the importer's errors into
    // the output that a failed assertion prints.
    const std::string command = "cd '" + folder_.path() + "' && '" + JDS_PROGRAM + "' newfile sample.j -c 'importXML \"" +
                                SAMPLE_SCENE + "\"' 2>&1";
    const JkitTesting::CommandOutcome imported = JkitTesting::runCommand(command);
    ASSERT_EQ(imported.status, 0) << imported.output;
    database_ = J::Database::open(folder_.file("sample.j").c_str(), J::Database::kRead);
    ASSERT_TRUE(database_.valid());
    char program[] = "jeplugcore_tests", step[] = "-jstep", seconds[] = "0.25";
    char* arguments[] = {program, step, seconds, nullptr};
    // The count leaves out the closing null, as with the argc of main().
    int count = 3;
    ASSERT_EQ(J::Application::app().init(count, arguments), 0u);
    JEditor::PluginManager& plugins = *front_.pluginManager();
    cameras_ = dynamic_cast<JEditor::CameraSelect*>(plugins.tool(JEditor::CameraSelect::kToolKey).get());
    screen_ = dynamic_cast<JEditor::Screen*>(plugins.tool(JEditor::Screen::kToolKey).get());
    ASSERT_NE(cameras_, nullptr);
    ASSERT_NE(screen_, nullptr);
    ASSERT_NE(screen_->widget(), nullptr);
    screen_->widget()->show();
    screen_->setSize(160, 120);
  }

  void TearDown() override {
    // The pointer is still null when SetUp() stopped early. Otherwise the tool drops its cameras
    // while the database handle is still held.
    if (cameras_) cameras_->clear();
    database_ = J::Database();
    Editor::TearDown();
  }

  // Chooses the row of the dialog's list at that path ("hall", "hall/camera").
  void choose(const QString& row) {
    // The answer is set up before displayDialogue(), because the dialog is answered while that
    // call runs.
    prompter_.answerForm([row](QDialog& dialog) {
      auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("listCameras_"));
      const QStringList names = row.split(QLatin1Char('/'));
      const QList<QTreeWidgetItem*> zones = list->findItems(names.at(0), Qt::MatchExactly);
      EXPECT_EQ(zones.size(), 1);
      // EXPECT_EQ does not end the lambda, so an unknown zone has to leave here, before at(0)
      // reads an empty list.
      if (zones.isEmpty()) return int(QDialog::Rejected);
      QTreeWidgetItem* chosen = zones.at(0);
      // For "hall" the loop body never runs and the zone's row stays chosen. For "hall/camera" the
      // child named "camera" replaces it.
      for (int i = 0; names.size() > 1 && i < zones.at(0)->childCount(); ++i) {
        if (zones.at(0)->child(i)->text(0) == names.at(1)) chosen = zones.at(0)->child(i);
      }
      emit list->itemClicked(chosen, 0);
      return int(QDialog::Accepted);
    });
    cameras_->displayDialogue();
  }

  // Counts passes of the event loop, not time: one pass may handle several events or none.
  static void turn(int count) {
    for (int i = 0; i < count; ++i) QApplication::processEvents();
  }
  QImage painted() const {
    return screen_->widget()->view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  JkitTesting::TemporaryFolder folder_;
  J::Database database_;
  JEditor::CameraSelect* cameras_ = nullptr;
  JEditor::Screen* screen_ = nullptr;
};

TEST_F(CameraSample, TheCameraChosenInTheDialogShowsTheCrateInTheMiddle) {
  choose(QStringLiteral("hall/camera"));
  const J::Camera chosen = J::Camera::find("camera");
  ASSERT_TRUE(chosen.valid());
  EXPECT_EQ(cameras_->referenceCamera(), chosen);
  ASSERT_TRUE(cameras_->activeCamera().valid());
  EXPECT_EQ(screen_->camera(), cameras_->activeCamera());
  turn(12);
  const QImage picture = painted();
  ASSERT_FALSE(picture.isNull());
  const QRgb middle = picture.pixel(picture.width() / 2, picture.height() / 2);
  // The value is printed in hex as alpha, red, green and blue, two digits each.
  EXPECT_TRUE(CoreTest::wooden(middle)) << std::hex << middle;
}

TEST_F(CameraSample, AZoneChosenInTheDialogGivesTheTemporaryCameraTheScreenShows) {
  choose(QStringLiteral("hall"));
  const J::Camera temporary = cameras_->activeCamera();
  ASSERT_TRUE(temporary.valid());
  // A zone choice has an active camera but no reference, unlike the camera choice in the test
  // above.
  EXPECT_FALSE(cameras_->referenceCamera().valid());
  EXPECT_EQ(screen_->camera(), temporary);
  turn(4);
  EXPECT_EQ(screen_->widget()->windowTitle(), QStringLiteral("3D Screen - Camera - <temporary>"));
}

}  // namespace
