// The fx class sequence's dialog over the sample database with the fx fixture ("burst": "spark" then
// "smoke"): its one tab and rows; Add and a class appending one entry of a second's life, Add then Remove
// touching nothing, Add then another row refused as incomplete; Up on the middle row of three; the kind's
// question answered No and Yes; a stored entry without a valid class getting its class in place and removed
// from the sequence; the entry's lifetime, variation and distribution written beyond the tolerance; a stored
// entry's class never made invalid, and its class chooser opening the class's own dialog; a re-read dropping a
// new row, and a first entry without a class leaving the kind; opening writing nothing; a read-only dialog's
// list alone usable.
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "environment_dialog_support.h"
#include "fx_dialog_support.h"
#include "fx_sequence/fxcseq_builder.h"
#include "instance_dialog_support.h"
#include "jejwidgets/class_combo.h"
#include "jewidgets/float_scaled_slider.h"
#include "jewidgets/fx_dist_combo.h"

namespace JDataTest {
namespace {

// Drives the sequence page through its widgets and compares the list rows, the entries stored in
// burst() and the signals the page announced. The fixture opens the scene and the dialog of
// burst() and keeps the page pointer, in which the accessors look widgets up by object name. Tests
// that change burst() directly while the dialog is open call tool()->onObjectChanged before they
// read the rows again. A new row lives in the list alone until a class is picked, so many checks
// pair rowsOf, the view, with usesOf, the stored data.
QStringList rowsOf(const QListWidget& list) {
  QStringList texts;
  for (int row = 0; row < list.count(); ++row) texts.append(list.item(row)->text());
  return texts;
}

// The classes' names and lives of the sequence's entries, "<invalid>" for an entry without a class.
QStringList usesOf(const J::FxClassSequence& sequence) {
  QStringList uses;
  for (unsigned int position = 0; position < sequence.size(); ++position) {
    const J::FxClassUse use = sequence.at(position);
    // An entry without a class still yields a text, so the index in the result stays equal to the
    // position in the sequence. The name is asked for after valid() has answered yes.
    const QString name = use.fxClass.valid() ? QString::fromUtf8(static_cast<const char*>(use.fxClass.name()))
                                             : QStringLiteral("<invalid>");
    // The default number format drops trailing zeros, so a life of 2 with a variation of 0.5 reads
    // "spark 2 0.5 uniform". A distribution other than kGaussian is written as "uniform".
    uses.append(QStringLiteral("%1 %2 %3 %4")
                    .arg(name)
                    .arg(double(use.life))
                    .arg(double(use.lifeRange))
                    .arg(use.lifeDistribution == J::FxClass::kGaussian ? "gaussian" : "uniform"));
  }
  return uses;
}

class FxSequenceDialog : public FxDialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(FxDialogTest::SetUp());
    // A skip raised in the base SetUp returns from that function alone, and
    // ASSERT_NO_FATAL_FAILURE does not catch it. Without this check the scene would be opened in a
    // test already marked as skipped.
    if (IsSkipped()) return;
    ASSERT_TRUE(openFxScene());
    ASSERT_NO_FATAL_FAILURE(openPage(burst()));
  }

  // Rebinds both dialog_ and page_, so a test may close the first dialog and call this again. It
  // returns void because the ASSERT macros need that; callers wrap it in ASSERT_NO_FATAL_FAILURE
  // to stop when it fails.
  void openPage(const J::FxClassSequence& sequence) {
    dialog_ = open(sequence);
    ASSERT_NE(dialog_, nullptr);
    page_ = page<QWidget>(*dialog_, "FXCSeqPPImpl");
    ASSERT_NE(page_, nullptr);
    activate(*dialog_);
  }

  // This and the accessors below search page_ at each call and cache nothing, so they follow page_
  // when a test points it at another dialog.
  QListWidget& list() { return *widget<QListWidget>(*page_, "listClasses_"); }
  QPushButton& button(const char* name) { return *widget<QPushButton>(*page_, name); }
  ClassCombo& classes() { return *widget<ClassCombo>(*page_, "comboFxClass_"); }
  QComboBox& types() { return *widget<QComboBox>(*page_, "comboFxClassType_"); }
  FloatScaledSlider& slider(const char* name) { return *widget<FloatScaledSlider>(*page_, name); }
  FXDistCombo& distribution() { return *widget<FXDistCombo>(*page_, "comboLifeDist_"); }
  // The user's click on the row.
  void chooseRow(int row) { list().setCurrentRow(row); }
  // Which of Add, Remove, Move Up and Move Down are enabled, as "ARUD" with a dash for a disabled one.
  QString buttons() {
    QString states;
    // The pair type is spelled out in the first element because a nested brace list gives the
    // compiler no type to deduce; the other elements convert to it. The order here fixes the
    // letter order, so "AR-D" means that Up alone is disabled.
    for (const auto& [name, letter] : {std::pair<const char*, char>{"btnAdd_", 'A'}, {"btnRemove_", 'R'},
                                       {"btnUp_", 'U'}, {"btnDown_", 'D'}}) {
      states.append(button(name).isEnabled() ? QLatin1Char(letter) : QLatin1Char('-'));
    }
    return states;
  }

