// The geometry dialogs over the sample database: the capabilities page over the flag table (switching off
// reaches every instance first, switching on only the geometry; "Disabled" the other way round; a re-read
// writes nothing and makes no undo step; read-only boxes disabled), the instances page (sorted names,
// "<unnamed>", internal ones left out, following objects made and destroyed elsewhere with one refill per
// turn of the event loop), the box page (six significant digits, following every change of its geometry),
// the re-read rule of the frame, the transition and portal dialogs' tabs, a failed save that leaves the file
// marked, and the dialog of a deleted geometry, or of one whose file closes, closing, a later undo doing
// nothing.
#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "dialog_support.h"
#include "geometry_fixtures.h"
#include "jserver/instance.h"
#include "jserver/kinds.h"
#include "jserver/list.h"
#include "jserver/mesh.h"
#include "jserver/portal.h"
#include "jserver/region.h"

namespace JDataTest {
namespace {

// The tree is addressed by its visible captions from the root down, so a renamed folder or mesh in
// the sample breaks each test that opens the dialog by this path.
constexpr char kCrateRow[] = "J Data/Reusable assets/Meshes/CRATE";

// One row ties a check box, by object name, to the getter and setter of the same flag on the
// geometry and on its instances, so one loop body can drive each capability. The setters' results
// are ignored by the test, which reads the flags back instead.
struct FlagCase {
  const char* box;
  bool (J::Geom::*geomFlag)() const;
  unsigned int (J::Geom::*setGeomFlag)(bool);
  bool (J::Instance::*instanceFlag)() const;
  unsigned int (J::Instance::*setInstanceFlag)(bool);
};

// The flag table in index order, disabled apart.
const FlagCase kCapabilities[] = {
    {"chkVisible_", &J::Geom::visible, &J::Geom::setVisible, &J::Instance::visible, &J::Instance::setVisible},
    {"chkIntersectable_", &J::Geom::intersectable, &J::Geom::setIntersectable, &J::Instance::intersectable,
     &J::Instance::setIntersectable},
    {"chkCollidee_", &J::Geom::collidee, &J::Geom::setCollidee, &J::Instance::collidee, &J::Instance::setCollidee},
    {"chkCollider_", &J::Geom::collider, &J::Geom::setCollider, &J::Instance::collider, &J::Instance::setCollider},
    {"chkBoundsEvent_", &J::Geom::boundsEvent, &J::Geom::setBoundsEvent, &J::Instance::boundsEvent,
     &J::Instance::setBoundsEvent},
    {"chkLightable_", &J::Geom::lightable, &J::Geom::setLightable, &J::Instance::lightable,
     &J::Instance::setLightable},
};
// Kept out of the table because its direction is reversed: checking it reaches the instances,
// while clearing it changes the geometry alone. In the table's loop its expectations would be the
// wrong way round.
const FlagCase kDisabled{"chkDisabled_", &J::Geom::disabled, &J::Geom::setDisabled, &J::Instance::disabled,
                         &J::Instance::setDisabled};

// The page's objectChanged, as its edit emits it.
void announce(QWidget& page, const J::Object& object) {
  // The page is known here only as a QWidget, so the signal is emitted by name. invokeMethod
  // returns false when the name or the argument type doesn't match, and the assertion turns that
  // into a failure instead of a silent no-op. A failed ASSERT leaves only this helper, and the
  // calling test runs on.
  ASSERT_TRUE(QMetaObject::invokeMethod(&page, "objectChanged", Q_ARG(J::Object, object)));
}

// Texts come in row order, so comparing the result checks the sorting as well as the contents.
QStringList textsOf(QListWidget& list) {
  QStringList texts;
  for (int index = 0; index < list.count(); ++index) texts.append(list.item(index)->text());
  return texts;
}

class GeomDialog : public DialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DialogTest::SetUp());
    // A skip in the base set-up is no fatal failure, so the macro above lets it through; without
    // this return the sample would be opened on a fixture that was never set up.
    if (IsSkipped()) return;
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
    mesh_ = J::Mesh::find("CRATE");
    ASSERT_TRUE(mesh_.valid());
  }

  // A new instance of the crate's mesh below the plinth, announced as the editor's creations are.
  J::Instance placeCrate(const char* name) {
    const J::Instance made = J::Instance::create(name, mesh_, group("plinth"), database_);
    // EXPECT and not ASSERT, since ASSERT returns without a value and can't be used in a function
    // that returns one.
    EXPECT_TRUE(made.valid()) << name;
    tool()->objectCreated(made, false);
    // The tool files no unnamed object by its builder: it is announced as made all the same.
    if (!*name) tool()->onObjectLifetime(made, true);
    return made;
  }
  // The crate's own instance and two more.
  std::vector<J::Instance> threeInstances() {
    // With three instances, an edit that reached only the first one, or only the one stored in the
    // sample, would show up.
    return {instance("crate"), placeCrate("crate two"), placeCrate("crate three")};
  }
  JEditor::JPropsDlg* crateDialog() { return openFromTree(QString::fromUtf8(kCrateRow)); }

  J::Database database_;
  J::Mesh mesh_;
};

