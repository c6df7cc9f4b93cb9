// Plain instances in the scene-data tree over the sample database: the row's menu over a table of states, the
// count of the lights on an instance through the prompter, the snapshot over a table of writes with the
// tool's overrides and copies that stay in their group, duplicates and new instances with the geometries
// offered, deletion refused for an instance whose group lies in another, read-only file, the clean-up of an
// instance deleted while active and marked, and a new group with an instance at a pick as one undo step.
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <functional>

#include "instance/instance_builder.h"
#include "instance/instance_data.h"
#include "instance/instance_item_base.h"
#include "jejwidgets/class_combo.h"
#include "jejwidgets/controller.h"
#include "jejwidgets/j_file_item.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/name_pr.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/project_content.h"
#include "jemanager/property_bag.h"
#include "jemanager/scripted_prompter.h"
#include "jserver/camera_layer.h"
#include "jserver/light.h"
#include "jserver/mesh.h"
#include "menu_entries.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

// A form may hold several name widgets, each with an inner edit of the same name, so the outer
// widget's name decides: the pick dialog has both "groupName_" and "instName_".
QLineEdit& nameEdit(QDialog& dialog, const char* widget) {
  return *dialog.findChild<NamePR*>(widget)->findChild<QLineEdit*>(QStringLiteral("edtName_"));
}

// setCurrentIndex emits neither of the two signals a user's choice does, so both follow by hand. A
// missing text is not reported: the index is then -1 and is passed on as it is.
void choose(QComboBox& combo, const QString& text) {
  const int index = combo.findText(text);
  combo.setCurrentIndex(index);
  emit combo.activated(index);
  emit combo.textActivated(text);
}

QComboBox& geomEntries(QDialog& dialog) {
  return *dialog.findChild<ClassCombo*>(QStringLiteral("comboGeom_"))->findChild<QComboBox*>(
      QStringLiteral("combo_"));
}

// The sample's one mesh, from the meshes among the geometry classes.
void chooseCrate(QDialog& dialog) {
  // The type is chosen before the geometry, because "CRATE" is looked up among the entries the
  // chooser holds once "Mesh" has been picked.
  choose(*dialog.findChild<QComboBox*>(QStringLiteral("comboGeomType_")), "Mesh");
  choose(geomEntries(dialog), "CRATE");
}

J::Geom crateMesh() { return J::Geom::cast(J::Mesh::find("CRATE")); }

// An instance kind that is not created from the tree.
class FixedItem : public JEditor::InstanceItemBase {
 public:
  using InstanceItemBase::InstanceItemBase;
  QString typeText() override { return QStringLiteral("Fixed"); }
  QPixmap* pixmap() override { return nullptr; }
  bool isCreatable() override { return false; }
};

// The accessors fetch the application's singletons at each use and dereference them at once, so
// they can be called only while the manager, controller and mark manager exist.
class InstanceObjects : public SceneTree {
 protected:
  JEditor::InstanceBuilder& builder() { return JEditor::InstanceBuilder::instance(); }
  JEditor::HistoryManager& history() { return *JEditor::Manager::instance()->historyManager(); }
  JEditor::VisManager& marks() { return *JEditor::getVisManager(); }
  JEditor::Controller& controller() { return *JEditor::getController(); }

  // Disabled entries come back in parentheses, so "(Hide)" is an entry that is shown but cannot be
  // chosen, and a table row can state both presence and state.
  QStringList menuOf(const Utils::Ref<JEditor::TreeItem>& item) { return menuMarkingDisabledOf(*item); }
  QStringList menuOf(const J::Instance& instance) {
    // The item is built by the "JtBody" builder directly from the instance, so a menu can be read
    // without looking up or selecting a row in the tree.
    return menuOf(JEditor::findObjectItemBuilder(QStringLiteral("JtBody"))->createConceptItem(instance));
  }
  // The prerequisite dialog accepts with the name, or as it stands.
  void answerName(const QString& name = QString()) {
    // The form is answered later, inside the builder's call, so the name is captured by value. An
    // empty name leaves the edit as the dialog filled it.
    prompter_->answerForm([name](QDialog& form) {
      auto* edit = form.findChild<QLineEdit*>(QStringLiteral("edtName_"));
      if (edit && !name.isEmpty()) edit->setText(name);
      form.accept();
      return int(QDialog::Accepted);
    });
  }

