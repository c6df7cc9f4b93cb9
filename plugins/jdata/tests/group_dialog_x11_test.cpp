// The group dialog's "Position" tab in a real window: under a display server (CTest runs this test through
// xvfb-run with Qt's X11 platform) the dialog of "plinth", placed at (2.5, -1, 4), is grabbed from the
// server's screen: the picture is the dialog as it paints itself, each component's edit holds its text and
// the sliders stand where the values put them. GROUP_DIALOG_SCREENSHOTS names a folder to keep the picture in.
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "dialog_support.h"
#include "display_server.h"
#include "environment_dialog_support.h"
#include "jewidgets/float_scaled_slider.h"
#include "jewidgets/vec3f_picker.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

class GroupDialogOnX11 : public DialogTest {
 protected:
  void SetUp() override {
    if (!onDisplayServer()) GTEST_SKIP() << kDisplayServerNeeded;
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
  }
};

QRect areaOf(QWidget& widget, QWidget& window) { return QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size()); }

TEST_F(GroupDialogOnX11, ThePositionTabShowsOnTheServersScreenWithItsThreeComponents) {
  ASSERT_TRUE(openSample().valid());
  ASSERT_EQ(group("plinth").setPosition(Maths::Vec3<float>(2.5f, -1.0f, 4.0f)), 0u);
  JEditor::JPropsDlg* dialog = openFromTree(QStringLiteral("J Data/hall/plinth"));
  ASSERT_NE(dialog, nullptr);
  QWidget* position = page<QWidget>(*dialog, "GroupPositionPPImpl");
  ASSERT_NE(position, nullptr);
  dialog->move(40, 40);
  dialog->raise();
  activate(*dialog);
  for (int turn = 0; turn < 20; ++turn) QApplication::processEvents();

  const QImage shown =
      dialog->screen()->grabWindow(dialog->winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage painted = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
  shown.save(path("position_tab.png"));
  const QString folder = qEnvironmentVariable("GROUP_DIALOG_SCREENSHOTS");
  if (!folder.isEmpty()) shown.save(folder + QStringLiteral("/position_tab.png"));
  ASSERT_EQ(shown.size(), painted.size());
  EXPECT_LT(differingPixels(shown, painted), shown.width() * shown.height() / 100)
      << "the server shows what the dialog paints";

  Vec3fPicker& picker = *widget<Vec3fPicker>(*position, "v3fPosition_");
  const char* const sliders[] = {"fssX_", "fssY_", "fssZ_"};
  const char* const texts[] = {"2.5", "-1", "4"};
  for (int i = 0; i < 3; ++i) {
    FloatScaledSlider& slider = *picker.findChild<FloatScaledSlider*>(QString::fromUtf8(sliders[i]));
    EXPECT_EQ(shownValue(slider), texts[i]);
    QLineEdit& edit = *slider.findChild<QLineEdit*>(QStringLiteral("edtValue_"));
    const QRect area = areaOf(edit, *dialog);
    ASSERT_TRUE(shown.rect().contains(area)) << sliders[i];
    EXPECT_GE(coloursIn(shown, area), 3) << "the edit shows its text, in " << path("position_tab.png");
  }
}

}  // namespace
}  // namespace JDataTest
