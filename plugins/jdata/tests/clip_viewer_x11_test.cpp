// The clip image viewer in a real window: under a display server (CTest runs this test through xvfb-run with
// Qt's X11 platform) the viewer of the sample's "PLANKS_128" is grabbed from the server's screen. The preview
// there shows the planks as Qt's own reader of the clip's bytes sees them, scaled to the preview and the right
// way up. CLIP_VIEWER_SCREENSHOTS names a folder to keep the picture in.
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include "clip/clip_image_dlg_impl.h"
#include "dialog_support.h"
#include "display_server.h"
#include "jserver/clip.h"

namespace JDataTest {
namespace {

class ClipViewerOnX11 : public DialogTest {
 protected:
  void SetUp() override {
    if (!onDisplayServer()) GTEST_SKIP() << kDisplayServerNeeded;
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
  }
};

// The mean difference of the channels over the two pictures of one size, 0 to 255.
double meanDifference(const QImage& a, const QImage& b) {
  double total = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  }
  return total / (3.0 * a.width() * a.height());
}

TEST_F(ClipViewerOnX11, ThePlanksShowOnTheServersScreenTheRightWayUp) {
  ASSERT_TRUE(openSample().valid());
  const J::Clip planks = J::Clip::find("PLANKS_128", "image");
  ASSERT_TRUE(planks.valid());
  JEditor::ClipImageDlgImpl viewer(planks, nullptr, "ClipImageDlgImpl", true, {});
  ASSERT_TRUE(viewer.loaded);
  viewer.move(40, 40);
  viewer.show();
  viewer.raise();
  activate(viewer);
  for (int turn = 0; turn < 20; ++turn) QApplication::processEvents();

  const QImage shown = viewer.screen()->grabWindow(viewer.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const QString folder = qEnvironmentVariable("CLIP_VIEWER_SCREENSHOTS");
  if (!folder.isEmpty()) shown.save(folder + QStringLiteral("/clip_viewer.png"));
  auto* pix = viewer.findChild<QLabel*>(QStringLiteral("pix_"));
  const QRect preview(pix->mapTo(&viewer, QPoint(0, 0)), pix->size());
  ASSERT_EQ(preview.size(), QSize(128, 128));
  ASSERT_TRUE(shown.rect().contains(preview));

  QByteArray bytes(int(planks.size()), '\0');
  unsigned int done = 0;
  planks.read(0, bytes.data(), planks.size(), done);
  const QImage reference = QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(reference.size(), QSize(128, 128));
  const QImage onScreen = shown.copy(preview);
  EXPECT_LT(meanDifference(onScreen, reference), 4.0) << "the planks as the file holds them";
  EXPECT_GT(meanDifference(onScreen, reference.mirrored(false, true)), 4 * meanDifference(onScreen, reference))
      << "not upside down";
  viewer.accept();
}

}  // namespace
}  // namespace JDataTest
