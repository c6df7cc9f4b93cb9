// The fx class sequence's dialog in a real window: under a display server (CTest runs this test through
// xvfb-run with Qt's X11 platform) the dialog of "burst", opened from the tree with its "FxClassSequence" tab
// in front and the entry "smoke" chosen, is grabbed from the server's screen: the picture is the dialog as it
// paints itself, and the list, the kind and the entry's class show there. FX_DIALOG_SCREENSHOTS names a
// folder to keep the picture in.
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>

#include "display_server.h"
#include "fx_dialog_support.h"
#include "instance_dialog_support.h"
#include "jejwidgets/class_combo.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

class FxSequenceDialogOnX11 : public FxDialogTest {
 protected:
  void SetUp() override {
    if (!onDisplayServer()) GTEST_SKIP() << kDisplayServerNeeded;
    ASSERT_NO_FATAL_FAILURE(FxDialogTest::SetUp());
  }
};

TEST_F(FxSequenceDialogOnX11, TheFxClassSequenceTabShowsTheEntriesAndTheChosenOnesClassOnTheServersScreen) {
  ASSERT_TRUE(openFxScene());
  JEditor::JPropsDlg* dialog = openFromTree(QStringLiteral("J Data/Reusable assets/FxClassSequences/burst"));
  ASSERT_NE(dialog, nullptr);
  QWidget* sequence = page<QWidget>(*dialog, "FXCSeqPPImpl");
  ASSERT_NE(sequence, nullptr);
  auto* list = widget<QListWidget>(*sequence, "listClasses_");
  auto* kind = widget<QComboBox>(*sequence, "comboFxClassType_");
  auto* fxClass = widget<ClassCombo>(*sequence, "comboFxClass_");
  ASSERT_TRUE(list && kind && fxClass);
  list->setCurrentRow(1);
  EXPECT_EQ(comboOf(*fxClass).currentText(), "smoke");
  EXPECT_TRUE(comboOf(*fxClass).isEnabled());
  dialog->move(40, 40);
  dialog->raise();
  activate(*dialog);
  for (int turn = 0; turn < 20; ++turn) QApplication::processEvents();

  const QImage shown =
      dialog->screen()->grabWindow(dialog->winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage painted = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QString folder = qEnvironmentVariable("FX_DIALOG_SCREENSHOTS");
  if (!folder.isEmpty()) shown.save(folder + QStringLiteral("/fx_sequence_dialog.png"));
  ASSERT_EQ(shown.size(), painted.size());
  EXPECT_LT(differingPixels(shown, painted), shown.width() * shown.height() / 100)
      << "the server shows what the dialog paints";
  for (QWidget* shownWidget : {static_cast<QWidget*>(list), static_cast<QWidget*>(kind),
                               static_cast<QWidget*>(&comboOf(*fxClass))}) {
    const QRect area(shownWidget->mapTo(dialog, QPoint(0, 0)), shownWidget->size());
    ASSERT_TRUE(shown.rect().contains(area)) << shownWidget->objectName();
    EXPECT_GE(coloursIn(shown, area), 3) << shownWidget->objectName() << ": the widget and its text, not a blank";
  }
}

}  // namespace
}  // namespace JDataTest