  // The sample read-only beside a writable blank database, which is answered.
  J::Database openWithWritableBase() {
    JEditor::ProjectContent content;
    content.name = QStringLiteral("Level");
    const QStringList files{sampleDatabase("other.j"), path("base.j")};
    const char* access[] = {"read", "read-modify-create"};
    // The order of the files matters: the read-only sample goes first and the blank database
    // second, which is why item 1 below is taken as the writable one.
    for (int index = 0; index < 2; ++index) {
      Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
      bag->setString("access", access[index]);
      content.files.push_back({-1, files[index], bag});
    }
    EXPECT_GT(JEditor::writeProjectContent(path("ro.jep"), content), 0);
    openProject(path("ro.jep"));
    // With fewer than two items, or a second one that is not a file, an invalid database is
    // returned for the caller to assert on.
    auto* item = handler().itemCount() > 1 ? dynamic_cast<JEditor::JFileItem*>(handler().item(1).get()) : nullptr;
    return item ? item->database() : J::Database();
  }

  J::Database database_;
};

TEST_F(InstanceObjects, TheMenuFollowsTheInstancesState) {
  ASSERT_TRUE((database_ = openSample()).valid());
  struct Case {
    const char* what;
    std::function<void(J::Instance&)> set;
    // The part of the menu from the separator before "Hide" or "Show" up to, but not including,
    // the mesh's entry.
    QStringList tail;
  };
  const QStringList plain{"-", "Hide", "-", "Set Active", "-", "Mark", "Mark Instance only",
                          "-", "Calculate # lights", "-"};
  // "Hide" is greyed only for a crate that is both disabled and not intersectable; disabled alone
  // leaves the plain menu. Once hidden, the same crate offers "Show". An active crate has "Unmark"
  // greyed, while one marked by the user can be unmarked, and one that is not lightable loses the
  // light count.
  const Case cases[] = {
      {"as loaded", [](J::Instance&) {}, plain},
      {"disabled, not intersectable",
       [](J::Instance& crate) {
         crate.setDisabled(true);
         crate.setIntersectable(false);
       },
       {"-", "(Hide)", "-", "Set Active", "-", "Mark", "Mark Instance only", "-", "Calculate # lights", "-"}},
      {"disabled, intersectable", [](J::Instance& crate) { crate.setDisabled(true); }, plain},
      {"hidden",
       [this](J::Instance& crate) {
         crate.setDisabled(true);
         crate.setIntersectable(false);
         tool()->setVisibility(crate, false, 0);
       },
       {"-", "Show", "-", "Set Active", "-", "Mark", "Mark Instance only", "-", "Calculate # lights", "-"}},
      {"active", [this](J::Instance& crate) { controller().setActiveObject(crate); },
       {"-", "Hide", "-", "Unset Active", "-", "(Unmark)", "-", "Calculate # lights", "-"}},
      {"marked by the user", [this](J::Instance& crate) { marks().visualise(true, 0, crate); },
       {"-", "Hide", "-", "Set Active", "-", "Unmark", "-", "Calculate # lights", "-"}},
      {"not lightable", [](J::Instance& crate) { crate.setLightable(false); },
       {"-", "Hide", "-", "Set Active", "-", "Mark", "Mark Instance only", "-"}},
  };
  for (const Case& test : cases) {
    // All cases work on the same crate, so its four flags are set to a known start here;
    // visibility, active object and mark are put back at the end of each round.
    J::Instance crate = instance("crate");
    crate.setVisible(true);
    crate.setDisabled(false);
    crate.setIntersectable(true);
    crate.setLightable(true);
    test.set(crate);
    const QStringList menu = menuOf(crate);
    // indexOf gives -1 for an absent text, so the maximum is the position of whichever entry is
    // there. With "Hide" at 6, say, the slice starts at 5, on the separator that opens the
    // expected tail.
    const int first = std::max(menu.indexOf("Hide"), std::max(menu.indexOf("(Hide)"), menu.indexOf("Show")));
    EXPECT_EQ(menu.mid(first - 1), test.tail + QStringList{"Mesh CRATE"}) << test.what << ", then the mesh's menu";
    EXPECT_EQ(menu.mid(0, 4), (QStringList{"Properties", "-", "Delete", "Duplicate"})) << test.what;
    tool()->setVisibility(crate, true, 0);
    controller().setActiveObject(J::Instance());
    marks().visualise(false, 0, crate);
  }

  // The instance is stored but its mesh lies in the transient database, so the menu gets no mesh
  // entry and must not end in the separator that would have introduced one.
  const J::Mesh loose = J::Mesh::create("", J::Database::transient());
  const J::Instance ghost = J::Instance::create("ghost", loose, group("plinth"), database_);
  ASSERT_TRUE(ghost.valid());
  EXPECT_NE(menuOf(ghost).last(), "-") << "no geometry part for a geometry that is not stored";

  // FixedItem answers false to isCreatable, and the menu then goes from "Properties" straight to
  // "Relocate", where a plain instance has "Delete" and "Duplicate".
  const QStringList fixed = menuOf(Utils::Ref<JEditor::TreeItem>(new FixedItem(J::Object(instance("crate")))));
  EXPECT_EQ(fixed.mid(0, 3), (QStringList{"Properties", "-", "Relocate"})) << "only what needs no creation";
}

