// The instance dialog over the sample database: its tabs; moving the crate to another group with the
// announcements in order, one undo step and a re-read of the moving dialog; the null group refused; the group
// chooser disabled for an exporter's instance and in a read-only file while "Locate" still finds the row; a
// geometry that is missing or of a type the kind does not accept warned of once however often the dialog
// re-reads; capabilities enabled as far as the geometry offers them; the box in local and world coordinates;
// re-reads that write nothing; and the transition instance's dialog, which re-reads only for its own instance.
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>

#include "dialog_support.h"
#include "environment_dialog_support.h"
#include "exporter_pref.h"
#include "instance/instance_hier_pp_impl.h"
#include "instance/instance_prop_dlg.h"
#include "instance_dialog_support.h"
#include "jejwidgets/class_combo.h"
#include "jewidgets/vis_helpers.h"
#include "jmaths/box.h"
#include "jserver/mesh.h"
#include "transition_instance/transition_inst_prop_dlg.h"

namespace JDataTest {
namespace {

// Both fixtures open the crate by this path of row labels, so it also fixes where the crate
// starts: in the plinth.
constexpr char kCrateRow[] = "J Data/hall/plinth/crate";

// Takes the first argument of each recorded emission, which must be the object; the names keep the
// order of emission and any repeats, so a list comparison checks order and count together.
QStringList namesOf(const QSignalSpy& spy) {
  QStringList names;
  for (const QList<QVariant>& call : spy) {
    const J::Object object = call.at(0).value<J::Object>();
    names.append(QString::fromUtf8(static_cast<const char*>(object.name())));
  }
  return names;
}

class InstanceDialog : public DialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
    // A skip in the base SetUp is no fatal failure, so the assertion above lets it through;
    // without this return the sample would be opened in a skipped test.
    if (IsSkipped()) return;
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
    crate_ = instance("crate");
    ASSERT_TRUE(crate_.valid());
  }
  void TearDown() override {
    // The setting belongs to the plug-in's page and not to a dialog, so it would carry over into
    // the next test; the page may be null here.
    if (JEditor::ExporterPref* exporters = exporterPrefs()) exporters->setAllowReparent(false);
    DialogTest::TearDown();
  }


  JEditor::JPropsDlg* crateDialog() { return openFromTree(QString::fromUtf8(kCrateRow)); }
  // Works on any properties dialog that has the hierarchy page, which is why the transition test
  // uses it too. The page and the chooser are dereferenced at once, so both must exist.
  static ClassCombo& groupChooser(JEditor::JPropsDlg& dialog) {
    return *widget<ClassCombo>(*page<QWidget>(dialog, "InstanceHierPPImpl"), "comboGroup_");
  }
  // Counts over everything the prompter has recorded, so a warning raised while a dialog was being
  // built counts as much as one from a later re-read.
  int questionsCaptioned(const QString& caption) const {
    int count = 0;
    for (const auto& question : prompter_->questions()) count += question.caption == caption ? 1 : 0;
    return count;
  }
  // A new instance of the geometry below the plinth, announced as made but without the editor's creator
  // record.
  J::Instance placeInstance(const char* name, const J::Geom& geom) {
    const J::Instance made = J::Instance::create(name, geom, group("plinth"), database_);
    EXPECT_TRUE(made.valid()) << name;
    // The instance was made directly and not through the tool, so its creation is announced by
    // hand; the "Locate" test afterwards expects a row for it in the tree.
    tool()->onObjectLifetime(made, true);
    return made;
  }

  J::Database database_;
  J::Instance crate_;
};

