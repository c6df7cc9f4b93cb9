// The scene-data tool's edits of objects over the sample database: the standard menu entries, deletion and
// its question and undo, relocation into another file, visibility and the overridden flags, load-through,
// the flags and boxes of a geometry's instances, the background override and the choice of an instance.
#include <QtTest/QSignalSpy>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <array>

#include "jejwidgets/j_child_item_builder.h"
#include "jejwidgets/j_file_item.h"
#include "jejwidgets/j_object_item.h"
#include "jejwidgets/lookups.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/project_content.h"
#include "jeplugcore/camera_select.h"
#include "jserver/camera.h"
#include "jserver/environment.h"
#include "jserver/mesh.h"
#include "jserver/portal.h"
#include "jserver/region.h"
#include "jserver/shader.h"
#include "edit/relocations.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

// Offers "Create Note" on groups, enabled as the test sets it.
class NoteBuilder : public JEditor::JChildItemBuilder {
 public:
  QString name() override { return QStringLiteral("test/notes"); }
  Utils::Vector<Utils::Ref<JEditor::TreeItem>> children(const J::Object&) override { return {}; }
  bool hasChildren(const J::Object&) override { return false; }
  QString label() override { return QStringLiteral("Note"); }
  bool acceptsClass(unsigned int classType) override { return classType == J::Group::classType(); }
  Utils::Ref<JEditor::TreeItem> createAtPick(const J::RayInfo&, const J::Group&) override { return {}; }
  // Notes the object it was asked to create on and makes nothing, so a test can check which object
  // the menu entry passed along.
  Utils::Ref<JEditor::TreeItem> createOn(const J::Object& object, int, int) override {
    madeOn.push_back(object);
    return {};
  }
  // Read when a menu is built: false leaves "Create Note" in the menu but disabled.
  bool canCreate() override { return creates; }

  bool creates = true;
  std::vector<J::Object> madeOn;
};

// The fixture gives two views of an object for the tests to compare: the live one, through the
// tool and the run time, and the stored one, which stored() reads from the file on disk. Much of
// what is tested lies in the difference between them.
class Edits : public SceneTree {
 protected:
  JEditor::HistoryManager& history() { return *JEditor::Manager::instance()->historyManager(); }
  // The project of the sample and the blank base database with the accesses given.
  J::Database openWithBase(const char* sampleAccess, const char* baseAccess = "read-modify-create") {
    JEditor::ProjectContent content;
    content.name = QStringLiteral("Level");
    // The order fixes the indices used by the tests: databaseOf(0) is the sample and databaseOf(1)
    // the base, which is also what this method returns.
    const QStringList files{sampleDatabase(), path("base.j")};
    const char* access[] = {sampleAccess, baseAccess};
    for (int index = 0; index < 2; ++index) {
      Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
      bag->setString("access", access[index]);
      content.files.push_back({-1, files[index], bag});
    }
    EXPECT_GT(JEditor::writeProjectContent(path("level.jep"), content), 0);
    openProject(path("level.jep"));
    return databaseOf(1);
  }
  J::Database databaseOf(unsigned int index) {
    // An index past the end, or an item that is not a J file, gives an invalid database, which the
    // callers' valid() checks catch.
    auto* item =
        index < handler().itemCount() ? dynamic_cast<JEditor::JFileItem*>(handler().item(index).get()) : nullptr;
    return item ? item->database() : J::Database();
  }
  // The menu's entries: a separator "-", a disabled entry in brackets.
  static QStringList entries(const QMenu& menu) {
    QStringList texts;
    for (QAction* action : menu.actions()) {
      if (action->isSeparator()) {
        texts.append(QStringLiteral("-"));
      } else {
        texts.append(action->isEnabled() ? action->text() : "(" + action->text() + ")");
      }
    }
    return texts;
  }
  static QAction* entry(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
      if (action->text() == text) return action;
    }
    return nullptr;
  }
  Utils::Ref<JEditor::JObjectHelper> helperOf(const J::Object& object) { return tool()->createConceptHelper(object); }
  static QStringList itemsOf(QDialog& form, const char* list) {
    QStringList texts;
    auto* widget = form.findChild<QListWidget*>(QString::fromUtf8(list));
    // A form without the list gives no texts, so a wrong form shows up as a failed comparison and
    // not as a crash.
    for (int row = 0; widget && row < widget->count(); ++row) texts.append(widget->item(row)->text());
    return texts;
  }
  // The element of the object as the data shell exports the database.
  QString stored(const char* database, const char* kind, const char* name) {
    const std::string out = folder_.file("exported.jml");
    const JkitTesting::CommandOutcome run =
        runJds(folder_.path(), std::string("r ") + database + " -c 'exportXML \"" + out + "\"'");
    EXPECT_EQ(run.status, 0) << run.output;
    const QString xml = QString::fromUtf8(bytesOf(QString::fromStdString(out)));
    const QString open = QStringLiteral("<%1 name=\"%2\"").arg(kind, name);
    const int from = xml.indexOf(open);
    const int to = xml.indexOf(QStringLiteral("</%1>").arg(kind), from);
    return from < 0 || to < 0 ? QString() : xml.mid(from, to - from);
  }
  // The seven flags in the order of their indices.
  static std::array<bool, 7> flagsOf(const J::Instance& each) {
    return {each.visible(),     each.intersectable(), each.collidee(), each.collider(),
            each.boundsEvent(), each.lightable(),     each.disabled()};
  }
  // The sample's crate instance, its group and its mesh.
  J::Instance crate() { return instance("crate"); }
  J::Geom crateMesh() { return J::Geom::cast(J::Mesh::find("CRATE")); }
};

