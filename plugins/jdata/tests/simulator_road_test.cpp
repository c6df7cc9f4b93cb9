// The simulators' road through the editor over the demo's sample scene, offscreen with the engine screen
// headless: "Create Simulator" on the plinth opens its dialog bound to the plinth, "Circle" with the radius
// slider's field at 2 and Simulate move the crate on the 3-D screen within 30 fixed ticks; Save All while it runs
// leaves the data shell's export as it was before, and the project opened again lists the simulator below
// the plinth and in "Simulators" with its radius.
#include <QtWidgets/QTreeWidgetItem>

#include <cmath>

#include "jemanager/file_manager.h"
#include "jewidgets/float_scaled_slider.h"
#include "jewidgets/focus_line_edit.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jeplugcore/tree_node.h"
#include "jserver/application.h"
#include "road_scene.h"
#include "simulation/sim_data_handler.h"
#include "simulation/sim_dlg_impl.h"

namespace JDataTest {
namespace {

using JEditor::CircleSimDriver;
using JEditor::SimDataHandler;
using JEditor::SimDlgImpl;

class SimulatorRoad : public RoadScene {
 protected:
  static SimDataHandler* handler() {
    return dynamic_cast<SimDataHandler*>(JEditor::Manager::instance()->pluginManager()->findBuilder(
        "vesk/core/projectdatahandler", SimDataHandler::kBlockName));
  }
  // Types the value into the slider's field and leaves it, as the user does.
  static bool enter(FloatScaledSlider& slider, float value) {
    auto* field = slider.findChild<FocusLineEdit*>();
    if (!field) return false;
    field->setText(QString::number(value));
    emit field->lostFocus();
    return std::fabs(slider.value() - value) < 1e-4f;
  }
};

TEST_F(SimulatorRoad, ACircleMovesTheCrateSavesItWhereItStoodAndComesBackWithTheProject) {
  SimDataHandler* simulators = handler();
  ASSERT_NE(simulators, nullptr);
  QTreeWidgetItem* plinth = row("J Data/hall/plinth");
  ASSERT_NE(plinth, nullptr);
  const QImage first = picture();

  trigger(*dynamic_cast<JEditor::TreeNode*>(plinth)->item(), "Create Simulator");
  ASSERT_EQ(simulators->count(), 1u);
  const Utils::Ref<JEditor::Simulation> made = simulators->simulation(0);
  EXPECT_TRUE(made->group() == group("plinth"));
  SimDlgImpl* dialog = simulators->dialogOf(made.get());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->comboZone_->currentText(), "hall");
  EXPECT_EQ(dialog->comboGroup_->currentText(), "plinth");

  emit dialog->comboSimType_->textActivated("Circle");
  auto* radius = dialog->findChild<FloatScaledSlider*>(QStringLiteral("fssRadius_"));
  ASSERT_NE(radius, nullptr);
  ASSERT_TRUE(enter(*radius, 2.0f));
  auto* circle = dynamic_cast<CircleSimDriver*>(made->driver().get());
  ASSERT_NE(circle, nullptr);
  EXPECT_FLOAT_EQ(circle->radius(), 2.0f);
  dialog->btnSimulate_->click();
  ASSERT_TRUE(made->running());
  for (int tick = 0; tick < 30; ++tick) J::Application::app().tick();
  const QImage moved = picture("simulated.png");
  EXPECT_GT(differingPixels(first, moved), 200) << "the crate moved on the screen";

  ASSERT_TRUE(files().saveAll());
  EXPECT_TRUE(made->running()) << "the simulation runs on after the save";
  const JkitTesting::CommandOutcome exported = runJds(folder_.path(), "r sample.j -c 'exportXML after.jml'");
  ASSERT_EQ(exported.status, 0) << exported.output;
  EXPECT_EQ(elementsOf(bytesOf(path("after.jml"))), elementsOf(bytesOf(path("before.jml"))))
      << "the plinth saved where it stood";

  files().reload();
  ASSERT_EQ(simulators->count(), 1u);
  const Utils::Ref<JEditor::Simulation> read = simulators->simulation(0);
  EXPECT_TRUE(read->group() == group("plinth"));
  auto* kept = dynamic_cast<CircleSimDriver*>(read->driver().get());
  ASSERT_NE(kept, nullptr);
  EXPECT_FLOAT_EQ(kept->radius(), 2.0f);
  EXPECT_TRUE(childTexts(row("J Data/hall/plinth")).contains("<unnamed>"));
  EXPECT_EQ(childTexts(row("Simulators")), QStringList{"<unnamed>"});
}

}  // namespace
}  // namespace JDataTest
