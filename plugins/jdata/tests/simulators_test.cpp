// The simulators of a project: the handler's stored block (gaps, a damaged count, a group not open kept), the
// settings-file export and import, one non-modal dialog per simulator, the tree's folder and the items below
// groups with their menus, the properties dialog's panels, states and closing, and a project saved while a
// simulation runs, stepped by the run time's fixed ticks.
#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidgetItem>

#include <cmath>

#include "jemanager/file_exporter.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/tree_item.h"
#include "jserver/application.h"
#include "menu_entries.h"
#include "scene_tree_support.h"
#include "simulation/sim_data_handler.h"
#include "simulation/sim_dlg_impl.h"
#include "simulation/sim_items.h"

namespace JDataTest {
namespace {

using JEditor::CircleSimDriver;
using JEditor::PropertyBag;
using JEditor::SimDataHandler;
using JEditor::SimDlgImpl;
using JEditor::Simulation;
using Maths::Vec3f;

// A null group leaves the key "Group" out of the bag, the form a simulator bound to nothing has in
// the stored block.
Utils::Ref<PropertyBag> simBag(const char* name, const char* group) {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setString("Name", name);
  if (group) bag->setString("Group", group);
  return bag;
}

// The local position of the named group in an exported document.
Vec3f exportedPosition(const QByteArray& document, const char* group) {
  const QString text = QString::fromUtf8(document);
  // The search for the position starts at the group's own tag, so the first position block after
  // it is the one taken.
  const int at = text.indexOf(QStringLiteral("<Group name=\"%1\"").arg(QString::fromUtf8(group)));
  const QRegularExpression position(
      QStringLiteral("<position>\\s*<x>([^<]+)</x>\\s*<y>([^<]+)</y>\\s*<z>([^<]+)</z>"));
  // A group that is not found gives -1, and the match then starts at the end of the text, where
  // nothing fits; starting at 0 would return some other group's position.
  const QRegularExpressionMatch found = position.match(text, at < 0 ? text.size() : at);
  // EXPECT_NEAR fails on NaN, so a missing group or position can't pass for a group standing at
  // the origin.
  if (!found.hasMatch()) return Vec3f(NAN, NAN, NAN);
  return Vec3f(found.captured(1).toFloat(), found.captured(2).toFloat(), found.captured(3).toFloat());
}

// Opens the sample scene for each test and works on the one handler the plug-in registered with
// the manager. That handler outlives a single test's simulators, so each test must find it empty
// and leave it empty.
class Simulators : public SceneTree {
 protected:
  void SetUp() override {
    SceneTree::SetUp();
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
    // The plug-in's own handler: the copy of the plug-in's code linked into the tests registered nothing.
    handler_ = dynamic_cast<SimDataHandler*>(JEditor::Manager::instance()->pluginManager()->findBuilder(
        "vesk/core/projectdatahandler", SimDataHandler::kBlockName));
    ASSERT_NE(handler_, nullptr);
    ASSERT_EQ(handler_->count(), 0u);
  }
  // The handler is still null when SetUp stopped early. Otherwise the simulators go first and
  // their pending deletions run while the scene tree still stands.
  void TearDown() override {
    if (handler_) handler_->clear();
    settle();
    SceneTree::TearDown();
  }
  // processEvents alone does not deliver the DeferredDelete events that deleteLater posts, so they
  // are sent by name before the other events run.
  static void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  // A simulator on the group with a default circle.
  Utils::Ref<Simulation> circleOn(const char* groupName, const char* name = "turn") {
    // Goes through the handler, so the simulator is counted, listed in the tree and written with
    // the project like one made by the user.
    Utils::Ref<Simulation> made = handler_->createSimulation();
    made->setName(QString::fromUtf8(name));
    made->setGroup(group(groupName));
    made->setDriver(Utils::Ref<JEditor::SimDriver>(new CircleSimDriver));
    return made;
  }
  // The last argument asks for a non-modal dialog; a modal one would block here and dialogOf would
  // not find it afterwards.
  SimDlgImpl* openDialog(Simulation* simulation, bool readOnly = false) {
    handler_->showProperties(simulation, readOnly, false);
    return handler_->dialogOf(simulation);
  }
  // Measured from the root of the group's zone, not from its parent group, so the offsets the
  // tests add to it are along the zone's axes.
  Vec3f placeOf(const char* groupName) {
    const J::Group moved = group(groupName);
    return moved.position(moved.zone().root());
  }
  // The tolerance leaves room for float rounding on the circle, where a coordinate expected to be
  // 0 may come out as a tiny remainder.
  static void expectNear(const Vec3f& a, const Vec3f& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
  }
  bool projectChanged() { return files().project()->changed(); }