TEST_F(GeomDialog, SwitchingACapabilityOffReachesEveryInstanceAndSwitchingItOnOnlyTheGeometry) {
  std::vector<J::Instance> instances = threeInstances();
  JEditor::JPropsDlg* dialog = crateDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->objectName(), "MeshPropDlg");
  QWidget* capabilities = page<QWidget>(*dialog, "GeomFlagsPPImpl");
  ASSERT_NE(capabilities, nullptr);
  for (const FlagCase& flag : kCapabilities) {
    SCOPED_TRACE(flag.box);
    (mesh_.*flag.setGeomFlag)(true);
    // Each round starts with the flag on everywhere, so a cleared flag after the click can only
    // come from that click. The flags are set straight on the objects, behind the dialog's back.
    for (J::Instance& each : instances) (each.*flag.setInstanceFlag)(true);
    // Tells the dialog of the direct changes, so that the box is read again. A box still showing
    // the old state would make the click below go the wrong way.
    tool()->onObjectChanged(mesh_);
    QCheckBox& box = *widget<QCheckBox>(*capabilities, flag.box);
    ASSERT_TRUE(box.isChecked());
    click(box);
    EXPECT_FALSE((mesh_.*flag.geomFlag)());
    for (const J::Instance& each : instances) EXPECT_FALSE((each.*flag.instanceFlag)()) << nameOf(each);
    click(box);
    EXPECT_TRUE((mesh_.*flag.geomFlag)());
    // The mesh is on again, but the instances keep the false that the first click gave them: mesh
    // true, instances true becomes false and false, then true and false.
    for (const J::Instance& each : instances) EXPECT_FALSE((each.*flag.instanceFlag)()) << nameOf(each);
  }

  (mesh_.*kDisabled.setGeomFlag)(false);
  // The mirror of the loop's start: everything is off, so that a disabled instance can only come
  // from the click.
  for (J::Instance& each : instances) (each.*kDisabled.setInstanceFlag)(false);
  tool()->onObjectChanged(mesh_);
  QCheckBox& disabled = *widget<QCheckBox>(*capabilities, kDisabled.box);
  ASSERT_FALSE(disabled.isChecked());
  click(disabled);
  EXPECT_TRUE(mesh_.disabled());
  for (const J::Instance& each : instances) EXPECT_TRUE(tool()->isDisabled(each)) << nameOf(each);
  click(disabled);
  EXPECT_FALSE(mesh_.disabled());
  // The second click clears the mesh alone; the instances stay as the first click left them.
  for (const J::Instance& each : instances) EXPECT_TRUE(tool()->isDisabled(each)) << nameOf(each) << " stays";
}