TEST_F(InstanceObjects, TheLightCountNamesTheInstanceAndCountsItsStoredLamp) {
  ASSERT_TRUE((database_ = openSample()).valid());
  J::Instance crate = instance("crate");
  // The spare light and its instance share the crate's group but lie in the transient database.
  // Counting them would give 2, so the expected 1 shows that they are left out.
  const J::Light spare = J::Light::create("", J::Database::transient());
  ASSERT_TRUE(J::Instance::create("", spare, group("plinth"), J::Database::transient()).valid());
  FixedItem item{J::Object(crate)};
  item.onCalcNumLights();
  ASSERT_FALSE(prompter_->questions().empty());
  EXPECT_EQ(prompter_->questions().back().caption, "Light Count");
  EXPECT_EQ(prompter_->questions().back().text, "Instance crate has 1 lights on it")
      << "the lamp, not the light that is not stored";
}

TEST_F(InstanceObjects, TheSnapshotWritesBackWhatChangedAndACopyStaysInItsGroup) {
  ASSERT_TRUE((database_ = openSample()).valid());
  J::Instance crate = instance("crate");
  struct Case {
    const char* what;
    std::function<void(J::Instance&)> change;
    std::function<bool(const J::Instance&)> restored;
  };
  const Case cases[] = {
      {"visible", [](J::Instance& i) { i.setVisible(false); }, [](const J::Instance& i) { return i.visible(); }},
      {"collidee", [](J::Instance& i) { i.setCollidee(false); }, [](const J::Instance& i) { return i.collidee(); }},
      {"collider", [](J::Instance& i) { i.setCollider(false); }, [](const J::Instance& i) { return i.collider(); }},
      {"bounds event", [](J::Instance& i) { i.setBoundsEvent(false); },
       [](const J::Instance& i) { return i.boundsEvent(); }},
      {"lightable", [](J::Instance& i) { i.setLightable(false); },
       [](const J::Instance& i) { return i.lightable(); }},
      {"intersectable through the tool",
       [this](J::Instance& i) { tool()->setIntersectable(i, false); },
       [this](const J::Instance& i) { return tool()->isIntersectable(i); }},
      {"disabled through the tool", [this](J::Instance& i) { tool()->setDisabled(i, true); },
       [this](const J::Instance& i) { return !tool()->isDisabled(i); }},
      {"group", [this](J::Instance& i) { i.setGroup(group("viewpoint")); },
       [this](const J::Instance& i) { return i.group() == group("plinth"); }},
  };
  // Each round reads, changes, reads again and writes the first record back. The first write must
  // report a change and the second none, which also leaves the crate as it was for the next case.
  for (const Case& test : cases) {
    JEditor::InstanceData before;
    before.read(crate, false);
    test.change(crate);
    JEditor::InstanceData after;
    after.read(crate, false);
    EXPECT_FALSE(before.equals(after)) << test.what;
    EXPECT_TRUE(before.write(crate, false)) << test.what;
    EXPECT_TRUE(test.restored(crate)) << test.what;
    EXPECT_FALSE(before.write(crate, false)) << test.what << ": nothing left to change";
  }

  JEditor::InstanceData recorded;
  recorded.read(crate, false);
  crate.setGroup(group("viewpoint"));
  // With true the record is written as a copy. The crate stays in the viewpoint where it was just
  // put, while the record still names the plinth as its own group.
  recorded.write(crate, true);
  EXPECT_EQ(crate.group(), group("viewpoint")) << "a copy never moves the instance";
  EXPECT_EQ(recorded.findGroup(), group("plinth"));
  EXPECT_EQ(recorded.findGeom(), crateMesh());

  // A group in the transient database cannot be recorded, so the snapshot holds none. Writing it
  // back must then report no change and leave the crate in that group, not move it to a null one.
  const J::Group loose = J::Group::create("", zone("hall").root(), J::Database::transient());
  crate.setGroup(loose);
  JEditor::InstanceData inLoose;
  inLoose.read(crate, false);
  EXPECT_FALSE(inLoose.findGroup().valid()) << "a group that is not stored is recorded as none";
  EXPECT_FALSE(inLoose.write(crate, false)) << "and never written";
  EXPECT_EQ(crate.group(), loose);
  // Put back before the last snapshot is read, because create() below has to find a stored group
  // in the record.
  crate.setGroup(group("plinth"));

  JEditor::InstanceData made;
  made.read(crate, false);
  crate.destroy();
  // The record outlives the instance: once the crate is destroyed find() gives nothing, create()
  // makes it anew with the recorded group and geometry, and destroy() removes it again through the
  // same record.
  EXPECT_FALSE(made.find().valid());
  const J::Instance again = J::Instance::cast(made.create());
  ASSERT_TRUE(again.valid());
  EXPECT_EQ(again.group(), group("plinth"));
  EXPECT_EQ(again.geom(), crateMesh());
  made.destroy();
  EXPECT_FALSE(instance("crate").valid());
}

