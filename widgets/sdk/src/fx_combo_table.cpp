/*
 * Looks entries up by linear search, the first match winning, and links them to a combo by row
 * number and text.
 */
#include "fx_combo_table.h"

#include <QtWidgets/QComboBox>

// Call it on an empty combo: select() takes an entry's table index for its row.
void FxComboTable::fill(QComboBox& combo) const {
  for (int i = 0; i < count_; ++i) combo.addItem(QString::fromUtf8(entries_[i].text));
}

const FxComboEntry* FxComboTable::byValue(unsigned int value) const {
  for (int i = 0; i < count_; ++i) {
    if (entries_[i].value == value) return &entries_[i];
  }
  return nullptr;
}

const FxComboEntry* FxComboTable::byText(const QString& text) const {
  for (int i = 0; i < count_; ++i) {
    if (text == QString::fromUtf8(entries_[i].text)) return &entries_[i];
  }
  return nullptr;
}

// A result of 0 can also be a real entry's value, so it does not prove that nothing matched.
unsigned int FxComboTable::selection(const QComboBox& combo) const {
  const FxComboEntry* entry = byText(combo.currentText());
  return entry ? entry->value : 0;
}

bool FxComboTable::select(QComboBox& combo, unsigned int value) const {
  const FxComboEntry* entry = byValue(value);
  if (!entry) return false;
  // The pointer difference is the entry's index, 2 for the third entry.
  combo.setCurrentIndex(static_cast<int>(entry - entries_));
  combo.setToolTip(QString::fromUtf8(entry->tooltip));
  return true;
}