TEST_F(InstanceDialog, TheCrateMovesToTheDoorwayAnnouncingOldGroupInstanceNewGroupThenItsChildren) {
  JEditor::JPropsDlg* dialog = crateDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->objectName(), "InstancePropDlg");
  EXPECT_EQ(dialog->windowTitle(), "Instance crate - properties");
  EXPECT_EQ(tabLabels(*dialog), (QStringList{"Object", "Scene Graph", "Capabilities", "Box"}));
  QWidget& hierarchy = *page<QWidget>(*dialog, "InstanceHierPPImpl");
  EXPECT_EQ(widget<QComboBox>(hierarchy, "comboGeomType_")->currentText(), "Mesh");
  EXPECT_EQ(widget<ClassCombo>(hierarchy, "comboGeom_")->selection(), crate_.geom());
  EXPECT_FALSE(widget<QComboBox>(hierarchy, "comboGeomType_")->isEnabled()) << "the geometry is only shown";

  // The move is bracketed by activate and deactivate: the step count is taken after the first and
  // compared after the second, where the edit must have added exactly one step.
  activate(*dialog);
  const int steps = history().undoCount();
  // The spies are attached once the dialog is open and active, so the lists hold only what the
  // move itself emits.
  QSignalSpy changed(dialog, &JEditor::JPropsDlg::objectChanged);
  QSignalSpy children(dialog, &JEditor::JPropsDlg::childrenChanged);
  ClassCombo& chooser = groupChooser(*dialog);
  ASSERT_TRUE(choose(chooser, "doorway"));
  EXPECT_EQ(crate_.group(), group("doorway"));
  // The old group is announced before the instance and the new group last; only the instance
  // announces changed children.
  EXPECT_EQ(namesOf(changed), (QStringList{"plinth", "crate", "doorway"}));
  EXPECT_EQ(namesOf(children), QStringList{"crate"});
  EXPECT_EQ(chooser.selection(), group("doorway")) << "the moving dialog re-read";
  EXPECT_TRUE(handler().item(0)->shouldSave());
  deactivate();
  EXPECT_EQ(history().undoCount(), steps + 1);
  // The dialog is no longer active at this point, yet its chooser must still follow the undo back
  // to the plinth.
  history().undo();
  EXPECT_EQ(crate_.group(), group("plinth"));
  EXPECT_EQ(chooser.selection(), group("plinth")) << "the undo is read";
}

TEST_F(InstanceDialog, TheNullGroupIsRefusedAndTheGroupKept) {
  JEditor::JPropsDlg* dialog = crateDialog();
  ASSERT_NE(dialog, nullptr);
  QSignalSpy changed(dialog, &JEditor::JPropsDlg::objectChanged);
  ClassCombo& chooser = groupChooser(*dialog);
  // The chooser does list a null entry, so the pick itself succeeds; the refusal comes afterwards
  // and shows as a message, the chooser set back to the plinth, no objectChanged and a file that
  // needs no saving.
  ASSERT_TRUE(choose(chooser, "<null>"));
  EXPECT_EQ(lastMessage(),
            "Null Group not permitted / A null Group is not permitted for this Instance type. Please reselect.");
  EXPECT_EQ(crate_.group(), group("plinth"));
  EXPECT_EQ(chooser.selection(), group("plinth"));
  EXPECT_EQ(changed.count(), 0);
  EXPECT_FALSE(handler().item(0)->shouldSave());
}

TEST_F(InstanceDialog, AnExportersInstanceKeepsItsGroupUnlessReparentingIsAllowedAndLocateStillFindsIt) {
  const J::Instance exported = placeInstance("exported crate", crate_.geom());
  // placeInstance leaves the creator out, so this record is what makes the instance an exporter's;
  // without it the first pass would have no reason to find the chooser disabled.
  markCreatedBy(exported, "JMaxExporter");
  for (const bool allowed : {false, true}) {
    SCOPED_TRACE(allowed ? "allowed" : "not allowed");
    ASSERT_NE(exporterPrefs(), nullptr);
    // Set before the dialog is built, and each pass builds its own dialog: the first pass expects
    // a disabled chooser, the second an enabled one. The test owns the dialog, which goes at the
    // end of the pass.
    exporterPrefs()->setAllowReparent(allowed);
    std::unique_ptr<JEditor::JPropsDlg> dialog(
        qobject_cast<JEditor::JPropsDlg*>(tool()->showProperties(exported, nullptr, false)));
    ASSERT_NE(dialog, nullptr);
    QWidget& hierarchy = *page<QWidget>(*dialog, "InstanceHierPPImpl");
    EXPECT_EQ(comboOf(groupChooser(*dialog)).isEnabled(), allowed);
    QPushButton& locate = *widget<QPushButton>(hierarchy, "btnLocate_");
    ASSERT_TRUE(locate.isEnabled());
    // With the current row cleared first, a current row after the click can only have come from
    // "Locate". The button must work in both passes, whatever the chooser's state.
    view()->setCurrentItem(nullptr);
    click(locate);
    ASSERT_NE(view()->currentItem(), nullptr);
    EXPECT_EQ(view()->currentItem()->text(0), "exported crate");
  }
}

using ReadOnlyInstanceDialog = DialogTest;

// Built on DialogTest itself, because InstanceDialog's SetUp would already have opened the sample
// with its default access.
TEST_F(ReadOnlyInstanceDialog, TheGroupChooserAndTheCapabilitiesAreDisabledAndLocateWorks) {
  ASSERT_TRUE(openSample("read").valid());
  JEditor::JPropsDlg* dialog = openFromTree(QString::fromUtf8(kCrateRow));
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->readOnly());
  QWidget& hierarchy = *page<QWidget>(*dialog, "InstanceHierPPImpl");
  EXPECT_FALSE(comboOf(*widget<ClassCombo>(hierarchy, "comboGroup_")).isEnabled());
  for (QCheckBox* box : page<QWidget>(*dialog, "InstFlagsPPImpl")->findChildren<QCheckBox*>()) {
    EXPECT_FALSE(box->isEnabled()) << box->objectName();
  }
  view()->setCurrentItem(nullptr);
  click(*widget<QPushButton>(hierarchy, "btnLocate_"));
  ASSERT_NE(view()->currentItem(), nullptr);
  EXPECT_EQ(view()->currentItem()->text(0), "crate");
}

