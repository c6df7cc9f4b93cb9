// The placement dialogs of a new group, run through the prompter's form path over a real scene: the position
// by each rule, the zone, the rules a pick allows, the database files offered, the distance edit's numbers, the
// group name copied into an empty instance name, and the out-arguments written on OK only.
#include <QtGui/QValidator>
#include <QtTest/QTest>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>

#include "jejwidgets/class_combo.h"
#include "jejwidgets/group_pre_requisites.h"
#include "jejwidgets/name_pr.h"
#include "jserver/instance.h"
#include "jserver/mesh.h"
#include "jserver/zone.h"
#include "prereq_fixture.h"

namespace JDataTest {
namespace {

const QString kEmptyName = "Incomplete object name | Please specify an object name";
const QString kDuplicateGroup =
    "Duplicate object name | Another Group object already has this name. Please choose another name.";
const QString kNoGeom = "No Geom selected | Please select a Geom.";

using Vec3 = Maths::Vec3<float>;

// This helper and the ones below need the named child to exist in the dialog: findChild gives null
// for an unknown name, and the result is dereferenced at once.
QRadioButton& rule(QDialog& dialog, const char* name) { return *dialog.findChild<QRadioButton*>(name); }
QLineEdit& distanceEdit(QDialog& dialog) { return *dialog.findChild<QLineEdit*>("fedtDistFromCamera_"); }
// A placement form can hold two NamePR widgets, and both have an inner edit called "edtName_", so
// the search goes to the outer widget first, "groupName_" or "instName_", and then inside it.
QLineEdit& nameEdit(QDialog& dialog, const char* widget) {
  return *dialog.findChild<NamePR*>(widget)->findChild<QLineEdit*>("edtName_");
}
QComboBox& databaseCombo(QDialog& dialog) { return *dialog.findChild<QComboBox*>("comboDB_"); }
QComboBox& geomEntries(QDialog& dialog) {
  return *dialog.findChild<ClassCombo*>("comboGeom_")->findChild<QComboBox*>("combo_");
}

// The tolerance is absolute. Near the largest expected value, -1000, neighbouring floats lie about
// 6e-5 apart, so 1e-4 leaves room for one rounding step there and far more near zero.
void expectNear(const Vec3& actual, const Vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class PlacementTest : public PrereqFixture {
 protected:
  // The base class goes first, as the objects made here go into its database_. The camera lies
  // under the root of "near" and the picked instance under a group of "far", so the zone a dialog
  // returns shows whether it came from the camera or from the pick.
  void SetUp() override {
    PrereqFixture::SetUp();
    registerBuilder(groupBuilder_);
    near_ = J::Zone::create("near", database_);
    camera_ = J::Group::create("cam", near_.root(), database_);
    far_ = J::Zone::create("far", database_);
    brick_ = J::Mesh::create("brick", database_);
    const J::Group carrier = J::Group::create("carrier", far_.root(), database_);
    pick_.hit = true;
    pick_.instance = J::Instance::create("target", brick_, carrier, database_);
    pick_.point = Vec3(2.0f, 4.0f, 6.0f);
  }

  // The camera stands at the position, looking along -z.
  void placeCamera(const Vec3& position) {
    camera_.setPosition(position, near_.root());
    camera_.setOrientation(Maths::Quat4f(Vec3(0.0f, 0.0f, -1.0f), Vec3(0.0f, 1.0f, 0.0f)), near_.root());
  }

  PlainBuilder instanceBuilder_{"JtBody", "Instance", J::Instance::classType()};
  J::Zone near_;
  J::Zone far_;
  J::Group camera_;
  J::Mesh brick_;
  J::RayInfo pick_;
};

TEST_F(PlacementTest, ThePositionAndTheZoneFollowTheRuleChecked) {
  struct Case {
    const char* button;
    Vec3 camera;
    const char* distance;
    Vec3 position;
    bool farZone;
  };
  // A null distance leaves the edit alone. The distance rule goes from the camera along -z: 10
  // from (1, 0, 0) gives (1, 0, -10). Text that yields no finite float counts as 0 and gives the
  // camera's own position: the empty text, 1e999 (beyond a double), 1e39 (a double, but beyond a
  // float's 3.4e38), inf and nan. Picking the hit point itself gives the target's zone; the other
  // two rules give the camera's.
  const std::vector<Case> cases = {
      {"rbPickPoint_", {0, 0, 0}, nullptr, {2, 4, 6}, true},
      {"rbHalfPickPoint_", {0, 0, 0}, nullptr, {1, 2, 3}, false},
      {"rbDistFromCamera_", {1, 0, 0}, "10", {1, 0, -10}, false},
      {"rbDistFromCamera_", {1, 0, 0}, "1e3", {1, 0, -1000}, false},
      {"rbDistFromCamera_", {1, 0, 0}, "", {1, 0, 0}, false},
      {"rbDistFromCamera_", {1, 0, 0}, "1e999", {1, 0, 0}, false},
      {"rbDistFromCamera_", {1, 0, 0}, "1e39", {1, 0, 0}, false},
      {"rbDistFromCamera_", {1, 0, 0}, "inf", {1, 0, 0}, false},
      {"rbDistFromCamera_", {1, 0, 0}, "nan", {1, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " " + (c.distance ? c.distance : "-"));
    placeCamera(c.camera);
    prompter_.answerForm([&c](QDialog& form) {
      rule(form, c.button).click();
      // setText puts text in without the validator turning it away, so "inf" and "nan" can reach
      // the conversion made on OK.
      if (c.distance) distanceEdit(form).setText(c.distance);
      nameEdit(form, "groupName_").setText("New");
      return pressOK(form);
    });
    // No case expects (9, 9, 9), so a call that succeeds without writing the position fails the
    // comparison.
    Vec3 position(9, 9, 9);
    QString name;
    J::Database database;
    J::Zone zone;
    ASSERT_TRUE(JEditor::GetGroupPreRequisites(pick_, camera_, position, name, database, zone));
    expectNear(position, c.position);
    EXPECT_TRUE(zone == (c.farZone ? far_ : near_));
    EXPECT_EQ(name, "New");
  }
}

TEST_F(PlacementTest, WithoutAUsablePickOnlyTheDistanceRuleIsOfferedAndChecked) {
  J::RayInfo missed;
  J::RayInfo hitNothing;
  // A pick counts as usable when it has both a hit and an instance; this one has the first alone.
  hitNothing.hit = true;
  struct Case {
    const char* what;
    const J::RayInfo* pick;
    bool usable;
  };
  for (const Case& c : std::vector<Case>{{"a usable pick", &pick_, true},
                                         {"no hit", &missed, false},
                                         {"a hit of no instance", &hitNothing, false}}) {
    SCOPED_TRACE(c.what);
    QStringList seen;
    // The list takes the form's opening state first, then the edit's state again after the
    // distance rule is clicked. With a usable pick that click turns the edit from disabled to
    // enabled; without one the rule is already checked and the edit stays enabled.
    prompter_.answerForm([&seen](QDialog& form) {
      for (const char* name : {"rbPickPoint_", "rbHalfPickPoint_", "rbDistFromCamera_"}) {
        seen.append(QString("%1 %2 %3")
                        .arg(name, rule(form, name).isEnabled() ? "enabled" : "disabled",
                             rule(form, name).isChecked() ? "checked" : "-"));
      }
      seen.append(QString("edit %1 %2").arg(distanceEdit(form).isEnabled() ? "enabled" : "disabled",
                                            distanceEdit(form).text()));
      seen.append(form.windowTitle() + (form.isModal() ? " modal" : ""));
      rule(form, "rbDistFromCamera_").click();
      seen.append(QString("edit %1").arg(distanceEdit(form).isEnabled() ? "enabled" : "disabled"));
      return int(QDialog::Rejected);
    });
    Vec3 position;
    QString name;
    J::Database database;
    J::Zone zone;
    EXPECT_FALSE(JEditor::GetGroupPreRequisites(*c.pick, camera_, position, name, database, zone));
    // The 12.5 in the edit is what defaultCreateDistance() of the fake scene-data tool returns.
    const QStringList expected =
        c.usable ? QStringList({"rbPickPoint_ enabled checked", "rbHalfPickPoint_ enabled -",
                                "rbDistFromCamera_ enabled -", "edit disabled 12.5", "New Group Placement modal",
                                "edit enabled"})
                 : QStringList({"rbPickPoint_ disabled -", "rbHalfPickPoint_ disabled -",
                                "rbDistFromCamera_ enabled checked", "edit enabled 12.5",
                                "New Group Placement modal", "edit enabled"});
    EXPECT_EQ(seen, expected);
  }
}

TEST_F(PlacementTest, JmlFilesAreOfferedUnlessTheCameraLiesInAWritableDatabaseFile) {
  struct Case {
    const char* what;
    JEditor::JFileItem::Kind kind;
    bool readOnly;
    QStringList offered;
  };
  // The handler leaves read-only items out of its writable files, which is why scene.j is missing
  // from the second case. The JML file goes when the camera's database belongs to a writable
  // database file; a camera in a JML file leaves the list whole.
  const std::vector<Case> cases = {
      {"a writable database file", JEditor::JFileItem::DatabaseFile, false, {"two.j", "scene.j"}},
      {"a read-only database file", JEditor::JFileItem::DatabaseFile, true, {"notes.jml", "two.j"}},
      {"a JML file", JEditor::JFileItem::JmlFile, false, {"notes.jml", "two.j", "scene.j"}},
  };
  // Opened once and held here across the cases: closeAll drops the handler's items, and each round
  // then adds new items over the same databases.
  const J::Database two = open("two.j");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    handler().closeAll();
    addFile("notes.jml", J::Database(), JEditor::JFileItem::JmlFile, false);
    addFile("two.j", two, JEditor::JFileItem::DatabaseFile, false);
    addFile("scene.j", database_, c.kind, c.readOnly);
    QStringList offered;
    QString current;
    prompter_.answerForm([&](QDialog& form) {
      offered = entries(databaseCombo(form));
      current = databaseCombo(form).currentText();
      return int(QDialog::Rejected);
    });
    Vec3 position;
    QString name;
    J::Database database;
    J::Zone zone;
    EXPECT_FALSE(JEditor::GetGroupPreRequisites(pick_, camera_, position, name, database, zone));
    EXPECT_EQ(offered, c.offered);
    EXPECT_EQ(current, c.offered.first()) << "the camera's file is not chosen for the user";
  }
}

TEST_F(PlacementTest, TheDistanceEditTakesCLocaleNumbersOnly) {
  prompter_.answerForm([](QDialog& form) {
    QLineEdit& edit = distanceEdit(form);
    const auto state = [&edit](QString text) {
      int position = 0;
      return edit.validator()->validate(text, position);
    };
    EXPECT_EQ(state("2,5"), QValidator::Invalid);
    EXPECT_EQ(state("2.5"), QValidator::Acceptable);
    EXPECT_EQ(state("1e3"), QValidator::Acceptable);
    EXPECT_EQ(state("-4"), QValidator::Acceptable);
    EXPECT_EQ(state("1e39"), QValidator::Acceptable) << "a number, but beyond the range of a float";
    // A disabled edit takes no key events, so the rule is clicked before typing. The validator
    // then refuses the comma and the x as they arrive: "2,5x" leaves "25".
    rule(form, "rbDistFromCamera_").click();
    edit.clear();
    QTest::keyClicks(&edit, "2,5x");
    EXPECT_EQ(edit.text(), "25");
    return int(QDialog::Rejected);
  });
  Vec3 position;
  QString name;
  J::Database database;
  J::Zone zone;
  JEditor::GetGroupPreRequisites(pick_, camera_, position, name, database, zone);
  // The checks above sit in the callback, so this count proves that the form was run and they were
  // made.
  ASSERT_EQ(prompter_.questions().size(), 1u);
}

TEST_F(PlacementTest, LeavingTheGroupNameCopiesItIntoAnEmptyInstanceNameOnly) {
  QStringList seen;
  prompter_.answerForm([&seen](QDialog& form) {
    QLineEdit& group = nameEdit(form, "groupName_");
    QLineEdit& instance = nameEdit(form, "instName_");
    seen.append(form.findChild<QGroupBox*>("gbName_")->title());
    group.setText("Tree");
    // Sending the event straight to the edit makes it act as if focus had left, without depending
    // on the window system to move the focus.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&group, &out);
    seen.append(instance.text());
    // The instance name now holds "Tree", so leaving the group name again must not replace it with
    // "Bush".
    group.setText("Bush");
    QApplication::sendEvent(&group, &out);
    seen.append(instance.text());
    return int(QDialog::Rejected);
  });
  Vec3 position;
  QString groupName;
  QString instanceName;
  J::Geom geom;
  J::Database database;
  J::Zone zone;
  EXPECT_FALSE(JEditor::GetGroupInstPreRequisites(&instanceBuilder_, {}, pick_, camera_, position, groupName,
                                                  instanceName, geom, database, zone));
  EXPECT_EQ(seen, QStringList({"Group Name", "Tree", "Tree"}));
  EXPECT_EQ(prompter_.questions()[0].caption, "New Object Placement");
}

TEST_F(PlacementTest, OkWritesEveryOutArgumentAfterEachCheckInTurnAndCancelWritesNone) {
  addFile("scene.j", database_, JEditor::JFileItem::DatabaseFile, false);
  Utils::Vector<JEditor::JObjectItemBuilder*> geometries;
  geometries.add(&meshBuilder_);
  placeCamera(Vec3(0, 0, 0));
  std::vector<int> results;
  QString instanceTitle;
  prompter_.answerForm([&](QDialog& form) {
    QLineEdit& group = nameEdit(form, "groupName_");
    QLineEdit& instance = nameEdit(form, "instName_");
    instanceTitle = form.findChild<NamePR*>("instName_")->findChild<QGroupBox*>("gbName_")->title();
    rule(form, "rbHalfPickPoint_").click();
    // The presses meet the checks in order, each after mending what the one before stopped at:
    // empty group name, "cam" already taken by the camera's group, empty instance name, no geom
    // chosen, then success. Four messages and one Accepted come out.
    results.push_back(pressOK(form));
    group.setText("cam");
    results.push_back(pressOK(form));
    group.setText("Tree");
    // Cleared so that the press meets an empty instance name even if leaving the group edit has
    // copied "Tree" into it.
    instance.clear();
    results.push_back(pressOK(form));
    instance.setText("Trunk");
    results.push_back(pressOK(form));
    pick(geomEntries(form), "brick");
    results.push_back(pressOK(form));
    return results.back();
  });
  Vec3 position(9, 9, 9);
  QString groupName;
  QString instanceName;
  J::Geom geom;
  J::Database database;
  J::Zone zone;
  ASSERT_TRUE(JEditor::GetGroupInstPreRequisites(&instanceBuilder_, geometries, pick_, camera_, position,
                                                 groupName, instanceName, geom, database, zone));
  EXPECT_EQ(instanceTitle, "Instance Name");
  EXPECT_EQ(results, std::vector<int>({QDialog::Rejected, QDialog::Rejected, QDialog::Rejected,
                                       QDialog::Rejected, QDialog::Accepted}));
  // The first entry of questions() is the form itself, so the messages start at the second.
  EXPECT_EQ(questions().mid(1), QStringList({kEmptyName, kDuplicateGroup, kEmptyName, kNoGeom}));
  // Run twice: after OK to see the values written, and after the two cancelled calls to see that
  // the same variables still hold them. The position is half of the pick's (2, 4, 6), as the
  // camera stands at the origin.
  const auto expectWritten = [&] {
    expectNear(position, Vec3(1, 2, 3));
    EXPECT_TRUE(geom == brick_);
    EXPECT_TRUE(database == database_);
    EXPECT_EQ(groupName, "Tree");
    EXPECT_EQ(instanceName, "Trunk");
    EXPECT_TRUE(zone == near_);
  };
  expectWritten();

  // One answer is queued for each of the two calls below. Typing "Other" before cancelling gives
  // the forms a value that would show up in groupName if cancel wrote it.
  for (int i = 0; i < 2; ++i) {
    prompter_.answerForm([](QDialog& form) {
      nameEdit(form, "groupName_").setText("Other");
      return int(QDialog::Rejected);
    });
  }
  EXPECT_FALSE(JEditor::GetGroupInstPreRequisites(&instanceBuilder_, geometries, pick_, camera_, position,
                                                  groupName, instanceName, geom, database, zone));
  EXPECT_FALSE(JEditor::GetGroupPreRequisites(pick_, camera_, position, groupName, database, zone));
  expectWritten();
}

}  // namespace
}  // namespace JDataTest
