// The portal-instance dialog over the sample's "hall door", whose neighbour is "garden door": the instance
// tabs and "Portal Instance"; unticking "Load Through" recorded in the scene-data tool while the engine's flag
// stays on, stored off by Save All and undone through the snapshot; the tool's own flag ticked again writing
// nothing; "<null>" and "<unnamed>" neighbours; the neighbour's dialog opened by object or by class type, also
// from a read-only dialog; and only a change of the portal instance itself re-reading it.
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "asset_dialog_support.h"
#include "jserver/portal.h"

namespace JDataTest {
namespace {

// Opens the portal-instance dialog, works its widgets and compares what they show with the
// scene-data tool, the engine and the exported file. SetUp finds the two linked portal instances,
// and open() must succeed before a test touches the widget pointers, which it fills. Calling a
// setter on the engine object does not refresh the dialog by itself, so the tests follow it with
// the tool's onObjectChanged and then read the widgets again.
class PortalInstanceDialog : public AssetDialogTest {
 protected:
  void SetUp() override {
    // A fatal assertion in the base's SetUp leaves that function alone, so it has to be passed on
    // here to stop this one too.
    ASSERT_NO_FATAL_FAILURE(AssetDialogTest::SetUp());
    // A skip in the base also returns just from there. Without this line the look-ups below would
    // run and turn the skip into a failure.
    if (IsSkipped()) return;
    hall_ = J::PortalInstance::find("hall door");
    garden_ = J::PortalInstance::find("garden door");
    ASSERT_TRUE(hall_.valid() && garden_.valid());
  }

  // Returns false when the page or one of its four widgets is missing. The pointers belong to the
  // dialog opened last and end with it.
  bool open(const J::PortalInstance& portal, bool readOnly = false) {
    QWidget* found = AssetDialogTest::open(portal, J::PortalInstance::classType(), "PortalInstPPImpl", readOnly);
    if (!found) return false;
    neighbour_ = widget<QLineEdit>(*found, "edtNI_");
    neighbourName_ = widget<QLineEdit>(*found, "edtNN_");
    loadThrough_ = widget<QCheckBox>(*found, "chkLoadThrough_");
    props_ = widget<QPushButton>(*found, "btnNIProps_");
    return neighbour_ && neighbourName_ && loadThrough_ && props_;
  }
  // The open dialog whose caption names the object, or null.
  static JEditor::JPropsDlg* dialogOf(const QString& name) {
    for (JEditor::JPropsDlg* open : openDialogs()) {
      // The whole caption must match: "garden door" finds "PortalInstance garden door -
      // properties" and no longer or shorter name.
      if (open->windowTitle() == "PortalInstance " + name + " - properties") return open;
    }
    return nullptr;
  }

