// The number fields of the fx-class pages: values shown and typed in the C locale whatever the user's, a
// typed text taken only when the field's validator accepts it, and the refusal of one that it does not.
#pragma once

#include <QtCore/QString>

#include <cmath>

#include "common/tolerance.h"
#include "jejwidgets/busy_mark.h"

class QDoubleValidator;
class QLineEdit;
class QWidget;

namespace JEditor {

// A validator over the C locale, from `bottom` up (no bound when left out), owned by the field.
QDoubleValidator* numberValidator(QLineEdit& field, double bottom = -HUGE_VAL);
// The value as the fields show it: six significant digits.
QString numberText(float value);
// The typed value; false for a text that the field's validator does not accept (no number, an empty field, a
// value beyond its bounds).
bool typedNumber(const QLineEdit& field, float& value);

// Whether the run time refused a write: the top bit of its result code.
inline bool refusedWrite(unsigned int result) { return (result & 0x80000000u) != 0; }

enum class TypedEdit { kUnchanged, kWritten, kRefused };

// Writes the field's typed value, times `toStored` in the stored unit, when it differs from the stored one by
// more than 0.001 of that unit. Refused: a text that the field's validator does not accept, or a write that
// the run time refuses.
template <class Stored, class Write>
TypedEdit commitTyped(const QLineEdit& field, Stored stored, Write write, float toStored = 1.0f) {
  float typed = 0.0f;
  if (!typedNumber(field, typed)) return TypedEdit::kRefused;
  const float value = typed * toStored;
  BusyMark busy;
  if (sameFloat(value, stored())) return TypedEdit::kUnchanged;
  return refusedWrite(write(value)) ? TypedEdit::kRefused : TypedEdit::kWritten;
}

// Tells the user that the value typed for the item was refused. The message takes the keyboard focus, and
// the field's losing it while the message shows is no edit: a page ignores its fields while `active`.
class FieldRefusal {
 public:
  bool active() const { return active_; }
  void refuse(QWidget* page, const QString& itemName);

 private:
  bool active_ = false;
};

}  // namespace JEditor
