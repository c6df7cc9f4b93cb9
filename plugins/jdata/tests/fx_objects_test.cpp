// Fx source cuboids and fx instances in the scene-data tree over the sample database: the cuboid's row with its
// sequence as its only child, the cuboid's snapshot over a table of writes (tolerances, the instance boxes
// recomputed once, the sequence's row told, a vanished sequence kept), the fx instance's snapshot with and
// without its rate override, the cuboid's creation entry under a group, a duplicate of an fx instance, a new
// group with an fx instance at a pick as one undo step, and a cuboid deleted with its instances and undone.
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <functional>

#include "fx_cuboid/fxsc_builder.h"
#include "fx_cuboid/fxsc_data.h"
#include "fx_instance/fx_instance_builder.h"
#include "fx_instance/fx_instance_data.h"
#include "jejwidgets/class_combo.h"
#include "jejwidgets/j_object_item.h"
#include "jejwidgets/j_props_dlg.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/name_pr.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/scripted_prompter.h"
#include "jserver/camera_layer.h"
#include "jserver/fx_instance.h"
#include "menu_entries.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

// Runs the fx builders and snapshots against a small scene: the cuboid "spray", the sequence
// "smoke" and the instance "jet", which shows the cuboid in the group "plinth". The tests change
// these objects directly, let a snapshot or a builder act, and then look at the objects, the tree
// rows, the signals and the undo count. Forms are answered by callbacks handed to the prompter
// before the call that opens the form. Direct changes bypass the tool, so a test that reads the
// tree afterwards tells the tool first.
QLineEdit& nameEdit(QDialog& dialog, const char* widget) {
  return *dialog.findChild<NamePR*>(widget)->findChild<QLineEdit*>(QStringLiteral("edtName_"));
}

QComboBox& combo(QDialog& dialog, const char* name) { return *dialog.findChild<QComboBox*>(QString::fromUtf8(name)); }

// The chooser is a composite widget, so the entries sit in a combo box of its own, one level
// further down.
QComboBox& geomEntries(QDialog& dialog) {
  return *dialog.findChild<ClassCombo*>(QStringLiteral("comboGeom_"))->findChild<QComboBox*>(QStringLiteral("combo_"));
}

QStringList itemsOf(const QComboBox& box) {
  QStringList texts;
  for (int index = 0; index < box.count(); ++index) texts.append(box.itemText(index));
  return texts;
}

// Setting the index from code does not emit activated or textActivated, which Qt keeps for a
// user's choice, so both are emitted by hand. The index is set first so that a slot reading the
// box finds the new entry. A text that is not listed gives index -1, which leaves nothing chosen.
void choose(QComboBox& box, const QString& text) {
  const int index = box.findText(text);
  box.setCurrentIndex(index);
  emit box.activated(index);
  emit box.textActivated(text);
}

// A dialog that exists but is hidden does not count.
bool anyPropertiesDialogShown() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<JEditor::JPropsDlg*>(widget) && widget->isVisible()) return true;
  }
  return false;
}

class FxObjects : public SceneTree {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    // The skip has to be asked for separately: it passes the macro above, and the sample would
    // otherwise be opened in a skipped test.
    if (IsSkipped()) return;
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
    spray_ = J::FxSourceCuboid::create("spray", database_);
    smoke_ = J::FxClassSequence::create("smoke", database_);
    // Needs the cuboid made above and the group from the opened sample, so it comes last.
    jet_ = J::FxInstance::create("jet", spray_, group("plinth"), database_);
    ASSERT_TRUE(spray_.valid() && smoke_.valid() && jet_.valid());
    // The three objects were made behind the tool's back; one call with an empty object tells it
    // of the creations before a test reads the tree.
    tool()->onObjectLifetime(J::Object(), true);
  }

  JEditor::FXSCBuilder& cuboids() { return JEditor::FXSCBuilder::instance(); }
  JEditor::FXInstanceBuilder& fxInstances() { return JEditor::FXInstanceBuilder::instance(); }
  JEditor::HistoryManager& history() { return *JEditor::Manager::instance()->historyManager(); }
  // The times the boxes of the instance were recomputed: each time it is announced changed.
  int boxResets(const QSignalSpy& changed, const J::Object& instance) const {
    // The spy also records announcements of other objects, such as the cuboid itself, so calls are
    // counted by their first argument.
    int count = 0;
    for (const QList<QVariant>& call : changed) count += call.at(0).value<J::Object>() == instance ? 1 : 0;
    return count;
  }
  // The name is captured by value because the callback runs later, when the parameter is gone.
  void answerName(const QString& name) {
    prompter_->answerForm([name](QDialog& form) {
      form.findChild<QLineEdit*>(QStringLiteral("edtName_"))->setText(name);
      form.accept();
      return int(QDialog::Accepted);
    });
  }

  J::Database database_;
  J::FxSourceCuboid spray_;
  J::FxClassSequence smoke_;
  J::FxInstance jet_;
};

