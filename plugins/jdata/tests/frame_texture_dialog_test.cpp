// The frame texture dialog over the sample database: the Object tab and its own; a stored count the spin
// boxes cannot show opening without a write; another texture announcing the frame texture and then its
// children, a count only the frame texture; the texture in use chosen again writing nothing; "<null>", which
// the run time refuses, showing the texture again; and a read-only dialog's widgets disabled.
#include <QtWidgets/QSpinBox>

#include "asset_dialog_support.h"
#include "instance_dialog_support.h"
#include "jejwidgets/class_combo.h"
#include "jserver/texture.h"

namespace JDataTest {
namespace {

// The fixture holds a frame texture of 2 rows and 3 columns over "PLANKS", with "EMBERS" as the
// other texture to choose. The widget pointers belong to the dialog opened last and are null
// before the first open().
class FrameTextureDialog : public AssetDialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AssetDialogTest::SetUp());
    // A skip in the base SetUp returns from that function only, so it has to be asked for here
    // before the textures are used.
    if (IsSkipped()) return;
    // "PLANKS" is looked up, not created, so it has to be there once the base SetUp is done.
    planks_ = J::Texture::find("PLANKS");
    embers_ = J::Texture::create("EMBERS", 1, database_);
    flames_ = J::FrameTexture::create("FLAMES", planks_, 2, 3, database_);
    ASSERT_TRUE(planks_.valid() && embers_.valid() && flames_.valid());
  }

  // The result is false when the page or one of its three widgets is missing, so an ASSERT_TRUE
  // around the call keeps a test from using null pointers.
  bool open(bool readOnly = false) {
    QWidget* found = AssetDialogTest::open(flames_, J::FrameTexture::classType(), "FrameTexturePPImpl", readOnly);
    if (!found) return false;
    texture_ = widget<ClassCombo>(*found, "comboTexture_");
    rows_ = widget<QSpinBox>(*found, "spinRows_");
    columns_ = widget<QSpinBox>(*found, "spinCols_");
    return texture_ && rows_ && columns_;
  }

  J::Texture planks_;
  J::Texture embers_;
  J::FrameTexture flames_;
  ClassCombo* texture_ = nullptr;
  QSpinBox* rows_ = nullptr;
  QSpinBox* columns_ = nullptr;
};

TEST_F(FrameTextureDialog, ShowsTheTextureAndTheGridUnderItsOwnTab) {
  ASSERT_TRUE(open());
  EXPECT_EQ(dialog_->objectName(), "FrameTexturePropDlg");
  EXPECT_EQ(dialog_->windowTitle(), "FrameTexture FLAMES - properties");
  EXPECT_EQ(tabLabels(*dialog_), (QStringList{"Object", "Frame Texture"}));
  EXPECT_EQ(comboOf(*texture_).currentText(), "PLANKS");
  EXPECT_TRUE(entries(*texture_).contains("EMBERS"));
  // The null entry comes first in the list, ahead of the textures.
  EXPECT_EQ(entries(*texture_).value(0), "<null>");
  EXPECT_EQ(rows_->value(), 2);
  EXPECT_EQ(columns_->value(), 3);
  EXPECT_EQ(rows_->minimum(), 1);
  EXPECT_EQ(rows_->maximum(), 256);
}

TEST_F(FrameTextureDialog, CountsTheSpinBoxesCannotShowOpenAndReReadWithoutAWrite) {
  // The run time takes 300 rows, a setter's 0 meaning success, though the spin box ends at 256.
  // The dialog must therefore show 256 without writing it back.
  ASSERT_EQ(flames_.setRows(300), 0u);
  ASSERT_EQ(flames_.setColumns(1000), 0u);
  // The snapshot and the step count are taken after the setters, so a write by the dialog is the
  // only difference left to find.
  const Utils::Ref<JEditor::JObjectData> before = snapshotOf(flames_);
  const int steps = history().undoCount();
  ASSERT_FALSE(fileChanged());
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only" : "writable");
    ASSERT_TRUE(open(readOnly));
    // Activation, a re-read and deactivation are each a moment when a clamped 256 could slip into
    // the class.
    activate(*dialog_);
    dialog_->onObjectChanged(flames_);
    deactivate();
    EXPECT_EQ(rows_->value(), 256) << "shown as far as the box goes";
    EXPECT_EQ(flames_.rows(), 300u);
    EXPECT_EQ(flames_.columns(), 1000u);
    EXPECT_TRUE(sameSnapshot(*before, flames_));
    EXPECT_EQ(heard(), QStringList());
    EXPECT_EQ(history().undoCount(), steps);
    EXPECT_FALSE(fileChanged());
    dialog_->close();
    settle();
  }
}

TEST_F(FrameTextureDialog, AnotherTextureAnnouncesTheChildrenTooACountOnlyTheFrameTexture) {
  ASSERT_TRUE(open());
  const int steps = history().undoCount();
  activate(*dialog_);
  // Picking the entry already in use comes first, while nothing has been heard yet, so that any
  // announcement would show.
  pick(*texture_, "PLANKS");
  EXPECT_EQ(heard(), QStringList()) << "the texture in use";
  pick(*texture_, "EMBERS");
  EXPECT_EQ(flames_.texture(), embers_);
  EXPECT_EQ(heard(), (QStringList{"object", "children"}));
  // What was heard is cleared, so the list below holds the two count changes alone.
  forget();
  rows_->setValue(4);
  columns_->setValue(5);
  EXPECT_EQ(flames_.rows(), 4u);
  EXPECT_EQ(flames_.columns(), 5u);
  EXPECT_EQ(heard(), (QStringList{"object", "object"}));
  deactivate();
  EXPECT_TRUE(fileChanged());
  // The texture and both counts changed within one activation, so they make a single step, and one
  // undo brings back "PLANKS" with 2 rows and 3 columns.
  EXPECT_EQ(history().undoCount(), steps + 1);
  history().undo();
  EXPECT_EQ(flames_.texture(), planks_);
  EXPECT_EQ(flames_.rows(), 2u);
  EXPECT_EQ(comboOf(*texture_).currentText(), "PLANKS") << "the undo re-reads the dialog";
  EXPECT_EQ(columns_->value(), 3);
}

TEST_F(FrameTextureDialog, NoTextureIsRefusedByTheRunTimeAndTheTextureShowsAgain) {
  ASSERT_TRUE(open());
  // The pick does reach the run time, which refuses it; the combo then has to return to "PLANKS"
  // by itself, without an announcement.
  pick(*texture_, "<null>");
  EXPECT_EQ(flames_.texture(), planks_);
  EXPECT_EQ(comboOf(*texture_).currentText(), "PLANKS");
  EXPECT_EQ(heard(), QStringList());
}

TEST_F(FrameTextureDialog, AReadOnlyDialogDisablesTheTextureAndTheCounts) {
  ASSERT_TRUE(open(true));
  ASSERT_TRUE(dialog_->readOnly());
  EXPECT_FALSE(comboOf(*texture_).isEnabled());
  EXPECT_FALSE(rows_->isEnabled());
  EXPECT_FALSE(columns_->isEnabled());
}

}  // namespace
}  // namespace JDataTest
