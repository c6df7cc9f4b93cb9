// The simulator dialog in a real window: under a display server (CTest runs this test through xvfb-run with
// Qt's X11 platform) the dialog of a circle on the plinth, opened from the plinth's "Create Simulator", is
// grabbed from the server's screen: the picture is the dialog as it paints itself, and the zone, group and
// type boxes show their entries. SIMULATOR_DIALOG_SCREENSHOTS names a folder to keep the picture in.
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidgetItem>

#include "dialog_support.h"
#include "display_server.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jeplugcore/tree_node.h"
#include "menu_entries.h"
#include "road_scene.h"
#include "simulation/sim_data_handler.h"
#include "simulation/sim_dlg_impl.h"

namespace JDataTest {
namespace {

using JEditor::SimDataHandler;
using JEditor::SimDlgImpl;

class SimulatorDialogOnX11 : public DialogTest {
 protected:
  void SetUp() override {
    if (!onDisplayServer()) GTEST_SKIP() << kDisplayServerNeeded;
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
  }
};

TEST_F(SimulatorDialogOnX11, TheCirclesPanelAndItsBindingShowOnTheServersScreen) {
  ASSERT_TRUE(openSample().valid());
  auto* simulators = dynamic_cast<SimDataHandler*>(JEditor::Manager::instance()->pluginManager()->findBuilder(
      "vesk/core/projectdatahandler", SimDataHandler::kBlockName));
  ASSERT_NE(simulators, nullptr);
  QTreeWidgetItem* plinth = row("J Data/hall/plinth");
  ASSERT_NE(plinth, nullptr);
  trigger(*dynamic_cast<JEditor::TreeNode*>(plinth)->item(), "Create Simulator");
  ASSERT_EQ(simulators->count(), 1u);
  SimDlgImpl* dialog = simulators->dialogOf(simulators->simulation(0).get());
  ASSERT_NE(dialog, nullptr);
  emit dialog->comboSimType_->textActivated("Circle");
  dialog->edtName_->setText("turntable");
  emit dialog->edtName_->lostFocus();
  dialog->move(40, 40);
  dialog->raise();
  activate(*dialog);
  for (int turn = 0; turn < 20; ++turn) QApplication::processEvents();

  const QImage shown =
      dialog->screen()->grabWindow(dialog->winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage painted = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QString folder = qEnvironmentVariable("SIMULATOR_DIALOG_SCREENSHOTS");
  if (!folder.isEmpty()) shown.save(folder + QStringLiteral("/simulator_dialog.png"));
  ASSERT_EQ(shown.size(), painted.size());
  EXPECT_LT(differingPixels(shown, painted), shown.width() * shown.height() / 100)
      << "the server shows what the dialog paints";
  EXPECT_EQ(dialog->windowTitle(), "Simulator 'turntable' - properties");
  for (QWidget* box : {static_cast<QWidget*>(dialog->comboZone_), static_cast<QWidget*>(dialog->comboGroup_),
                       static_cast<QWidget*>(dialog->comboSimType_)}) {
    const QRect area(box->mapTo(dialog, QPoint(0, 0)), box->size());
    ASSERT_TRUE(shown.rect().contains(area)) << box->objectName();
    EXPECT_GE(pixelsWhere(shown.copy(area), [](QRgb pixel) { return qGray(pixel) < 96; }), 10)
        << box->objectName() << ": its text shows";
  }
  dialog->close();
}

}  // namespace
}  // namespace JDataTest
