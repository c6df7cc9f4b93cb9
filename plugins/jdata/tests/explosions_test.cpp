// The explosions of a project: the handler's stored block (order, a gap, no count, a damaged count), the
// settings-file export and import, one non-modal dialog per explosion, the tree's folder and the items below
// groups with their menus, the properties dialog's values, states, firing and closing, and a project saved
// while an explosion fires, stepped by the run time's fixed ticks.
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "explosion/explode_data_handler.h"
#include "explosion/explode_items.h"
#include "explosion/explosion_dlg_impl.h"
#include "jemanager/file_exporter.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/tree_item.h"
#include "jserver/application.h"
#include "jserver/fx_source.h"
#include "menu_entries.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

using JEditor::ExplodeDataHandler;
using JEditor::Explosion;
using JEditor::ExplosionDlgImpl;
using JEditor::PropertyBag;

// The smallest bag used for reading: a name and a type. Triangle differs from the default Square
// and from the Unknown of a missing key, so finding it after a read proves the bag was used.
Utils::Ref<PropertyBag> explosionBag(const char* name) {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setString("Name", name);
  bag->setString("WaveformType", "Triangle");
  return bag;
}

// Runs the explosions through the plug-in's handler, which holds the project's list and the
// dialogs. The tests take explosions and dialogs from it, so what one test leaves there has to be
// cleared before the next.
class ProjectExplosions : public SceneTree {
 protected:
  void SetUp() override {
    SceneTree::SetUp();
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
    sparks_ = J::FxSourceCuboid::create("sparks", database_);
    ASSERT_TRUE(sparks_.valid());
    // The plug-in's own handler: the copy of the plug-in's code linked into the tests registered nothing.
    handler_ = dynamic_cast<ExplodeDataHandler*>(JEditor::Manager::instance()->pluginManager()->findBuilder(
        "vesk/core/projectdatahandler", ExplodeDataHandler::kBlockName));
    ASSERT_NE(handler_, nullptr);
    // The tests compare absolute counts and indices, so they need a handler that starts empty.
    ASSERT_EQ(handler_->count(), 0u);
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp failed, and then the handler may still be
    // null. The explosions and their dialogs go first, while the application and the database are
    // still up.
    if (handler_) handler_->clear();
    settle();
    J::Application::app().shutdown();
    SceneTree::TearDown();
  }
  // Dialogs are deleted later, through a posted event. processEvents() alone does not handle
  // deferred deletes outside an event loop, so they are sent explicitly first.
  static void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  // Creates the explosion through the handler, so it joins the project's list and the tree, and
  // gives it the group and source it needs to fire.
  Utils::Ref<Explosion> onPlinth(const char* name = "bang") {
    Utils::Ref<Explosion> made = handler_->createExplosion();
    made->setName(QString::fromUtf8(name));
    made->setGroup(group("plinth"));
    made->setFxSource(sparks_);
    return made;
  }
  // Returns the dialog the handler keeps for this explosion, which is the one already open if
  // there is one.
  ExplosionDlgImpl* openDialog(Explosion* explosion, bool readOnly = false) {
    handler_->showProperties(explosion, readOnly, false);
    return handler_->dialogOf(explosion);
  }
  bool projectChanged() { return files().project()->changed(); }

  J::Database database_;
  J::FxSourceCuboid sparks_;
  ExplodeDataHandler* handler_ = nullptr;
};

TEST_F(ProjectExplosions, ThreeWrittenAreReadBackInTheirOrder) {
  for (const char* name : {"one", "two", "three"}) onPlinth(name);
  // Creating and editing explosions marks the project as changed.
  EXPECT_TRUE(projectChanged());
  const Utils::Ref<PropertyBag> block = handler_->write();
  unsigned int count = 0;
  EXPECT_TRUE(block->getUInt("NumExplosions", count));
  EXPECT_EQ(count, 3u);
  // read() adds to the list and does not replace it, so the list is emptied first; otherwise six
  // explosions would be there.
  handler_->clear();
  handler_->read(block);
  ASSERT_EQ(handler_->count(), 3u);
  EXPECT_EQ(handler_->explosion(0)->name(), "one");
  EXPECT_EQ(handler_->explosion(2)->name(), "three");
  EXPECT_TRUE(handler_->explosion(1)->group() == group("plinth"));
  EXPECT_TRUE(handler_->explosion(1)->fxSource() == sparks_);
}

