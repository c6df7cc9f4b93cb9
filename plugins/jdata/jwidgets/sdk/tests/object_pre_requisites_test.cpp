// The name, geometry and database choosers and the two new-object dialogs, run through the prompter's form
// path over a real database: what each refuses and says, what the dialogs start with and what OK and Cancel
// hand back.
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "jejwidgets/class_combo.h"
#include "jejwidgets/database_pr.h"
#include "jejwidgets/geom_pr.h"
#include "jejwidgets/name_pr.h"
#include "jejwidgets/object_pre_requisites.h"
#include "jserver/instance.h"
#include "jserver/light.h"
#include "jserver/mesh.h"
#include "jserver/zone.h"
#include "prereq_fixture.h"

namespace JDataTest {
namespace {

// These follow the "caption | text" form that questions() builds in the fixture, so one comparison
// covers both parts of a message.
const QString kEmptyName = "Incomplete object name | Please specify an object name";
const QString kReserved = "Reserved prefix | Prefix '__' is reserved for internal J names";
const QString kDuplicateGroup =
    "Duplicate object name | Another Group object already has this name. Please choose another name.";
const QString kNoGeom = "No Geom selected | Please select a Geom.";

// findChild searches all levels, so these helpers work on a lone chooser and on a whole dialog
// that contains it. They dereference the result, so the object names must match those in the
// widgets.
QLineEdit& nameEdit(QWidget& widget) { return *widget.findChild<QLineEdit*>("edtName_"); }
QComboBox& databaseCombo(QWidget& widget) { return *widget.findChild<QComboBox*>("comboDB_"); }
QComboBox& geomTypeCombo(QWidget& widget) { return *widget.findChild<QComboBox*>("comboGeomType_"); }
ClassCombo& geomCombo(QWidget& widget) { return *widget.findChild<ClassCombo*>("comboGeom_"); }
// Goes through the class combo first, because the list of geometries is an inner combo box of that
// widget.
QComboBox& geomEntries(QWidget& widget) { return *geomCombo(widget).findChild<QComboBox*>("combo_"); }

class PreRequisitesTest : public PrereqFixture {
 protected:
  void SetUp() override {
    PrereqFixture::SetUp();
    // The names serve particular cases: Door is a duplicate for groups, while Hall belongs to a
    // zone and so is free for a group. The lights are created out of order, lamp before candle, to
    // show that the list is sorted.
    door_ = J::Group::create("Door", database_);
    J::Zone::create("Hall", database_);
    lamp_ = J::Light::create("lamp", database_);
    J::Light::create("candle", database_);
    brick_ = J::Mesh::create("brick", database_);
  }