  JEditor::JPropsDlg* dialog_ = nullptr;
  // The root for the widget accessors. The read-only test points it at a second dialog while
  // dialog_ keeps the first.
  QWidget* page_ = nullptr;
};

TEST_F(FxSequenceDialog, IsOneTabListingTheEntriesWithNoRowChosen) {
  EXPECT_EQ(dialog_->objectName(), "FXCSeqPropDlg");
  EXPECT_EQ(dialog_->windowTitle(), "FxClassSequence burst - properties");
  EXPECT_EQ(tabLabels(*dialog_), QStringList{"FxClassSequence"});
  EXPECT_EQ(entries(types()), QStringList{"FxClassParticle"});
  EXPECT_EQ(types().currentText(), "FxClassParticle");
  EXPECT_EQ(rowsOf(list()), (QStringList{"spark", "smoke"}));
  EXPECT_EQ(list().currentRow(), -1);
  EXPECT_EQ(buttons(), "A---");
  EXPECT_FALSE(comboOf(classes()).isEnabled());
  // The chooser sorts smoke before spark, while the list above keeps the order of the sequence,
  // spark before smoke.
  EXPECT_EQ(entries(classes()), (QStringList{"<null>", "<unnamed>", "smoke", "spark"}));

  // With two entries each row is an end of the list: row 0 cannot go up and row 1 cannot go down.
  chooseRow(0);
  EXPECT_EQ(buttons(), "AR-D");
  EXPECT_EQ(shownObject(classes()), "spark");
  EXPECT_EQ(shownValue(slider("fssLife_")), "2");
  EXPECT_EQ(shownValue(slider("fssLifeDelta_")), "0.5");
  chooseRow(1);
  EXPECT_EQ(buttons(), "ARU-");
}

TEST_F(FxSequenceDialog, AddAndAClassAppendOneEntryOfASecondsLife) {
  Announcements announced(*page_);
  // Add makes a row in the list and leaves the sequence alone. Add itself is disabled until the
  // row has a class, so two unfinished rows cannot pile up this way.
  click(button("btnAdd_"));
  EXPECT_EQ(rowsOf(list()), (QStringList{"spark", "smoke", "<undefined>"}));
  EXPECT_EQ(list().currentRow(), 2);
  EXPECT_EQ(buttons(), "-R--") << "an incomplete row";
  EXPECT_FALSE(slider("fssLife_").isEnabled());
  // The disabled slider already shows the life of 1 with which the entry is stored once a class is
  // picked.
  EXPECT_EQ(shownValue(slider("fssLife_")), "1");
  EXPECT_EQ(usesOf(burst()).size(), 2) << "nothing stored yet";

  // The first valid class completes the row and appends the entry with life 1, variation 0 and
  // uniform distribution. That one pick announces both "object" and "children", since the sequence
  // now refers to one more class.
  pick(classes(), "spark");
  EXPECT_EQ(usesOf(burst()), (QStringList{"spark 2 0.5 uniform", "smoke 3 0 uniform", "spark 1 0 uniform"}));
  EXPECT_EQ(announced.heard, (QStringList{"object", "children"}));
  EXPECT_EQ(rowsOf(list()), (QStringList{"spark", "smoke", "spark"}));
  EXPECT_EQ(buttons(), "ARU-");
  EXPECT_TRUE(slider("fssLife_").isEnabled());
}

TEST_F(FxSequenceDialog, AddThenRemoveTouchesNothing) {
  const Utils::Ref<JEditor::JObjectData> before = snapshotOf(burst());
  Announcements announced(*page_);
  click(button("btnAdd_"));
  // Picking "<null>" on a new row leaves it without a class, so Remove has a list row to drop and
  // no stored entry to delete.
  pick(classes(), "<null>");
  click(button("btnRemove_"));
  EXPECT_EQ(rowsOf(list()), (QStringList{"spark", "smoke"}));
  EXPECT_TRUE(sameSnapshot(*before, burst()));
  EXPECT_EQ(announced.heard, QStringList());
}