TEST_F(GeomDialog, AReReadWritesNothingAndMakesNoUndoStep) {
  threeInstances();
  JEditor::JPropsDlg* dialog = crateDialog();
  ASSERT_NE(dialog, nullptr);
  activate(*dialog);
  // Setting a check box from code can emit the same signals as a user's click. A re-read that
  // passed for an edit would show up either here or in the undo count.
  QSignalSpy announced(dialog, &JEditor::JPropsDlg::objectChanged);
  // Counted after the activation, so that only what the re-reads do is measured.
  const int steps = history().undoCount();
  tool()->onObjectChanged(mesh_);
  auto* capabilities = page<QWidget>(*dialog, "GeomFlagsPPImpl");
  ASSERT_NE(capabilities, nullptr);
  // The second way into a re-read: the page's own slot, called directly, besides the notice
  // through the tool above.
  ASSERT_TRUE(QMetaObject::invokeMethod(capabilities, "onObjectChanged"));
  // The dialog is deactivated before the counts are compared, so a step recorded only at that
  // moment would be caught too.
  deactivate();
  EXPECT_EQ(announced.count(), 0);
  EXPECT_EQ(history().undoCount(), steps);
}

using ReadOnlyGeomDialog = DialogTest;

TEST_F(ReadOnlyGeomDialog, TheBoxesAreDisabledWhileTheInstanceListAndItsButtonWork) {
  ASSERT_TRUE(openSample("read").valid());
  JEditor::JPropsDlg* dialog = openFromTree(QString::fromUtf8(kCrateRow));
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->readOnly());
  QWidget* capabilities = page<QWidget>(*dialog, "GeomFlagsPPImpl");
  ASSERT_NE(capabilities, nullptr);
  const QList<QCheckBox*> boxes = capabilities->findChildren<QCheckBox*>();
  // Six capabilities and "Disabled". The count also keeps the loop below from passing on an empty
  // list.
  EXPECT_EQ(boxes.size(), 7);
  for (QCheckBox* box : boxes) EXPECT_FALSE(box->isEnabled()) << box->objectName();

  QWidget* instances = page<QWidget>(*dialog, "GeomInstsPPImpl");
  ASSERT_NE(instances, nullptr);
  QListWidget& list = *widget<QListWidget>(*instances, "listInstances_");
  QPushButton& properties = *widget<QPushButton>(*instances, "btnInstanceProps_");
  EXPECT_TRUE(list.isEnabled());
  ASSERT_EQ(textsOf(list), QStringList{"crate"});
  // The button depends on the selection, so a row is chosen before the button is expected to be
  // enabled.
  list.setCurrentRow(0);
  ASSERT_TRUE(properties.isEnabled());
  click(properties);
  bool opened = false;
  // The mesh's own dialog is open as well, so the open dialogs are searched for the one whose
  // object is the instance.
  for (JEditor::JPropsDlg* open : openDialogs()) opened |= open->object() == instance("crate");
  EXPECT_TRUE(opened) << "the instance's dialog opens";
}

TEST_F(GeomDialog, TheInstancesListIsSortedAndFollowsObjectsMadeAndDestroyedElsewhere) {
  placeCrate("b crate");
  // The empty name has to appear as "<unnamed>", and the name with two leading underscores on the
  // next line must not appear at all, so four instances give three rows.
  placeCrate("");
  placeCrate("__hidden crate");
  JEditor::JPropsDlg* dialog = crateDialog();
  ASSERT_NE(dialog, nullptr);
  QWidget* instances = page<QWidget>(*dialog, "GeomInstsPPImpl");
  ASSERT_NE(instances, nullptr);
  QListWidget& list = *widget<QListWidget>(*instances, "listInstances_");
  QPushButton& properties = *widget<QPushButton>(*instances, "btnInstanceProps_");
  EXPECT_EQ(textsOf(list), (QStringList{"<unnamed>", "b crate", "crate"}));
  EXPECT_FALSE(properties.isEnabled());

  // A row is selected before the list changes, so that the check after the refill proves the
  // selection and the button were reset and not just never set.
  list.setCurrentRow(1);
  ASSERT_TRUE(properties.isEnabled());
  // The notice only schedules the refill. The list must still be the old one until settle() lets
  // the event loop run.
  const J::Instance made = placeCrate("a crate");
  EXPECT_EQ(textsOf(list), (QStringList{"<unnamed>", "b crate", "crate"})) << "refilled on the next turn";
  settle();
  EXPECT_EQ(textsOf(list), (QStringList{"<unnamed>", "a crate", "b crate", "crate"}));
  EXPECT_FALSE(properties.isEnabled()) << "nothing is selected after a refill";

  ASSERT_TRUE(tool()->deleteObject(made));
  settle();
  EXPECT_EQ(textsOf(list), (QStringList{"<unnamed>", "b crate", "crate"}));
}

