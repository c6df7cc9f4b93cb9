// The light-limit checker's dialog in a real window: under a display server (CTest runs this test through
// xvfb-run with Qt's X11 platform) the tree of the sample's lit instances, opened to the crate's lamp, is
// grabbed from the server's screen: the picture is the window as it paints itself, and the tree shows its
// count row's dark green text. LIGHT_LIMIT_SCREENSHOTS names a folder to keep the picture in.
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>

#include "dialog_support.h"
#include "display_server.h"
#include "jeplugcore/camera_select.h"
#include "jejwidgets/lookups.h"
#include "jserver/camera.h"
#include "lightlimit/light_limit_dlg_impl.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

class LightLimitOnX11 : public DialogTest {
 protected:
  void SetUp() override {
    if (!onDisplayServer()) GTEST_SKIP() << kDisplayServerNeeded;
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
  }
};

bool countGreen(QRgb pixel) { return qRed(pixel) < 40 && qGreen(pixel) > 90 && qGreen(pixel) < 170 && qBlue(pixel) < 40; }

TEST_F(LightLimitOnX11, TheTreeShowsOnTheServersScreen) {
  ASSERT_TRUE(openSample().valid());
  Utils::Ref<JEditor::CameraSelect> cameras = JEditor::getCameraSelect();
  ASSERT_TRUE(cameras);
  cameras->setCamera(J::Camera::find("camera"), true, false);
  auto* dialog = new JEditor::LightLimitDlgImpl(nullptr, "LightLimitDlgImpl");
  dialog->move(40, 40);
  dialog->show();
  dialog->listInstances_->expandAll();
  for (int column = 0; column < 3; ++column) dialog->listInstances_->resizeColumnToContents(column);
  ASSERT_GT(dialog->listInstances_->topLevelItemCount(), 0);
  dialog->raise();
  activate(*dialog);
  for (int turn = 0; turn < 20; ++turn) QApplication::processEvents();

  const QImage shown =
      dialog->screen()->grabWindow(dialog->winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage painted = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
  shown.save(path("light_limits.png"));
  const QString folder = qEnvironmentVariable("LIGHT_LIMIT_SCREENSHOTS");
  if (!folder.isEmpty()) shown.save(folder + QStringLiteral("/light_limits.png"));
  ASSERT_EQ(shown.size(), painted.size());
  EXPECT_LT(differingPixels(shown, painted), shown.width() * shown.height() / 100)
      << "the server shows what the window paints";
  QWidget* viewport = dialog->listInstances_->viewport();
  const QRect area(viewport->mapTo(dialog, QPoint(0, 0)), viewport->size());
  ASSERT_TRUE(shown.rect().contains(area));
  EXPECT_GT(pixelsWhere(shown.copy(area), countGreen), 20) << "the rows' text, in " << path("light_limits.png");
  cameras = Utils::Ref<JEditor::CameraSelect>();
  delete dialog;
}

}  // namespace
}  // namespace JDataTest