TEST_F(InstanceDialog, AMissingOrUnacceptedGeometryIsWarnedOfOnceHoweverOftenTheDialogReReads) {
  const J::Mesh doomed = J::Mesh::create("doomed", database_);
  const J::Instance ghost = placeInstance("ghost", doomed);
  // The mesh goes only after the instance has been made from it, which leaves an instance whose
  // geometry can no longer be found.
  J::Mesh(doomed).destroy();
  std::unique_ptr<JEditor::JPropsDlg> missing(
      qobject_cast<JEditor::JPropsDlg*>(tool()->showProperties(ghost, nullptr, false)));
  ASSERT_NE(missing, nullptr);
  // An instance kind that accepts no mesh.
  std::unique_ptr<JEditor::JPropsDlg> unaccepted(new JEditor::InstancePropDlg(
      crate_, Utils::Vector<JEditor::JObjectItemBuilder*>(), 2, false, "Instance", nullptr, nullptr,
      "InstancePropDlg", false, {}));
  // Each round announces an unrelated group and then both shown instances, with both dialogs open.
  // After three rounds each caption must still have been asked exactly once, the opening of the
  // dialogs included.
  for (int again = 0; again < 3; ++again) {
    tool()->onObjectChanged(group("doorway"));
    tool()->onObjectChanged(ghost);
    tool()->onObjectChanged(crate_);
  }
  EXPECT_EQ(questionsCaptioned("Invalid Geom"), 1);
  EXPECT_EQ(questionsCaptioned("Unrecognised Geom Type"), 1);
  QWidget& hierarchy = *page<QWidget>(*missing, "InstanceHierPPImpl");
  EXPECT_EQ(widget<QComboBox>(hierarchy, "comboGeomType_")->count(), 0);
}

TEST_F(InstanceDialog, TheCapabilitiesFollowTheGeometrysAndAnEditWritesTheInstanceOnly) {
  J::Geom mesh = crate_.geom();
  // Two capabilities are withdrawn on the mesh before the dialog opens, and the table below
  // expects just their two boxes to be disabled, though nothing was changed on the instance.
  mesh.setLightable(false);
  mesh.setDisabled(true);
  JEditor::JPropsDlg* dialog = crateDialog();
  ASSERT_NE(dialog, nullptr);
  QWidget& capabilities = *page<QWidget>(*dialog, "InstFlagsPPImpl");
  const struct {
    const char* box;
    bool enabled;
  } expected[] = {{"chkVisible_", true},      {"chkIntersectable_", true}, {"chkCollidee_", true},
                  {"chkCollider_", true},     {"chkBoundsEvent_", true},   {"chkLightable_", false},
                  {"chkDisabled_", false}};
  for (const auto& each : expected) {
    EXPECT_EQ(widget<QCheckBox>(capabilities, each.box)->isEnabled(), each.enabled) << each.box;
  }
  mesh.setDisabled(false);
  // The mesh was written directly, so the dialog learns of it only from this announcement, which
  // names the geometry and not the instance shown.
  tool()->onObjectChanged(mesh);
  QCheckBox& disabled = *widget<QCheckBox>(capabilities, "chkDisabled_");
  ASSERT_TRUE(disabled.isEnabled()) << "the geometry's change is read";

  QSignalSpy changed(dialog, &JEditor::JPropsDlg::objectChanged);
  // The collider box starts checked, so one click clears it on the instance while the mesh keeps
  // its own value; the second click likewise disables the instance and leaves the mesh enabled.
  click(*widget<QCheckBox>(capabilities, "chkCollider_"));
  EXPECT_FALSE(crate_.collider());
  EXPECT_TRUE(mesh.collider());
  click(disabled);
  EXPECT_TRUE(tool()->isDisabled(crate_));
  EXPECT_FALSE(mesh.disabled());
  // Two clicks give two announcements, both of the instance; an entry for the mesh would mean that
  // the edit had reached the shared geometry.
  EXPECT_EQ(namesOf(changed), (QStringList{"crate", "crate"}));
}