// Without the core plug-in, whose camera lists are rebuilt on every lifetime of any object; the crowd is not
// filed in the tool's map of instances, whose upkeep grows with the square of their number: the tool only
// tells of their end, as it does one by one when it deletes them.
class CrowdedGeomDialog : public DialogTest {
 protected:
  QString pluginsPath() const override { return QString(JEPLUGJDATA_FOLDER); }
};

TEST_F(CrowdedGeomDialog, DeletingTenThousandInstancesRefillsTheListOnce) {
  constexpr int kCrowd = 10000;
  const J::Database database = openSample();
  ASSERT_TRUE(database.valid());
  const J::Mesh mesh = J::Mesh::find("CRATE");
  J::Group crowd = J::Group::create("crowd", group("plinth"), database);
  ASSERT_TRUE(crowd.valid());
  for (int index = 0; index < kCrowd; ++index) {
    // Made without a notice to the tool, unlike placeCrate, which announces each instance.
    ASSERT_TRUE(J::Instance::create(nullptr, mesh, crowd, database).valid());
  }
  auto* dialog = qobject_cast<JEditor::JPropsDlg*>(tool()->showProperties(mesh));
  ASSERT_NE(dialog, nullptr);
  QListWidget& list = *widget<QListWidget>(*page<QWidget>(*dialog, "GeomInstsPPImpl"), "listInstances_");
  // Ten thousand more instances of the mesh exist by now, but the tool was told of none of them,
  // so the list holds the crate's own instance alone.
  ASSERT_EQ(textsOf(list), QStringList{"crate"});
  // Clearing a QListWidget resets its model, so each refill that clears the list counts as one
  // modelReset.
  QSignalSpy refills(list.model(), &QAbstractItemModel::modelReset);
  // The list of instances is taken and announced as going while they still exist; the group is
  // destroyed only afterwards.
  const J::List going = crowd.instances();
  ASSERT_EQ(going.size(), unsigned(kCrowd));
  for (unsigned int index = 0; index < going.size(); ++index) tool()->onObjectLifetime(going.at(index), false);
  crowd.destroy();
  settle();
  // The notices all arrive within one turn of the event loop and must fold into one refill. One
  // refill per notice would make this 10000, and a missed one 0.
  EXPECT_EQ(refills.count(), 1);
  EXPECT_EQ(textsOf(list), QStringList{"crate"});
}