  // Its label "Light" sorts before "Mesh", so tests that add the mesh builder first can tell
  // sorting from insertion order.
  PlainBuilder lightBuilder_{"JtLight", "Light", J::Light::classType()};
  J::Group door_;
  J::Light lamp_;
  J::Mesh brick_;
};

TEST_F(PreRequisitesTest, NameValidationRefusesEmptyReservedAndSameClassDuplicateNames) {
  NamePR name;
  name.setBuilder(&groupBuilder_);
  struct Case {
    const char* text;
    bool valid;
    QString message;
    // The text the edit holds after validation: a duplicate name is cleared, while a reserved one
    // stays for the user to correct.
    QString left;
  };
  // The prefix alone, "__", passes; only a longer name such as "__x" is refused. "Hall" passes
  // because duplicates are looked for within the builder's class.
  const std::vector<Case> cases = {
      {"", false, kEmptyName, ""},
      {"__x", false, kReserved, "__x"},
      {"__", true, "", "__"},
      {"Door", false, kDuplicateGroup, ""},
      {"Hall", true, "", "Hall"},
      {"Window", true, "", "Window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Questions pile up over the loop, so the count before each case marks where its own begin.
    // For "Door" two are already there, and mid(2) must hold just the duplicate message.
    const size_t asked = prompter_.questions().size();
    name.setText(c.text);
    EXPECT_EQ(name.validate(), c.valid);
    EXPECT_EQ(name.text(), c.left);
    if (c.valid) {
      EXPECT_EQ(prompter_.questions().size(), asked);
    } else {
      EXPECT_EQ(questions().mid(static_cast<int>(asked)), QStringList({c.message}));
    }
  }
  // Validation marked the manager as busy at least once, and the zero below shows that each mark
  // was released, also on the refused names.
  EXPECT_GT(manager_.busyMarks, 0);
  EXPECT_EQ(manager_.busy(), 0);

  name.setBuilder(nullptr);
  name.setText("Door");
  EXPECT_TRUE(name.validate()) << "without a builder there is no duplicate test";
}

TEST_F(PreRequisitesTest, ReturnValidatesTheNameAndFocusLossIsPassedOn) {
  NamePR name;
  int lost = 0;
  QObject::connect(&name, &NamePR::lostFocus, [&lost] { ++lost; });
  nameEdit(name).setText("__abc");
  QTest::keyClick(&nameEdit(name), Qt::Key_Return);
  EXPECT_EQ(questions(), QStringList({kReserved}));
  // The widget is not shown and has no real focus to lose, so the event is made by hand. sendEvent
  // delivers it before returning, and the counter can be read straight away.
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(&nameEdit(name), &out);
  EXPECT_EQ(lost, 2) << "Return and the focus loss";
}

// Four stages: no file handler, a read-only file, one writable file, two writable files. The first
// addFile also registers the handler, so the opening block must run before it. Each stage builds a
// new chooser after its file was added.
TEST_F(PreRequisitesTest, TheDatabaseComboListsTheWritableFilesAndIsEnabledOnlyWithAChoice) {
  {
    DatabasePR none;
    EXPECT_EQ(databaseCombo(none).count(), 0) << "no file handler";
    EXPECT_FALSE(databaseCombo(none).isEnabled());
    EXPECT_FALSE(none.database().valid());
  }
  addFile("locked.j", open("locked.j"), JEditor::JFileItem::DatabaseFile, true);
  {
    DatabasePR none;
    EXPECT_EQ(databaseCombo(none).count(), 0);
    EXPECT_FALSE(databaseCombo(none).isEnabled());
    EXPECT_FALSE(none.database().valid());
    // An empty list is not refused here: validate() succeeds although database() is null, so
    // callers must check the database themselves.
    EXPECT_TRUE(none.validate());
  }
  addFile("scene.j", database_, JEditor::JFileItem::DatabaseFile, false);
  {
    DatabasePR one;
    EXPECT_EQ(entries(databaseCombo(one)), QStringList({"scene.j"}));
    // A single entry leaves nothing to choose, so the combo is disabled, yet its file is still the
    // one handed back.
    EXPECT_FALSE(databaseCombo(one).isEnabled());
    EXPECT_TRUE(one.database() == database_);
    EXPECT_EQ(databaseCombo(one).toolTip(), path("scene.j"));
  }
  addFile("two.j", open("two.j"), JEditor::JFileItem::DatabaseFile, false);
  DatabasePR two;
  EXPECT_EQ(entries(databaseCombo(two)), QStringList({"scene.j", "two.j"}));
  EXPECT_TRUE(databaseCombo(two).isEnabled());
}

TEST_F(PreRequisitesTest, EntryTooltipAndDatabaseNameTheSameFileAlsoWithoutJmlFiles) {
  const J::Database one = open("one.j");
  const J::Database two = open("two.j");
  // The JML file comes first and has no database. Once it is filtered out, one.j moves from entry
  // 1 to entry 0, so an index into the full list would name the wrong file.
  addFile("notes.jml", J::Database(), JEditor::JFileItem::JmlFile, false);
  addFile("one.j", one, JEditor::JFileItem::DatabaseFile, false);
  addFile("two.j", two, JEditor::JFileItem::DatabaseFile, false);
  DatabasePR files;
  QComboBox& combo = databaseCombo(files);
  EXPECT_EQ(entries(combo), QStringList({"notes.jml", "one.j", "two.j"}));
  EXPECT_EQ(combo.toolTip(), path("notes.jml"));

  files.fillDatabasesOnly();
  // Checks the entry, the tooltip and the database together, since they could drift apart when
  // entries are left out.
  const auto agree = [&](const char* file, const J::Database& database) {
    EXPECT_EQ(combo.currentText(), file);
    EXPECT_EQ(combo.toolTip(), path(file));
    EXPECT_TRUE(files.database() == database);
  };
  EXPECT_EQ(entries(combo), QStringList({"one.j", "two.j"}));
  agree("one.j", one);
  files.setDatabase(two);
  agree("two.j", two);
  // The fixture's database was not added as a file here, so it has no entry and the selection must
  // stay on two.j.
  files.setDatabase(database_);
  agree("two.j", two);
  // Home moves to the first entry through the keyboard, so the tooltip and database must also
  // follow a change that did not come through setDatabase().
  QTest::keyClick(&combo, Qt::Key_Home);
  agree("one.j", one);
}

TEST_F(PreRequisitesTest, WithoutGeometryClassesBothCombosAreDisabledAndAnyChoiceIsValid) {
  GeomPR geom;
  EXPECT_FALSE(geomTypeCombo(geom).isEnabled());
  EXPECT_FALSE(geomEntries(geom).isEnabled());
  EXPECT_EQ(geomCombo(geom).title(), "") << "the combo's own box is hidden";
  // Must do no harm on an empty list; validation then accepts the null geometry without a
  // question, as there is nothing to pick from.
  geom.selectFirst();
  EXPECT_TRUE(geom.validate());
  EXPECT_FALSE(geom.geom().valid());
  EXPECT_TRUE(prompter_.questions().empty());
}

TEST_F(PreRequisitesTest, GeometryClassesAreSortedByLabelAndAGeometryMustBeChosen) {
  GeomPR geom;
  // Added in the order Mesh, Light, but listed by label as Light, Mesh.
  geom.addGeomBuilder(&meshBuilder_);
  geom.addGeomBuilder(&lightBuilder_);
  EXPECT_EQ(entries(geomTypeCombo(geom)), QStringList({"Light", "Mesh"}));
  EXPECT_TRUE(geomTypeCombo(geom).isEnabled());
  EXPECT_TRUE(geomEntries(geom).isEnabled());

  geom.selectFirst();
  EXPECT_EQ(geomTypeCombo(geom).currentText(), "Light");
  EXPECT_EQ(entries(geomEntries(geom)), QStringList({"<null>", "<unnamed>", "candle", "lamp"}));
  // selectFirst() chooses the class only: the current geometry is still "<null>", which is refused
  // once there are classes to choose from.
  EXPECT_FALSE(geom.validate());
  EXPECT_EQ(questions(), QStringList({kNoGeom}));

  pick(geomEntries(geom), "lamp");
  EXPECT_TRUE(geom.validate());
  EXPECT_TRUE(geom.geom() == lamp_);

  // Changing the class refills the second combo, and the lamp chosen before must not survive as
  // the geometry of another class.
  pick(geomTypeCombo(geom), "Mesh");
  EXPECT_EQ(entries(geomEntries(geom)), QStringList({"<null>", "<unnamed>", "brick"}));
  EXPECT_FALSE(geom.geom().valid()) << "a new class starts on its null entry";
}

TEST_F(PreRequisitesTest, TheObjectDialogStartsFromTheBuilderTheSuggestionAndTheContextsDatabase) {
  const J::Database other = open("other.j");
  // The context's file is added second, so "other.j" in the form cannot be just the first entry.
  addFile("scene.j", database_, JEditor::JFileItem::DatabaseFile, false);
  addFile("other.j", other, JEditor::JFileItem::DatabaseFile, false);
  const J::Group context = J::Group::create("Context", other);
  QString shownName;
  QString shownFile;
  bool modal = false;
  // The callback runs while GetObjectPreRequisites is still waiting for the form. What it sees is
  // copied to locals, because the dialog's widgets may not be used after the call.
  prompter_.answerForm([&](QDialog& form) {
    shownName = nameEdit(form).text();
    shownFile = databaseCombo(form).currentText();
    modal = form.isModal();
    nameEdit(form).setText("Fresh");
    return pressOK(form);
  });
  // Left empty on purpose: the dialog then asks the scene-data tool for a suggestion, once and for
  // the builder's class. A name passed in would take its place.
  QString name;
  J::Database database;
  ASSERT_TRUE(JEditor::GetObjectPreRequisites(&groupBuilder_, context, name, database));
  ASSERT_EQ(prompter_.questions().size(), 1u);
  EXPECT_EQ(prompter_.questions()[0].kind, JEditor::Prompter::Kind::Form);
  EXPECT_EQ(prompter_.questions()[0].caption, "New Group  Pre-Requisites");
  EXPECT_TRUE(modal);
  EXPECT_EQ(shownName, "Suggested");
  EXPECT_EQ(data_->suggestedFor, std::vector<unsigned int>({J::Group::classType()}));
  EXPECT_EQ(shownFile, "other.j");
  EXPECT_EQ(name, "Fresh");
  EXPECT_TRUE(database == other);
}

TEST_F(PreRequisitesTest, TheObjectDialogStaysOpenOnANameProblemAndCancelWritesNothing) {
  addFile("scene.j", database_, JEditor::JFileItem::DatabaseFile, false);
  QString name = "Given";
  J::Database database;
  QString shownName;
  std::vector<int> results;
  prompter_.answerForm([&](QDialog& form) {
    shownName = nameEdit(form).text();
    // The same open form is tried three times. pressOK() sets Rejected before accepting, so "" and
    // "Door" read as still open and only "Window" ends the dialog.
    for (const char* text : {"", "Door", "Window"}) {
      nameEdit(form).setText(text);
      results.push_back(pressOK(form));
    }
    return results.back();
  });
  ASSERT_TRUE(JEditor::GetObjectPreRequisites(&groupBuilder_, door_, name, database));
  EXPECT_EQ(shownName, "Given");
  EXPECT_TRUE(data_->suggestedFor.empty());
  EXPECT_EQ(results, std::vector<int>({QDialog::Rejected, QDialog::Rejected, QDialog::Accepted}));
  // The first question is the form itself, so mid(1) leaves the messages raised while it was open.
  EXPECT_EQ(questions().mid(1), QStringList({kEmptyName, kDuplicateGroup}));
  EXPECT_EQ(name, "Window");
  EXPECT_TRUE(database == database_);

  // The user types a new name and then cancels: the caller's variable must keep "Window" from the
  // first dialog.
  prompter_.answerForm([](QDialog& form) {
    nameEdit(form).setText("Other");
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(JEditor::GetObjectPreRequisites(&groupBuilder_, door_, name, database));
  EXPECT_EQ(name, "Window");
}

TEST_F(PreRequisitesTest, TheInstanceNameStartsAsTheGroupsOnlyWhileNoInstanceHasIt) {
  // Opens the dialog, reads the starting name and cancels, so it can be run again after the
  // database changes. "unread" would show that the form was never opened, and "ignored" that the
  // caller's name is neither shown nor overwritten.
  const auto startingName = [this] {
    QString shown = "unread";
    prompter_.answerForm([&shown](QDialog& form) {
      shown = nameEdit(form).text();
      return int(QDialog::Rejected);
    });
    QString name = "ignored";
    J::Geom geom;
    J::Database database;
    EXPECT_FALSE(JEditor::GetInstancePreRequisites(nullptr, {}, door_, name, geom, database));
    EXPECT_EQ(name, "ignored");
    return shown;
  };
  EXPECT_EQ(startingName(), "Door");
  // Now an instance has the name too. The group called Door did not count against it in the first
  // run, as only instances are compared.
  J::Instance::create("Door", brick_, door_, database_);
  EXPECT_EQ(startingName(), "");
}

TEST_F(PreRequisitesTest, TheInstanceDialogOffersTheGeometryClassesAndNeedsAGeometry) {
  const J::Database other = open("other.j");
  // Added before scene.j, so the form starts on scene.j only if it follows the database of the
  // group.
  addFile("other.j", other, JEditor::JFileItem::DatabaseFile, false);
  addFile("scene.j", database_, JEditor::JFileItem::DatabaseFile, false);
  PlainBuilder instanceBuilder("JtBody", "Instance", J::Instance::classType());
  Utils::Vector<JEditor::JObjectItemBuilder*> geometries;
  geometries.add(&meshBuilder_);
  geometries.add(&lightBuilder_);
  QStringList types;
  QString firstType;
  QStringList firstEntries;
  QString shownFile;
  std::vector<int> results;
  prompter_.answerForm([&](QDialog& form) {
    types = entries(geomTypeCombo(form));
    firstType = geomTypeCombo(form).currentText();
    firstEntries = entries(geomEntries(form));
    shownFile = databaseCombo(form).currentText();
    // The first OK meets the "<null>" entry and leaves the form open with one message; after the
    // pick the second OK closes it, giving Rejected, then Accepted.
    results.push_back(pressOK(form));
    pick(geomEntries(form), "lamp");
    results.push_back(pressOK(form));
    return results.back();
  });
  QString name;
  J::Geom geom;
  J::Database database;
  ASSERT_TRUE(JEditor::GetInstancePreRequisites(&instanceBuilder, geometries, door_, name, geom, database));
  EXPECT_EQ(prompter_.questions()[0].caption, "Instance Pre-Requisites");
  EXPECT_EQ(types, QStringList({"Light", "Mesh"}));
  EXPECT_EQ(firstType, "Light");
  EXPECT_EQ(firstEntries, QStringList({"<null>", "<unnamed>", "candle", "lamp"}));
  EXPECT_EQ(shownFile, "scene.j") << "the group's database";
  EXPECT_EQ(results, std::vector<int>({QDialog::Rejected, QDialog::Accepted}));
  EXPECT_EQ(questions().mid(1), QStringList({kNoGeom}));
  EXPECT_EQ(name, "Door");
  EXPECT_TRUE(geom == lamp_);
  EXPECT_TRUE(database == database_);
}

TEST_F(PreRequisitesTest, WithoutGeometryBuildersTheInstanceDialogAcceptsANullGeometry) {
  // Starts as true so that the check fails if the form is never run.
  bool geometryEnabled = true;
  prompter_.answerForm([&](QDialog& form) {
    geometryEnabled = geomTypeCombo(form).isEnabled() || geomEntries(form).isEnabled();
    return pressOK(form);
  });
  QString name;
  // Both results start out valid, so finding them null afterwards proves that OK overwrote them
  // and did not merely leave them alone.
  J::Geom geom = J::Geom::cast(brick_);
  J::Database database = database_;
  ASSERT_TRUE(JEditor::GetInstancePreRequisites(nullptr, {}, door_, name, geom, database));
  EXPECT_FALSE(geometryEnabled);
  EXPECT_FALSE(geom.valid());
  EXPECT_FALSE(database.valid()) << "no writable file";
  EXPECT_EQ(name, "Door");
}

}  // namespace
}  // namespace JDataTest