  J::Database database_;
  SimDataHandler* handler_ = nullptr;
};

TEST_F(Simulators, TheBlockOfAnEmptyProjectAndOfANewSimulatorHoldOnlyTheCountAndTheName) {
  const Utils::Ref<PropertyBag> empty = handler_->write();
  // Starts at 7 so that the 0 checked below must have been read from the block.
  unsigned int count = 7;
  EXPECT_TRUE(empty->getUInt("NumSims", count));
  EXPECT_EQ(count, 0u);
  Utils::Ref<PropertyBag> none;
  EXPECT_FALSE(empty->getBag("SimData0", none));

  handler_->createSimulation();
  EXPECT_TRUE(projectChanged());
  Utils::Ref<PropertyBag> first;
  ASSERT_TRUE(handler_->write()->getBag("SimData0", first));
  // The name starts as "x" to show that an empty name is really stored, while an unset group and
  // driver leave their keys out.
  QString name = "x", groupName;
  EXPECT_TRUE(first->getString("Name", name));
  EXPECT_EQ(name, "");
  EXPECT_FALSE(first->getString("Group", groupName));
  EXPECT_FALSE(first->getString("DriverType", groupName));
}

TEST_F(Simulators, AGapIsSkippedWithAWarningAndADamagedCountStopsAfterOneMore) {
  const Utils::Ref<PropertyBag> gap = PropertyBag::create();
  // Three are announced but SimData1 is missing: slots 0 and 2 are read, slot 1 gives the one
  // warning, and the list closes up, so "third" becomes simulation 1.
  gap->setUInt("NumSims", 3);
  gap->setBag("SimData0", simBag("first", "plinth"));
  gap->setBag("SimData2", simBag("third", nullptr));
  log_->clear();
  handler_->read(gap);
  ASSERT_EQ(handler_->count(), 2u);
  EXPECT_EQ(handler_->simulation(1)->name(), "third");
  EXPECT_TRUE(handler_->simulation(0)->group() == group("plinth"));
  EXPECT_EQ(log_->warnings->lines.size(), 1u);
  EXPECT_TRUE(log_->warningMentions("Simulation data not found for sim '1'"));

  const Utils::Ref<PropertyBag> damaged = PropertyBag::create();
  // No bag follows this count. Reading has to stop after the missing sim '0' with a second
  // warning, as going through all four thousand million slots would log a line for each.
  damaged->setUInt("NumSims", 4000000000u);
  log_->clear();
  handler_->read(damaged);
  // Still the two from the first block: read adds to the simulators already there and does not
  // replace them.
  EXPECT_EQ(handler_->count(), 2u);
  EXPECT_EQ(log_->warnings->lines.size(), 2u) << "the missing sim '0', then the count given up";
}

TEST_F(Simulators, AGroupNotOpenKeepsItsNameThroughAWriteAndBindsWhenItAppears) {
  const Utils::Ref<PropertyBag> block = PropertyBag::create();
  block->setUInt("NumSims", 1);
  block->setBag("SimData0", simBag("later", "shed"));
  handler_->read(block);
  const Utils::Ref<Simulation> later = handler_->simulation(0);
  // An invalid group here does not mean the name is lost; the write below must still give "shed",
  // or saving with a database closed would drop the binding.
  EXPECT_FALSE(later->group().valid());
  Utils::Ref<PropertyBag> written;
  ASSERT_TRUE(handler_->write()->getBag("SimData0", written));
  QString groupName;
  EXPECT_TRUE(written->getString("Group", groupName));
  EXPECT_EQ(groupName, "shed");
  // Creating the group is enough: the simulator finds it by its name with no second read.
  const J::Group shed = J::Group::create("shed", zone("garden").root(), database_);
  EXPECT_TRUE(later->group() == shed);
}

TEST_F(Simulators, ASettingsFileExportedIsReadBackTwiceAsTwiceTheSimulators) {
  circleOn("plinth");
  prompter_->answerNames({path("sims.jes")});
  JEditor::PluginManager& plugins = *JEditor::Manager::instance()->pluginManager();
  auto* exporter = dynamic_cast<JEditor::FileExporter*>(
      plugins.findBuilder("vesk/core/fileexporter", SimDataHandler::kBlockName));
  auto* importer = dynamic_cast<JEditor::FileImporter*>(
      plugins.findBuilder("vesk/core/fileimporter", SimDataHandler::kBlockName));
  ASSERT_TRUE(exporter && importer);
  EXPECT_EQ(exporter->title(), "Simulators");
  exporter->doExport();
  for (int time = 0; time < 2; ++time) {
    // The file name is answered anew for each import, as each one asks for it.
    prompter_->answerNames({path("sims.jes")});
    importer->doImport();
  }
  // One original and two imports make 3, so the copies checked below stand at 1 and 2.
  ASSERT_EQ(handler_->count(), 3u);
  for (unsigned int index = 1; index < 3; ++index) {
    const Utils::Ref<Simulation> read = handler_->simulation(index);
    EXPECT_EQ(read->name(), "turn");
    EXPECT_TRUE(read->group() == group("plinth"));
    ASSERT_TRUE(read->driver());
    EXPECT_FLOAT_EQ(static_cast<CircleSimDriver&>(*read->driver()).speed(), 6.28319f);
  }
  // An empty list of names stands for the file choice being cancelled.
  prompter_->answerNames({});
  importer->doImport();
  EXPECT_EQ(handler_->count(), 3u) << "a cancelled choice reads nothing";
}

TEST_F(Simulators, ANonModalDialogIsRaisedAgainAndAModalOneIsNewEachTime) {
  const Utils::Ref<Simulation> turn = circleOn("plinth");
  SimDlgImpl* first = openDialog(turn.get());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(openDialog(turn.get()), first);
  EXPECT_EQ(QApplication::topLevelWidgets().count(first), 1);
  std::vector<QWidget*> modal;
  for (int time = 0; time < 2; ++time) {
    // Queued before the call because a modal showProperties returns only when its dialog closes.
    // The timer fires inside that dialog's event loop, notes the dialog and rejects it; without it
    // the test would hang.
    QTimer::singleShot(0, [&modal] {
      QWidget* shown = QApplication::activeModalWidget();
      modal.push_back(shown);
      if (auto* dialog = qobject_cast<QDialog*>(shown)) dialog->reject();
    });
    handler_->showProperties(turn.get(), false, true);
  }
  ASSERT_EQ(modal.size(), 2u);
  // The modal dialogs have been closed by now, so their pointers are only compared and not
  // followed.
  EXPECT_TRUE(modal[0] && modal[1] && modal[0] != first && modal[1] != first);
  EXPECT_EQ(handler_->dialogOf(turn.get()), first) << "the modal dialogs never entered the map";
  handler_->closeAllProperties();
  EXPECT_EQ(handler_->dialogOf(turn.get()), nullptr);
}

TEST_F(Simulators, TheFolderAndTheGroupsListTheirSimulatorsWithTheirTexts) {
  handler_->createSimulation();
  circleOn("plinth", "a");
  circleOn("plinth", "b");
  const Utils::Ref<PropertyBag> block = PropertyBag::create();
  block->setUInt("NumSims", 1);
  block->setBag("SimData0", simBag("lost", "nowhere"));
  // Adds "lost" behind the three made above, and the folder lists all four in that order.
  handler_->read(block);
  EXPECT_EQ(childTexts(row("Simulators")), (QStringList{"<unnamed>", "a", "b", "lost"}));
  EXPECT_TRUE(childTexts(row("J Data/hall/plinth")).contains("a"));
  EXPECT_TRUE(childTexts(row("J Data/hall/plinth")).contains("b"));
  auto* unnamed = dynamic_cast<JEditor::SimItem*>(&itemOf(row("Simulators")->child(0)));
  ASSERT_NE(unnamed, nullptr);
  EXPECT_EQ(unnamed->toolTip(), "Simulator: <unnamed>");
  // A simulator without a group and one whose group is not open show the same text, though only
  // the second has a name to store.
  EXPECT_EQ(unnamed->columnText(2), "<unbound>");
  auto& lost = itemOf(row("Simulators")->child(3));
  EXPECT_EQ(lost.columnText(2), "<unbound>");
  EXPECT_EQ(itemOf(row("Simulators")->child(1)).columnText(2), "Group:plinth");

  // Index 1 is "a", since the unnamed simulator made first holds index 0.
  handler_->removeSimulation(handler_->simulation(1).get());
  QStringList below = childTexts(row("J Data/hall/plinth"));
  EXPECT_FALSE(below.contains("a"));
  EXPECT_TRUE(below.contains("b"));
  EXPECT_EQ(childTexts(row("Simulators")), (QStringList{"<unnamed>", "b", "lost"}));
}

TEST_F(Simulators, DeletionAsksAndNoOrEscapeKeepTheSimulatorAndReadOnlyProjectsOfferNeither) {
  circleOn("plinth", "kept");
  JEditor::TreeItem& folder = itemOf(row("Simulators"));
  JEditor::TreeItem& item = itemOf(row("Simulators")->child(0));
  // An entry in parentheses is a disabled one and "-" is a separator, so this list also says that
  // the entry can be chosen.
  EXPECT_EQ(menuMarkingDisabledOf(folder), QStringList{"Create Simulator..."});
  EXPECT_EQ(menuMarkingDisabledOf(item), (QStringList{"Properties", "-", "Delete"}));
  // Both answers refuse: 1 is the No button and -1 is Escape. Only 0, used at the end of this
  // test, deletes.
  for (int answer : {1, -1}) {
    prompter_->answerButton(answer);
    trigger(item, "Delete");
    EXPECT_EQ(handler_->count(), 1u) << answer;
  }
  EXPECT_EQ(lastMessage(), "Confirm deletion / Are you sure you want to delete simulation 'kept'");

  files().project()->setReadOnly(true);
  EXPECT_EQ(menuMarkingDisabledOf(folder), QStringList{"(Create Simulator...)"});
  EXPECT_EQ(menuMarkingDisabledOf(item), (QStringList{"Properties", "-", "(Delete)"}));
  trigger(item, "Properties");
  SimDlgImpl* dialog = handler_->dialogOf(handler_->simulation(0).get());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Simulator 'kept' - properties (read only)");
  EXPECT_FALSE(dialog->edtName_->isEnabled());
  EXPECT_FALSE(dialog->comboSimType_->isEnabled());
  EXPECT_FALSE(dialog->panels()->isEnabled());
  EXPECT_TRUE(dialog->btnSimulate_->isEnabled()) << "a read-only simulator still runs";

  // Delete is disabled in a read-only project, so the flag has to go before the entry can be
  // triggered.
  files().project()->setReadOnly(false);
  prompter_->answerButton(0);
  trigger(item, "Delete");
  EXPECT_EQ(handler_->count(), 0u);
  // The simulator was deleted with its dialog still open, so deletions put off until later are run
  // here.
  settle();
}

TEST_F(Simulators, TheDialogOfASimulatorWithoutDriverShowsTheBlankPanelAndCircleTwiceGivesDefaults) {
  const Utils::Ref<Simulation> bare = handler_->createSimulation();
  // Creating the simulator already marked the project as changed; with the mark cleared, the
  // change seen below can only come from opening the dialog.
  files().project()->setChanged(false);
  SimDlgImpl* dialog = openDialog(bare.get());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Simulator '' - properties");
  EXPECT_EQ(dialog->comboSimType_->currentText(), "<choose type>");
  EXPECT_TRUE(dynamic_cast<JEditor::SimBlankWidgetImpl*>(dialog->panels()->currentWidget()));
  EXPECT_TRUE(projectChanged()) << "the driver set to none again is a change";
  EXPECT_FALSE(dialog->btnSimulate_->isEnabled());
  EXPECT_EQ(dialog->comboZone_->itemText(0), "<choose zone>");
  // Index 0 is the placeholder and a missing text gives -1, so a real zone must be above 0.
  EXPECT_TRUE(dialog->comboZone_->findText("hall") > 0);

  // Qt sends textActivated only for a user's choice, not when code sets the current text, so the
  // test emits it itself.
  emit dialog->comboSimType_->textActivated("Circle");
  auto* circle = dynamic_cast<CircleSimDriver*>(bare->driver().get());
  ASSERT_NE(circle, nullptr);
  // Marks the first driver: a radius of 1 after the second "Circle" shows a new driver with
  // defaults and not the old one kept.
  circle->setRadius(3.0f);
  emit dialog->comboSimType_->textActivated("Circle");
  auto* again = dynamic_cast<CircleSimDriver*>(bare->driver().get());
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, circle);
  EXPECT_FLOAT_EQ(again->radius(), 1.0f);
  EXPECT_FLOAT_EQ(again->axis().y, 1.0f);

