// The sound dialog in a real window: under a display server (CTest runs this test through xvfb-run with Qt's
// X11 platform) the sound's dialog, opened from the tree with its "Sound" tab in front, is grabbed from the
// server's screen: the picture is the dialog as it paints itself, the sample list shows its two rows and the
// range field its value. SOUND_DIALOG_SCREENSHOTS names a folder to keep the picture in.
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>

#include "display_server.h"
#include "jewidgets/float_scaled_slider.h"
#include "road_scene.h"
#include "sound_dialog_support.h"

namespace JDataTest {
namespace {

class SoundDialogOnX11 : public SoundDialogScene {
 protected:
  void SetUp() override {
    if (!onDisplayServer()) GTEST_SKIP() << kDisplayServerNeeded;
    ASSERT_NO_FATAL_FAILURE(SoundDialogScene::SetUp());
  }
};

TEST_F(SoundDialogOnX11, TheSoundTabShowsOnTheServersScreenAsTheDialogPaintsIt) {
  ASSERT_TRUE(openSoundScene());
  JEditor::JPropsDlg* dialog = openFromTree(QStringLiteral("J Data/Reusable assets/Sounds/buzz"));
  ASSERT_NE(dialog, nullptr);
  QWidget* sound = page<QWidget>(*dialog, "SoundPPImpl");
  ASSERT_NE(sound, nullptr);
  dialog->move(40, 40);
  dialog->raise();
  activate(*dialog);
  for (int turn = 0; turn < 20; ++turn) QApplication::processEvents();

  const QImage shown =
      dialog->screen()->grabWindow(dialog->winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage painted = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QString folder = qEnvironmentVariable("SOUND_DIALOG_SCREENSHOTS");
  if (!folder.isEmpty()) shown.save(folder + QStringLiteral("/sound_dialog.png"));
  ASSERT_EQ(shown.size(), painted.size());
  EXPECT_LT(differingPixels(shown, painted), shown.width() * shown.height() / 100)
      << "the server shows what the dialog paints";

  const auto areaOf = [&](QWidget& part) { return QRect(part.mapTo(dialog, QPoint(0, 0)), part.size()); };
  auto* samples = widget<QTreeWidget>(*sound, "listSamples_");
  ASSERT_NE(samples, nullptr);
  // The rows as far as the list's viewport shows them.
  const auto rowArea = [&](int row) {
    return samples->visualItemRect(samples->topLevelItem(row))
        .translated(samples->viewport()->mapTo(dialog, QPoint(0, 0)))
        .intersected(areaOf(*samples->viewport()));
  };
  const QRect firstRow = rowArea(0);
  const QRect secondRow = rowArea(1);
  ASSERT_FALSE(firstRow.isEmpty() || secondRow.isEmpty());
  ASSERT_TRUE(shown.rect().contains(firstRow) && shown.rect().contains(secondRow));
  EXPECT_GE(coloursIn(shown, firstRow), 3) << "the row's texts, not a blank";
  EXPECT_GE(coloursIn(shown, secondRow), 3);
  auto* range = widget<FloatScaledSlider>(*sound, "fssMaxDist_")->findChild<QLineEdit*>(QStringLiteral("edtValue_"));
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->text(), "40");
  EXPECT_GE(coloursIn(shown, areaOf(*range)), 3) << "the range's digits";
}

}  // namespace
}  // namespace JDataTest