TEST_F(FxObjects, TheCuboidsRowShowsAStoredSequenceAloneAndIsAlwaysExpandable) {
  const Utils::Ref<JEditor::TreeItem> item = cuboids().createConceptItem(spray_);
  EXPECT_TRUE(item->expandable()) << "without a sequence";
  EXPECT_EQ(cuboids().children(spray_).count(), 0u);
  EXPECT_EQ(childTexts(row("J Data/Reusable assets/FxSourceCuboids/spray")), QStringList());

  // Lives in the transient database, so the cuboid does hold a sequence here and still lists no
  // child.
  spray_.setFxClassSequence(J::FxClassSequence::create("", J::Database::transient()));
  EXPECT_EQ(cuboids().children(spray_).count(), 0u) << "a sequence that is not stored";
  EXPECT_TRUE(item->expandable());

  spray_.setFxClassSequence(smoke_);
  // The setter was called on the object itself, so the tool is told before the tree row is read.
  tool()->onChildrenChanged(spray_);
  ASSERT_EQ(cuboids().children(spray_).count(), 1u);
  QTreeWidgetItem* sprayRow = row("J Data/Reusable assets/FxSourceCuboids/spray");
  ASSERT_NE(sprayRow, nullptr);
  EXPECT_EQ(sprayRow->text(1), "FxSourceCuboid");
  EXPECT_EQ(childTexts(sprayRow), QStringList{"smoke"});
  EXPECT_EQ(row("J Data/Reusable assets/FxSourceCuboids/spray/smoke")->text(1), "FxClassSequence")
      << "through the builders' registry";

  QTreeWidgetItem* jetRow = row("J Data/hall/plinth/jet");
  ASSERT_NE(jetRow, nullptr);
  EXPECT_EQ(jetRow->text(1), "FxInstance");
  EXPECT_EQ(childTexts(jetRow), QStringList{"spray"});

  // Compares the first five entries; what follows them in the menu is left open.
  EXPECT_EQ(menuOf(*item).mid(0, 5), (QStringList{"Properties", "-", "Delete", "Duplicate", "Relocate"}));
}

