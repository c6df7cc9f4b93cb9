// The effect combos: their tables exactly, the silent setter, an unknown value, an entry picked with the keys;
// and the message of a refused value through the prompter.
#include "jewidgets/fx_count_combo.h"
#include "jewidgets/fx_dist_combo.h"
#include "jewidgets/fx_interp_combo.h"
#include "jewidgets/msg_j_bad_value.h"
#include "widget_test_support.h"

namespace {

// Runs three effect combos against their expected tables, and sends one refused-value message
// through a prompter. expectTable builds a combo, checks its fresh state, then sets the entries
// one after another, with a signal spy watching from the start so that an emission by a setter
// call shows at the end. It counts on the values of a table running 0, 1, 2 in row order. A second
// test covers the opposite case, a key press that must emit.
struct Entry {
  unsigned int value;
  const char* text;
  const char* tooltip;
};

// Each entry's text in order, and the tooltip the combo takes when the entry is set.
template <class Combo, class Enum>
void expectTable(const std::vector<Entry>& table) {
  Combo combo;
  QSignalSpy spy(&combo, &Combo::selectionChanged);
  // Asserted, since the loop below uses the table's index as the combo's row.
  ASSERT_EQ(combo.count(), static_cast<int>(table.size()));
  EXPECT_EQ(combo.currentText(), table[0].text);
  // A fresh combo already shows its first entry but has no tooltip; setting an entry, even entry
  // 0, brings it.
  EXPECT_EQ(combo.toolTip(), "");
  EXPECT_EQ(combo.selection(), Enum(0));
  EXPECT_FALSE(combo.isEditable());
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(combo.itemText(static_cast<int>(i)), table[i].text);
    combo.setSelection(Enum(table[i].value));
    EXPECT_EQ(combo.currentText(), table[i].text);
    EXPECT_EQ(combo.toolTip(), table[i].tooltip);
    EXPECT_EQ(combo.selection(), Enum(table[i].value));
  }
  // The table's size is the first value with no entry, 3 for a table of three. The text and
  // tooltip must still be those of the last entry set by the loop.
  combo.setSelection(Enum(table.size()));
  EXPECT_EQ(combo.currentText(), table.back().text);
  EXPECT_EQ(combo.toolTip(), table.back().tooltip);
  EXPECT_EQ(spy.count(), 0);
}

TEST(FxCombos, ListTheirTablesWithTheTooltips) {
  expectTable<FXInterpCombo, J::FxClass::loopInterpType>({
      {0, "sawtooth", "'sawtooth' - Change value from start-to-end on each count"},
      {1, "triangle", "'triangle' - Change value from start-to-end on odd counts,from end-to-start on even counts "},
      {2, "random", "'random' - Choose a random value in the start/end range on each change"},
  });
  expectTable<FXCountCombo, J::FxClass::loopCountType>({
      {0, "count", "'count' - Change value <count> times during the atom's lifetime"},
      {1, "frequency", "'frequency' - Change value <count> times per second"},
  });
  expectTable<FXDistCombo, J::FxClass::distribution>({
      {0, "uniform", "'uniform' - Pick each value in the range with equal probability"},
      {1, "gaussian", "'gaussian' - Bell-curve distribution with standard distribution of <range>"},
  });
}

TEST(FxCombos, AnEntryPickedWithTheKeysEmitsItsValue) {
  auto* combo = new FXCountCombo;
  WidgetsTest::Window window(combo);
  QSignalSpy spy(combo, &FXCountCombo::selectionChanged);
  combo->setFocus();
  // Down moves from row 0, "count", to row 1, "frequency".
  QTest::keyClick(combo, Qt::Key_Down);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).value<J::FxClass::loopCountType>(), J::FxClass::kFrequency);
  EXPECT_EQ(combo->toolTip(), "'frequency' - Change value <count> times per second");
  // Going back through the setter updates text and tooltip, while the spy stays at the one signal
  // from the key.
  combo->setSelection(J::FxClass::kCount);
  EXPECT_EQ(combo->currentText(), "count");
  EXPECT_EQ(combo->toolTip(), "'count' - Change value <count> times during the atom's lifetime");
  EXPECT_EQ(spy.count(), 1);
}

TEST(MsgJBadValue, NamesTheItemInAnInformationBox) {
  JEditor::ScriptedPrompter prompter;
  QWidget page;
  MsgJBadValue(&page, "Radius");
  // An empty name is not refused: it leaves two spaces in a row in the expected text.
  MsgJBadValue(&page, "");
  ASSERT_EQ(prompter.questions().size(), 2u);
  EXPECT_EQ(prompter.questions()[0].kind, JEditor::Prompter::Kind::Information);
  EXPECT_EQ(prompter.questions()[0].buttons, QStringList{"OK"});
  EXPECT_EQ(WidgetsTest::questionTexts(prompter),
            (QStringList{"Bad value for J item | You have entered an invalid value for Radius please reenter",
                         "Bad value for J item | You have entered an invalid value for  please reenter"}));
}

}  // namespace