TEST_F(GeomDialog, TheBoxShowsSixSignificantDigitsAndFollowsEveryChangeOfItsGeometry) {
  J::Region region = J::Region::create("room", Maths::Box3f(0, 0, 0, 1, 1, 1), database_);
  ASSERT_TRUE(region.valid());
  Maths::Box3f box;
  box.min = Maths::Vec3<float>(-50000.0f, 0.333333f, 0.0f);
  box.max = Maths::Vec3<float>(1000000.0f, 1.5f, 2.0f);
  // setBox returns 0 on success.
  ASSERT_EQ(region.setBox(box), 0u);
  auto* dialog = qobject_cast<JEditor::JPropsDlg*>(tool()->showProperties(region));
  ASSERT_NE(dialog, nullptr);
  // A region has "Box adjustment" on top of the four tabs that the transition and portal dialogs
  // show.
  EXPECT_EQ(tabLabels(*dialog), (QStringList{"Object", "Capabilities", "Instances", "Box", "Box adjustment"}));
  QWidget* boxPage = page<QWidget>(*dialog, "GeomBoxPPImpl");
  ASSERT_NE(boxPage, nullptr);
  // Reads the labels afresh on each call, the three minimums first and then the three maximums, so
  // mid(3) below is the maximum half.
  const auto labels = [&] {
    QStringList texts;
    for (const char* name : {"lblMinX_", "lblMinY_", "lblMinZ_", "lblMaxX_", "lblMaxY_", "lblMaxZ_"}) {
      texts.append(widget<QLabel>(*boxPage, name)->text());
    }
    return texts;
  };
  // Six significant digits with trailing zeros dropped: -50000 has five digits and is written out,
  // while 1000000 would need seven and turns into 1e+06.
  EXPECT_EQ(labels(), (QStringList{"-50000", "0.333333", "0", "1e+06", "1.5", "2"}));

  box.max = Maths::Vec3<float>(3.0f, 4.0f, 5.0f);
  ASSERT_EQ(region.setBox(box), 0u);
  auto* capabilities = page<QWidget>(*dialog, "GeomFlagsPPImpl");
  // The notice comes from the capabilities page, not from the box page. The check boxes ignore
  // such an edit of their own dialog, but the box page must still follow it.
  announce(*capabilities, region);
  EXPECT_EQ(labels().mid(3), (QStringList{"3", "4", "5"})) << "its own dialog's edit reaches it too";
}

TEST_F(GeomDialog, ADialogReReadsOnAChangeOfItsObjectFromElsewhereOrAnUndoNotOnItsOwnEditNorAnothers) {
  JEditor::JPropsDlg* dialog = crateDialog();
  ASSERT_NE(dialog, nullptr);
  auto* capabilities = page<QWidget>(*dialog, "GeomFlagsPPImpl");
  QCheckBox& collider = *widget<QCheckBox>(*capabilities, "chkCollider_");
  // The flag's start value is read and not assumed, so the test holds for a mesh stored either
  // way.
  const bool was = mesh_.collider();
  ASSERT_EQ(collider.isChecked(), was);

  // The flag now differs from the box on purpose. Each notice below shows, by whether the box
  // catches up, if it led to a re-read.
  mesh_.setCollider(!was);
  announce(*capabilities, mesh_);
  EXPECT_EQ(collider.isChecked(), was) << "its own edit is not read back";
  // The notice is for a freshly made mesh while the crate's box is still out of date, so a dialog
  // that re-read on just any change would be caught here.
  tool()->onObjectChanged(J::Mesh::create("other", database_));
  EXPECT_EQ(collider.isChecked(), was) << "another object's change leaves it";
  tool()->onObjectChanged(mesh_);
  EXPECT_EQ(collider.isChecked(), !was) << "a change from elsewhere is read";

  activate(*dialog);
  // The box shows !was at this point, so the click brings the mesh back to was and the undo below
  // has to return both to !was.
  click(collider);
  deactivate();
  ASSERT_EQ(mesh_.collider(), was);
  history().undo();
  EXPECT_EQ(mesh_.collider(), !was);
  EXPECT_EQ(collider.isChecked(), !was) << "an undo is read";
  EXPECT_EQ(openDialogs().count(dialog), 1) << "never a second dialog";
}

TEST_F(GeomDialog, TransitionAndPortalDialogsShowTheGeometryTabs) {
  const J::Transition blend = transitionOfOneMesh(database_, "blend", "blend level", 2);
  ASSERT_TRUE(blend.valid());
  // The dialog's object name and its caption are checked per class, the caption holding the
  // class's label and the object's name.
  const struct {
    J::Object object;
    const char* name;
    const char* caption;
  } cases[] = {
      {blend, "TransitionPropDlg", "Transition blend - properties"},
      {J::Portal::find("door"), "PortalPropDlg", "Portal door - properties"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    auto* dialog = qobject_cast<JEditor::JPropsDlg*>(tool()->showProperties(test.object));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), test.name);
    EXPECT_EQ(dialog->windowTitle(), test.caption);
    EXPECT_FALSE(dialog->windowIcon().isNull());
    EXPECT_EQ(tabLabels(*dialog), (QStringList{"Object", "Capabilities", "Instances", "Box"}));
  }
}

