// The group dialog over the sample database: its tabs, with "Animations" for a group that is its own
// animation heart; the scene-graph page's rows ("<unnamed>", internal groups left out) and the parent's rules
// (itself or a grandchild refused, "&World" keeping the world place, "&Relative" the local one, "&Cancel"
// and a refusal leaving the engine as it was, an exporter's group kept where it is); the transform pages: the
// root's disabled set, the reference list (a reference that became a descendant dropped for the world),
// frames that show other numbers and write nothing, the View frame of the camera's own group, uniform scale,
// orientation edits, the matrix, typed values refused and stored values beyond a picker's limits kept; and
// the animation page's list and play.
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <cmath>

#include "anim_support.h"
#include "common/anim2_pp_impl.h"
#include "dialog_support.h"
#include "environment_dialog_support.h"
#include "exporter_pref.h"
#include "group/group_frame.h"
#include "instance_dialog_support.h"
#include "jejwidgets/class_combo.h"
#include "jejwidgets/lookups.h"
#include "jeplugcore/camera_select.h"
#include "jeplugcore/screen.h"
#include "jewidgets/float_scaled_slider.h"
#include "jewidgets/maths_helpers.h"
#include "jewidgets/quat4f_picker.h"
#include "jewidgets/vec3f_picker.h"

namespace JDataTest {
namespace {

constexpr char kPlinthRow[] = "J Data/hall/plinth";
// The labels are compared as a whole list, so their order counts too. A test that expects
// "Animations" appends it to this list.
const QStringList kGroupTabs{"Object", "Scene Graph", "Transform Type", "Position", "Orientation", "Scale", "Matrix"};

// Each component is compared on its own, with an absolute tolerance that suits the small
// coordinates used here.
bool near(const Maths::Vec3<float>& a, const Maths::Vec3<float>& b) {
  return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}

// The same rotation, whichever sign the quaternion has.
bool sameRotation(const Maths::Quat4f& a, const Maths::Quat4f& b) {
  // For unit quaternions the dot product is the cosine of half the angle between the two
  // rotations, and q and -q are the same rotation, so its absolute value is compared with 1. The
  // tolerance lets through a difference of about 1.6 degrees.
  const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  return std::fabs(std::fabs(dot) - 1.0f) < 1e-4f;
}

QStringList itemsOf(const QComboBox& combo) {
  QStringList items;
  for (int index = 0; index < combo.count(); ++index) items.append(combo.itemText(index));
  return items;
}

QStringList rowsOf(const QListWidget& list) {
  QStringList rows;
  for (int index = 0; index < list.count(); ++index) rows.append(list.item(index)->text());
  return rows;
}

// Opens the sample for each test and keeps handles to three groups of the hall. The tests change
// the engine through these handles, or the dialog through its widgets, and then compare one side
// with the other.
class GroupDialog : public DialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
    // A skip in the base SetUp returns only from there, so it has to be asked about here before
    // the sample is opened.
    if (IsSkipped()) return;
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
    plinth_ = group("plinth");
    doorway_ = group("doorway");
    root_ = zone("hall").root();
    ASSERT_TRUE(plinth_.valid() && doorway_.valid() && root_.valid());
  }
  void TearDown() override {
    // The preference is put back so that a test which allowed re-parenting does not change the
    // next one. TearDown also runs after a skipped or failed SetUp, hence the null test. This
    // comes before the base class takes its own set-up down.
    if (JEditor::ExporterPref* exporters = exporterPrefs()) exporters->setAllowReparent(false);
    DialogTest::TearDown();
  }

