// The MaxScript export wizard in a real window: under a display server (CTest runs this test through xvfb-run
// with Qt's X11 platform) its objects page, with "Only Objects in Selected Databases" on and the sample's file
// chosen, is grabbed from the server's screen: the picture is the wizard as it paints itself, and the radio
// buttons and the file lists show there. MAXSCRIPT_WIZARD_SCREENSHOTS names a folder to keep the picture in.
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QRadioButton>

#include "dialog_support.h"
#include "display_server.h"
#include "export/msew_impl.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

class MaxScriptWizardOnX11 : public DialogTest {
 protected:
  void SetUp() override {
    if (!onDisplayServer()) GTEST_SKIP() << kDisplayServerNeeded;
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
  }
};

TEST_F(MaxScriptWizardOnX11, TheObjectsPageShowsTheChosenFileOnTheServersScreen) {
  ASSERT_TRUE(openSample().valid());
  JEditor::MSEWImpl wizard(nullptr, "MaxScriptExportWizard", false, {});
  wizard.resize(520, 380);
  wizard.move(40, 40);
  activate(wizard);
  wizard.next();
  ASSERT_EQ(wizard.currentPage(), wizard.pageObjects_);
  wizard.rbObjectsDatabase_->click();
  auto* available = wizard.listSelectDatabases_->findChild<QListWidget*>(QStringLiteral("listAvailable_"));
  ASSERT_NE(available, nullptr);
  ASSERT_EQ(available->count(), 1);
  available->item(0)->setSelected(true);
  QMetaObject::invokeMethod(wizard.listSelectDatabases_, "onAddClicked");
  EXPECT_TRUE(wizard.pageObjects_->isComplete());
  for (int turn = 0; turn < 20; ++turn) QApplication::processEvents();

  const QImage shown = wizard.screen()->grabWindow(wizard.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage painted = wizard.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QString folder = qEnvironmentVariable("MAXSCRIPT_WIZARD_SCREENSHOTS");
  if (!folder.isEmpty()) shown.save(folder + QStringLiteral("/maxscript_wizard.png"));
  ASSERT_EQ(shown.size(), painted.size());
  EXPECT_LT(differingPixels(shown, painted), shown.width() * shown.height() / 100)
      << "the server shows what the wizard paints";
  for (QWidget* part : {static_cast<QWidget*>(wizard.rbObjectsAll_), static_cast<QWidget*>(wizard.rbObjectsDatabase_),
                        static_cast<QWidget*>(wizard.listSelectDatabases_)}) {
    const QRect area(part->mapTo(&wizard, QPoint(0, 0)), part->size());
    ASSERT_TRUE(shown.rect().contains(area)) << part->objectName();
    EXPECT_GE(coloursIn(shown, area), 3) << part->objectName() << ": drawn, not a blank";
  }
}

}  // namespace
}  // namespace JDataTest
