// The geometry dialog in a real window: under a display server (CTest runs this test through xvfb-run with
// Qt's X11 platform) the crate's mesh's dialog, opened from the tree with its "Capabilities" tab in front,
// is grabbed from the server's screen: the picture is the dialog as it paints itself, and the "Lightable"
// box shows there. GEOM_DIALOG_SCREENSHOTS names a folder to keep the picture in.
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>

#include "dialog_support.h"
#include "display_server.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

class GeomDialogOnX11 : public DialogTest {
 protected:
  void SetUp() override {
    if (!onDisplayServer()) GTEST_SKIP() << kDisplayServerNeeded;
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
  }
};

TEST_F(GeomDialogOnX11, TheCapabilitiesTabShowsOnTheServersScreenAsTheDialogPaintsIt) {
  ASSERT_TRUE(openSample().valid());
  JEditor::JPropsDlg* dialog = openFromTree(QStringLiteral("J Data/Reusable assets/Meshes/CRATE"));
  ASSERT_NE(dialog, nullptr);
  QWidget* capabilities = page<QWidget>(*dialog, "GeomFlagsPPImpl");
  ASSERT_NE(capabilities, nullptr);
  dialog->move(40, 40);
  dialog->raise();
  activate(*dialog);
  for (int turn = 0; turn < 20; ++turn) QApplication::processEvents();

  const QImage shown =
      dialog->screen()->grabWindow(dialog->winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage painted = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QString folder = qEnvironmentVariable("GEOM_DIALOG_SCREENSHOTS");
  if (!folder.isEmpty()) shown.save(folder + QStringLiteral("/mesh_dialog.png"));
  ASSERT_EQ(shown.size(), painted.size());
  EXPECT_LT(differingPixels(shown, painted), shown.width() * shown.height() / 100)
      << "the server shows what the dialog paints";
  QCheckBox* lightable = widget<QCheckBox>(*capabilities, "chkLightable_");
  ASSERT_NE(lightable, nullptr);
  const QRect box(lightable->mapTo(dialog, QPoint(0, 0)), lightable->size());
  ASSERT_TRUE(shown.rect().contains(box));
  EXPECT_GE(coloursIn(shown, box), 3) << "the box and its text, not a blank";
}

}  // namespace
}  // namespace JDataTest
