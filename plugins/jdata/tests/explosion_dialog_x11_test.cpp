// The explosion dialog in a real window: under a display server (CTest runs this test through xvfb-run with
// Qt's X11 platform) the dialog of an explosion on the plinth, opened from the plinth's "Create Explosion"
// with a cuboid source chosen, is grabbed from the server's screen: the picture is the dialog as it paints
// itself, and the boxes and sliders show their values. EXPLOSION_DIALOG_SCREENSHOTS names a folder to keep
// the picture in.
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidgetItem>

#include "dialog_support.h"
#include "display_server.h"
#include "explosion/explode_data_handler.h"
#include "explosion/explosion_dlg_impl.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jeplugcore/tree_node.h"
#include "jserver/fx_source.h"
#include "jemanager/tree_item.h"
#include "menu_entries.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

using JEditor::ExplodeDataHandler;
using JEditor::ExplosionDlgImpl;

class ExplosionDialogOnX11 : public DialogTest {
 protected:
  void SetUp() override {
    if (!onDisplayServer()) GTEST_SKIP() << kDisplayServerNeeded;
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
  }
};

TEST_F(ExplosionDialogOnX11, TheLocationAndTheWaveShowOnTheServersScreen) {
  const J::Database database = openSample();
  ASSERT_TRUE(database.valid());
  ASSERT_TRUE(J::FxSourceCuboid::create("sparks", database).valid());
  auto* explosions = dynamic_cast<ExplodeDataHandler*>(JEditor::Manager::instance()->pluginManager()->findBuilder(
      "vesk/core/projectdatahandler", ExplodeDataHandler::kBlockName));
  ASSERT_NE(explosions, nullptr);
  QTreeWidgetItem* plinth = row("J Data/hall/plinth");
  ASSERT_NE(plinth, nullptr);
  trigger(*dynamic_cast<JEditor::TreeNode*>(plinth)->item(), "Create Explosion");
  ASSERT_EQ(explosions->count(), 1u);
  ExplosionDlgImpl* dialog = explosions->dialogOf(explosions->explosion(0).get());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->comboGroup_->currentText(), "plinth");
  dialog->comboFxSource_->setCurrentText("sparks");
  emit dialog->comboFxSource_->textActivated("sparks");
  dialog->edtName_->setText("fireworks");
  emit dialog->edtName_->lostFocus();
  EXPECT_TRUE(dialog->btnFire_->isEnabled());
  dialog->move(40, 40);
  dialog->raise();
  activate(*dialog);
  for (int turn = 0; turn < 20; ++turn) QApplication::processEvents();

  const QImage shown =
      dialog->screen()->grabWindow(dialog->winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage painted = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QString folder = qEnvironmentVariable("EXPLOSION_DIALOG_SCREENSHOTS");
  if (!folder.isEmpty()) shown.save(folder + QStringLiteral("/explosion_dialog.png"));
  ASSERT_EQ(shown.size(), painted.size());
  EXPECT_LT(differingPixels(shown, painted), shown.width() * shown.height() / 100)
      << "the server shows what the dialog paints";
  EXPECT_EQ(dialog->windowTitle(), "Explosion 'fireworks' - properties");
  for (QWidget* box : std::initializer_list<QWidget*>{dialog->comboZone_, dialog->comboGroup_, dialog->comboFxSource_,
                                                      dialog->comboWaveType_, dialog->fssPeakRate_}) {
    const QRect area(box->mapTo(dialog, QPoint(0, 0)), box->size());
    ASSERT_TRUE(shown.rect().contains(area)) << box->objectName().toStdString();
    EXPECT_GE(pixelsWhere(shown.copy(area), [](QRgb pixel) { return qGray(pixel) < 96; }), 10)
        << box->objectName().toStdString() << ": its text shows";
  }
  dialog->close();
}

}  // namespace
}  // namespace JDataTest