  // Asks the tool for the dialog by object instead of by a row of the tree, so it also serves the
  // root, groups of another zone and groups that were given another parent. The cast gives null
  // when no such dialog came, which the callers assert on.
  JEditor::JPropsDlg* dialogOf(const J::Group& shown) {
    return qobject_cast<JEditor::JPropsDlg*>(tool()->showProperties(J::Group::classType(), shown, nullptr, false));
  }
  JEditor::JPropsDlg* plinthDialog() { return openFromTree(QString::fromUtf8(kPlinthRow)); }
  static ClassCombo& parentChooser(JEditor::JPropsDlg& dialog) {
    return *widget<ClassCombo>(*page<QWidget>(dialog, "GroupHierPPImpl"), "comboParent_");
  }
  static Vec3fPicker& picker(JEditor::JPropsDlg& dialog, const char* pageName, const char* name) {
    return *widget<Vec3fPicker>(*page<QWidget>(dialog, pageName), name);
  }
  static Vec3fPicker& position(JEditor::JPropsDlg& dialog) {
    return picker(dialog, "GroupPositionPPImpl", "v3fPosition_");
  }
  // `i` is 0, 1 or 2 for X, Y and Z and indexes the names unchecked.
  static FloatScaledSlider& component(Vec3fPicker& vector, int i) {
    const char* const names[] = {"fssX_", "fssY_", "fssZ_"};
    return *vector.findChild<FloatScaledSlider*>(QString::fromUtf8(names[i]));
  }
  static QStringList shownValues(Vec3fPicker& vector) {
    return {shownValue(component(vector, 0)), shownValue(component(vector, 1)), shownValue(component(vector, 2))};
  }
  // A click on the transform-type page's radio button of that name.
  static void chooseFrame(JEditor::JPropsDlg& dialog, const char* button) {
    click(*widget<QRadioButton>(*page<QWidget>(dialog, "GroupTransformPPImpl"), button));
  }
  static QComboBox& references(JEditor::JPropsDlg& dialog) {
    return *widget<QComboBox>(*page<QWidget>(dialog, "GroupTransformPPImpl"), "comboRelative_");
  }
  // The group is made straight in the engine, so the tool is told of its birth by hand; open
  // dialogs rebuild their lists after that notice. The check is an EXPECT because an ASSERT cannot
  // stand in a function that returns a value.
  J::Group childOf(const J::Group& parent, const char* name) {
    const J::Group made = J::Group::create(name, parent, database_);
    EXPECT_TRUE(made.valid()) << name;
    tool()->onObjectLifetime(made, true);
    return made;
  }
  // The file unmarked and no undo step since `steps`.
  void expectNothingWritten(int steps) {
    EXPECT_EQ(history().undoCount(), steps);
    EXPECT_FALSE(handler().item(0)->shouldSave());
  }

  J::Database database_;
  J::Group plinth_;
  J::Group doorway_;
  J::Group root_;
};

TEST_F(GroupDialog, HasSevenTabsAndAnimationsAfterMatrixForItsOwnAnimationHeart) {
  JEditor::JPropsDlg* dialog = plinthDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->objectName(), "GroupPropDlg");
  EXPECT_EQ(dialog->windowTitle(), "Group plinth - properties");
  EXPECT_EQ(tabLabels(*dialog), kGroupTabs);
  dialog->close();
  settle();

  // The animation is added between two openings, so the second list of tabs belongs to a dialog
  // that was opened with the animation already there.
  animatePlinth(database_);
  dialog = plinthDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(tabLabels(*dialog), kGroupTabs + QStringList{"Animations"});
  QWidget* animations = page<QWidget>(*dialog, "GroupAnimPPImpl");
  ASSERT_NE(animations, nullptr);
  EXPECT_EQ(itemsOf(*widget<QComboBox>(*animations, "comboAnimName_")),
            (QStringList{"<Entire Timeline>", "away", "back"}));
  EXPECT_TRUE(widget<QPushButton>(*animations, "btnPlay_")->isEnabled());
}

TEST_F(GroupDialog, AnAnimationWithoutABundleOfTheGroupsNameIsListedButCannotPlay) {
  // The doorway gets an animation but does not become its own animation heart, so its dialog has
  // no "Animations" tab, as the end of the test checks. The page is therefore built directly, on
  // the stack and without a parent.
  slideAnimation("doorway", doorway_.position(), Maths::Vec3<float>(1, 0, 0), 2.0f, database_);
  JEditor::Anim2PPImpl page(doorway_, false, nullptr, "animations", Qt::WindowFlags());
  EXPECT_EQ(itemsOf(*page.comboAnimName_), (QStringList{"<Entire Timeline>", "away", "back"}));
  // The names are still listed, but the chooser, the direction and the play button are all
  // disabled. The casts give the three widget types one common type for the list.
  for (QWidget* part : {static_cast<QWidget*>(page.comboAnimName_), static_cast<QWidget*>(page.chkBackwards_),
                        static_cast<QWidget*>(page.btnPlay_)}) {
    EXPECT_FALSE(part->isEnabled()) << part->objectName();
  }
  JEditor::JPropsDlg* dialog = dialogOf(doorway_);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(tabLabels(*dialog), kGroupTabs) << "not its own animation heart";
}