// The three blocks are read one after another into the same handler. The count stays at 2 after
// the first, which shows that the other two neither add nor remove anything.
TEST_F(ProjectExplosions, AGapIsSkippedWithAWarningNoCountReadsNothingAndADamagedCountStops) {
  const Utils::Ref<PropertyBag> gap = PropertyBag::create();
  // The count says 3 but only entries 0 and 2 exist. Entry 1 costs one warning, and "third" moves
  // up to index 1.
  gap->setUInt("NumExplosions", 3);
  gap->setBag("ExplosionData0", explosionBag("first"));
  gap->setBag("ExplosionData2", explosionBag("third"));
  log_->clear();
  handler_->read(gap);
  ASSERT_EQ(handler_->count(), 2u);
  EXPECT_EQ(handler_->explosion(1)->name(), "third");
  EXPECT_EQ(handler_->explosion(1)->waveformType(), Explosion::Triangle);
  EXPECT_EQ(log_->warnings->lines.size(), 1u);
  EXPECT_TRUE(log_->warningMentions("Explosion data not found for explosion '1'"));

  // Without NumExplosions the entries are not looked for, and no warning is given.
  const Utils::Ref<PropertyBag> uncounted = PropertyBag::create();
  uncounted->setBag("ExplosionData0", explosionBag("ignored"));
  log_->clear();
  handler_->read(uncounted);
  EXPECT_EQ(handler_->count(), 2u);
  EXPECT_TRUE(log_->warnings->lines.empty());

  const Utils::Ref<PropertyBag> damaged = PropertyBag::create();
  // A count this large must not be walked to its end, with one warning for each missing entry.
  // Reading gives up after the first entry it does not find.
  damaged->setUInt("NumExplosions", 4000000000u);
  log_->clear();
  handler_->read(damaged);
  EXPECT_EQ(handler_->count(), 2u);
  EXPECT_EQ(log_->warnings->lines.size(), 2u) << "the missing explosion '0', then the count given up";
}

TEST_F(ProjectExplosions, ASettingsFileExportedIsReadBackTwiceAsTwiceTheExplosions) {
  onPlinth();
  prompter_->answerNames({path("explosions.jes")});
  JEditor::PluginManager& plugins = *JEditor::Manager::instance()->pluginManager();
  // The exporter and the importer are registered under the same block name as the handler, each at
  // its own extension point.
  auto* exporter = dynamic_cast<JEditor::FileExporter*>(
      plugins.findBuilder("vesk/core/fileexporter", ExplodeDataHandler::kBlockName));
  auto* importer = dynamic_cast<JEditor::FileImporter*>(
      plugins.findBuilder("vesk/core/fileimporter", ExplodeDataHandler::kBlockName));
  ASSERT_TRUE(exporter && importer);
  EXPECT_EQ(exporter->title(), "Explosions");
  EXPECT_EQ(importer->title(), "Explosions");
  exporter->doExport();
  // Each import asks for a file, so the answer is given again each time. One explosion from the
  // start plus two imports of a file holding one makes 3.
  for (int time = 0; time < 2; ++time) {
    prompter_->answerNames({path("explosions.jes")});
    importer->doImport();
  }
  ASSERT_EQ(handler_->count(), 3u);
  // Index 0 is the explosion that was exported; 1 and 2 are the copies read from the file, with
  // group and source resolved again by name.
  for (unsigned int index = 1; index < 3; ++index) {
    const Utils::Ref<Explosion> read = handler_->explosion(index);
    EXPECT_EQ(read->name(), "bang");
    EXPECT_TRUE(read->group() == group("plinth"));
    EXPECT_TRUE(read->fxSource() == sparks_);
  }
  // An empty list of names stands for a cancelled file choice.
  prompter_->answerNames({});
  importer->doImport();
  EXPECT_EQ(handler_->count(), 3u) << "a cancelled choice reads nothing";
}

// The local reference keeps the explosion alive after the handler has removed it, so its pointer
// can still be used to ask for the dialog.
TEST_F(ProjectExplosions, OneDialogPerExplosionAndADeleteClosesIt) {
  const Utils::Ref<Explosion> bang = onPlinth();
  ExplosionDlgImpl* first = openDialog(bang.get());
  ASSERT_NE(first, nullptr);
  // Showing the properties again brings back the open dialog and makes no second one.
  EXPECT_EQ(openDialog(bang.get()), first);
  EXPECT_EQ(QApplication::topLevelWidgets().count(first), 1);
  QSignalSpy closed(first, &ExplosionDlgImpl::dialogClosed);
  // Removing the explosion closes its dialog at once, with a single dialogClosed, and the handler
  // forgets it right away; the widget itself is deleted later, in settle().
  handler_->removeExplosion(bang.get());
  EXPECT_EQ(closed.count(), 1);
  EXPECT_EQ(handler_->dialogOf(bang.get()), nullptr);
  EXPECT_EQ(handler_->count(), 0u);
  settle();
}