TEST_F(FxSequenceDialog, AnIncompleteRowCannotBeLeft) {
  click(button("btnAdd_"));
  // The choice of row 0 is undone: the message appears and the current row is again 2, the
  // unfinished one.
  chooseRow(0);
  EXPECT_EQ(lastMessage(), "Incomplete sequence item / Please set the FxClass for the new item to a valid value, "
                           "or remove the item.");
  EXPECT_EQ(list().currentRow(), 2);
  EXPECT_EQ(usesOf(burst()).size(), 2);
}

TEST_F(FxSequenceDialog, UpOnTheMiddleRowOfThreeSwapsTheFirstTwoAndFollowsTheEntry) {
  // The third entry repeats spark with a life of 5, so the two spark entries can be told apart in
  // usesOf even though their rows read the same. A result of 0 means that the entry was added.
  ASSERT_EQ(burst().add(J::FxClassUse(J::FxClassParticle::find("spark"), 5.0f)), 0u);
  tool()->onObjectChanged(burst());
  ASSERT_EQ(rowsOf(list()), (QStringList{"spark", "smoke", "spark"}));
  Announcements announced(*page_);
  chooseRow(1);
  // Positions 0 and 1 trade places with all their values: spark 2 0.5 and smoke 3 0 become smoke 3
  // 0 and spark 2 0.5, while spark 5 stays at position 2.
  click(button("btnUp_"));
  EXPECT_EQ(usesOf(burst()), (QStringList{"smoke 3 0 uniform", "spark 2 0.5 uniform", "spark 5 0 uniform"}));
  EXPECT_EQ(rowsOf(list()), (QStringList{"smoke", "spark", "spark"}));
  // The choice moves with the entry from row 1 to row 0, so the class chooser still shows smoke
  // and Up is now disabled.
  EXPECT_EQ(list().currentRow(), 0);
  EXPECT_EQ(shownObject(classes()), "smoke");
  EXPECT_EQ(buttons(), "AR-D");
  // A reorder is announced as "object" alone, unlike a change of class, which adds "children".
  EXPECT_EQ(announced.heard, QStringList{"object"});

  chooseRow(2);
  EXPECT_EQ(buttons(), "ARU-") << "the last row never moves down";
  // Down is disabled here, so the click adds nothing to the one announcement left from Up.
  click(button("btnDown_"));
  EXPECT_EQ(announced.heard, QStringList{"object"});
}

TEST_F(FxSequenceDialog, ChangingTheKindAsksFirstNoKeepsEverythingYesEmptiesTheSequence) {
  // The system knows one kind: the test offers a second one as another kind would be.
  types().addItem(QStringLiteral("FxClassOther"));
  Announcements announced(*page_);
  // Questions are counted from this base, so earlier prompts do not matter.
  const size_t asked = prompter_->questions().size();

  // The answer must be set before the pick, because the question is asked while the pick is
  // handled. Button 1 is No and button 0 is Yes.
  prompter_->answerButton(1);
  pick(types(), "FxClassOther");
  EXPECT_EQ(lastMessage(), "Change FxClassSequence type ? / Changing the type will clear all items in  thecurrent "
                           "sequence. Proceed ?");
  // After No the chooser returns to the old kind, so the page does not show a kind that the stored
  // entries do not have.
  EXPECT_EQ(types().currentText(), "FxClassParticle");
  EXPECT_EQ(usesOf(burst()).size(), 2);
  EXPECT_EQ(announced.heard, QStringList());

  prompter_->answerButton(0);
  pick(types(), "FxClassOther");
  EXPECT_EQ(prompter_->questions().size(), asked + 2);
  EXPECT_EQ(burst().size(), 0u);
  EXPECT_EQ(announced.heard, (QStringList{"object", "children"}));
  EXPECT_EQ(rowsOf(list()), QStringList());
  EXPECT_EQ(types().currentText(), "FxClassOther");

  // Yes has already emptied the sequence, so going back has nothing to clear and the count stays
  // at asked + 2.
  pick(types(), "FxClassParticle");
  EXPECT_EQ(prompter_->questions().size(), asked + 2) << "an empty list asks nothing";
  EXPECT_EQ(types().currentText(), "FxClassParticle");
}