TEST_F(GroupDialog, TheSceneGraphListsChildrenUnnamedOrNamedLeavingInternalOnesOutAndOpensEachRow) {
  // The internal child is made between the two that are shown. "zeta" is therefore the third child
  // but stands in row 1 of the list, which the click below depends on.
  childOf(plinth_, "");
  childOf(plinth_, "__marks");
  const J::Group zeta = childOf(plinth_, "zeta");
  JEditor::JPropsDlg* dialog = plinthDialog();
  ASSERT_NE(dialog, nullptr);
  QWidget* graph = page<QWidget>(*dialog, "GroupHierPPImpl");
  EXPECT_FALSE(comboOf(*widget<ClassCombo>(*graph, "comboZone_")).isEnabled());
  EXPECT_EQ(shownObject(*widget<ClassCombo>(*graph, "comboZone_")), "hall");
  QListWidget& groups = *widget<QListWidget>(*graph, "listGroups_");
  EXPECT_EQ(rowsOf(groups), (QStringList{"<unnamed>", "zeta"}));
  EXPECT_EQ(rowsOf(*widget<QListWidget>(*graph, "listInstances_")), (QStringList{"crate"}));
  QPushButton& open = *widget<QPushButton>(*graph, "btnGroupProps_");
  EXPECT_FALSE(open.isEnabled());
  // Row 1 has to open "zeta". If the page took the row number for the child's index, it would open
  // the internal "__marks" instead.
  groups.setCurrentRow(1);
  ASSERT_TRUE(open.isEnabled());
  click(open);
  JEditor::JPropsDlg* opened = nullptr;
  // The plinth's own dialog is open too, so the new one is found by the object it shows and not by
  // its place in the list.
  for (JEditor::JPropsDlg* shown : openDialogs()) opened = shown->object() == zeta ? shown : opened;
  EXPECT_NE(opened, nullptr) << "the row after the internal child opens the group it shows";
}

TEST_F(GroupDialog, ItselfOrAGrandchildAsParentIsRefusedAndTheParentKept) {
  // The grandchild is two levels down, so a check of the direct children alone would let it
  // through and close the parent chain into a loop.
  const J::Group grandchild = childOf(childOf(plinth_, "child"), "grandchild");
  JEditor::JPropsDlg* dialog = plinthDialog();
  ASSERT_NE(dialog, nullptr);
  activate(*dialog);
  const int steps = history().undoCount();
  for (const char* chosen : {"plinth", "grandchild"}) {
    ASSERT_TRUE(choose(parentChooser(*dialog), QString::fromUtf8(chosen))) << chosen;
    EXPECT_EQ(lastMessage(), "Bad parent group / You can't set the parent to be this Group or any of its children.");
    EXPECT_EQ(plinth_.parent(), root_) << chosen;
    // The chooser must go back to the root as well; otherwise it would go on showing a parent the
    // engine does not have.
    EXPECT_EQ(parentChooser(*dialog).selection(), J::Object(root_)) << chosen;
  }
  deactivate();
  expectNothingWritten(steps);
}

