/*
 * Offers the two distributions as a combo, translating between enumeration values and listed texts
 * through a fixed table.
 */
#include "jewidgets/fx_dist_combo.h"

#include "fx_combo_table.h"

namespace {

const FxComboEntry kEntries[] = {
    {J::FxClass::distribution(0), "uniform", "'uniform' - Pick each value in the range with equal probability"},
    {J::FxClass::distribution(1), "gaussian", "'gaussian' - Bell-curve distribution with standard distribution of <range>"},
};

const FxComboTable theTable(kEntries);

}  // namespace

FXDistCombo::FXDistCombo(QWidget* parent, const char* name) : QComboBox(parent) {
  if (name) setObjectName(QString::fromUtf8(name));
  setEditable(false);
  connect(this, &QComboBox::textActivated, this, &FXDistCombo::onActivated);
  // Qt makes the first added item current, so a new combo reads as uniform; its tooltip is set
  // only by a later selection.
  theTable.fill(*this);
}

J::FxClass::distribution FXDistCombo::selection() const { return J::FxClass::distribution(theTable.selection(*this)); }

// A value without an entry leaves the combo and its tooltip as they were.
void FXDistCombo::setSelection(J::FxClass::distribution value) { theTable.select(*this, value); }

void FXDistCombo::onActivated(const QString& text) {
  const FxComboEntry* entry = theTable.byText(text);
  if (!entry) return;
  // The user's choice bypasses select(), so the tooltip is updated here, before receivers hear of
  // the change.
  setToolTip(QString::fromUtf8(entry->tooltip));
  emit selectionChanged(J::FxClass::distribution(entry->value));
}