TEST_F(FxSequenceDialog, AStoredEntryWithoutAClassGetsItInPlaceAndRemoveTakesItFromTheSequence) {
  // The two entries without a class differ in life, 2.5 against 4, which shows below which of them
  // was completed and which removed.
  ASSERT_EQ(burst().add(J::FxClassUse(J::FxClass(), 2.5f, 0.25f, J::FxClass::kGaussian)), 0u);
  ASSERT_EQ(burst().add(J::FxClassUse(J::FxClass(), 4.0f)), 0u);
  tool()->onObjectChanged(burst());
  ASSERT_EQ(rowsOf(list()), (QStringList{"spark", "smoke", "<undefined>", "<undefined>"}));
  EXPECT_EQ(types().currentText(), "FxClassParticle");
  Announcements announced(*page_);

  chooseRow(2);
  // A stored entry without a class gets the same buttons as a new row: Remove is the one action
  // offered until a class is picked.
  EXPECT_EQ(buttons(), "-R--") << "incomplete";
  EXPECT_EQ(shownValue(slider("fssLife_")), "2.5");
  // The entry keeps its own 2.5, 0.25 and gaussian. Had it been treated as a new row, a fifth
  // entry with life 1 would have been appended.
  pick(classes(), "smoke");
  EXPECT_EQ(usesOf(burst()), (QStringList{"spark 2 0.5 uniform", "smoke 3 0 uniform", "smoke 2.5 0.25 gaussian",
                                          "<invalid> 4 0 uniform"}))
      << "set in place, nothing appended";
  EXPECT_EQ(rowsOf(list()), (QStringList{"spark", "smoke", "smoke", "<undefined>"}));
  EXPECT_EQ(announced.heard, (QStringList{"object", "children"}));

  announced.heard.clear();
  // Row 2 has its class now, so it can be left. Row 3 still has none but is stored, so its removal
  // changes the sequence and is announced, unlike the removal of a new row.
  chooseRow(3);
  click(button("btnRemove_"));
  EXPECT_EQ(usesOf(burst()), (QStringList{"spark 2 0.5 uniform", "smoke 3 0 uniform", "smoke 2.5 0.25 gaussian"}));
  EXPECT_EQ(rowsOf(list()), (QStringList{"spark", "smoke", "smoke"}));
  EXPECT_EQ(announced.heard, (QStringList{"object", "children"}));
  EXPECT_EQ(list().currentRow(), 2) << "the row above is chosen";
  EXPECT_EQ(buttons(), "ARU-");
}

TEST_F(FxSequenceDialog, AReReadDropsANewRowAndAFirstEntryWithoutAClassKeepsTheKind) {
  click(button("btnAdd_"));
  ASSERT_EQ(list().count(), 3);
  // The re-read fills the list from the stored entries, which do not include the new row, and
  // leaves no row chosen.
  tool()->onObjectChanged(burst());
  EXPECT_EQ(rowsOf(list()), (QStringList{"spark", "smoke"}));
  EXPECT_EQ(buttons(), "A---");
  const size_t asked = prompter_->questions().size();
  chooseRow(0);
  EXPECT_EQ(prompter_->questions().size(), asked) << "no incomplete row is left to hold the choice back";
  EXPECT_EQ(shownObject(classes()), "spark");

  types().addItem(QStringLiteral("FxClassOther"));
  // The kind is set to one that no stored entry has, so a re-read that put the chooser back would
  // show.
  types().setCurrentIndex(1);
  ASSERT_EQ(burst().set(0, J::FxClassUse(J::FxClass(), 2.0f)), 0u);
  tool()->onObjectChanged(burst());
  EXPECT_EQ(types().currentText(), "FxClassOther") << "an entry 0 without a class says nothing of the kind";
  EXPECT_EQ(rowsOf(list()), (QStringList{"<undefined>", "smoke"}));
}

TEST_F(FxSequenceDialog, TheEntrysLifeVariationAndDistributionAreWrittenBeyondTheTolerance) {
  Announcements announced(*page_);
  chooseRow(0);
  // The stored life is 2 and the difference of 0.0005 is below the tolerance, so nothing is
  // written. The 4 typed next differs by 2 and is.
  typeValue(slider("fssLife_"), "2.0005");
  EXPECT_EQ(announced.heard, QStringList()) << "within 0.001";
  typeValue(slider("fssLife_"), "4");
  typeValue(slider("fssLifeDelta_"), "1.5");
  pick(distribution(), "gaussian");
  EXPECT_EQ(usesOf(burst()), (QStringList{"spark 4 1.5 gaussian", "smoke 3 0 uniform"}));
  // Three writes give three "object" announcements and no "children", because the entry still uses
  // the same class.
  EXPECT_EQ(announced.heard, (QStringList{"object", "object", "object"}));
  pick(distribution(), "gaussian");
  EXPECT_EQ(announced.heard.size(), 3) << "the stored distribution again";
}