TEST_F(GroupDialog, AParentUnderWorldKeepsTheWorldPlaceRelativeTheLocalOneAndCancelNothing) {
  // A quarter turn about Y, pi / 2 in radians. With the doorway only moved and not turned, the
  // plinth's world and local orientations would be equal under it, and the orientation checks
  // could not tell "&World" from "&Relative".
  const Maths::Quat4f quarterTurn = JEditor::MathsHelpers::eulerYXZToQuat(Maths::Vec3<float>(0, 1.5707964f, 0));
  ASSERT_EQ(doorway_.setOrientation(quarterTurn), 0u);
  ASSERT_EQ(plinth_.setPosition(Maths::Vec3<float>(1, 2, 4)), 0u);
  // All four values are taken while the plinth is still under the root; the rounds below compare
  // with them after the change of parent.
  const Maths::Vec3<float> worldPlace = plinth_.position(root_);
  const Maths::Quat4f worldTurn = plinth_.orientation(root_);
  const Maths::Vec3<float> localPlace = plinth_.position();
  const Maths::Quat4f localTurn = plinth_.orientation();
  tool()->onObjectChanged(doorway_);
  // Saving unmarks the file after the changes above, so that the "&Cancel" round can check that it
  // stays unmarked.
  ASSERT_TRUE(files().saveAll());

  // The answers are button indices: 0 is "&World", 1 is "&Relative" and 2 is "&Cancel". Cancel
  // goes first, while the file is still freshly saved and the plinth still under the root; the
  // other two rounds change both.
  for (int answer : {2, 0, 1}) {
    SCOPED_TRACE(answer);
    if (answer != 2) {
      // The parent is put back before the place and the turn, because those two are relative to
      // the parent. Set in the other order, they would be given in the frame of the doorway left
      // from the round before.
      ASSERT_EQ(plinth_.setParent(root_), 0u);
      ASSERT_EQ(plinth_.setPosition(localPlace), 0u);
      ASSERT_EQ(plinth_.setOrientation(localTurn), 0u);
    }
    JEditor::JPropsDlg* dialog = dialogOf(plinth_);
    ASSERT_NE(dialog, nullptr);
    activate(*dialog);
    const int steps = history().undoCount();
    // The answer is laid ready before the choice, since the question is asked and answered while
    // choose() is running.
    prompter_->answerButton(answer);
    ASSERT_TRUE(choose(parentChooser(*dialog), "doorway"));
    EXPECT_EQ(prompter_->questions().back().caption, "Keep world location ?");
    EXPECT_EQ(prompter_->questions().back().buttons, (QStringList{"&World", "&Relative", "&Cancel"}));
    deactivate();
    if (answer == 2) {
      EXPECT_EQ(plinth_.parent(), root_);
      EXPECT_EQ(parentChooser(*dialog).selection(), J::Object(root_));
      EXPECT_TRUE(near(plinth_.position(), localPlace));
      expectNothingWritten(steps);
    } else {
      EXPECT_EQ(plinth_.parent(), doorway_);
      const bool world = answer == 0;
      // For "&World" the place seen from the root must not have changed, and for "&Relative" the
      // numbers under the new parent must be the old ones.
      EXPECT_TRUE(near(world ? plinth_.position(root_) : plinth_.position(), world ? worldPlace : localPlace));
      EXPECT_TRUE(sameRotation(world ? plinth_.orientation(root_) : plinth_.orientation(),
                               world ? worldTurn : localTurn));
      // Shows that the two frames really differ here. If they agreed, the checks above would pass
      // for either answer.
      EXPECT_FALSE(near(plinth_.position(root_), plinth_.position())) << "under the doorway";
      EXPECT_EQ(history().undoCount(), steps + 1) << "one step";
      // The frame pages follow: World shows the world place.
      EXPECT_TRUE(near(position(*dialog).value(), plinth_.position(root_)));
    }
    dialog->close();
    settle();
  }
}

TEST_F(GroupDialog, TheNullParentIsSetAtOnceWithoutTheQuestion) {
  JEditor::JPropsDlg* dialog = plinthDialog();
  ASSERT_NE(dialog, nullptr);
  const size_t asked = prompter_->questions().size();
  ClassCombo& parent = parentChooser(*dialog);
  QComboBox& combo = comboOf(parent);
  // Row 0 is the entry for no parent. Setting the index from code does not make Qt emit
  // activated(), which stands for a user's choice, so the test emits it itself.
  combo.setCurrentIndex(0);
  emit combo.activated(0);
  EXPECT_FALSE(plinth_.parent().valid());
  EXPECT_EQ(prompter_->questions().size(), asked);
}

TEST_F(GroupDialog, AnExportersGroupKeepsItsParentAndScaleUnlessReparentingIsAllowed) {
  // Made without the editor's creator record, as the exporters make theirs.
  const J::Group exported = childOf(root_, "exported");
  // The mark is set before any dialog of the group is opened, so both rounds open it as an
  // exporter's group.
  markCreatedBy(exported, "JMaxExporter");
  // Each round sets the preference first and then opens a new dialog, so the widgets are judged as
  // they were loaded under that setting. Only the parent and the scale depend on it; position
  // stays editable in both.
  for (bool allowed : {false, true}) {
    exporterPrefs()->setAllowReparent(allowed);
    JEditor::JPropsDlg* dialog = dialogOf(exported);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(comboOf(parentChooser(*dialog)).isEnabled(), allowed);
    QWidget* scale = page<QWidget>(*dialog, "GroupScalePPImpl");
    EXPECT_EQ(widget<QCheckBox>(*scale, "chkUniform_")->isEnabled(), allowed);
    EXPECT_EQ(component(picker(*dialog, "GroupScalePPImpl", "v3fScale_"), 0).isEnabled(), allowed);
    EXPECT_TRUE(component(position(*dialog), 0).isEnabled()) << "it may still move";
    dialog->close();
    settle();
  }
}

