// The table behind an effect combo: each entry an engine enumeration value, the text the combo lists and the
// tooltip the combo takes while the entry is current.
#pragma once

#include <QtCore/QString>

class QComboBox;

struct FxComboEntry {
  unsigned int value;
  const char* text;
  const char* tooltip;
};

class FxComboTable {
 public:
  template <int count>
  explicit FxComboTable(const FxComboEntry (&entries)[count]) : entries_(entries), count_(count) {}

  // Lists the texts in table order.
  void fill(QComboBox& combo) const;
  // The entry of the value or of the text, or null.
  const FxComboEntry* byValue(unsigned int value) const;
  const FxComboEntry* byText(const QString& text) const;
  // The value of the combo's current text, 0 when no entry has it.
  unsigned int selection(const QComboBox& combo) const;
  // Makes the value's entry current with its tooltip; false, changing nothing, when the table lacks it.
  bool select(QComboBox& combo, unsigned int value) const;

 private:
  const FxComboEntry* entries_;
  int count_;
};
