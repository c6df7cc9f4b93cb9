// The mastering tool's window in a real window: under a display server (CTest runs this test through xvfb-run
// with Qt's X11 platform) the window over the sample, calculated for every zone, is grabbed from the server's
// screen: the picture is the window as it paints itself, and the zone pane shows the summary rows' bold text
// beside the object pane. MASTERING_DIALOG_SCREENSHOTS names a folder to keep the picture in.
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include "dialog_support.h"
#include "display_server.h"
#include "mastering/clumper_dlg_impl.h"
#include "mastering/zone_list.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

class MasteringDialogOnX11 : public DialogTest {
 protected:
  void SetUp() override {
    if (!onDisplayServer()) GTEST_SKIP() << kDisplayServerNeeded;
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
  }
};

TEST_F(MasteringDialogOnX11, TheCalculatedWindowShowsOnTheServersScreen) {
  ASSERT_TRUE(openSample().valid());
  auto* dialog = new JEditor::ClumperDlgImpl(nullptr, "ClumperDlgImpl");
  dialog->show();
  dialog->move(20, 20);
  dialog->btnCalculate_->click();
  ClumperHelpers::ZoneList* zones = dialog->zoneList();
  ASSERT_GT(zones->topLevelItemCount(), 0);
  zones->setCurrentItem(zones->topLevelItem(0)->child(0)->child(0));
  dialog->raise();
  activate(*dialog);
  for (int turn = 0; turn < 20; ++turn) QApplication::processEvents();

  const QImage shown = dialog->screen()->grabWindow(dialog->winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage painted = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
  shown.save(path("mastering_tool.png"));
  const QString folder = qEnvironmentVariable("MASTERING_DIALOG_SCREENSHOTS");
  if (!folder.isEmpty()) shown.save(folder + QStringLiteral("/mastering_tool.png"));
  ASSERT_EQ(shown.size(), painted.size());
  EXPECT_LT(differingPixels(shown, painted), shown.width() * shown.height() / 100)
      << "the server shows what the window paints";
  const QRect zoneArea(zones->viewport()->mapTo(dialog, QPoint(0, 0)), zones->viewport()->size());
  ASSERT_TRUE(shown.rect().contains(zoneArea));
  EXPECT_GE(coloursIn(shown, zoneArea), 3) << "rows drawn in the zone pane, in " << path("mastering_tool.png");
  dialog->close();
  settle();
}

}  // namespace
}  // namespace JDataTest