// The pages are still filled in for the root, so its numbers can be read with "World" checked. One
// slider stands for each picker, a different axis each time.
TEST_F(GroupDialog, TheRootShowsItsTransformWithEveryEditAndLocalAndRelativeDisabled) {
  JEditor::JPropsDlg* dialog = dialogOf(root_);
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(comboOf(parentChooser(*dialog)).isEnabled());
  QWidget* type = page<QWidget>(*dialog, "GroupTransformPPImpl");
  EXPECT_TRUE(widget<QRadioButton>(*type, "rbWorld_")->isEnabled());
  EXPECT_TRUE(widget<QRadioButton>(*type, "rbWorld_")->isChecked());
  EXPECT_FALSE(widget<QRadioButton>(*type, "rbLocal_")->isEnabled());
  EXPECT_FALSE(widget<QRadioButton>(*type, "rbRelative_")->isEnabled());
  EXPECT_FALSE(references(*dialog).isEnabled());
  EXPECT_FALSE(component(position(*dialog), 0).isEnabled());
  EXPECT_FALSE(component(picker(*dialog, "GroupOrientationPPImpl", "v3fOriEuler_"), 1).isEnabled());
  EXPECT_FALSE(component(picker(*dialog, "GroupScalePPImpl", "v3fScale_"), 2).isEnabled());
}

TEST_F(GroupDialog, TheReferenceListLeavesOutTheGroupItsDescendantsAndInternalGroupsSortedByCase) {
  // "Zed" has to come before "alpha" because capitals sort ahead of small letters when case
  // counts; without regard to case the order would be reversed. "__marks" and "below" are made
  // only to be left out, the first as internal and the second as a descendant of the plinth.
  childOf(root_, "Zed");
  childOf(root_, "alpha");
  childOf(root_, "__marks");
  childOf(plinth_, "below");
  JEditor::JPropsDlg* dialog = plinthDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(itemsOf(references(*dialog)), (QStringList{"Zed", "alpha", "doorway", "viewpoint"}));

  childOf(root_, "Mid");
  // The list still has its four old entries right after "Mid" is made, and settle() then lets the
  // delayed rebuild run. A test that reads the list straight after childOf() sees the old one.
  EXPECT_EQ(references(*dialog).count(), 4) << "rebuilt at the next turn of the event loop";
  settle();
  EXPECT_EQ(itemsOf(references(*dialog)), (QStringList{"Mid", "Zed", "alpha", "doorway", "viewpoint"}));

  // This group is in another zone, so the hall's groups do not count as references for it. With
  // nothing to choose from, "Relative" itself is disabled.
  const J::Group gate = group("gate");
  JEditor::JPropsDlg* alone = dialogOf(gate);
  ASSERT_NE(alone, nullptr);
  EXPECT_FALSE(widget<QRadioButton>(*page<QWidget>(*alone, "GroupTransformPPImpl"), "rbRelative_")->isEnabled())
      << "no other group in the garden";
}

TEST_F(GroupDialog, AReferenceGroupThatBecameADescendantIsDroppedAndTheWorldShownAgain) {
  JEditor::JPropsDlg* dialog = plinthDialog();
  ASSERT_NE(dialog, nullptr);
  chooseFrame(*dialog, "rbRelative_");
  ASSERT_TRUE(chooseEntry(references(*dialog), "doorway"));
  // The plinth is at z = 4 and the doorway at z = 10, so seen from the doorway the plinth is at 4
  // - 10 = -6.
  EXPECT_EQ(shownValues(position(*dialog)), (QStringList{"0", "0", "-6"}));
  // This goes straight to the engine and the editor is not told. The list is rebuilt only through
  // the notice childOf() sends for "made", and it is then that the doorway is found to be below
  // the plinth.
  ASSERT_EQ(doorway_.setParent(plinth_), 0u);
  childOf(root_, "made");
  settle();
  EXPECT_EQ(itemsOf(references(*dialog)), (QStringList{"made", "viewpoint"}));
  EXPECT_TRUE(widget<QRadioButton>(*page<QWidget>(*dialog, "GroupTransformPPImpl"), "rbWorld_")->isChecked());
  // The plinth's own parent did not change, so its world z is 4 as before. A page that kept the
  // old frame's number would still show -6 beside a checked "World".
  EXPECT_EQ(shownValues(position(*dialog)), (QStringList{"0", "0", "4"})) << "the world's, as the buttons say";
  EXPECT_TRUE(component(position(*dialog), 2).isEnabled());
}