TEST_F(InstanceObjects, ADuplicateGoesIntoTheSourcesGroupWithItsFlags) {
  ASSERT_TRUE((database_ = openSample()).valid());
  J::Instance crate = instance("crate");
  // Two flags are cleared and the others stay set, so the checks below can tell copied flags from
  // ones that merely came out all on or all off.
  crate.setCollider(false);
  crate.setBoundsEvent(false);
  answerName("crate2");
  // The crate lies in the plinth while the viewpoint is passed as parent, so the copy's group
  // shows which of the two is used.
  const J::Instance copy = J::Instance::cast(builder().createObject(crate, group("viewpoint")));
  ASSERT_TRUE(copy.valid());
  EXPECT_EQ(copy.group(), group("plinth")) << "not the parent passed in";
  EXPECT_EQ(copy.geom(), crate.geom());
  EXPECT_EQ(copy.visible(), crate.visible());
  EXPECT_FALSE(copy.collider());
  EXPECT_FALSE(copy.boundsEvent());
  EXPECT_TRUE(copy.collidee());
  EXPECT_TRUE(copy.lightable());

  EXPECT_TRUE(builder().canCreateUnder(J::Group::classType()));
  EXPECT_FALSE(builder().canCreateUnder(J::Zone::classType()));
  const Utils::Vector<JEditor::JObjectItemBuilder*> offered = builder().geomBuildersFor(J::Instance::classType());
  QStringList offeredNames;
  for (unsigned int index = 0; index < offered.count(); ++index) offeredNames.append(offered[index]->name());
  // Sorted on both sides, so the test fixes which builders are offered and not the order in which
  // they come.
  offeredNames.sort();
  EXPECT_EQ(offeredNames, (QStringList{"JtCluster", "JtFxSourceCuboid", "JtIntersectionMesh", "JtLight", "JtLodHolder",
                                         "JtMesh", "JtRegion"}))
      << "the geometry builders that show in plain instances";

  prompter_->answerForm([](QDialog& form) {
    nameEdit(form, "namePR_").setText("crate3");
    chooseCrate(form);
    form.accept();
    return int(QDialog::Accepted);
  });
  // Without a source object there is no group to copy, so the parent passed in counts here, unlike
  // for the duplicate above.
  const J::Instance fresh = J::Instance::cast(builder().createObject(J::Object(), group("viewpoint")));
  ASSERT_TRUE(fresh.valid());
  EXPECT_EQ(fresh.group(), group("viewpoint"));
  EXPECT_EQ(fresh.geom(), crateMesh());

  prompter_->answerForm([](QDialog&) { return int(QDialog::Rejected); });
  EXPECT_FALSE(builder().createObject(J::Object(), group("viewpoint")).valid()) << "cancelled";
}