  emit dialog->comboSimType_->textActivated("<choose type>");
  EXPECT_EQ(lastMessage(), "Invalid action type / Please select a valid action type");
  EXPECT_EQ(bare->driver().get(), again);

  // The text shown for an empty name is taken back as the empty name, so the placeholder is not
  // stored as a real one.
  dialog->edtName_->setText("<unnamed>");
  emit dialog->edtName_->lostFocus();
  EXPECT_EQ(bare->name(), "");
  dialog->edtName_->setText("spin");
  emit dialog->edtName_->lostFocus();
  EXPECT_EQ(dialog->windowTitle(), "Simulator 'spin' - properties");

  QSize largest;
  for (int index = 0; index < dialog->panels()->count(); ++index) {
    // Width and height grow separately: hints of 300x100 and 200x150 give 300x150, a size that
    // holds every panel though none has it.
    largest = largest.expandedTo(dialog->panels()->widget(index)->sizeHint());
  }
  EXPECT_GE(dialog->panels()->minimumWidth(), largest.width());
  EXPECT_GE(dialog->panels()->minimumHeight(), largest.height());
  EXPECT_GE(dialog->frameSim_->minimumHeight(), largest.height());
}

TEST_F(Simulators, EscapeWhileRunningPutsTheGroupBackAndTheRadiusActsOnTheNextTick) {
  ASSERT_TRUE(startFixedStepRunTime());
  // Taken before the simulation starts, as this is the centre of the circle and the place the
  // group must return to.
  const Vec3f start = placeOf("plinth");
  const Utils::Ref<Simulation> turn = circleOn("plinth");
  SimDlgImpl* dialog = openDialog(turn.get());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->comboGroup_->currentText(), "plinth");
  ASSERT_TRUE(dialog->btnSimulate_->isEnabled());
  // Checking the button starts the simulation at once, without waiting for a tick: radius 1 puts
  // the group at (0, 0, -1) from the centre.
  dialog->btnSimulate_->setChecked(true);
  EXPECT_FALSE(dialog->comboZone_->isEnabled()) << "locked while running";
  EXPECT_TRUE(dialog->panels()->isEnabled());
  expectNear(placeOf("plinth"), start + Vec3f(0.0f, 0.0f, -1.0f), "on the circle at once");
  J::Application::app().tick();
  expectNear(placeOf("plinth"), start + Vec3f(1.0f, 0.0f, 0.0f), "a quarter turn later");
  // The next tick ends at (2, 0, 0), a quarter turn from the circle's first point. Going on from
  // the quarter already made would give (0, 0, 2), so a new radius starts the turn again.
  static_cast<CircleSimDriver&>(*turn->driver()).setRadius(2.0f);
  J::Application::app().tick();
  expectNear(placeOf("plinth"), start + Vec3f(2.0f, 0.0f, 0.0f), "the new radius about the same centre");

