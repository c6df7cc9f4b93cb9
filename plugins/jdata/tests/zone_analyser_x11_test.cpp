// The zone analyser's window in a real window: under a display server (CTest runs this test through xvfb-run
// with Qt's X11 platform) the report of the sample's zones is grabbed from the server's screen: the picture is
// the window as it paints itself, and the browser shows the report's dark text on its light ground.
// ZONE_ANALYSER_SCREENSHOTS names a folder to keep the picture in.
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>

#include "analysis/zone_analyser_dlg_impl.h"
#include "dialog_support.h"
#include "display_server.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

class ZoneAnalyserOnX11 : public DialogTest {
 protected:
  void SetUp() override {
    if (!onDisplayServer()) GTEST_SKIP() << kDisplayServerNeeded;
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
  }
};

bool dark(QRgb pixel) { return qGray(pixel) < 64; }

TEST_F(ZoneAnalyserOnX11, TheReportShowsOnTheServersScreen) {
  ASSERT_TRUE(openSample().valid());
  auto* dialog = new JEditor::ZoneAnalyserDlgImpl(nullptr, "ZoneAnalyserDlgImpl");
  dialog->move(40, 40);
  dialog->show();
  dialog->findChild<QPushButton*>(QStringLiteral("btnAnalyse_"))->click();
  auto* browser = dialog->findChild<QTextBrowser*>(QStringLiteral("tbReport_"));
  ASSERT_NE(browser, nullptr);
  browser->scrollToAnchor(QStringLiteral("startZone_hall"));
  dialog->raise();
  activate(*dialog);
  for (int turn = 0; turn < 20; ++turn) QApplication::processEvents();

  const QImage shown =
      dialog->screen()->grabWindow(dialog->winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage painted = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
  shown.save(path("zone_analyser.png"));
  const QString folder = qEnvironmentVariable("ZONE_ANALYSER_SCREENSHOTS");
  if (!folder.isEmpty()) shown.save(folder + QStringLiteral("/zone_analyser.png"));
  ASSERT_EQ(shown.size(), painted.size());
  EXPECT_LT(differingPixels(shown, painted), shown.width() * shown.height() / 100)
      << "the server shows what the window paints";
  const QRect area(browser->viewport()->mapTo(dialog, QPoint(0, 0)), browser->viewport()->size());
  ASSERT_TRUE(shown.rect().contains(area));
  EXPECT_GT(coloursIn(shown, area), 3) << "the report's text, in " << path("zone_analyser.png");
  EXPECT_GT(pixelsWhere(shown.copy(area), dark), area.width() * area.height() / 100) << "the headings and tables";
  delete dialog;
}

}  // namespace
}  // namespace JDataTest