TEST_F(InstanceDialog, TheWorldBoxIsTheInstanceBoxMovedByItsGroup) {
  JEditor::JPropsDlg* dialog = crateDialog();
  ASSERT_NE(dialog, nullptr);
  QWidget& box = *page<QWidget>(*dialog, "InstBoxPPImpl");
  // The labels are read in the order in which texts() lists the corners, minimum before maximum
  // and x, y, z within each; the two lists are compared by position.
  const auto shown = [&box] {
    QStringList texts;
    for (const char* name : {"lblMinX_", "lblMinY_", "lblMinZ_", "lblMaxX_", "lblMaxY_", "lblMaxZ_"}) {
      texts.append(widget<QLabel>(box, name)->text());
    }
    return texts;
  };
  const auto texts = [](const Maths::Box3f& corners) {
    QStringList all;
    for (const float value : {corners.min.x, corners.min.y, corners.min.z, corners.max.x, corners.max.y,
                              corners.max.z}) {
      // Six significant digits, so 0.5 gives "0.5" and 1234567 gives "1.23457e+06". The comparison
      // is of text, so the page has to format its numbers in the same way.
      all.append(QString::number(value, 'g', 6));
    }
    return all;
  };
  EXPECT_EQ(shown(), texts(crate_.box()));
  widget<QRadioButton>(box, "rbWorldCoord_")->click();
  const Maths::Box3f world = JEditor::VisHelpers::instanceBox(crate_);
  EXPECT_EQ(shown(), texts(world));
  // Keeps the test meaningful: were the group at the origin, both boxes would read the same and
  // the radio buttons could do nothing unnoticed.
  EXPECT_NE(shown(), texts(crate_.box())) << "the plinth stands off the origin";
  widget<QRadioButton>(box, "rbLocalCoord_")->click();
  EXPECT_EQ(shown(), texts(crate_.box()));
}

TEST_F(InstanceDialog, ReReadsWriteNothingAndMakeNoUndoStep) {
  // Cleared before the dialog opens, so the check box must be read as unchecked and still be so
  // after all the re-reads.
  crate_.setCollider(false);
  JEditor::JPropsDlg* dialog = crateDialog();
  ASSERT_NE(dialog, nullptr);
  activate(*dialog);
  const int steps = history().undoCount();
  QSignalSpy changed(dialog, &JEditor::JPropsDlg::objectChanged);
  // The tool's announcements as the dialog hears them, without the tool's own marking of the file.
  for (const J::Object& announced : {J::Object(crate_), J::Object(crate_.geom()), J::Object(group("doorway"))}) {
    emit tool()->objectChanged(announced);
  }
  for (const char* name : {"InstanceHierPPImpl", "InstFlagsPPImpl", "InstBoxPPImpl"}) {
    // The slot is called by name, so the pages' own types are not needed here; invokeMethod
    // returns false when a page has no such slot, which fails the test instead of passing over the
    // page.
    ASSERT_TRUE(QMetaObject::invokeMethod(page<QWidget>(*dialog, name), "onObjectChanged")) << name;
  }
  deactivate();
  EXPECT_FALSE(widget<QCheckBox>(*page<QWidget>(*dialog, "InstFlagsPPImpl"), "chkCollider_")->isChecked());
  EXPECT_EQ(changed.count(), 0);
  // Compared only after deactivate, so a step recorded as the activation ends would show up here
  // too.
  EXPECT_EQ(history().undoCount(), steps);
  EXPECT_FALSE(handler().item(0)->shouldSave());
}

TEST_F(InstanceDialog, ATransitionInstancesDialogReReadsOnlyForItsOwnInstance) {
  // The options let the group change and leave the geometry out, yet the same four tabs are
  // expected as in the plain instance dialog.
  const unsigned int options = JEditor::InstanceHierPPImpl::kGroupChangeable | JEditor::InstanceHierPPImpl::kNoGeom;
  JEditor::TransitionInstPropDlg dialog(crate_, Utils::Vector<JEditor::JObjectItemBuilder*>(), options, false,
                                        QStringLiteral("TransitionInstance"), nullptr, nullptr,
                                        "TransitionInstancePropDlg", false, Qt::WindowFlags());
  EXPECT_EQ(tabLabels(dialog), (QStringList{"Object", "Scene Graph", "Capabilities", "Box"}));
  ClassCombo& chooser = groupChooser(dialog);
  ASSERT_EQ(shownObject(chooser), "plinth");
  // The group is written directly, so the dialog has not heard of it. Announcing the doorway must
  // leave the chooser at its old "plinth", although the doorway is the crate's new group;
  // announcing the crate then brings "doorway".
  ASSERT_EQ(crate_.setGroup(group("doorway")), 0u);
  dialog.onObjectChanged(group("doorway"));
  EXPECT_EQ(shownObject(chooser), "plinth") << "another group's change is not read";
  dialog.onObjectChanged(crate_);
  EXPECT_EQ(shownObject(chooser), "doorway");
}

}  // namespace
}  // namespace JDataTest