TEST_F(Edits, TheStandardEntriesFollowTheMasksAndTheFilesAccess) {
  NoteBuilder notes;
  JEditor::Manager::instance()->pluginManager()->registerBuilder(&notes);
  struct Case {
    const char* access;
    unsigned int mask;
    unsigned int disabled;
    QStringList expected;
  };
  // In the masks 1 stands for Properties, 2 for Duplicate, 4 for Delete, 8 for the Create entries
  // and 16 for Relocate. Relocate is listed whatever the first mask says. The second mask
  // disables: 18 is 16 + 2, which puts Relocate and Duplicate in brackets and leaves Delete
  // enabled. With "read" access only Properties stays enabled.
  const Case cases[] = {
      {"read-modify-create",
       15,
       0,
       {"Properties", "-", "Delete", "Duplicate", "Relocate", "Create Instance", "Create Camera",
        "Create ClusterInstance", "Create instance of FxSourceCuboid", "Create instance of Light", "Create Microphone",
        "Create Group", "Create instance of Region", "Create instance of Sound", "Create Note"}},
      {"read-modify-create", 7, 18, {"Properties", "-", "Delete", "(Duplicate)", "(Relocate)"}},
      {"read-modify-create", 1, 0, {"Properties", "-", "Relocate"}},
      {"read-modify-create", 16, 0, {"Relocate"}},
      {"read",
       15,
       0,
       {"Properties", "-", "(Delete)", "(Duplicate)", "(Relocate)", "(Create Instance)", "(Create Camera)",
        "(Create ClusterInstance)", "(Create instance of FxSourceCuboid)", "(Create instance of Light)",
        "(Create Microphone)", "(Create Group)", "(Create instance of Region)", "(Create instance of Sound)",
        "(Create Note)"}},
  };
  for (const Case& test : cases) {
    openSample(test.access);
    QMenu menu;
    helperOf(group("plinth"))->addStandardMenuItems(&menu, test.mask, test.disabled);
    EXPECT_EQ(entries(menu), test.expected) << test.access << " " << test.mask << "/" << test.disabled;
    bool ok = true;
    // Each case opens the sample with its own access, so the files of the last one are closed
    // first.
    files().closeOpenFiles(&ok);
  }

  openSample();
  // Only the builder's own entry reacts to its refusal; the other Create entries stay enabled.
  notes.creates = false;
  QMenu menu;
  helperOf(group("plinth"))->addStandardMenuItems(&menu, 8, 0);
  EXPECT_EQ(entries(menu),
            (QStringList{"Relocate", "Create Instance", "Create Camera", "Create ClusterInstance",
                         "Create instance of FxSourceCuboid", "Create instance of Light", "Create Microphone",
                         "Create Group", "Create instance of Region", "Create instance of Sound", "(Create Note)"}));
  notes.creates = true;
  QMenu again;
  helperOf(group("plinth"))->addStandardMenuItems(&again, 8, 0);
  // Triggering the entry must reach createOn() once, with the group the menu was opened for.
  entry(again, "Create Note")->trigger();
  ASSERT_EQ(notes.madeOn.size(), 1u);
  EXPECT_EQ(notes.madeOn[0], group("plinth"));

  QMenu ofInstance;
  // The mask asks for the Create entries too (15 includes 8), yet none appear.
  helperOf(crate())->addStandardMenuItems(&ofInstance, 15, 0);
  EXPECT_EQ(entries(ofInstance), (QStringList{"Properties", "-", "Delete", "Duplicate", "Relocate"}))
      << "nothing is created under an instance";
  QMenu ofZone;
  helperOf(zone("hall"))->addStandardMenuItems(&ofZone, 6, 0);
  EXPECT_EQ(entries(ofZone), (QStringList{"Delete", "Duplicate", "Relocate"})) << "zones are copied by their builder";
}