TEST_F(GeomDialog, ASaveThatFailsLeavesTheFileMarkedAndTheNextSaveAllStoresTheEdit) {
  JEditor::JPropsDlg* dialog = crateDialog();
  ASSERT_NE(dialog, nullptr);
  QCheckBox& lightable = *widget<QCheckBox>(*page<QWidget>(*dialog, "GeomFlagsPPImpl"), "chkLightable_");
  ASSERT_TRUE(mesh_.lightable());
  click(lightable);
  ASSERT_FALSE(mesh_.lightable());
  ASSERT_TRUE(handler().item(0)->shouldSave());
  {
    // The disk is full only within this block. Once the guard goes out of scope, the second Save
    // All can succeed.
    FullDisk full;
    EXPECT_FALSE(files().saveAll());
  }
  EXPECT_EQ(lastMessage(), "Can't save J File / Couldn't save the working copy of J File " + path("sample.j"));
  // The mark is what makes the next Save All store the file again; if the failed save had cleared
  // it, the edit would stay in memory only.
  EXPECT_TRUE(handler().item(0)->shouldSave()) << "still marked";
  ASSERT_TRUE(files().saveAll());
  EXPECT_FALSE(handler().item(0)->shouldSave());
  const JkitTesting::CommandOutcome shown =
      runJds(folder_.path(), "r sample.j -c 'exportXML saved.jml'");
  ASSERT_EQ(shown.status, 0) << shown.output;
  const QString saved = QString::fromUtf8(bytesOf(path("saved.jml")));
  // The text is cut from the crate's opening tag to the first closing tag after it, so another
  // mesh's flag can't satisfy the check.
  const QString mesh = saved.mid(saved.indexOf("<Mesh name=\"CRATE\""));
  EXPECT_TRUE(mesh.left(mesh.indexOf("</Mesh>")).contains("<lightable>false</lightable>")) << mesh.left(600);
}

TEST_F(GeomDialog, DeletingTheGeometryClosesItsDialogAndALaterUndoOfItsEditDoesNothing) {
  const J::Mesh doomed = J::Mesh::create("doomed", database_);
  ASSERT_TRUE(doomed.valid());
  // Closing may delete the dialog. QPointer turns null then, so the check after settle() doesn't
  // touch a dead object.
  QPointer<JEditor::JPropsDlg> dialog = qobject_cast<JEditor::JPropsDlg*>(tool()->showProperties(doomed));
  ASSERT_TRUE(dialog);
  activate(*dialog);
  click(*widget<QCheckBox>(*page<QWidget>(*dialog, "GeomFlagsPPImpl"), "chkCollider_"));
  deactivate();
  const int steps = history().undoCount();
  // Makes sure that there is an edit to undo; otherwise the undo at the end would prove nothing.
  ASSERT_GE(steps, 1);
  // The notice goes out before the destruction, while the handle still refers to a living mesh.
  tool()->onObjectLifetime(doomed, false);
  // The handle is const, so destroy() is called on a copy, which refers to the same mesh.
  J::Mesh(doomed).destroy();
  settle();
  // Either outcome counts as closed: the dialog deleted, or still there but hidden.
  EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
  history().undo();
  EXPECT_FALSE(J::Mesh::find("doomed").valid()) << "the undo finds nothing and does nothing";
}

TEST_F(GeomDialog, ClosingTheFileOfItsObjectClosesTheDialog) {
  QPointer<JEditor::JPropsDlg> dialog = crateDialog();
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(dialog->isVisible());
  handler().removeItem(handler().item(0));
  settle();
  EXPECT_TRUE(dialog.isNull() || !dialog->isVisible()) << "no dialog outlives its object's file";
  EXPECT_TRUE(openDialogs().isEmpty());
}

}  // namespace
}  // namespace JDataTest