// A bound explosion has two rows, one in the folder and one below its group, while an unbound one
// is listed only in the folder.
TEST_F(ProjectExplosions, TheFolderAndTheGroupsListTheirExplosionsWithTheirTexts) {
  handler_->createExplosion();
  onPlinth("a");
  EXPECT_EQ(childTexts(row("Explosions")), (QStringList{"<unnamed>", "a"}));
  EXPECT_TRUE(childTexts(row("J Data/hall/plinth")).contains("a"));
  JEditor::TreeItem& unnamed = itemOf(row("Explosions")->child(0));
  EXPECT_EQ(unnamed.typeText(), "Explosion");
  EXPECT_EQ(unnamed.toolTip(), "Explosion: <unnamed>");
  EXPECT_EQ(unnamed.columnText(0), "<project>");
  EXPECT_EQ(unnamed.columnText(2), "<unbound>");
  EXPECT_EQ(itemOf(row("Explosions")->child(1)).columnText(2), "Group:plinth");
  EXPECT_EQ(itemOf(row("Explosions")).toolTip(), "All Explosions. Expand to see individual items");

  // Clearing the group takes the row below the plinth away; the one in the folder stays.
  handler_->explosion(1)->setGroup(J::Group());
  EXPECT_FALSE(childTexts(row("J Data/hall/plinth")).contains("a"));
  // With the first explosion removed, "a" moves to index 0 and the new one is added at the end.
  handler_->removeExplosion(handler_->explosion(0).get());
  handler_->createExplosion()->setName(QStringLiteral("b"));
  EXPECT_EQ(childTexts(row("Explosions")), (QStringList{"a", "b"}));
}

TEST_F(ProjectExplosions, DeletionAsksAndNoOrEscapeKeepTheExplosionAndReadOnlyProjectsOfferNeither) {
  handler_->createExplosion();
  JEditor::TreeItem& folder = itemOf(row("Explosions"));
  JEditor::TreeItem& item = itemOf(row("Explosions")->child(0));
  // Disabled entries come back in parentheses and a separator as "-", so one comparison checks the
  // order and the state of the menu.
  EXPECT_EQ(menuMarkingDisabledOf(folder), QStringList{"Create Explosion..."});
  EXPECT_EQ(menuMarkingDisabledOf(item), (QStringList{"Properties", "-", "Delete"}));
  // Button 1 is No and -1 is Escape; neither deletes. Button 0, given further down, confirms.
  for (int answer : {1, -1}) {
    prompter_->answerButton(answer);
    trigger(item, "Delete");
    EXPECT_EQ(handler_->count(), 1u) << answer;
  }
  // The question shows the stored name, which is empty here, and not the "<unnamed>" of the tree.
  EXPECT_EQ(lastMessage(), "Confirm deletion / Are you sure you want to delete explosion ''");

  // A read-only project disables creating and deleting but still opens the properties, in a dialog
  // that is read-only too.
  files().project()->setReadOnly(true);
  EXPECT_EQ(menuMarkingDisabledOf(folder), QStringList{"(Create Explosion...)"});
  EXPECT_EQ(menuMarkingDisabledOf(item), (QStringList{"Properties", "-", "(Delete)"}));
  trigger(item, "Properties");
  ASSERT_NE(handler_->dialogOf(handler_->explosion(0).get()), nullptr);
  EXPECT_EQ(handler_->dialogOf(handler_->explosion(0).get())->windowTitle(),
            "Explosion '' - properties (read only)");

  files().project()->setReadOnly(false);
  prompter_->answerButton(0);
  trigger(item, "Delete");
  EXPECT_EQ(handler_->count(), 0u);
  settle();
}