TEST_F(Edits, ARefusedDeletionShowsTheBuildersReasonAndDeletesNothing) {
  // The sample is read-only and the base writable. The new group is stored in the base but hangs
  // under a group of the sample, so it is the parent's file and not its own that forbids the
  // deletion.
  ASSERT_TRUE(openWithBase("read").valid());
  const J::Group added = J::Group::create("shelf", group("plinth"), databaseOf(1));
  ASSERT_TRUE(added.valid());

  EXPECT_FALSE(tool()->canDelete(added));
  EXPECT_FALSE(tool()->deleteObject(added, 0, 1));
  EXPECT_EQ(lastMessage(), "Can't delete Group shelf / Group's parent is in a read-only J file");
  EXPECT_TRUE(group("shelf").valid());
  // A refusal leaves no step behind that undo could trip over.
  EXPECT_EQ(history().undoCount(), 0);
  EXPECT_FALSE(tool()->canDelete(J::Object::find("door", J::Portal::classType())))
      << "a class without a destroying builder";
}

TEST_F(Edits, TheQuestionNamesEachAffectedObjectOnceAndTheOtherUsers) {
  ASSERT_TRUE(openSample().valid());
  // Stands in for another part of the editor that uses the object: the signal passes the list by
  // reference, and the slot adds its user to it.
  QObject::connect(tool(), &JEditor::JData::listObjectOtherUsers,
                   [](const J::Object&, QStringList& users) { users.append(QStringLiteral("Entity keeper")); });
  QStringList affected;
  QStringList users;
  // The lists are read while the form is open, then the form is answered with No.
  prompter_->answerForm([&](QDialog& form) {
    affected = itemsOf(form, "lstAffected_");
    users = itemsOf(form, "lstUsers_");
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(tool()->deleteObject(group("plinth"), 0, 1));
  EXPECT_EQ(affected, (QStringList{"Group plinth", "Instance crate"})) << "the builder named the crate twice";
  EXPECT_EQ(users, QStringList{"Entity keeper"});
  EXPECT_TRUE(group("plinth").valid()) << "No keeps it";

  // With 0 as the last argument no question is put. An object with other users is then kept, and
  // the reason goes to the log as a warning.
  EXPECT_FALSE(tool()->deleteObject(group("plinth"), 0, 0));
  EXPECT_TRUE(group("plinth").valid()) << "without asking, a used object stays";
  EXPECT_TRUE(log_->warningMentions("Group plinth was not deleted: it is used by Entity keeper"));
}

TEST_F(Edits, AGroupGoesWithItsInstancesInOneStepThatUndoBringsBackAndRedoRemoves) {
  ASSERT_TRUE(openSample().valid());
  ASSERT_NE(row("J Data/hall/plinth"), nullptr);
  // The plinth now holds the crate and the shelf, and the shelf holds the box: four objects that
  // must go together, one of them two levels down.
  const J::Group shelf = J::Group::create("shelf", group("plinth"), J::Database::find(group("plinth")));
  ASSERT_TRUE(J::Instance::create("box", crateMesh(), shelf, J::Database::find(shelf)).valid());
  // The shelf and the box were made directly in the run time, past the tool, so the tool is told
  // that objects have appeared.
  tool()->onObjectLifetime(J::Object(), true);
  // Hiding first puts overridden flags on the instances, which lets the test see whether the
  // deletion takes the override off before they go.
  tool()->setVisibility(group("plinth"), false, 1);
  QSignalSpy lifetime(tool(), &JEditor::JData::objectLifetime);
  bool goneVisible = false;
  // The crate's flags are read inside the signal, while the object still exists; after the
  // deletion there would be nothing left to ask. Visible and not disabled are the user's own
  // values, the reverse of what hiding sets.
  QObject::connect(tool(), &JEditor::JData::objectLifetime, [&goneVisible](const J::Object& object, bool created) {
    if (!created && J::Instance::cast(object).valid() && nameOf(object) == "crate") {
      goneVisible = J::Instance::cast(object).visible() && !J::Instance::cast(object).disabled();
    }
  });
  prompter_->answerForm([](QDialog& form) {
    form.accept();
    return int(QDialog::Accepted);
  });

  ASSERT_TRUE(tool()->deleteObject(group("plinth"), 0, 1));
  for (const char* name : {"plinth", "shelf"}) EXPECT_FALSE(group(name).valid()) << name;
  for (const char* name : {"crate", "box"}) EXPECT_FALSE(instance(name).valid()) << name;
  // Plinth, shelf, crate and box make the four.
  EXPECT_EQ(lifetime.count(), 4) << "each going object announced";
  EXPECT_TRUE(goneVisible) << "a hidden instance goes with its own flags";
  EXPECT_EQ(childTexts(row("J Data/hall")), (QStringList{"doorway", "hall air", "viewpoint"}));
  // Index 0 is the newest step, so the deletion is found there and the hide behind it.
  ASSERT_EQ(history().undoCount(), 2) << "the hide, then the deletion";
  EXPECT_EQ(history().undoItem(0)->undoText(), "Delete Group plinth");

  history().undo();
  // Objects are looked up by name again after the undo, not through handles from before the
  // deletion. The checks then follow the links that must be restored: zone, parent group, the
  // instances' groups and the crate's mesh.
  ASSERT_TRUE(group("plinth").valid());
  EXPECT_EQ(group("plinth").zone(), zone("hall"));
  EXPECT_EQ(nameOf(group("shelf").parent()), "plinth");
  EXPECT_EQ(nameOf(instance("crate").group()), "plinth");
  EXPECT_EQ(nameOf(instance("box").group()), "shelf");
  EXPECT_EQ(instance("crate").geom(), crateMesh());
  EXPECT_EQ(childTexts(row("J Data/hall/plinth")), (QStringList{"crate", "shelf"}));

  // The redo has to take the nested box along as well, though it was created anew by the undo.
  history().redo();
  EXPECT_FALSE(group("plinth").valid());
  EXPECT_FALSE(instance("box").valid());
  EXPECT_EQ(childTexts(row("J Data/hall")), (QStringList{"doorway", "hall air", "viewpoint"}));
}

TEST_F(Edits, ADuplicateIsTheBuildersCopyBesideTheObjectWithUndo) {
  ASSERT_TRUE(openSample().valid());
  // Answers the builder's form in advance: the name is typed in and the form accepted when the
  // Duplicate entry opens it.
  prompter_->answerForm([](QDialog& form) {
    form.findChild<QLineEdit*>(QStringLiteral("edtName_"))->setText(QStringLiteral("crate copy"));
    form.accept();
    return int(QDialog::Accepted);
  });
  QSignalSpy lifetime(tool(), &JEditor::JData::objectLifetime);
  QMenu menu;
  helperOf(crate())->addStandardMenuItems(&menu, 2, 0);
  entry(menu, "Duplicate")->trigger();
  const J::Instance copy = instance("crate copy");
  ASSERT_TRUE(copy.valid());
  EXPECT_EQ(copy.group(), group("plinth"));
  EXPECT_EQ(copy.geom(), crateMesh());
  EXPECT_EQ(lifetime.count(), 1);
  ASSERT_EQ(history().undoCount(), 1);
  // A copy is recorded as a creation, so undoing it deletes the copy and leaves the original crate
  // alone.
  EXPECT_EQ(history().undoItem(0)->undoText(), "Create Instance");
  history().undo();
  EXPECT_FALSE(instance("crate copy").valid());
}

TEST_F(Edits, ARelocationStaysPendingUntilSavedAndUndoCancelsIt) {
  const J::Database base = openWithBase("read-modify-create");
  ASSERT_TRUE(base.valid());
  // Taken before the move, so that later checks can compare against the file the shader came from.
  const J::Database sample = databaseOf(0);
  const J::Object shader = J::Shader::find("CRATE");
  ASSERT_TRUE(shader.valid());
  QStringList offered;
  // Records which files are offered and accepts the form with its initial choice, here the base.
  const auto chooseBase = [&offered](QDialog& form) {
    offered = itemsOf(form, "lstFiles_");
    form.accept();
    return int(QDialog::Accepted);
  };

  prompter_->answerForm(chooseBase);
  QMenu menu;
  // Even with both masks at 0 the menu has Relocate.
  helperOf(shader)->addStandardMenuItems(&menu, 0, 0);
  entry(menu, "Relocate")->trigger();
  EXPECT_EQ(offered, QStringList{"base.j"}) << "the other writable files";
  // The two questions differ: tool()->database() answers with the file the object is meant for,
  // pending moves included, while J::Database::find() answers with the file that holds it now.
  // They agree again once the save has carried the move out.
  EXPECT_TRUE(tool()->database(shader) == base);
  EXPECT_TRUE(J::Database::find(shader) == sample) << "not moved before the save";
  history().undo();
  EXPECT_TRUE(tool()->database(shader) == sample) << "undo cancels the pending move";
  history().redo();
  EXPECT_TRUE(tool()->database(shader) == base);

  ASSERT_TRUE(files().saveAll());
  EXPECT_TRUE(J::Database::find(J::Shader::find("CRATE")) == base);
  // The shader is in the base by now, so undo can't just drop a request: it asks for a move back
  // to the sample. The redo withdraws that, and closing the project leaves the shader in the base,
  // as the two exports below confirm.
  history().undo();
  EXPECT_TRUE(tool()->database(shader) == sample) << "after the save, undo makes the move back pending";
  history().redo();
  EXPECT_TRUE(tool()->database(shader) == base);
  bool ok = true;
  files().closeOpenFiles(&ok);
  EXPECT_FALSE(stored("base.j", "Shader", "CRATE").isEmpty());
  EXPECT_TRUE(stored("sample.j", "Shader", "CRATE").isEmpty());
}

TEST_F(Edits, AMoveTheRunTimeRefusesIsReportedAndTheObjectStaysInItsFile) {
  const J::Database base = openWithBase("read-modify-create", "read");
  ASSERT_TRUE(base.valid());
  const J::Database sample = databaseOf(0);
  const J::Object shader = J::Shader::find("CRATE");
  ASSERT_TRUE(shader.valid());
  // The dialog offers writable files only; the run time refuses a read-only one.
  JEditor::Relocations relocations(*tool());
  relocations.request(shader, base);
  ASSERT_TRUE(relocations.pendingTarget(shader) == base);

  relocations.carryOut();
  // Only the start and the end of the message are compared; the text between them is left open.
  EXPECT_TRUE(lastMessage().startsWith("Can't relocate / ")) << lastMessage().toStdString();
  EXPECT_TRUE(lastMessage().endsWith("CRATE could not be moved to base.j and stays in sample.j."));
  EXPECT_TRUE(J::Database::find(shader) == sample);
  // The failed request is dropped, so the next save would not try it again.
  EXPECT_FALSE(relocations.pendingTarget(shader).valid()) << "the move is no longer pending";
}

TEST_F(Edits, HidingAGroupOverridesItsInstancesFlagsInTheEngineButNeverInTheFile) {
  ASSERT_TRUE(openSample().valid());
  J::Instance box = crate();
  // The starting values are asserted because hiding is expected to turn each of the three round.
  ASSERT_TRUE(box.visible());
  ASSERT_TRUE(box.intersectable());
  ASSERT_FALSE(box.disabled());

  tool()->setVisibility(group("plinth"), false, 0);
  EXPECT_FALSE(handler().itemForDatabase(box.database())->shouldSave()) << "hiding changes nothing stored";
  EXPECT_TRUE(tool()->isHidden(group("plinth")));
  EXPECT_TRUE(tool()->isHidden(box));
  // The run time's flags are the overridden ones: not visible, disabled, not intersectable. The
  // tool's isDisabled() and isIntersectable() below still give the user's values.
  EXPECT_FALSE(box.visible());
  EXPECT_TRUE(box.disabled());
  EXPECT_FALSE(box.intersectable());
  EXPECT_FALSE(tool()->isDisabled(box)) << "the user's own flag";
  EXPECT_TRUE(tool()->isIntersectable(box));
  // An edit made while the crate is hidden goes to the user's flag and can be read back through
  // the tool. It adds no undo step either, so the count below is still 1.
  tool()->setIntersectable(box, false);
  EXPECT_FALSE(tool()->isIntersectable(box));
  tool()->setIntersectable(box, true);
  ASSERT_EQ(history().undoCount(), 1);
  EXPECT_EQ(history().undoItem(0)->undoText(), "Hide");

  // Hiding doesn't make the file need saving, so the crate is marked changed to get the file
  // written while the override is in force.
  tool()->markChanged(box);
  ASSERT_TRUE(files().saveAll());
  EXPECT_FALSE(box.visible()) << "hidden again after the save";
  // The override has to be lifted for the writing and put back afterwards: the crate is still
  // hidden in the engine, while the file holds visible, intersectable and not disabled.
  const QString crateStored = stored("sample.j", "Instance", "crate");
  EXPECT_TRUE(crateStored.contains("<visible>true</visible>")) << crateStored;
  EXPECT_TRUE(crateStored.contains("<intersectable>true</intersectable>"));
  EXPECT_TRUE(crateStored.contains("<disabled>false</disabled>"));

  history().undo();
  EXPECT_FALSE(tool()->isHidden(box));
  EXPECT_TRUE(box.visible());
  EXPECT_FALSE(box.disabled());
  EXPECT_TRUE(box.intersectable());
  history().redo();
  EXPECT_TRUE(tool()->isHidden(box));
  // Showing the group by a new edit, not by undo, must lift the override just the same.
  tool()->setVisibility(group("plinth"), true, 0);
  EXPECT_TRUE(box.visible());
  EXPECT_FALSE(tool()->isHidden(group("plinth")));

  // The same again for the other way to a save: here closing the project writes the file, and the
  // hidden state must not get into it.
  tool()->setVisibility(group("plinth"), false, 0);
  tool()->markChanged(box);
  bool ok = true;
  files().closeOpenFiles(&ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(stored("sample.j", "Instance", "crate").contains("<visible>true</visible>"))
      << "the files saved as the project closes keep the user's flags";
}

TEST_F(Edits, UndoingAHideShowsOnlyWhatThatStepHid) {
  ASSERT_TRUE(openSample().valid());
  const J::Instance box = crate();
  // The crate is hidden on its own first, so the group's hide finds it hidden already and switches
  // only what was still shown.
  tool()->setVisibility(box, false, 0);
  tool()->setVisibility(group("plinth"), false, 0);
  ASSERT_EQ(history().undoCount(), 2);
  tool()->setVisibility(group("plinth"), false, 0);
  EXPECT_EQ(history().undoCount(), 2) << "hiding what is hidden switches nothing, and is no step";

  history().undo();
  EXPECT_FALSE(tool()->isHidden(group("plinth")));
  EXPECT_TRUE(tool()->isHidden(box)) << "hidden before the group was";
  EXPECT_FALSE(box.visible());
  history().redo();
  EXPECT_TRUE(tool()->isHidden(group("plinth")));
  // The first undo takes back the group's hide, the second the crate's own.
  history().undo();
  history().undo();
  EXPECT_FALSE(tool()->isHidden(box));
  EXPECT_TRUE(box.visible());

  // Hides group and crate, shows the crate alone, then shows the group. The last step switches the
  // group but not the crate, which was visible by then, so undoing it hides the group and leaves
  // the crate shown.
  tool()->setVisibility(group("plinth"), false, 0);
  tool()->setVisibility(box, true, 0);
  tool()->setVisibility(group("plinth"), true, 0);
  history().undo();
  EXPECT_TRUE(tool()->isHidden(group("plinth")));
  EXPECT_FALSE(tool()->isHidden(box)) << "a show is undone the same way: shown before the group was";
}

TEST_F(Edits, APortalStoredWithoutLoadThroughIsOnInTheEngineAndOffInTheFileUntilSet) {
  ASSERT_TRUE(openSample().valid());
  J::PortalInstance door = J::PortalInstance::find("hall door");
  ASSERT_TRUE(door.valid());
  // Prepares the file: the flag is switched off directly in the run time, saved and read in again,
  // so the tool meets a portal that was stored as off.
  door.setLoadThrough(false);
  tool()->markChanged(door);
  ASSERT_TRUE(files().saveAll());
  bool ok = true;
  files().closeOpenFiles(&ok);
  openProject(path("level.jep"));

  // The old handle belongs to the closed database, so the portal is looked up again.
  door = J::PortalInstance::find("hall door");
  // The tool reports the stored value, the engine the one in force.
  EXPECT_FALSE(tool()->loadThrough(door));
  EXPECT_TRUE(door.loadThrough()) << "on in the engine";
  EXPECT_TRUE(tool()->loadThrough(J::PortalInstance::find("garden door")));
  // Saves with the engine's flag on. The file must still say false afterwards, or a portal would
  // be switched on for good merely by opening and saving the project.
  tool()->markChanged(door);
  ASSERT_TRUE(files().saveAll());
  EXPECT_TRUE(door.loadThrough());
  EXPECT_TRUE(stored("sample.j", "PortalInstance", "hall door").contains("<loadThrough>false</loadThrough>"));

  // Set through the tool, the value becomes the user's own and is what the next save stores.
  tool()->setLoadThrough(door, true);
  EXPECT_TRUE(tool()->loadThrough(door));
  ASSERT_TRUE(files().saveAll());
  files().closeOpenFiles(&ok);
  openProject(path("level.jep"));
  EXPECT_TRUE(tool()->loadThrough(J::PortalInstance::find("hall door"))) << "stored on at last";
}

TEST_F(Edits, AGeometrysInstancesTakeItsFlagsAndBoxesAndAreFoundByGroup) {
  ASSERT_TRUE(openSample().valid());
  const J::Database database = J::Database::find(group("plinth"));
  // One geometry with two instances: "area one" directly in the plinth and "area two" in the shelf
  // below it. That tells a search of one group from a search that goes down into its subgroups.
  J::Region region = J::Region::create("area", Maths::Box3f(0, 0, 0, 1, 1, 1), database);
  const J::Group shelf = J::Group::create("shelf", group("plinth"), database);
  const J::Instance first = J::Instance::create("area one", region, group("plinth"), database);
  const J::Instance second = J::Instance::create("area two", region, shelf, database);
  tool()->onObjectLifetime(J::Object(), true);

  Utils::Vector<J::Object> found;
  // The third argument limits the search to a group, an invalid object meaning no limit, and the
  // last says whether groups below it count. For the plinth that gives one instance without the
  // groups below and two with them.
  tool()->geomInstances(found, region, J::Object(), true);
  EXPECT_EQ(found.count(), 2u);
  found = {};
  tool()->geomInstances(found, region, group("plinth"), false);
  ASSERT_EQ(found.count(), 1u);
  EXPECT_EQ(found[0], first);
  found = {};
  tool()->geomInstances(found, region, group("plinth"), true);
  EXPECT_EQ(found.count(), 2u);
  found = {};
  tool()->geomInstances(found, crateMesh(), J::Object(), true);
  ASSERT_EQ(found.count(), 1u);
  EXPECT_EQ(found[0], crate());

  // Flips one flag at a time and compares all seven, so a flag that landed on a neighbouring index
  // would show as well. The call reaches both instances, and the old value is put back before the
  // next round.
  for (int index = 0; index < 7; ++index) {
    for (const J::Instance& each : {first, second}) {
      const std::array<bool, 7> before = flagsOf(each);
      std::array<bool, 7> expected = before;
      expected[static_cast<size_t>(index)] = !before[static_cast<size_t>(index)];
      tool()->setInstancesFlag(region, index, expected[static_cast<size_t>(index)]);
      EXPECT_EQ(flagsOf(each), expected) << "flag " << index << " of " << nameOf(each);
      tool()->setInstancesFlag(region, index, before[static_cast<size_t>(index)]);
    }
  }

  // The first instance is hidden when flag 6, disabled, is set. Its engine flag is already on
  // because of the hiding, so the new value has to be kept as the user's own; showing the instance
  // again then leaves it disabled.
  tool()->setVisibility(first, false, 0);
  tool()->setInstancesFlag(region, 6, true);
  EXPECT_TRUE(tool()->isDisabled(first)) << "through the override table";
  tool()->setVisibility(first, true, 0);
  EXPECT_TRUE(first.disabled());

  QSignalSpy changed(tool(), &JEditor::JData::objectChanged);
  // The instances get the geometry's new box through the reset. The corner is compared with a
  // tolerance of 0, so it must be exactly 3, 3, 3, and each instance is reported as changed once.
  region.setBox(Maths::Box3f(-3, -3, -3, 3, 3, 3));
  tool()->resetInstanceBoxes(region);
  for (const J::Instance& each : {first, second}) EXPECT_TRUE(each.box().max.equals(Maths::Vec3<float>(3, 3, 3), 0.0f));
  EXPECT_EQ(changed.count(), 2);
}

TEST_F(Edits, TheBackgroundOverrideFogsEveryZoneBeforeTheFarClipAndNeverReachesTheFile) {
  ASSERT_TRUE(openSample().valid());
  const Utils::Ref<JEditor::CameraSelect> cameras = JEditor::getCameraSelect();
  ASSERT_TRUE(cameras);
  J::Camera camera = J::Camera::find("camera");
  // The fog distances come from the selected camera's far clip, so a camera is chosen before the
  // override goes on.
  cameras->setCamera(camera, true, false);
  const J::Environment air = J::Environment::find("hall air");
  ASSERT_EQ(zone("hall").environment(), air);

  tool()->setBackgroundColour(0xff336699u);
  tool()->setBackgroundOverride(true);
  EXPECT_TRUE(tool()->backgroundOverride());
  const J::Environment shown = zone("hall").environment();
  ASSERT_TRUE(shown.valid());
  EXPECT_NE(shown, air);
  // One environment, not stored in a file, is shared by the zones while the override lasts.
  EXPECT_EQ(zone("garden").environment(), shown) << "every zone shows it";
  EXPECT_FALSE(shown.isPersistent());
  EXPECT_TRUE(shown.fogging());
  EXPECT_EQ(shown.fogColor().value(), 0xff336699u);
  // With a far clip of 100 the fog begins at 99.8 and is full at 99.9, so objects nearer than that
  // keep their colours and the background takes the fog's.
  EXPECT_FLOAT_EQ(shown.fogStart(), 100.0f - 0.2f);
  EXPECT_FLOAT_EQ(shown.fogEnd(), 100.0f - 0.1f);
  EXPECT_EQ(tool()->environment(zone("hall")), air) << "the zone keeps its own";
  // While the override is on, a zone's environment is set in the tool's record and the zone goes
  // on showing the shared one. The garden is given one and then none, and none is what the save
  // and the switching off must find.
  EXPECT_EQ(tool()->setEnvironment(zone("garden"), air), 0u);
  EXPECT_EQ(zone("garden").environment(), shown) << "set in the zone's own entry while the override is on";
  EXPECT_EQ(tool()->environment(zone("garden")), air);
  EXPECT_EQ(tool()->setEnvironment(zone("garden"), J::Environment()), 0u);
  EXPECT_FALSE(tool()->environment(zone("garden")).valid());

  // The clip is changed on the camera directly, so the tool is told about it; the fog then moves
  // to 49.8 on the environment already in use.
  camera.setFarClip(50.0f);
  tool()->onObjectChanged(camera);
  EXPECT_FLOAT_EQ(shown.fogStart(), 50.0f - 0.2f);
  tool()->setBackgroundColour(0xff00ff00u);
  EXPECT_EQ(shown.fogColor().value(), 0xff00ff00u);

  // Marked as changed so that the file is written with the override on. The hall must be stored
  // with its own environment and the garden with none, not with the shared one.
  tool()->markChanged(zone("hall"));
  ASSERT_TRUE(files().saveAll());
  EXPECT_EQ(zone("hall").environment(), shown) << "back after the save";
  EXPECT_TRUE(stored("sample.j", "Zone", "hall").contains("<name>hall air</name>"));
  EXPECT_TRUE(stored("sample.j", "Zone", "garden").contains("<null/>"));

  // Each zone gets back what the tool recorded for it, including the garden's change made in the
  // meantime.
  tool()->setBackgroundOverride(false);
  EXPECT_EQ(zone("hall").environment(), air);
  EXPECT_FALSE(zone("garden").environment().valid());
  EXPECT_EQ(tool()->environment(zone("hall")), air);

  tool()->setBackgroundOverride(true);
  tool()->markChanged(zone("garden"));
  bool ok = true;
  files().closeOpenFiles(&ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(stored("sample.j", "Zone", "garden").contains("<null/>")) << "saved as the project closes";
}

TEST_F(Edits, TheInstanceChoiceCancelsChoosesOrHandsANewOneToTheInstanceBuilder) {
  ASSERT_TRUE(openSample().valid());
  // No answer has been prepared for the form, so it counts as cancelled and no instance comes
  // back.
  EXPECT_FALSE(tool()->getOrCreateInstance({}, {}, J::Object()).valid()) << "cancelled";

  QStringList listed;
  // Accepts the list as it opens, so the result shows that the third argument was preselected.
  prompter_->answerForm([&listed](QDialog& form) {
    listed = itemsOf(form, "lstInstances_");
    form.accept();
    return int(QDialog::Accepted);
  });
  EXPECT_EQ(tool()->getOrCreateInstance({}, {}, crate()), crate()) << "the preset chosen";
  EXPECT_TRUE(listed.contains("crate"));
  EXPECT_TRUE(listed.contains("lamp"));

  Utils::Vector<J::Object> geoms;
  geoms.add(crateMesh());
  // Two answers are prepared and used in order: the first presses New in the choice, the second
  // meets the form that New leads to.
  prompter_->answerForm([](QDialog& form) {
    form.findChild<QPushButton*>(QStringLiteral("btnNew_"))->click();
    // Returns the result the button left on the form, not a fixed answer, so the tool sees what a
    // real click would give.
    return form.result();
  });
  QString asked;
  prompter_->answerForm([&asked](QDialog& form) {
    // The object name tells which form came second.
    asked = form.objectName();
    form.accept();
    return int(QDialog::Accepted);
  });
  EXPECT_FALSE(tool()->getOrCreateInstance({}, geoms, J::Object()).valid())
      << "the instance builder places a new instance in a group, and a geometry is none";
  EXPECT_EQ(asked, "InstancePRDlgImpl") << "New hands over to the instance builder";
  // A creation that came to nothing leaves no undo step.
  EXPECT_EQ(history().undoCount(), 0);
}

}  // namespace
}  // namespace JDataTest