  J::PortalInstance hall_;
  J::PortalInstance garden_;
  QLineEdit* neighbour_ = nullptr;
  QLineEdit* neighbourName_ = nullptr;
  QCheckBox* loadThrough_ = nullptr;
  QPushButton* props_ = nullptr;
};

TEST_F(PortalInstanceDialog, ShowsTheNeighbourAndLoadThroughUnderTheInstanceTabs) {
  ASSERT_TRUE(open(hall_));
  EXPECT_EQ(dialog_->objectName(), "PortalInstancePropDlg");
  EXPECT_EQ(tabLabels(*dialog_), (QStringList{"Object", "Scene Graph", "Capabilities", "Box", "Portal Instance"}));
  EXPECT_EQ(neighbour_->text(), "garden door");
  // The stored neighbour name is a value apart from the linked neighbour: here the link is set and
  // the name is empty.
  EXPECT_EQ(neighbourName_->text(), "");
  EXPECT_TRUE(neighbour_->isReadOnly() && neighbourName_->isReadOnly());
  EXPECT_TRUE(loadThrough_->isChecked());
  EXPECT_TRUE(loadThrough_->isEnabled());
  EXPECT_TRUE(props_->isEnabled());
}

TEST_F(PortalInstanceDialog, UntickedLoadThroughIsRecordedInTheToolStoredOffByTheSaveAndUndone) {
  ASSERT_TRUE(open(hall_));
  // The history may already hold steps, so the check below counts from here.
  const int steps = history().undoCount();
  activate(*dialog_);
  // Sends the signal without changing the box. The box and the tool's flag are both on, so there
  // is nothing to write and no change is heard.
  emit loadThrough_->toggled(true);
  EXPECT_EQ(heard(), QStringList()) << "the flag the tool holds already";
  // A real click turns the box from on to off, which differs from the tool's flag and is therefore
  // recorded.
  click(*loadThrough_);
  deactivate();
  EXPECT_FALSE(tool()->loadThrough(hall_));
  EXPECT_TRUE(hall_.loadThrough()) << "the engine's flag stays on while the file is open";
  EXPECT_EQ(heard(), QStringList{"object"});
  EXPECT_TRUE(fileChanged());
  EXPECT_EQ(history().undoCount(), steps + 1);

  ASSERT_TRUE(files().saveAll());
  EXPECT_TRUE(hall_.loadThrough());
  const QStringList saved = exported("saved.jml");
  EXPECT_TRUE(elementWith(saved, "<PortalInstance name=\"hall door\"").contains("<loadThrough>false</loadThrough>"));
  // The neighbour's stored flag stays on: load-through belongs to one portal instance, not to the
  // pair.
  EXPECT_TRUE(elementWith(saved, "<PortalInstance name=\"garden door\"").contains("<loadThrough>true</loadThrough>"));

  // The step is still there after the save, and undoing it brings back the tool's flag as well as
  // the tick in the open dialog.
  history().undo();
  EXPECT_TRUE(tool()->loadThrough(hall_)) << "the snapshot holds the tool's flag";
  EXPECT_TRUE(loadThrough_->isChecked());
}

TEST_F(PortalInstanceDialog, ANeighbourThatIsMissingOrNamelessShowsAsSuch) {
  const J::Portal door = J::Portal::find("door");
  J::PortalInstance loose = J::PortalInstance::create("loose door", door, group("doorway"), database_);
  ASSERT_TRUE(loose.valid());
  // Stores a name without linking an instance, so the dialog has a name to show but no neighbour
  // to open.
  ASSERT_EQ(loose.setNeighbourName("attic door"), 0u);
  ASSERT_TRUE(open(loose));
  EXPECT_EQ(neighbour_->text(), "<null>");
  EXPECT_EQ(neighbourName_->text(), "attic door") << "the stored name is shown as it is";
  EXPECT_FALSE(props_->isEnabled());

  const J::PortalInstance nameless = J::PortalInstance::create(nullptr, door, group("doorway"), database_);
  ASSERT_TRUE(nameless.valid());
  // Now there is a linked instance, though without a name. The text goes from "<null>" to
  // "<unnamed>" and the button is enabled, as it needs an object and not a name.
  ASSERT_EQ(loose.setNeighbour(nameless), 0u);
  tool()->onObjectChanged(loose);
  EXPECT_EQ(neighbour_->text(), "<unnamed>");
  EXPECT_TRUE(props_->isEnabled());
}

TEST_F(PortalInstanceDialog, TheButtonOpensAStoredNeighbourByObjectAndAnotherByClassTypeAlsoWhenReadOnly) {
  ASSERT_TRUE(open(hall_, true));
  EXPECT_FALSE(loadThrough_->isEnabled());
  click(*props_);
  JEditor::JPropsDlg* shown = dialogOf("garden door");
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(shown->readOnly()) << "the neighbour's file decides";
  shown->close();
  settle();

  // What is not stored has no name.
  const J::Portal ghost = J::Portal::create(nullptr, J::Database::transient());
  // The instance is made in the transient database although its parent group is in the sample. The
  // assertion that it is not persistent makes sure the second way of opening is the one under
  // test.
  const J::PortalInstance elsewhere =
      J::PortalInstance::create(nullptr, ghost, group("doorway"), J::Database::transient());
  ASSERT_TRUE(elsewhere.valid());
  ASSERT_FALSE(elsewhere.isPersistent());
  ASSERT_EQ(hall_.setNeighbour(elsewhere), 0u);
  tool()->onObjectChanged(hall_);
  EXPECT_EQ(neighbour_->text(), "<unnamed>");
  click(*props_);
  EXPECT_NE(dialogOf("<unnamed>"), nullptr) << "a neighbour that is not stored opens by its class type";
}

TEST_F(PortalInstanceDialog, OnlyAChangeOfThePortalInstanceItselfReReadsIt) {
  ASSERT_TRUE(open(hall_));
  ASSERT_EQ(hall_.setNeighbourName("cellar door"), 0u);
  // Neither the group nor the neighbour is the dialog's own object, so the field must keep its old
  // empty text although the engine already holds the new name.
  tool()->onObjectChanged(group("doorway"));
  tool()->onObjectChanged(garden_);
  EXPECT_EQ(neighbourName_->text(), "");
  tool()->onObjectChanged(hall_);
  EXPECT_EQ(neighbourName_->text(), "cellar door");
}

}  // namespace
}  // namespace JDataTest