TEST_F(InstanceObjects, AnInstanceDeletedWhileActiveAndMarkedLosesBoth) {
  ASSERT_TRUE((database_ = openSample()).valid());
  const J::Instance crate = instance("crate");
  const J::Geom mesh = crate.geom();
  controller().setActiveObject(crate);
  // The mark is set on the mesh as seen through the crate, yet a search for the crate alone finds
  // it as well. That is why both forms of the search must come back empty after the deletion.
  marks().visualise(true, 0, mesh, crate);
  ASSERT_TRUE(marks().findVisualiser(crate));
  ASSERT_TRUE(tool()->deleteObject(crate, 0, 0));
  EXPECT_FALSE(instance("crate").valid());
  EXPECT_FALSE(controller().activeObject().valid());
  EXPECT_FALSE(marks().findVisualiser(crate));
  EXPECT_FALSE(marks().findVisualiser(mesh, crate));
  // Only the instance itself is expected back from the undo; nothing is checked here about the
  // active object or the mark.
  history().undo();
  EXPECT_TRUE(instance("crate").valid());
}

TEST_F(InstanceObjects, AnInstanceWhoseGroupLiesInAnotherReadOnlyFileStays) {
  const J::Database base = openWithWritableBase();
  ASSERT_TRUE(base.valid());
  QString reason;
  Utils::Vector<J::Object> affected;
  // The crate and its group both lie in the file opened for reading, and canDestroy still agrees:
  // it objects to a group in another read-only file, not to the instance's own.
  EXPECT_TRUE(builder().canDestroy(instance("crate"), affected, reason)) << "group and instance in one file";
  EXPECT_FALSE(builder().canDestroy(group("plinth"), affected, reason));
  EXPECT_EQ(reason, "Software error: not an instance.");

  // The instance goes into the writable database while its group stays in the read-only one, which
  // is the combination that has to be refused, by canDestroy and by the tool's own deletion.
  const J::Instance added = J::Instance::create("added", crateMesh(), group("plinth"), base);
  ASSERT_TRUE(added.valid());
  // The call on the group has filled the text, so it is cleared to make sure that the next reason
  // comes from the next call.
  reason.clear();
  EXPECT_FALSE(builder().canDestroy(added, affected, reason));
  EXPECT_EQ(reason, "Instance's Group is in a read-only J file");
  EXPECT_EQ(affected.count(), 0u) << "an instance takes nothing with it";
  EXPECT_FALSE(tool()->deleteObject(added, 0, 0));
  EXPECT_TRUE(instance("added").valid());
}

TEST_F(InstanceObjects, APickMakesAGroupThenItsInstanceAsOneUndoStep) {
  ASSERT_TRUE((database_ = openSample()).valid());
  J::RayInfo pick;
  // The hit is filled in by hand, so neither a view nor a real ray is needed.
  pick.hit = true;
  pick.instance = instance("crate");
  pick.point = Maths::Vec3<float>(1.0f, 0.5f, 2.0f);
  // One form asks for both names and the geometry, so a single answer covers the group and the
  // instance.
  prompter_->answerForm([](QDialog& form) {
    nameEdit(form, "groupName_").setText("stand");
    nameEdit(form, "instName_").setText("stand box");
    chooseCrate(form);
    form.accept();
    return int(QDialog::Accepted);
  });
  QStringList announced;
  QObject::connect(tool(), &JEditor::JData::objectLifetime, [&announced](const J::Object& object, bool created) {
    // Deletions are announced by the same signal with created false and are left out, so the list
    // holds creations alone, in their order.
    if (created) announced.append(nameOf(object));
  });
  const J::Instance made = J::Instance::cast(builder().createAtPickPoint(pick, group("viewpoint")));
  ASSERT_TRUE(made.valid());
  EXPECT_EQ(announced, (QStringList{"stand", "stand box"})) << "the group first";
  EXPECT_EQ(nameOf(made.group()), "stand");
  EXPECT_EQ(made.geom(), crateMesh());
  // Two objects were made but there is one step, so a single undo has to remove both, and a single
  // redo bring both back with the instance in its group.
  ASSERT_EQ(history().undoCount(), 1);
  history().undo();
  EXPECT_FALSE(group("stand").valid());
  EXPECT_FALSE(instance("stand box").valid());
  history().redo();
  ASSERT_TRUE(instance("stand box").valid());
  EXPECT_EQ(instance("stand box").group(), group("stand"));

  prompter_->answerForm([](QDialog&) { return int(QDialog::Rejected); });
  EXPECT_FALSE(builder().createAtPickPoint(pick, group("viewpoint")).valid()) << "cancelled";
  // Still the one step from before, now redone: a cancelled form must not leave an empty step
  // behind.
  EXPECT_EQ(history().undoCount(), 1);
}

}  // namespace
}  // namespace JDataTest