  QSignalSpy closed(dialog, &SimDlgImpl::dialogClosed);
  QTest::keyClick(dialog, Qt::Key_Escape);
  EXPECT_EQ(closed.count(), 1);
  // Checked before settle: the group is put back during the close itself, not when the dialog is
  // deleted later.
  expectNear(placeOf("plinth"), start, "back where it stood");
  EXPECT_FALSE(turn->running());
  settle();
  EXPECT_EQ(handler_->dialogOf(turn.get()), nullptr);
  J::Application::app().tick();
  expectNear(placeOf("plinth"), start, "no tick moves it any more");
  J::Application::app().shutdown();
}

TEST_F(Simulators, SavingWhileRunningSavesTheStartPlacementAndTheSimulationRunsOn) {
  ASSERT_TRUE(startFixedStepRunTime());
  const Vec3f start = placeOf("plinth");
  const Utils::Ref<Simulation> turn = circleOn("plinth");
  SimDlgImpl* dialog = openDialog(turn.get());
  ASSERT_NE(dialog, nullptr);
  dialog->btnSimulate_->setChecked(true);
  J::Application::app().tick();
  // Saving has to store the start placement, so the running simulation is set back and started
  // anew. The group then stands at (0, 0, -1) and the next tick brings it to (1, 0, 0) again, not
  // to (0, 0, 1).
  ASSERT_TRUE(files().saveAll());
  EXPECT_TRUE(dialog->btnSimulate_->isChecked());
  EXPECT_TRUE(turn->running());
  expectNear(placeOf("plinth"), start + Vec3f(0.0f, 0.0f, -1.0f), "started anew");
  J::Application::app().tick();
  expectNear(placeOf("plinth"), start + Vec3f(1.0f, 0.0f, 0.0f), "and moving");

  const JkitTesting::CommandOutcome shown = runJds(folder_.path(), "r sample.j -c 'exportXML saved.jml'");
  ASSERT_EQ(shown.status, 0) << shown.output;
  const J::Group plinth = group("plinth");
  // Stopping puts the group back at its start, which must happen before its position is read for
  // the comparison.
  dialog->btnSimulate_->setChecked(false);
  // Without an argument the position is the local one, the kind the exported document holds;
  // placeOf would measure from the zone's root.
  const Vec3f local = plinth.position();
  expectNear(exportedPosition(bytesOf(path("saved.jml")), "plinth"), local, "the saved scene has it at its start");
  J::Application::app().shutdown();
}

}  // namespace
}  // namespace JDataTest
