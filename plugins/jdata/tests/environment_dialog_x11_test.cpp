// The environment dialog's "Fog" tab in a real window: under a display server (CTest runs this test through
// xvfb-run with Qt's X11 platform) the dialog of "hall air", fogging in red from 50 to 250 metres, is grabbed
// from the server's screen: the picture is the dialog as it paints itself, the red of the fog colour fills
// the picker's swatch, and the distance sliders show their values. ENVIRONMENT_DIALOG_SCREENSHOTS names a
// folder to keep the picture in.
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

#include "dialog_support.h"
#include "display_server.h"
#include "environment_dialog_support.h"
#include "jewidgets/float_scaled_slider.h"
#include "jewidgets/rgb_picker.h"
#include "jserver/environment.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

class EnvironmentDialogOnX11 : public DialogTest {
 protected:
  void SetUp() override {
    if (!onDisplayServer()) GTEST_SKIP() << kDisplayServerNeeded;
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
  }
};

bool red(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60; }

QRect areaOf(QWidget& widget, QWidget& window) { return QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size()); }

TEST_F(EnvironmentDialogOnX11, TheFogTabShowsOnTheServersScreenWithItsColourAndDistances) {
  ASSERT_TRUE(openSample().valid());
  J::Environment air = J::Environment::find("hall air");
  ASSERT_TRUE(air.valid());
  ASSERT_EQ(air.setFogging(true), 0u);
  ASSERT_EQ(air.setFogEnd(250.0f), 0u);
  ASSERT_EQ(air.setFogStart(50.0f), 0u);
  ASSERT_EQ(air.setFogColor(Maths::Color4b(255, 0, 0)), 0u);
  JEditor::JPropsDlg* dialog = openFromTree(QStringLiteral("J Data/hall/hall air"));
  ASSERT_NE(dialog, nullptr);
  QWidget* fog = page<QWidget>(*dialog, "EnvFogPPImpl");
  ASSERT_NE(fog, nullptr);
  dialog->move(40, 40);
  dialog->raise();
  activate(*dialog);
  for (int turn = 0; turn < 20; ++turn) QApplication::processEvents();

  const QImage shown =
      dialog->screen()->grabWindow(dialog->winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage painted = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
  shown.save(path("fog_tab.png"));
  const QString folder = qEnvironmentVariable("ENVIRONMENT_DIALOG_SCREENSHOTS");
  if (!folder.isEmpty()) shown.save(folder + QStringLiteral("/fog_tab.png"));
  ASSERT_EQ(shown.size(), painted.size());
  EXPECT_LT(differingPixels(shown, painted), shown.width() * shown.height() / 100)
      << "the server shows what the dialog paints";

  auto* swatch = widget<RGBPicker>(*fog, "rgbFogColor_")->findChild<QPushButton*>(QStringLiteral("btnSwatch_"));
  ASSERT_NE(swatch, nullptr);
  const QRect swatchArea = areaOf(*swatch, *dialog);
  ASSERT_TRUE(shown.rect().contains(swatchArea));
  EXPECT_GT(pixelsWhere(shown.copy(swatchArea), red), swatchArea.width() * swatchArea.height() / 4)
      << "the fog colour fills the swatch, in " << path("fog_tab.png");
  EXPECT_EQ(pixelsWhere(shown.copy(areaOf(*widget<QCheckBox>(*fog, "chkFogging_"), *dialog)), red), 0);
  EXPECT_EQ(shownValue(*widget<FloatScaledSlider>(*fog, "fssFogStart_")), "50");
  EXPECT_EQ(shownValue(*widget<FloatScaledSlider>(*fog, "fssFogEnd_")), "250");
}

}  // namespace
}  // namespace JDataTest