TEST_F(GroupDialog, WorldLocalAndRelativeFramesShowOtherNumbersAndWriteNothing) {
  // Setting the parent in the engine keeps the local numbers: z = 4 under a doorway at z = 10 puts
  // the plinth at 14 in the world.
  ASSERT_EQ(plinth_.setParent(doorway_), 0u);
  JEditor::JPropsDlg* dialog = dialogOf(plinth_);
  ASSERT_NE(dialog, nullptr);
  activate(*dialog);
  const int steps = history().undoCount();
  EXPECT_EQ(shownValues(position(*dialog)), (QStringList{"0", "0", "14"})) << "the world's at first";
  chooseFrame(*dialog, "rbLocal_");
  EXPECT_EQ(shownValues(position(*dialog)), (QStringList{"0", "0", "4"}));
  chooseFrame(*dialog, "rbRelative_");
  ASSERT_TRUE(references(*dialog).isEnabled());
  ASSERT_TRUE(chooseEntry(references(*dialog), "viewpoint"));
  EXPECT_EQ(shownValues(position(*dialog)), (QStringList{"0", "0", "14"}));
  // The matrix page follows the chosen frame too. The translation is in the last row, so m32 holds
  // z, and the 1 in m00 with the 0 in m01 shows that no turn came in.
  QLabel* translation = widget<QLabel>(*page<QWidget>(*dialog, "GroupMatrixPPImpl"), "lbl_m32_");
  EXPECT_EQ(translation->text(), "14");
  EXPECT_EQ(widget<QLabel>(*page<QWidget>(*dialog, "GroupMatrixPPImpl"), "lbl_m00_")->text(), "1");
  EXPECT_EQ(widget<QLabel>(*page<QWidget>(*dialog, "GroupMatrixPPImpl"), "lbl_m01_")->text(), "0");
  chooseFrame(*dialog, "rbWorld_");
  EXPECT_FALSE(references(*dialog).isEnabled());
  // The activation ends before the check, because an activation's edits are gathered into one undo
  // step. Four changes of frame must not have made one.
  deactivate();
  expectNothingWritten(steps);
}

TEST_F(GroupDialog, TheViewFrameOfTheCamerasOwnGroupShowsItsValuesWithThePickersDisabled) {
  const Utils::Ref<JEditor::CameraSelect> cameras = JEditor::getCameraSelect();
  ASSERT_TRUE(cameras);
  const J::Camera camera = J::Camera::find("camera");
  ASSERT_TRUE(camera.valid());
  cameras->setCamera(camera, true, false);
  const J::Group viewpoint = camera.group();
  ASSERT_TRUE(viewpoint.valid());

  JEditor::JPropsDlg* own = dialogOf(viewpoint);
  ASSERT_NE(own, nullptr);
  ASSERT_TRUE(widget<QRadioButton>(*page<QWidget>(*own, "GroupTransformPPImpl"), "rbView_")->isEnabled());
  chooseFrame(*own, "rbView_");
  // The View frame is that of the camera's group, so this group is measured against itself and
  // shows zeros wherever it stands in the world.
  EXPECT_EQ(shownValues(position(*own)), (QStringList{"0", "0", "0"}));
  EXPECT_FALSE(component(position(*own), 0).isEnabled()) << "the frame moves with every edit";
  EXPECT_FALSE(component(picker(*own, "GroupOrientationPPImpl", "v3fOriEuler_"), 0).isEnabled());
  chooseFrame(*own, "rbWorld_");
  EXPECT_TRUE(component(position(*own), 0).isEnabled());

  // The plinth does not carry the camera, so editing it leaves the View frame where it is and its
  // pickers stay enabled.
  JEditor::JPropsDlg* other = plinthDialog();
  ASSERT_NE(other, nullptr);
  chooseFrame(*other, "rbView_");
  EXPECT_TRUE(near(position(*other).value(), plinth_.position(viewpoint)));
  EXPECT_TRUE(component(position(*other), 0).isEnabled());
}

// `written` is the whole scale expected after 2 is typed into Y of a scale of 1, 1, 1.
struct ScaleEdit {
  bool uniform;
  Maths::Vec3<float> written;
};