TEST_F(ProjectExplosions, ANewExplosionsDialogShowsTheDefaultsAndRepeatTogglesTheRepeatTime) {
  const Utils::Ref<Explosion> fresh = handler_->createExplosion();
  // Creating the explosion has marked the project as changed, so the flag is reset to see whether
  // opening the dialog writes anything.
  files().project()->setChanged(false);
  ExplosionDlgImpl* dialog = openDialog(fresh.get());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Explosion '' - properties");
  EXPECT_EQ(dialog->comboZone_->currentIndex(), 0);
  EXPECT_EQ(dialog->comboZone_->currentText(), "<choose Zone>");
  EXPECT_EQ(dialog->comboGroup_->currentText(), "<choose Group>");
  EXPECT_EQ(dialog->comboWaveType_->currentText(), "Square");
  EXPECT_FLOAT_EQ(dialog->fssEmitTime_->value(), 0.2f);
  EXPECT_FLOAT_EQ(dialog->fssPeakRate_->value(), 500.0f);
  EXPECT_TRUE(dialog->chkRepeat_->isChecked());
  EXPECT_FLOAT_EQ(dialog->fssRepeatTime_->value(), 1.0f);
  // Fire needs a group and a source, Locate a group and the source's properties a source; a new
  // explosion has none of these.
  EXPECT_FALSE(dialog->btnFire_->isEnabled());
  EXPECT_FALSE(dialog->btnLocate_->isEnabled());
  EXPECT_FALSE(dialog->btnFxSourceProps_->isEnabled());
  EXPECT_FALSE(projectChanged()) << "opening writes nothing";

  dialog->chkRepeat_->setChecked(false);
  EXPECT_FALSE(fresh->repeat());
  EXPECT_FALSE(dialog->fssRepeatTime_->isEnabled());
  dialog->chkRepeat_->setChecked(true);
  EXPECT_TRUE(dialog->fssRepeatTime_->isEnabled());

  // Setting a combo box from code does not emit textActivated, which Qt keeps for a choice by the
  // user, so the tests emit it themselves. Choosing the placeholder is refused with a message and
  // leaves the waveform as it was.
  emit dialog->comboWaveType_->textActivated("<choose type>");
  EXPECT_EQ(lastMessage(), "Invalid waveform type / Please select a valid waveform type");
  EXPECT_EQ(fresh->waveformType(), Explosion::Square);
  dialog->comboWaveType_->setCurrentText("Decreasing Sawtooth");
  emit dialog->comboWaveType_->textActivated("Decreasing Sawtooth");
  EXPECT_EQ(fresh->waveformType(), Explosion::DecreaseSawtooth);

  QSignalSpy changed(fresh.get(), &Explosion::changed);
  // 0.2009 differs from the current 0.2 by only 0.0009, within the tolerance of 0.001, so the
  // explosion is not changed. 0.5 is well past it and is taken.
  emit dialog->fssEmitTime_->valueChanged(0.2009f);
  EXPECT_EQ(changed.count(), 0) << "within 0.001";
  emit dialog->fssEmitTime_->valueChanged(0.5f);
  EXPECT_FLOAT_EQ(fresh->emitTime(), 0.5f);

  const int hall = dialog->comboZone_->findText("hall");
  // findText() gives -1 for a text not found, and index 0 is the placeholder, so a real zone has
  // an index above 0.
  ASSERT_GT(hall, 0);
  dialog->comboZone_->setCurrentIndex(hall);
  // Choosing the zone fills the group list, so it has to come before the group is looked up.
  emit dialog->comboZone_->textActivated("hall");
  ASSERT_GT(dialog->comboGroup_->findText("plinth"), 0);
  dialog->comboGroup_->setCurrentText("plinth");
  emit dialog->comboGroup_->textActivated("plinth");
  EXPECT_TRUE(fresh->group() == group("plinth"));
  EXPECT_TRUE(dialog->btnLocate_->isEnabled());
  // Going back to the placeholder clears the explosion's group and leaves only the placeholder in
  // the group list.
  dialog->comboZone_->setCurrentIndex(0);
  emit dialog->comboZone_->textActivated(dialog->comboZone_->currentText());
  EXPECT_FALSE(fresh->group().valid()) << "a zone change clears the group";
  EXPECT_EQ(dialog->comboGroup_->count(), 1);
}