TEST_F(FxObjects, TheCuboidsSnapshotWritesWhatChangedBeyondTheToleranceAndResetsTheBoxesOnce) {
  using Cuboid = J::FxSourceCuboid;
  struct Case {
    const char* what;
    std::function<void(Cuboid&)> change;
    // Stands for two results that must agree: the snapshots before and after the change differ,
    // and writing the older one back reports a change.
    bool written;
    // How often the instance "jet" is announced changed during the write; no case expects more
    // than one, however many values changed.
    int resets;
    // How often the snapshot reports changed children, which only the change of sequence brings
    // about.
    int childrenTold;
  };
  const Maths::Vec3<float> up(0.0f, 1.0f, 0.0f);
  // The cases run in order on one cuboid. A change within the tolerance is not written back, so
  // its remainder stays: after "rate within" the rate is 0.0005 higher, and the next case reads
  // that as its start before adding 0.002.
  const Case cases[] = {
      {"rate within", [](Cuboid& c) { c.setGenerationRate(c.generationRate() + 0.0005f); }, false, 0, 0},
      {"rate beyond", [](Cuboid& c) { c.setGenerationRate(c.generationRate() + 0.002f); }, true, 1, 0},
      {"gravity within", [](Cuboid& c) { c.setGravity(c.gravity() + Maths::Vec3<float>(0, 0.0005f, 0)); }, false, 0, 0},
      {"gravity beyond", [&up](Cuboid& c) { c.setGravity(c.gravity() + up); }, true, 1, 0},
      {"rate and gravity",
       [&up](Cuboid& c) {
         // Two values that each reset the boxes by themselves are changed together, and one write
         // must still reset them once, not twice.
         c.setGenerationRate(5.0f);
         c.setGravity(up);
       },
       true, 1, 0},
      {"sequence only", [this](Cuboid& c) { c.setFxClassSequence(smoke_); }, true, 0, 1},
      {"location range within", [](Cuboid& c) { c.setLocationRange(Maths::Vec3<float>(0.0009f, 0, 0)); }, false, 0, 0},
      {"location range beyond", [](Cuboid& c) { c.setLocationRange(Maths::Vec3<float>(1, 2, 3)); }, true, 1, 0},
      {"velocity", [](Cuboid& c) { c.setVelocity(Maths::Vec3<float>(0, 4, 0)); }, true, 1, 0},
      {"velocity range", [](Cuboid& c) { c.setVelocityRange(Maths::Vec3<float>(1, 1, 1)); }, true, 1, 0},
      {"one location distribution", [](Cuboid& c) { c.setLocationDist(1, J::FxClass::kGaussian); }, true, 0, 0},
      {"one velocity distribution", [](Cuboid& c) { c.setVelocityDist(2, J::FxClass::kGaussian); }, true, 0, 0},
      {"world velocity", [](Cuboid& c) { c.setWorldVelocity(!c.worldVelocity()); }, true, 1, 0},
      {"emitter velocity", [](Cuboid& c) { c.setAddEmitterVelocity(!c.addEmitterVelocity()); }, true, 0, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    JEditor::FXSCData before;
    // Recorded before the change, so the write further down takes the cuboid back to this state,
    // as an undo would.
    before.read(spray_, false);
    test.change(spray_);
    JEditor::FXSCData after;
    after.read(spray_, false);
    EXPECT_EQ(before.equals(after), !test.written) << "equal within the tolerance only";

    // Both spies start after the change, so they hear what the write sends and not the setters.
    QSignalSpy changed(tool(), &JEditor::JData::objectChanged);
    QSignalSpy told(&before, &JEditor::JObjectData::childrenChanged);
    EXPECT_EQ(before.write(spray_, false), test.written);
    EXPECT_EQ(boxResets(changed, jet_), test.resets);
    EXPECT_EQ(told.count(), test.childrenTold);
    JEditor::FXSCData now;
    now.read(spray_, false);
    EXPECT_TRUE(now.equals(before)) << "written back";
    // A second write finds the cuboid equal to the snapshot and must report no change.
    EXPECT_FALSE(before.write(spray_, false)) << "nothing left to change";
  }
  // The snapshot in "sequence only" was read while the cuboid had no sequence, so writing it took
  // "smoke" off again, and no later case sets one.
  EXPECT_FALSE(spray_.fxClassSequence().valid()) << "an empty recorded name clears the sequence";
}

TEST_F(FxObjects, ASequenceNameThatNoLongerResolvesKeepsTheCurrentSequence) {
  spray_.setFxClassSequence(smoke_);
  JEditor::FXSCData recorded;
  recorded.read(spray_, false);
  const J::FxClassSequence mist = J::FxClassSequence::create("mist", database_);
  spray_.setFxClassSequence(mist);
  // The snapshot recorded the name "smoke", which now leads to no object. That differs from an
  // empty recorded name, which clears the sequence: here "mist" stays, and the write reports no
  // change.
  smoke_.destroy();
  QSignalSpy told(&recorded, &JEditor::JObjectData::childrenChanged);
  EXPECT_FALSE(recorded.write(spray_, false));
  EXPECT_EQ(spray_.fxClassSequence(), mist);
  EXPECT_EQ(told.count(), 0);
}

TEST_F(FxObjects, TheFxInstancesSnapshotReadsAndWritesTheRateOnlyWithTheOverride) {
  // The instance keeps a rate of its own, used only while it overrides.
  jet_.setOverrideGenRate(true);
  // Set while the override is on, then hidden by turning it off: from then on generationRate gives
  // the source's 2, while the instance keeps its 7.
  jet_.setGenerationRate(7.0f);
  jet_.setOverrideGenRate(false);
  spray_.setGenerationRate(2.0f);

  JEditor::FXInstanceData first;
  first.read(jet_, false);
  JEditor::FXInstanceData second;
  second.read(jet_, false);
  EXPECT_TRUE(first.equals(second)) << "two fresh reads of one instance";
  EXPECT_FALSE(first.write(jet_, false));
  // Turning the override on again uncovers the instance's own rate. Had the write stored the 2
  // that was read while the override was off, it would show here in place of 7.
  jet_.setOverrideGenRate(true);
  EXPECT_EQ(jet_.generationRate(), 7.0f) << "no rate written while the override is off";

  jet_.setGenerationRate(3.0f);
  JEditor::FXInstanceData overriding;
  overriding.read(jet_, false);
  EXPECT_FALSE(overriding.equals(first));
  // 0.0005 above the recorded 3, so the write leaves the instance as it is.
  jet_.setGenerationRate(3.0005f);
  EXPECT_FALSE(overriding.write(jet_, false)) << "within the tolerance";
  jet_.setOverrideGenRate(false);
  // Now both parts differ from the snapshot: the override is off and the instance's own rate is 9.
  // The write has to restore the two together.
  jet_.setGenerationRate(9.0f);
  EXPECT_TRUE(overriding.write(jet_, false));
  EXPECT_TRUE(jet_.overrideGenRate());
  EXPECT_FLOAT_EQ(jet_.generationRate(), 3.0f);

  // The first snapshot was read without the override, so writing it turns the override off and the
  // rate falls back to the cuboid's 2.
  EXPECT_TRUE(first.write(jet_, false));
  EXPECT_FALSE(jet_.overrideGenRate());
  EXPECT_FLOAT_EQ(jet_.generationRate(), 2.0f) << "the source's rate again";

  jet_.destroy();
  EXPECT_FALSE(overriding.find().valid());
  // The snapshot alone rebuilds the destroyed instance, with its source and group; its destroy
  // below then removes the rebuilt one.
  const J::FxInstance again = J::FxInstance::cast(overriding.create());
  ASSERT_TRUE(again.valid());
  EXPECT_EQ(again.fxSource(), spray_);
  EXPECT_EQ(again.group(), group("plinth"));
  overriding.destroy();
  EXPECT_FALSE(J::FxInstance::find("jet").valid());
}

TEST_F(FxObjects, TheCuboidsEntryUnderAGroupMakesAnFxInstanceOfAChosenCuboid) {
  QStringList kinds;
  // Runs when the menu entry is triggered, so the kinds it collects can be checked only after
  // that.
  prompter_->answerForm([&kinds](QDialog& form) {
    kinds = itemsOf(combo(form, "comboGeomType_"));
    nameEdit(form, "namePR_").setText("fountain");
    choose(geomEntries(form), "spray");
    form.accept();
    return int(QDialog::Accepted);
  });
  const Utils::Ref<JEditor::JObjectHelper> plinth = tool()->createConceptHelper(group("plinth"));
  QMenu menu;
  plinth->addStandardMenuItems(&menu, JEditor::JObjectHelper::kCreate, 0);
  QAction* entry = nullptr;
  // The entry is found by its text, so its place in the menu does not matter; if it is absent, the
  // failure prints the whole menu.
  for (QAction* action : menu.actions()) {
    if (action->text() == "Create instance of FxSourceCuboid") entry = action;
  }
  ASSERT_NE(entry, nullptr) << entries(menu).join(", ").toStdString();
  entry->trigger();

  EXPECT_EQ(kinds, QStringList{"FxSourceCuboid"}) << "only the cuboid builder";
  const J::FxInstance made = J::FxInstance::find("fountain");
  ASSERT_TRUE(made.valid()) << "an fx instance, not a bare cuboid";
  EXPECT_EQ(made.group(), group("plinth"));
  EXPECT_EQ(made.fxSource(), spray_);
  EXPECT_FALSE(J::FxSourceCuboid::find("fountain").valid());
  EXPECT_FALSE(anyPropertiesDialogShown()) << "no cuboid dialog over the fx instance";
  // The cuboid builder gives no dialog for an object that is an fx instance, even one that shows a
  // cuboid.
  EXPECT_EQ(cuboids().createPropertiesDialog(made, nullptr, false, true), nullptr);

  prompter_->answerForm([](QDialog&) { return int(QDialog::Rejected); });
  const int steps = history().undoCount();
  // An empty first argument asks for a new object; an existing one there would be duplicated. A
  // rejected form must give back an invalid object and leave the undo count alone.
  EXPECT_FALSE(cuboids().createObject(J::Object(), group("plinth")).valid()) << "cancelled";
  EXPECT_EQ(history().undoCount(), steps);
}

TEST_F(FxObjects, ADuplicateOfAnFxInstanceLandsInTheSourcesGroupWithItsOverride) {
  jet_.setOverrideGenRate(true);
  jet_.setGenerationRate(4.0f);
  answerName("jet2");
  // The parent passed in is deliberately another group than the source's, so the check below can
  // tell which of the two was used.
  const J::FxInstance copy = J::FxInstance::cast(fxInstances().createObject(jet_, group("viewpoint")));
  ASSERT_TRUE(copy.valid());
  EXPECT_EQ(copy.group(), group("plinth")) << "not the parent passed in";
  EXPECT_EQ(copy.fxSource(), spray_);
  EXPECT_TRUE(copy.overrideGenRate());
  EXPECT_FLOAT_EQ(copy.generationRate(), 4.0f);
  // The instance builder declines groups and the cuboid builder accepts them, so creation under a
  // group goes through the cuboid's entry; a zone is no parent for it either.
  EXPECT_FALSE(fxInstances().canCreateUnder(J::Group::classType()));
  EXPECT_TRUE(cuboids().canCreateUnder(J::Group::classType()));
  EXPECT_FALSE(cuboids().canCreateUnder(J::Zone::classType()));
}

TEST_F(FxObjects, APickMakesAGroupThenItsFxInstanceAsOneUndoStep) {
  J::RayInfo pick;
  pick.hit = true;
  pick.instance = instance("crate");
  pick.point = Maths::Vec3<float>(1.0f, 0.5f, 2.0f);
  prompter_->answerForm([](QDialog& form) {
    nameEdit(form, "groupName_").setText("fount");
    nameEdit(form, "instName_").setText("fount jet");
    choose(geomEntries(form), "spray");
    form.accept();
    return int(QDialog::Accepted);
  });
  // Collects the names of created objects in the order they are announced. The group has to come
  // first because the instance is made inside it.
  QStringList announced;
  QObject::connect(tool(), &JEditor::JData::objectLifetime, [&announced](const J::Object& object, bool created) {
    if (created) announced.append(nameOf(object));
  });
  const J::FxInstance made = J::FxInstance::cast(cuboids().createAtPickPoint(pick, group("viewpoint")));
  ASSERT_TRUE(made.valid());
  EXPECT_EQ(announced, (QStringList{"fount", "fount jet"})) << "the group first";
  EXPECT_EQ(nameOf(made.group()), "fount");
  // The new group hangs under the root of the zone "hall", not under the group "viewpoint" that
  // was passed in.
  EXPECT_EQ(made.group().parent(), zone("hall").root());
  EXPECT_EQ(made.fxSource(), spray_);
  // The fixture's own objects were made without undo steps, so a count of 1 means that the group
  // and the instance share a single step.
  ASSERT_EQ(history().undoCount(), 1);
  history().undo();
  EXPECT_FALSE(group("fount").valid());
  EXPECT_FALSE(J::FxInstance::find("fount jet").valid());
  history().redo();
  // Looked up by name again, since the undo removed the object that the earlier handle stood for.
  ASSERT_TRUE(J::FxInstance::find("fount jet").valid());
  EXPECT_EQ(J::FxInstance::find("fount jet").group(), group("fount"));

  prompter_->answerForm([](QDialog&) { return int(QDialog::Rejected); });
  EXPECT_FALSE(cuboids().createAtPickPoint(pick, group("viewpoint")).valid()) << "cancelled";
  EXPECT_EQ(history().undoCount(), 1);

  // A miss seen from a camera group in no zone leaves no creation root.
  prompter_->answerForm([](QDialog& form) {
    // The form is filled in and accepted like the successful one, so a failure here cannot come
    // from a cancelled form. Neither the group nor an undo step may be left behind.
    nameEdit(form, "groupName_").setText("nowhere");
    nameEdit(form, "instName_").setText("nowhere jet");
    choose(geomEntries(form), "spray");
    form.accept();
    return int(QDialog::Accepted);
  });
  EXPECT_FALSE(cuboids().createAtPickPoint(J::RayInfo(), J::Group()).valid());
  EXPECT_FALSE(group("nowhere").valid());
  EXPECT_FALSE(J::FxInstance::find("nowhere jet").valid());
  EXPECT_EQ(history().undoCount(), 1);
}

TEST_F(FxObjects, ACuboidDeletedWithItsInstancesComesBackWholeInOneUndo) {
  // Gives the cuboid and its instance values of several kinds, so that the undo has more to
  // restore than the names.
  spray_.setFxClassSequence(smoke_);
  spray_.setLocationRange(Maths::Vec3<float>(1, 2, 3));
  spray_.setVelocityDist(0, J::FxClass::kGaussian);
  spray_.setWorldVelocity(true);
  jet_.setOverrideGenRate(true);
  jet_.setGenerationRate(6.0f);
  // A second instance in another group shows that the deletion reaches beyond one group and that
  // each instance returns to its own.
  const J::FxInstance other = J::FxInstance::create("jet b", spray_, group("viewpoint"), database_);
  ASSERT_TRUE(other.valid());
  tool()->onObjectLifetime(other, true);

  Utils::Vector<J::Object> affected;
  QString reason;
  ASSERT_TRUE(cuboids().canDestroy(spray_, affected, reason));
  QStringList names;
  for (unsigned int index = 0; index < affected.count(); ++index) names.append(nameOf(affected[index]));
  // Sorted because the order in which the affected instances are listed is not part of what is
  // checked.
  names.sort();
  EXPECT_EQ(names, (QStringList{"jet", "jet b"})) << "every instance that shows it";
  // The builder refuses an object that is not a cuboid. The list is handed in again here, which is
  // why the names were copied out before.
  EXPECT_FALSE(cuboids().canDestroy(group("plinth"), affected, reason));

  // Deleting the cuboid takes both instances with it, and the single undo below has to bring all
  // three back.
  ASSERT_TRUE(tool()->deleteObject(spray_, 0, 0));
  EXPECT_FALSE(J::FxSourceCuboid::find("spray").valid());
  EXPECT_FALSE(J::FxInstance::find("jet").valid());
  EXPECT_FALSE(J::FxInstance::find("jet b").valid());

  history().undo();
  const J::FxSourceCuboid cuboid = J::FxSourceCuboid::find("spray");
  ASSERT_TRUE(cuboid.valid());
  // The sequence was not deleted, so its old handle still serves for comparison, while the cuboid
  // and the instances are looked up afresh.
  EXPECT_EQ(cuboid.fxClassSequence(), smoke_);
  // A tolerance of zero: the range must come back exactly, not just within the 0.001 that the
  // snapshots allow.
  EXPECT_TRUE(cuboid.locationRange().equals(Maths::Vec3<float>(1, 2, 3), 0.0f));
  EXPECT_EQ(cuboid.velocityDist(0), J::FxClass::kGaussian);
  EXPECT_TRUE(cuboid.worldVelocity());
  const J::FxInstance jet = J::FxInstance::find("jet");
  ASSERT_TRUE(jet.valid());
  // The instance must point at the cuboid found after the undo, so the link between the two is
  // restored along with the objects.
  EXPECT_EQ(jet.fxSource(), cuboid);
  EXPECT_EQ(jet.group(), group("plinth"));
  EXPECT_TRUE(jet.overrideGenRate());
  EXPECT_FLOAT_EQ(jet.generationRate(), 6.0f);
  ASSERT_TRUE(J::FxInstance::find("jet b").valid());
  EXPECT_EQ(J::FxInstance::find("jet b").group(), group("viewpoint"));
}

}  // namespace
}  // namespace JDataTest
