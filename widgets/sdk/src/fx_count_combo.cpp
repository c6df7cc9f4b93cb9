/*
 * Offers the loop count types as a combo over a fixed table. Values from code enter through
 * setSelection, and the user's choices leave as selectionChanged.
 */
#include "jewidgets/fx_count_combo.h"

#include "fx_combo_table.h"

namespace {

const FxComboEntry kEntries[] = {
    {J::FxClass::loopCountType(0), "count", "'count' - Change value <count> times during the atom's lifetime"},
    {J::FxClass::loopCountType(1), "frequency", "'frequency' - Change value <count> times per second"},
};

// Keeps a pointer to kEntries, which must therefore live as long as the table.
const FxComboTable theTable(kEntries);

}  // namespace

FXCountCombo::FXCountCombo(QWidget* parent, const char* name) : QComboBox(parent) {
  if (name) setObjectName(QString::fromUtf8(name));
  setEditable(false);
  // Qt sends textActivated for user choices only, so neither filling nor setSelection emits
  // selectionChanged.
  connect(this, &QComboBox::textActivated, this, &FXCountCombo::onActivated);
  theTable.fill(*this);
}

J::FxClass::loopCountType FXCountCombo::selection() const { return J::FxClass::loopCountType(theTable.selection(*this)); }

void FXCountCombo::setSelection(J::FxClass::loopCountType value) { theTable.select(*this, value); }

// Also runs when the user picks the current entry again, so receivers can get the same value
// twice.
void FXCountCombo::onActivated(const QString& text) {
  const FxComboEntry* entry = theTable.byText(text);
  if (!entry) return;
  setToolTip(QString::fromUtf8(entry->tooltip));
  emit selectionChanged(J::FxClass::loopCountType(entry->value));
}
