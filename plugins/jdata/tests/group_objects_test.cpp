// Groups in the scene-data tree over the sample database: their snapshot (what it writes back, copies and
// keeps when the parent is gone), made, found and destroyed by name, and the undo steps that go through it;
// the builder's children, creation guard, destroy checks and MaxScript lines; the row's menu in its cases and
// the markups of its animation heart.
#include <QtTest/QSignalSpy>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include <functional>

#include "jejwidgets/controller.h"
#include "jejwidgets/j_object_data.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/j_object_props_history.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jejwidgets/visualisee.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/ref_holder.h"
#include "jemanager/tree_item.h"
#include "jemanager/visualiser.h"
#include "common/anim_target.h"
#include "jcom/factory_manager.h"
#include "jgamedev/library.h"
#include "jmaths/affine4f.h"
#include "jmaths/matrix4f.h"
#include "jserver/animation.h"
#include "jserver/playback.h"
#include "menu_entries.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

// The placement to which the tolerance test resets its group before each case.
const Maths::Vec3<float> kOrigin(0.0f, 0.0f, 0.0f);
const Maths::Vec3<float> kUnit(1.0f, 1.0f, 1.0f);

// A group mark whose visualiser is a plain one of the type asked, standing in for the group's own marker.
class PlainGroupMark : public JEditor::GroupVisualisee {
 public:
  using GroupVisualisee::GroupVisualisee;
  // The type is handed on unchanged, so one mark can be shown as type 0 or as type 1, the two that
  // the menu test tells apart.
  Utils::Ref<JEditor::Visualiser> createVisualiser(JEditor::VisType type) override {
    return Utils::Ref<JEditor::Visualiser>(new JEditor::VisualiserImpl(type, this));
  }
};

// Opens the sample scene and takes the builder registered for groups, on which the tests call
// directly. The builder is borrowed, not owned, and the tests cast it to the further interfaces
// they need.
class GroupObjects : public SceneTree {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    if (IsSkipped()) return;
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
    builder_ = JEditor::findObjectItemBuilder(QStringLiteral("JtMover"));
    ASSERT_NE(builder_, nullptr);
  }

  JEditor::HistoryManager& history() { return *JEditor::Manager::instance()->historyManager(); }
  // Each call makes a new data object, so a snapshot keeps its recorded state while the group
  // changes and later snapshots are taken.
  Utils::Ref<JEditor::JObjectData> snapshotOf(const J::Object& object) {
    Utils::Ref<JEditor::JObjectData> snapshot = builder_->createData();
    snapshot->read(object, false);
    return snapshot;
  }
  // Makes a stored group below the plinth, in the sample's database. Each call makes another one.
  J::Group shelf(const char* name = "shelf") { return J::Group::create(name, group("plinth"), database_); }
  // Asks the first file of the handler, the sample scene, whether Save All would write it. Tests
  // save first when they want to see that a later step marks the file.
  bool fileChanged() { return handler().item(0)->shouldSave(); }
  JEditor::JOIBCreateObject* creator() { return dynamic_cast<JEditor::JOIBCreateObject*>(builder_); }
  // The prerequisite dialog accepts with the name, or cancels.
  void answerName(const QString& name, bool cancel = false) {
    // The name and the flag are captured by value, because the form is answered after this
    // function has returned.
    prompter_->answerForm([name, cancel](QDialog& form) {
      if (cancel) return int(QDialog::Rejected);
      if (auto* edit = form.findChild<QLineEdit*>(QStringLiteral("edtName_"))) edit->setText(name);
      form.accept();
      return form.result();
    });
  }

  // The plinth as an animation heart, its bundle's first entry the viewpoint and the second the plinth.
  void makePlinthAHeart() {
    // The animation and its bundle share the plinth's name. The plinth ends up at index 1 of the
    // bundle, and that index, not the 3 passed with the entry, is what its markups are given
    // later.
    ASSERT_TRUE(J::Animation::create("plinth", database_).valid());
    J::AnimationBundle bundle = J::AnimationBundle::create("plinth", database_);
    ASSERT_TRUE(bundle.valid());
    bundle.addEntry(group("viewpoint"), 0);
    bundle.addEntry(group("plinth"), 3);
  }

  J::Database database_;
  JEditor::JObjectItemBuilder* builder_ = nullptr;
};