TEST_F(FxSequenceDialog, AStoredEntrysClassIsNeverMadeInvalid) {
  Announcements announced(*page_);
  chooseRow(1);
  // On a new row "<null>" is accepted; on an entry that already has a class it is refused with a
  // message, and the chooser goes back to smoke.
  pick(classes(), "<null>");
  EXPECT_EQ(lastMessage(), "Invalid FxClass / You cannot make the FxClass invalid for this item.");
  EXPECT_EQ(shownObject(classes()), "smoke");
  pick(classes(), "smoke");
  EXPECT_EQ(usesOf(burst()), (QStringList{"spark 2 0.5 uniform", "smoke 3 0 uniform"}));
  EXPECT_EQ(announced.heard, QStringList());
  // Another valid class replaces smoke in place: the entry keeps its life of 3 and its position,
  // and its row text follows.
  pick(classes(), "spark");
  EXPECT_EQ(usesOf(burst()), (QStringList{"spark 2 0.5 uniform", "spark 3 0 uniform"}));
  EXPECT_EQ(rowsOf(list()), (QStringList{"spark", "spark"}));
  EXPECT_EQ(announced.heard, (QStringList{"object", "children"}));
}

TEST_F(FxSequenceDialog, TheClassChoosersPropertiesOpenTheChosenClasssOwnDialog) {
  chooseRow(0);
  auto* properties = classes().findChild<QPushButton*>(QStringLiteral("btnProps_"));
  ASSERT_NE(properties, nullptr);
  ASSERT_TRUE(properties->isEnabled());
  click(*properties);
  const J::FxClassParticle spark = J::FxClassParticle::find("spark");
  JEditor::JPropsDlg* shown = nullptr;
  // The dialog of burst() is open as well, so the right one is found by the object it shows.
  for (JEditor::JPropsDlg* dialog : openDialogs()) {
    if (dialog->object() == spark) shown = dialog;
  }
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->objectName(), "FXCPPropDlg");
}

TEST_F(FxSequenceDialog, OpeningChoosingRowsAndReReadingWriteNothing) {
  // The dialog is closed first, so the entry added below is already stored when the page reads the
  // sequence for the first time. That entry has neither a class nor a life.
  dialog_->close();
  settle();
  ASSERT_EQ(burst().add(J::FxClassUse(J::FxClass(), 0.0f)), 0u);
  const Utils::Ref<JEditor::JObjectData> before = snapshotOf(burst());
  const int steps = history().undoCount();
  ASSERT_NO_FATAL_FAILURE(openPage(burst()));
  QSignalSpy announced(dialog_, &JEditor::JPropsDlg::objectChanged);
  for (int row : {0, 1, 2}) {
    chooseRow(row);
    tool()->onObjectChanged(burst());
  }
  // The dialog is deactivated before the comparison, so a write made on leaving it would be caught
  // too. Snapshot, signal count and undo steps must all be unchanged.
  deactivate();
  EXPECT_TRUE(sameSnapshot(*before, burst()));
  EXPECT_EQ(announced.count(), 0);
  EXPECT_EQ(history().undoCount(), steps);
}

TEST_F(FxSequenceDialog, AReadOnlyDialogLeavesOnlyTheListUsable) {
  // This dialog comes straight from the builder and belongs to the test, which destroys it at the
  // end of its body.
  std::unique_ptr<JEditor::JPropsDlg> readOnly(
      JEditor::FXCSeqBuilder::instance().createPropertiesDialog(burst(), nullptr, false, true));
  ASSERT_NE(readOnly, nullptr);
  page_ = page<QWidget>(*readOnly, "FXCSeqPPImpl");
  ASSERT_NE(page_, nullptr);
  EXPECT_FALSE(types().isEnabled());
  // Row -1 means no choice, where an editable dialog still offers Add; here the buttons read
  // "----" for it too.
  for (int row : {-1, 0, 1}) {
    SCOPED_TRACE(row);
    chooseRow(row);
    EXPECT_TRUE(list().isEnabled());
    EXPECT_EQ(buttons(), "----");
    EXPECT_FALSE(comboOf(classes()).isEnabled());
    EXPECT_FALSE(slider("fssLife_").isEnabled());
    EXPECT_FALSE(distribution().isEnabled());
  }
  // The loop ends on row 1, so the disabled editors show smoke and its life of 3: the choice still
  // fills them.
  EXPECT_EQ(shownObject(classes()), "smoke");
  EXPECT_EQ(shownValue(slider("fssLife_")), "3");
}

}  // namespace
}  // namespace JDataTest
