/*
 * Offers the loop interpolation types as a combo whose texts, values and tooltips come from one
 * fixed table. Choices by the user are looked up by text and emitted as enumeration values.
 */
#include "jewidgets/fx_interp_combo.h"

#include "fx_combo_table.h"

namespace {

// The order here is the order of the rows; a new type needs only a new entry, as the table takes
// its count from the array.
const FxComboEntry kEntries[] = {
    {J::FxClass::loopInterpType(0), "sawtooth", "'sawtooth' - Change value from start-to-end on each count"},
    {J::FxClass::loopInterpType(1), "triangle", "'triangle' - Change value from start-to-end on odd counts,from end-to-start on even counts "},
    {J::FxClass::loopInterpType(2), "random", "'random' - Choose a random value in the start/end range on each change"},
};

const FxComboTable theTable(kEntries);

}  // namespace

FXInterpCombo::FXInterpCombo(QWidget* parent, const char* name) : QComboBox(parent) {
  if (name) setObjectName(QString::fromUtf8(name));
  setEditable(false);
  connect(this, &QComboBox::textActivated, this, &FXInterpCombo::onActivated);
  theTable.fill(*this);
}

// Derived from the current text on each call, so there is no stored copy to keep in step.
J::FxClass::loopInterpType FXInterpCombo::selection() const { return J::FxClass::loopInterpType(theTable.selection(*this)); }

void FXInterpCombo::setSelection(J::FxClass::loopInterpType value) { theTable.select(*this, value); }

void FXInterpCombo::onActivated(const QString& text) {
  const FxComboEntry* entry = theTable.byText(text);
  if (!entry) return;
  setToolTip(QString::fromUtf8(entry->tooltip));
  emit selectionChanged(J::FxClass::loopInterpType(entry->value));
}