TEST_F(GroupObjects, ASnapshotWritesBackOnlyWhatMovedBeyondTheTolerance) {
  J::Group made = shelf();
  struct Case {
    const char* what;
    std::function<void(J::Group&)> change;
    // One expectation for three checks: that the snapshots differ, that write reports a change,
    // and that the group is put back.
    bool written;
  };
  // The cases sit on both sides of the tolerance. A move of exactly 0.001 on two axes still counts
  // as unmoved, while 0.002 on one axis is written; a turn of 0.001 is ignored and one of 0.1 is
  // not.
  const Case cases[] = {
      {"nothing", [](J::Group&) {}, false},
      {"a move of exactly 0.001", [](J::Group& g) { g.setPosition(Maths::Vec3<float>(0.001f, 0, -0.001f)); }, false},
      {"a move of 0.002", [](J::Group& g) { g.setPosition(Maths::Vec3<float>(0, 0.002f, 0)); }, true},
      {"a small turn", [](J::Group& g) { g.setOrientation(Maths::Quat4f(Maths::Vec3<float>(0, 1, 0), 0.001f)); },
       false},
      {"a turn", [](J::Group& g) { g.setOrientation(Maths::Quat4f(Maths::Vec3<float>(0, 1, 0), 0.1f)); }, true},
      {"a scale", [](J::Group& g) { g.setScale(Maths::Vec3<float>(1, 1.01f, 1)); }, true},
      {"a rename", [](J::Group& g) { g.rename("ledge"); }, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Every case starts from the same state. Without the reset, a move left unwritten by one case
    // would be carried into the next snapshot.
    made.rename("shelf");
    made.setPosition(kOrigin);
    made.setOrientation(Maths::Quat4f(0, 0, 0, 1));
    made.setScale(kUnit);
    const Utils::Ref<JEditor::JObjectData> before = snapshotOf(made);
    test.change(made);
    // Taken after the change and before the write, to tell a value that was left alone from one
    // that was put back.
    const Maths::Vec3<float> changed = made.position();
    // The comparison must come before the write, which puts the group back and would make the two
    // snapshots equal in every case.
    EXPECT_EQ(before->equals(*snapshotOf(made)), !test.written);
    EXPECT_EQ(before->write(made, false), test.written);
    if (test.written) {
      EXPECT_TRUE(before->equals(*snapshotOf(made))) << "back as recorded";
      EXPECT_EQ(nameOf(made), "shelf");
    } else {
      // Compared with no tolerance. Had the write put the 0.001 move back to 0, the snapshots' own
      // comparison would not notice, but this one would.
      EXPECT_TRUE(made.position().equals(changed, 0.0f)) << "a value within the tolerance is not written";
    }
  }
}

TEST_F(GroupObjects, ACopyTakesThePlacementButKeepsTheTargetsNameAndParent) {
  J::Group source = shelf();
  source.setPosition(Maths::Vec3<float>(1, 2, 3));
  source.setOrientation(Maths::Quat4f(Maths::Vec3<float>(1, 0, 0), 0.5f));
  source.setScale(Maths::Vec3<float>(2, 2, 2));
  // The target has another name and another parent than the source, so a copy that took either of
  // them would show.
  J::Group target = J::Group::create("box", zone("hall").root(), database_);
  // The data object has read nothing beforehand; copy works from the two groups it is given.
  builder_->createData()->copy(source, target);
  EXPECT_EQ(nameOf(target), "box");
  EXPECT_EQ(target.parent(), zone("hall").root());
  EXPECT_TRUE(target.position().equals(Maths::Vec3<float>(1, 2, 3), 1e-6f));
  EXPECT_TRUE(target.orientation().equal(source.orientation(), 1e-6f));
  EXPECT_TRUE(target.scaleVec().equals(Maths::Vec3<float>(2, 2, 2), 1e-6f));
}

TEST_F(GroupObjects, AParentThatIsGoneOrWasNeverStoredLeavesTheGroupWhereItIs) {
  J::Group outer = shelf("outer");
  J::Group inner = J::Group::create("inner", outer, database_);
  const Utils::Ref<JEditor::JObjectData> underOuter = snapshotOf(inner);
  // The inner group is moved out first, because destroying the outer one takes its subtree with
  // it. What remains is a snapshot whose recorded parent no longer exists.
  inner.setParent(group("plinth"));
  outer.destroy();
  // The lost parent is the only difference, so there is nothing to write and the result is false.
  EXPECT_FALSE(underOuter->write(inner, false));
  EXPECT_EQ(inner.parent(), group("plinth")) << "kept in its tree";

  // This parent still exists when the snapshot is written, but it has no name and belongs to the
  // transient database, so the snapshot can't lead back to it.
  J::Group passing = J::Group::create("", J::Database::transient());
  passing.setParent(group("plinth"));
  J::Group below = J::Group::create("below", passing, database_);
  const Utils::Ref<JEditor::JObjectData> underPassing = snapshotOf(below);
  below.setParent(group("plinth"));
  EXPECT_FALSE(underPassing->write(below, false));
  EXPECT_EQ(below.parent(), group("plinth"));

  J::Group plinth = group("plinth");
  const Utils::Ref<JEditor::JObjectData> underRoot = snapshotOf(plinth);
  // The spy is connected before the write, since it counts only signals sent after it is made.
  QSignalSpy children(underRoot.get(), &JEditor::JObjectData::childrenChanged);
  plinth.setParent(group("viewpoint"));
  // The zone's root has no name either, yet the plinth returns to it. A missing name alone
  // therefore doesn't make a parent unreachable; belonging to a zone is enough.
  EXPECT_TRUE(underRoot->write(plinth, false));
  EXPECT_EQ(plinth.parent(), zone("hall").root()) << "back below the zone's unnamed root";
  EXPECT_EQ(children.count(), 1);
}

TEST_F(GroupObjects, ASnapshotMakesFindsAndDestroysItsGroupByName) {
  J::Group made = shelf();
  made.setPosition(Maths::Vec3<float>(0, 1, 0));
  const Utils::Ref<JEditor::JObjectData> snapshot = snapshotOf(made);
  EXPECT_EQ(snapshot->find(), made);
  snapshot->destroy();
  EXPECT_FALSE(J::Group::find("shelf").valid());
  EXPECT_FALSE(snapshot->find().valid());
  // A second destroy finds no group of that name and must pass without effect.
  snapshot->destroy();

  const J::Group again = J::Group::cast(snapshot->create());
  ASSERT_TRUE(again.valid());
  EXPECT_EQ(again.parent(), group("plinth"));
  EXPECT_EQ(J::Database::find(again), database_);
  // Creating restores the name, the parent and the database but not the placement. The new group
  // lies at the origin while the snapshot recorded (0, 1, 0), so the write has something to do and
  // returns true.
  EXPECT_TRUE(snapshot->write(again, false)) << "made at the origin, then placed";
  EXPECT_TRUE(again.position().equals(Maths::Vec3<float>(0, 1, 0), 1e-6f));

  // The same for a group directly below the root of another zone: the new one must land in the
  // garden, not in the hall.
  const Utils::Ref<JEditor::JObjectData> gate = snapshotOf(group("gate"));
  J::Group(group("gate")).destroy();
  EXPECT_EQ(J::Group::cast(gate->create()).parent(), zone("garden").root());
}

TEST_F(GroupObjects, UndoingADeletionOrRedoingACreationRestoresThePlacementAndMarksTheFile) {
  J::Group plinth = group("plinth");
  // A placement unlike that of a newly made group, so that a deletion undone without restoring it
  // would fail below.
  plinth.setPosition(Maths::Vec3<float>(0.5f, 0.25f, -2));
  plinth.setScale(Maths::Vec3<float>(1, 3, 1));
  ASSERT_TRUE(tool()->deleteObject(plinth, 0, 0));
  // Saving after the deletion clears the file's changed state. The mark seen after the undo can
  // then come only from the undo.
  ASSERT_TRUE(files().saveAll());
  ASSERT_FALSE(fileChanged());
  history().undo();
  const J::Group back = group("plinth");
  ASSERT_TRUE(back.valid());
  EXPECT_EQ(back.parent(), zone("hall").root());
  EXPECT_TRUE(back.position().equals(Maths::Vec3<float>(0.5f, 0.25f, -2), 1e-6f));
  EXPECT_TRUE(back.scaleVec().equals(Maths::Vec3<float>(1, 3, 1), 1e-6f));
  // The crate went with the plinth it sits on, and one undo step brings both back.
  EXPECT_TRUE(instance("crate").valid());
  EXPECT_TRUE(fileChanged()) << "Save All takes the undone deletion";

  J::Group made = shelf();
  // The group is moved before its creation is recorded, and the redo must make it again at (4, 0,
  // 0), not at the origin.
  made.setPosition(Maths::Vec3<float>(4, 0, 0));
  tool()->objectCreated(made, true);
  history().undo();
  EXPECT_FALSE(J::Group::find("shelf").valid());
  // Saved between undo and redo for the same reason as above: the redo alone must mark the file.
  ASSERT_TRUE(files().saveAll());
  history().redo();
  ASSERT_TRUE(J::Group::find("shelf").valid());
  EXPECT_TRUE(J::Group::find("shelf").position().equals(Maths::Vec3<float>(4, 0, 0), 1e-6f));
  EXPECT_TRUE(fileChanged());
}

TEST_F(GroupObjects, APropertyStepMarksTheFileAndDoesNothingOnceTheGroupIsGone) {
  J::Group made = shelf();
  // Tracking begins before the move, so that the step knows the old position. Finish then reports
  // that something changed, and only after that is the step added to the history.
  const Utils::Ref<JEditor::JObjectPropsHistory> step = tool()->trackPropertyChanges(made);
  ASSERT_TRUE(step);
  made.setPosition(Maths::Vec3<float>(0, 0, 7));
  ASSERT_TRUE(step->finish());
  history().add(step);
  ASSERT_TRUE(files().saveAll());
  history().undo();
  EXPECT_TRUE(made.position().equals(kOrigin, 1e-6f));
  EXPECT_TRUE(fileChanged()) << "the undo's change reached the file";
  history().redo();
  // The group is destroyed behind the history's back. The step that remains changes properties
  // only, so its undo must not make the group again.
  made.destroy();
  history().undo();
  EXPECT_FALSE(J::Group::find("shelf").valid()) << "nothing made again";
}

TEST_F(GroupObjects, ChildrenAreTheStoredChildGroupsThenTheStoredInstances) {
  J::Group plinth = group("plinth");
  shelf("b shelf");
  // A group shown in the scene but stored in no file, as the editor's own markers are. It must not
  // appear as a row of the tree.
  J::Group passing = J::Group::create("", J::Database::transient());
  passing.setParent(plinth);
  const Utils::Vector<J::Concept> concepts = builder_->children(plinth);
  QStringList names;
  for (unsigned int index = 0; index < concepts.count(); ++index) names.append(nameOf(concepts[index].object()));
  EXPECT_EQ(names, (QStringList{"b shelf", "crate"})) << "the transient group is left out";
  // An instance handed to the group builder yields no children and no failure.
  EXPECT_EQ(builder_->children(instance("crate")).count(), 0u);
}

TEST_F(GroupObjects, GroupsAreMadeUnderGroupsOnlyAndACancelMakesNothing) {
  EXPECT_TRUE(creator()->canCreateUnder(J::Group::classType()));
  // The 0 stands for no type at all and is refused like the types that aren't groups.
  for (const unsigned int other : {J::Zone::classType(), J::Instance::classType(), 0u}) {
    EXPECT_FALSE(creator()->canCreateUnder(other)) << other;
  }
  EXPECT_FALSE(creator()->showPropertiesOnCreate());
  const QStringList before = childTexts(row("J Data/hall/plinth"));
  answerName("never", true);
  // The first argument is a source to copy and the second a parent. Here there is no source, so
  // this asks for an empty group below the plinth, which the cancelled dialog prevents.
  EXPECT_FALSE(creator()->createObject(J::Object(), group("plinth")).valid());
  EXPECT_FALSE(J::Group::find("never").valid());
  EXPECT_EQ(childTexts(row("J Data/hall/plinth")), before);

  answerName("ledge");
  group("plinth").setPosition(Maths::Vec3<float>(0, 2, 0));
  // A scale other than 1 shows that the copy took its source's placement.
  J::Group(group("plinth")).setScale(Maths::Vec3<float>(2, 2, 2));
  // With a source and no parent given, the new group goes below the source's own parent, here the
  // root of the hall.
  const J::Group copy = J::Group::cast(creator()->createObject(group("plinth"), J::Object()));
  ASSERT_TRUE(copy.valid());
  EXPECT_EQ(nameOf(copy), "ledge");
  EXPECT_EQ(copy.parent(), zone("hall").root()) << "beside its source";
  EXPECT_TRUE(copy.scaleVec().equals(Maths::Vec3<float>(2, 2, 2), 1e-6f));
}

TEST_F(GroupObjects, AGroupOfAJmlFileIsRefusedBelowAGroupOfAWritableDatabase) {
  ASSERT_TRUE(handler().addFile(path("extra.jml")));
  prompter_->answerForm([](QDialog& form) {
    form.findChild<QLineEdit*>(QStringLiteral("edtName_"))->setText(QStringLiteral("stray"));
    auto* files = form.findChild<QComboBox*>(QStringLiteral("comboDB_"));
    // The entry is matched by a part of its text, so it may hold more than the file's name.
    files->setCurrentIndex(files->findText(QStringLiteral("extra.jml"), Qt::MatchContains));
    form.accept();
    return int(QDialog::Accepted);
  });
  // The form itself is accepted; the refusal comes afterwards, from comparing the chosen file with
  // the parent's. The caller gets an invalid object and the user a message.
  EXPECT_FALSE(creator()->createObject(J::Object(), group("plinth")).valid());
  EXPECT_EQ(lastMessage(), "Can't create Group / You cannot create a Group in a JML file if its parent Group is in a "
                           "writable J file");
  EXPECT_FALSE(J::Group::find("stray").valid());
}

TEST_F(GroupObjects, TheBuilderRefusesToDestroyAZoneRootOrAGroupBelowAReadOnlyFile) {
  Utils::Vector<J::Object> affected;
  QString reason;
  EXPECT_FALSE(creator()->canDestroy(zone("hall").root(), affected, reason));
  EXPECT_EQ(reason, "You cannot destroy the Zone root group separately. Destroy the Zone instead.");

  // Both results are emptied, so that nothing left from the refusal above is counted in the second
  // call.
  affected = Utils::Vector<J::Object>();
  reason.clear();
  EXPECT_TRUE(creator()->canDestroy(group("plinth"), affected, reason)) << "parent and group in one file";
  // The list names what would go along with the plinth, the crate on it, and not the plinth
  // itself.
  ASSERT_EQ(affected.count(), 1u);
  EXPECT_EQ(affected[0], instance("crate"));
}

TEST_F(GroupObjects, MaxScriptPlacesTheGroupInMaxsAxes) {
  J::Group made = J::Group::create("mark", zone("hall").root(), database_);
  auto* script = dynamic_cast<JEditor::JOIBMaxScript*>(builder_);
  ASSERT_NE(script, nullptr);
  Maths::Affine4f axes;
  // Start from the identity and replace the second and third axes: y becomes (0, 0, 1) and z
  // becomes (0, -1, 0), a quarter turn about x. The axes are set directly, so the flag saying that
  // the matrix is rotated is added by hand before the quaternion is taken from it.
  axes.setIdentity();
  axes[1] = Maths::Vec3<float>(0, 0, 1);
  axes[2] = Maths::Vec3<float>(0, -1, 0);
  axes.addflags(Maths::kRotated);
  const Maths::Quat4f turn(axes, false);
  // The group itself isn't turned, so its rotation line holds the quarter turn between the two
  // systems of axes and nothing else.
  EXPECT_EQ(script->maxScript(made), (QStringList{QStringLiteral("$mark.rotation = (quat %1 %2 %3 %4)")
                                                      .arg(turn.x)
                                                      .arg(turn.y)
                                                      .arg(turn.z)
                                                      .arg(turn.w),
                                                  "$mark.position = [0, 0, 0]"}));
  made.setPosition(Maths::Vec3<float>(1, 2, 3));
  EXPECT_EQ(script->maxScript(made).at(1), "$mark.position = [1, 3, 2]") << "y up becomes z up, z turns round";
}

TEST_F(GroupObjects, TheRowsMenuFollowsTheGroupsStateInOrder) {
  const QStringList marks{"Mark", "Mark + instances", "Mark tree", "Mark tree + instances"};
  // The menu offers either the marks or the unmarks, depending on whether the group has a
  // visualiser. Parentheses around a text stand for a disabled entry.
  const QStringList unmarks{"Unmark", "Unmark + instances", "Unmark tree", "Unmark tree + instances"};
  // Simulators and explosions are kept by the plug-in; neither for a zone's root.
  const QStringList ends{"-", "Create Simulator", "Create Explosion"};
  const QStringList rootEnds{"-", "(Create Simulator)", "(Create Explosion)"};
  const QStringList ordinary{"Properties", "-", "Delete", "Duplicate", "Relocate", "Create Instance", "Create Camera",
                             "Create ClusterInstance", "Create instance of FxSourceCuboid",
                             "Create instance of Light", "Create Microphone", "Create Group",
                             "Create instance of Region", "Create instance of Sound", "-"};
  // A zone's root is neither duplicated nor relocated by itself, and of the creating entries in
  // this part it keeps only Create Group.
  const QStringList root{"Properties", "-", "Delete", "(Duplicate)", "(Relocate)", "-", "Create Group", "-"};
  JEditor::Controller* controller = JEditor::getController();
  JEditor::VisManager* visuals = JEditor::getVisManager();
  ASSERT_TRUE(controller && visuals);
  struct Case {
    const char* what;
    // Run inside the loop, just before the menu is built, so that one case's state isn't yet there
    // when another is tested.
    std::function<J::Group()> setUp;
    QStringList expected;
  };
  // Writes the parentheses that entriesMarkingDisabled puts around a disabled entry, so that both
  // lists compare as plain text.
  const auto disabled = [](const QStringList& texts) {
    QStringList off;
    for (const QString& text : texts) off.append(QStringLiteral("(%1)").arg(text));
    return off;
  };
  // Declared outside the cases, which capture it by reference: the clean-up after each case must
  // name the same mark that the case showed.
  Utils::Ref<PlainGroupMark> mark(new PlainGroupMark(group("plinth")));
  const Case cases[] = {
      {"ordinary", [&] { return group("plinth"); },
       ordinary + QStringList{"Hide", "-", "Set Active", "-"} + marks + ends},
      {"zone root", [&] { return zone("hall").root(); },
       root + QStringList{"Hide", "-", "Set Active", "-"} + marks + rootEnds},
      {"hidden",
       [&] {
         tool()->setVisibility(group("plinth"), false, 1);
         return group("plinth");
       },
       ordinary + QStringList{"Show", "-", "Set Active", "-"} + marks + ends},
      {"active, so marked by the controller",
       [&] {
         // Making the group active also marks it as type 1. The user can't take that mark away, so
         // the unmark entries are there but disabled.
         controller->setActiveGroup(group("plinth"));
         return group("plinth");
       },
       ordinary + QStringList{"Hide", "-", "Unset Active", "-"} + disabled(unmarks) + ends},
      {"marked",
       [&] {
         // Type 0 is the user's own mark, which the menu lets him remove. The last case shows the
         // same mark as type 1 and gets the disabled entries, though the group isn't active.
         visuals->visualise(true, 0, mark.get());
         return group("plinth");
       },
       ordinary + QStringList{"Hide", "-", "Set Active", "-"} + unmarks + ends},
      {"marked by the controller",
       [&] {
         visuals->visualise(true, 1, mark.get());
         return group("plinth");
       },
       ordinary + QStringList{"Hide", "-", "Set Active", "-"} + disabled(unmarks) + ends},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const J::Group shown = test.setUp();
    const Utils::Ref<JEditor::TreeItem> item = builder_->createConceptItem(shown);
    QMenu menu;
    const Utils::Ref<JEditor::RefHolder> holder = item->contextMenu(&menu);
    EXPECT_EQ(entriesMarkingDisabled(menu), test.expected);
    // Every case is cleaned up in full, whatever it set: shown again, no active group, and the
    // mark taken away for both types. A leftover would change the menu of the next case.
    tool()->setVisibility(group("plinth"), true, 1);
    controller->setActiveGroup(J::Group());
    visuals->visualise(false, 0, mark.get());
    visuals->visualise(false, 1, mark.get());
  }
}

TEST_F(GroupObjects, TheMenusEntriesActOnTheGroup) {
  const Utils::Ref<JEditor::TreeItem> item = builder_->createConceptItem(group("plinth"));
  // The menu is built anew for each trigger while the row's item stays the same. This is how Hide
  // turns into Show, and Set Active into Unset Active, between two calls.
  const auto trigger = [&](const char* text) {
    QMenu menu;
    const Utils::Ref<JEditor::RefHolder> holder = item->contextMenu(&menu);
    for (QAction* action : menu.actions()) {
      if (action->text() == text) return action->trigger();
    }
    ADD_FAILURE() << text;
  };
  trigger("Hide");
  EXPECT_TRUE(tool()->isHidden(group("plinth")));
  trigger("Show");
  EXPECT_FALSE(tool()->isHidden(group("plinth")));
  trigger("Set Active");
  EXPECT_EQ(JEditor::getController()->activeGroup(), group("plinth"));
  trigger("Unset Active");
  EXPECT_FALSE(JEditor::getController()->activeGroup().valid());
  trigger("Mark tree + instances");
  // Asserted first, because the checks below read the last question and an empty list has none.
  ASSERT_FALSE(prompter_->questions().empty());
  EXPECT_EQ(prompter_->questions().back().kind, JEditor::Prompter::Kind::Progress);
  EXPECT_EQ(prompter_->questions().back().text, "Changing visualisation...");
  // The progress goes from 0 at the start to 100 at the end.
  EXPECT_EQ(prompter_->questions().back().values, (QList<int>{0, 100}));

  const Utils::Ref<JEditor::TreeItem> root = builder_->createConceptItem(zone("hall").root());
  // The name is prepared before the entry is triggered, since the creation asks for it on the way.
  answerName("annex");
  QMenu menu;
  const Utils::Ref<JEditor::RefHolder> holder = root->contextMenu(&menu);
  for (QAction* action : menu.actions()) {
    if (action->text() == "Create Group") action->trigger();
  }
  EXPECT_EQ(J::Group::find("annex").parent(), zone("hall").root());
  EXPECT_EQ(history().undoItem(0)->undoText(), "Create Group");
}

TEST_F(GroupObjects, TheMarkupsOfTheGroupsEntryFollowItsNameAfterASaveAndAReopen) {
  // An assertion in the helper ends only the helper, so its failure has to be passed on here.
  ASSERT_NO_FATAL_FAILURE(makePlinthAHeart());
  {
    // The target lives in a block of its own, so it is released before the files are saved and
    // closed.
    const JEditor::AnimTarget target = JEditor::createAnimTarget(J::AnimationBundle::find("plinth"), J::Object());
    ASSERT_TRUE(target);
    target->addMarkup("step", 1);
    // This markup belongs to index 0, the viewpoint. It must not appear in the plinth's text,
    // which lists only the two of index 1, in the order they were added.
    target->addMarkup("nod", 0);
    target->addMarkup("dust", 1);
  }
  ASSERT_TRUE(files().saveAll());
  bool closed = true;
  // Closing and reopening makes the tree build its texts from what the save wrote, not from
  // objects still in memory.
  files().closeOpenFiles(&closed);
  ASSERT_TRUE(closed);
  openProject(path("level.jep"));
  EXPECT_EQ(childTexts(row("J Data/hall")), (QStringList{"doorway", "hall air", "plinth, markup: step, dust", "viewpoint"}))
      << "the plinth's entry is the second; the viewpoint is no heart of its own";
  EXPECT_EQ(builder_->createConceptItem(group("plinth"))->text(), "plinth, markup: step, dust");
}

TEST_F(GroupObjects, WithoutTheAnimationTargetTheNameStandsAlone) {
  ASSERT_NO_FATAL_FAILURE(makePlinthAHeart());
  // The library is loaded first, so that its class factory is registered and can be removed.
  ASSERT_EQ(Com::FactoryManager::loadLibrary(GameDev::kLibraryName), Com::kOk);
  ASSERT_EQ(Com::FactoryManager::removeClassFactory(GameDev::kHeartAnimationTargetClassId), Com::kOk);
  // Confirms that no target can be made any more. The row must then fall back to the bare name,
  // although the plinth still has its animation and bundle.
  EXPECT_FALSE(JEditor::createAnimTarget(J::AnimationBundle::find("plinth"), J::Object()));
  EXPECT_EQ(builder_->createConceptItem(group("plinth"))->text(), "plinth");
}

}  // namespace
}  // namespace JDataTest
