// The audio-effect dialog in a real window: under a display server (CTest runs this test through xvfb-run with
// Qt's X11 platform) a reverb's dialog, opened from the tree with its "Effect" tab in front, is grabbed from
// the server's screen: the picture is the dialog as it paints itself, and the kind and the room show there,
// the room's chooser enabled and the pitch field not. AUDIO_DIALOG_SCREENSHOTS names a folder to keep the
// picture in.
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include "dialog_support.h"
#include "display_server.h"
#include "jserver/audio_effect.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

class AudioEffectDialogOnX11 : public DialogTest {
 protected:
  void SetUp() override {
    if (!onDisplayServer()) GTEST_SKIP() << kDisplayServerNeeded;
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
  }
};

TEST_F(AudioEffectDialogOnX11, TheEffectTabShowsTheReverbsRoomOnTheServersScreen) {
  const J::Database database = openSample();
  ASSERT_TRUE(database.valid());
  J::AudioEffect echo = J::AudioEffect::create("echo", database);
  ASSERT_TRUE(echo.valid());
  ASSERT_EQ(echo.setEffect(3), 0u);
  ASSERT_EQ(echo.setIntEffectParameter(1, 0, 8), 0u);
  tool()->objectCreated(echo, false);
  JEditor::JPropsDlg* dialog = openFromTree(QStringLiteral("J Data/Reusable assets/AudioEffects/echo"));
  ASSERT_NE(dialog, nullptr);
  QWidget* effect = page<QWidget>(*dialog, "AudioEffectPPImpl");
  ASSERT_NE(effect, nullptr);
  QComboBox* kind = widget<QComboBox>(*effect, "comboEffect_");
  QComboBox* room = widget<QComboBox>(*effect, "comboReverb_");
  QLineEdit* pitch = widget<QLineEdit>(*effect, "edtValue_");
  ASSERT_TRUE(kind && room && pitch);
  EXPECT_EQ(kind->currentText(), "Reverb");
  EXPECT_EQ(room->currentText(), "Cave");
  EXPECT_TRUE(room->isEnabled());
  EXPECT_FALSE(pitch->isEnabled());
  dialog->move(40, 40);
  dialog->raise();
  activate(*dialog);
  for (int turn = 0; turn < 20; ++turn) QApplication::processEvents();

  const QImage shown =
      dialog->screen()->grabWindow(dialog->winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage painted = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QString folder = qEnvironmentVariable("AUDIO_DIALOG_SCREENSHOTS");
  if (!folder.isEmpty()) shown.save(folder + QStringLiteral("/audio_effect_dialog.png"));
  ASSERT_EQ(shown.size(), painted.size());
  EXPECT_LT(differingPixels(shown, painted), shown.width() * shown.height() / 100)
      << "the server shows what the dialog paints";
  for (QWidget* shownWidget : {static_cast<QWidget*>(kind), static_cast<QWidget*>(room)}) {
    const QRect area(shownWidget->mapTo(dialog, QPoint(0, 0)), shownWidget->size());
    ASSERT_TRUE(shown.rect().contains(area)) << shownWidget->objectName();
    EXPECT_GE(coloursIn(shown, area), 3) << shownWidget->objectName() << ": the box and its text, not a blank";
  }
}

}  // namespace
}  // namespace JDataTest