TEST_F(GroupDialog, AScaleEditIsUniformWhileUniformIsChecked) {
  for (const ScaleEdit& edit : {ScaleEdit{true, Maths::Vec3<float>(2, 2, 2)}, ScaleEdit{false, {1, 2, 1}}}) {
    SCOPED_TRACE(edit.uniform);
    // The round before leaves another scale behind, so each starts again from ones. Equal
    // components also make "Uniform" load checked, which lets one click turn it off.
    ASSERT_EQ(plinth_.setScale(Maths::Vec3<float>(1, 1, 1)), 0u);
    JEditor::JPropsDlg* dialog = plinthDialog();
    ASSERT_NE(dialog, nullptr);
    QWidget* scale = page<QWidget>(*dialog, "GroupScalePPImpl");
    QCheckBox& uniform = *widget<QCheckBox>(*scale, "chkUniform_");
    EXPECT_TRUE(uniform.isChecked());
    if (!edit.uniform) uniform.click();
    Vec3fPicker& vector = picker(*dialog, "GroupScalePPImpl", "v3fScale_");
    typeValue(component(vector, 1), "2");
    EXPECT_TRUE(near(plinth_.scaleVec(), edit.written));
    // The picker has to show what was written: in the uniform round X and Z follow Y to 2, and in
    // the other they stay at 1.
    EXPECT_TRUE(near(vector.value(), edit.written));
    dialog->close();
    settle();
  }
}

TEST_F(GroupDialog, AScaleLoadsAsUniformWithinTheTolerance) {
  // One value is 0.0005 away from the other components and the other 0.01. The 1.001 below only
  // tells the two cases apart; the page's own tolerance may lie anywhere between them.
  for (float y : {1.0005f, 1.01f}) {
    ASSERT_EQ(plinth_.setScale(Maths::Vec3<float>(1, y, 1)), 0u);
    JEditor::JPropsDlg* dialog = plinthDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(widget<QCheckBox>(*page<QWidget>(*dialog, "GroupScalePPImpl"), "chkUniform_")->isChecked(),
              y < 1.001f)
        << y;
    dialog->close();
    settle();
  }
}

TEST_F(GroupDialog, AnOrientationIsEditedInDegreesAndATinyEditWritesNothing) {
  JEditor::JPropsDlg* dialog = plinthDialog();
  ASSERT_NE(dialog, nullptr);
  activate(*dialog);
  const int steps = history().undoCount();
  Vec3fPicker& angles = picker(*dialog, "GroupOrientationPPImpl", "v3fOriEuler_");
  // 0.0005 degrees is less than 0.00001 radians, which the page takes as no change, so this
  // activation must leave no undo step.
  typeValue(component(angles, 0), "0.0005");
  deactivate();
  expectNothingWritten(steps);

  activate(*dialog);
  typeValue(component(angles, 1), "90");
  deactivate();
  // The angle was typed in the World frame, which the dialog starts in, so the result is read
  // relative to the root.
  const Maths::Quat4f turned = plinth_.orientation(root_);
  EXPECT_TRUE(sameRotation(turned, JEditor::MathsHelpers::eulerYXZToQuat(Maths::Vec3<float>(0, 1.5707964f, 0))));
  const Maths::Quat4f shown =
      widget<Quat4fPicker>(*page<QWidget>(*dialog, "GroupOrientationPPImpl"), "q4fOriQuat_")->value();
  EXPECT_TRUE(sameRotation(shown, turned));
  // `steps` was counted before both activations, so one more step means that the tiny edit added
  // none.
  EXPECT_EQ(history().undoCount(), steps + 1);
}

struct BadValue {
  const char* typed;
  const char* message;
};

TEST_F(GroupDialog, AComponentBeyondItsRangeOrNotANumberIsRefusedAndNothingWritten) {
  JEditor::JPropsDlg* dialog = plinthDialog();
  ASSERT_NE(dialog, nullptr);
  activate(*dialog);
  const int steps = history().undoCount();
  const Maths::Vec3<float> before = plinth_.position();
  // The limits are -10000 and 10000: 20000 is well above, -10001 is just one below, and "east" is
  // no number at all. All three are typed in one activation, so a single write among them would
  // show up in the checks after it.
  for (const BadValue& bad : {BadValue{"20000", "Can't set value / Entered value 20000 is bigger than max value 10000"},
                              BadValue{"-10001", "Can't set value / Entered value -10001 is smaller than min value "
                                                 "-10000"},
                              BadValue{"east", "Can't set value / Entered value east is not a number"}}) {
    typeValue(component(position(*dialog), 0), QString::fromUtf8(bad.typed));
    EXPECT_EQ(lastMessage(), bad.message);
  }
  deactivate();
  EXPECT_TRUE(near(plinth_.position(), before));
  expectNothingWritten(steps);
}

