// The shader dialog in a real window: under a display server (CTest runs this test through xvfb-run with Qt's
// X11 platform) the dialog of the sample's "CRATE", opened from the tree with its "Diffuse" tab in front, is
// grabbed from the server's screen: the picture is the dialog as it paints itself; the use-colour box, the
// colour's swatch, the type box and the map chooser show there, and the alpha-mask box is disabled.
// SHADER_DIALOG_SCREENSHOTS names a folder to keep the picture in.
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include "dialog_support.h"
#include "display_server.h"
#include "jejwidgets/class_combo.h"
#include "jewidgets/rgba_picker.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

class ShaderDialogOnX11 : public DialogTest {
 protected:
  void SetUp() override {
    if (!onDisplayServer()) GTEST_SKIP() << kDisplayServerNeeded;
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
  }
};

TEST_F(ShaderDialogOnX11, TheDiffuseTabShowsTheCratesColourAndMapOnTheServersScreen) {
  ASSERT_TRUE(openSample().valid());
  JEditor::JPropsDlg* dialog = openFromTree(QStringLiteral("J Data/Reusable assets/Shaders/CRATE"));
  ASSERT_NE(dialog, nullptr);
  QWidget* diffuse = page<QWidget>(*dialog, "DiffusePPImpl");
  ASSERT_NE(diffuse, nullptr);
  auto* use = widget<QCheckBox>(*diffuse, "chkUseShaderDiffuse_");
  auto* mask = widget<QCheckBox>(*diffuse, "chkAlphaMask_");
  auto* types = widget<QComboBox>(*diffuse, "comboTextureType_");
  auto* map = widget<ClassCombo>(*diffuse, "comboDiffuseMap_");
  auto* swatch = widget<RGBAPicker>(*diffuse, "rgbaDiffuse_")->findChild<QPushButton*>(QStringLiteral("btnSwatch_"));
  ASSERT_TRUE(use && mask && types && map && swatch);
  EXPECT_TRUE(use->isChecked());
  EXPECT_FALSE(mask->isEnabled());
  EXPECT_EQ(types->currentText(), "Texture");
  dialog->move(40, 40);
  dialog->raise();
  activate(*dialog);
  for (int turn = 0; turn < 20; ++turn) QApplication::processEvents();

  const QImage shown =
      dialog->screen()->grabWindow(dialog->winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage painted = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QString folder = qEnvironmentVariable("SHADER_DIALOG_SCREENSHOTS");
  if (!folder.isEmpty()) shown.save(folder + QStringLiteral("/shader_diffuse_tab.png"));
  ASSERT_EQ(shown.size(), painted.size());
  EXPECT_LT(differingPixels(shown, painted), shown.width() * shown.height() / 100)
      << "the server shows what the dialog paints";
  for (QWidget* shownWidget : {static_cast<QWidget*>(use), static_cast<QWidget*>(types), static_cast<QWidget*>(map)}) {
    const QRect area(shownWidget->mapTo(dialog, QPoint(0, 0)), shownWidget->size());
    ASSERT_TRUE(shown.rect().contains(area)) << shownWidget->objectName();
    EXPECT_GE(coloursIn(shown, area), 3) << shownWidget->objectName() << ": the box and its text, not a blank";
  }
  const QRect swatchArea(swatch->mapTo(dialog, QPoint(0, 0)), swatch->size());
  const QRgb centre = shown.pixel(swatchArea.center());
  EXPECT_GE(qRed(centre), 240) << "the swatch shows the crate's white";
  EXPECT_GE(qGreen(centre), 240);
  EXPECT_GE(qBlue(centre), 240);
}

}  // namespace
}  // namespace JDataTest