// Read-only locks the values, not the run: firing and looking at the source change nothing stored
// in the explosion.
TEST_F(ProjectExplosions, AReadOnlyDialogEditsNothingButFires) {
  const Utils::Ref<Explosion> bang = onPlinth();
  ExplosionDlgImpl* dialog = openDialog(bang.get(), true);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->comboGroup_->currentText(), "plinth");
  EXPECT_EQ(dialog->comboFxSource_->currentText(), "sparks");
  for (QWidget* control : std::initializer_list<QWidget*>{dialog->edtName_, dialog->comboZone_, dialog->comboGroup_,
                                                          dialog->comboFxSource_, dialog->comboWaveType_,
                                                          dialog->fssEmitTime_, dialog->fssPeakRate_,
                                                          dialog->chkRepeat_, dialog->fssRepeatTime_}) {
    EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
  }
  EXPECT_TRUE(dialog->btnFire_->isEnabled());
  EXPECT_TRUE(dialog->btnFxSourceProps_->isEnabled());
}

TEST_F(ProjectExplosions, ARunWithoutRepeatTurnsFireOffByItself) {
  ASSERT_TRUE(startFixedStepRunTime());
  const Utils::Ref<Explosion> bang = onPlinth();
  bang->setRepeat(false);
  ExplosionDlgImpl* dialog = openDialog(bang.get());
  ASSERT_NE(dialog, nullptr);
  // setChecked() emits toggled but not clicked, so firing has to follow the button's checked
  // state.
  dialog->btnFire_->setChecked(true);
  EXPECT_TRUE(bang->running());
  // The group cannot be changed while the instance stands at it, but the rate can still be
  // adjusted during the run.
  EXPECT_FALSE(dialog->comboGroup_->isEnabled()) << "placed while firing";
  EXPECT_TRUE(dialog->fssPeakRate_->isEnabled());
  // The emit time is still the default 0.2, and one fixed step already passes it. The run ends by
  // itself, and the dialog has to release the button and unlock the group.
  J::Application::app().tick();
  EXPECT_FALSE(bang->running());
  EXPECT_FALSE(dialog->btnFire_->isChecked());
  EXPECT_TRUE(dialog->comboGroup_->isEnabled());
}

// The explosion repeats by default, so it never ends by itself here and only the closing can have
// stopped it.
TEST_F(ProjectExplosions, CloseWindowCloseAndEscapeWhileFiringEachStopIt) {
  ASSERT_TRUE(startFixedStepRunTime());
  const Utils::Ref<Explosion> bang = onPlinth();
  using Closing = void (*)(ExplosionDlgImpl*);
  const Closing closings[] = {
      [](ExplosionDlgImpl* dialog) { dialog->btnClose_->click(); },
      [](ExplosionDlgImpl* dialog) { dialog->close(); },
      [](ExplosionDlgImpl* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); },
  };
  for (const Closing closing : closings) {
    ExplosionDlgImpl* dialog = openDialog(bang.get());
    ASSERT_NE(dialog, nullptr);
    dialog->btnFire_->setChecked(true);
    J::Application::app().tick();
    ASSERT_TRUE(bang->running());
    QSignalSpy closed(dialog, &ExplosionDlgImpl::dialogClosed);
    closing(dialog);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(bang->running());
    EXPECT_FALSE(bang->instance().valid());
    // Lets the deferred delete run, so the next pass opens a new dialog.
    settle();
    EXPECT_EQ(handler_->dialogOf(bang.get()), nullptr);
    // A tick after the dialog is gone must reach neither the dialog nor the stopped run.
    J::Application::app().tick();
  }
}

TEST_F(ProjectExplosions, SavingWhileFiringStopsAndStartsItAgain) {
  ASSERT_TRUE(startFixedStepRunTime());
  const Utils::Ref<Explosion> bang = onPlinth();
  // The default window of 0.2 would be over after one tick, and the rate checked at the end could
  // then fall into the pause and be 0. A window of 1.0 keeps both ticks inside it.
  bang->setEmitTime(1.0f);
  ExplosionDlgImpl* dialog = openDialog(bang.get());
  ASSERT_NE(dialog, nullptr);
  dialog->btnFire_->setChecked(true);
  J::Application::app().tick();
  // Saving replaces the instance, so the old handle is kept to see that one go while the explosion
  // and the button still show a run.
  const J::FxInstance before = bang->instance();
  ASSERT_TRUE(files().saveAll());
  EXPECT_FALSE(before.valid()) << "the instance of before the save is gone";
  EXPECT_TRUE(dialog->btnFire_->isChecked());
  EXPECT_TRUE(bang->running());
  EXPECT_TRUE(bang->instance().valid());
  J::Application::app().tick();
  EXPECT_FLOAT_EQ(bang->instance().generationRate(), 500.0f);
}

}  // namespace
}  // namespace JDataTest