TEST_F(GroupDialog, AStoredPositionBeyondThePickersLimitIsShownAndWrittenBackUnchanged) {
  ASSERT_EQ(plinth_.setPosition(Maths::Vec3<float>(12000, 0, 4)), 0u);
  JEditor::JPropsDlg* dialog = plinthDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(shownValues(position(*dialog)), (QStringList{"12000", "0", "4"}));
  // An edit of Y writes the whole vector. If the picker held X to its limit of 10000, this would
  // move the group from 12000 to 10000 along an axis nobody touched.
  typeValue(component(position(*dialog), 1), "3");
  EXPECT_TRUE(near(plinth_.position(), Maths::Vec3<float>(12000, 3, 4)));
}

// A fixture of its own, because these tests need a running run time with a fixed step, which is
// started before the sample is opened. Tests measure the plinth's movement with shift() against
// the X it had before anything played.
class GroupAnimation : public DialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
    if (IsSkipped()) return;
    ASSERT_TRUE(startFixedStepRunTime());
    const J::Database database = openSample();
    ASSERT_TRUE(database.valid());
    animatePlinth(database);
    plinth_ = group("plinth");
    // Taken before the loop below runs, so that it is the resting place and not one on the way.
    startX_ = plinth_.position().x;
    // The world moves what a screen's camera sees.
    JEditor::Screen* screen = JEditor::getScreen();
    const Utils::Ref<JEditor::CameraSelect> cameras = JEditor::getCameraSelect();
    ASSERT_TRUE(screen && cameras);
    screen->setSize(200, 150);
    cameras->setCamera(J::Camera::find("camera"), false, false);
    playOut();
  }
  // Every animation started has played to its end: two seconds, eight ticks of the fixed step.
  static void playOut() {
    // Three turns of the event loop for each of the eight ticks, which leaves room for turns that
    // bring no tick.
    for (int turn = 0; turn < 24; ++turn) QApplication::processEvents();
  }
  float shift() const { return plinth_.position().x - startX_; }

  J::Group plinth_;
  float startX_ = 0.0f;
};

TEST_F(GroupAnimation, TheTimelineOrASegmentPlaysForwardsOrBackwardsAndAGoneSegmentNothing) {
  JEditor::JPropsDlg* dialog = openFromTree(QString::fromUtf8(kPlinthRow));
  ASSERT_NE(dialog, nullptr);
  QWidget* animations = page<QWidget>(*dialog, "GroupAnimPPImpl");
  ASSERT_NE(animations, nullptr);
  QComboBox& names = *widget<QComboBox>(*animations, "comboAnimName_");
  QCheckBox& backwards = *widget<QCheckBox>(*animations, "chkBackwards_");
  QPushButton& play = *widget<QPushButton>(*animations, "btnPlay_");

  click(play);
  playOut();
  EXPECT_NEAR(shift(), 1.5f, 1e-4f) << "the whole timeline";
  backwards.click();
  click(play);
  // Read before the event loop turns again: the plinth is at the end, where playing backwards
  // begins. The same figure after playOut() would mean that it had not moved.
  EXPECT_NEAR(shift(), 1.5f, 1e-4f) << "from the end";
  playOut();
  EXPECT_NEAR(shift(), 0.0f, 1e-4f) << "to the start";

  backwards.click();
  ASSERT_TRUE(chooseEntry(names, "away"));
  click(play);
  playOut();
  // The slide covers 1.5 in two seconds, so "away", its first second, ends halfway at 0.75.
  // Playing on into "back" would give 1.5.
  EXPECT_NEAR(shift(), 0.75f, 1e-4f) << "the first second only";

  // The name is added to the chooser only, and the animation has no segment called that. Falling
  // back to the whole timeline would end at 1.5, so staying at 0.75 shows that the click played
  // nothing.
  names.addItem(QStringLiteral("gone"));
  ASSERT_TRUE(chooseEntry(names, "gone"));
  click(play);
  playOut();
  EXPECT_NEAR(shift(), 0.75f, 1e-4f) << "nothing played";
}

}  // namespace
}  // namespace JDataTest
