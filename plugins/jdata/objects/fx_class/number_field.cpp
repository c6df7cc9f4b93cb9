/*
 * Converts between a field's text and its float and reports refused values.
 */
#include "fx_class/number_field.h"

#include <QtGui/QValidator>
#include <QtWidgets/QLineEdit>

#include "jewidgets/msg_j_bad_value.h"

namespace JEditor {

QDoubleValidator* numberValidator(QLineEdit& field, double bottom) {
  auto* validator = new QDoubleValidator(&field);
  validator->setLocale(QLocale::c());
  validator->setBottom(bottom);
  field.setValidator(validator);
  return validator;
}

// A stored 1234567 shows as 1.23457e+06, so the text may carry less than the stored value.
QString numberText(float value) { return QString::number(double(value), 'g', 6); }

bool typedNumber(const QLineEdit& field, float& value) {
  QString text = field.text().trimmed();
  int position = 0;
  const QValidator* validator = field.validator();
  // Anything short of Acceptable is refused, also the intermediate texts that the validator
  // tolerates during typing, such as an empty one.
  if (validator && validator->validate(text, position) != QValidator::Acceptable) return false;
  bool isNumber = false;
  value = QLocale::c().toFloat(text, &isNumber);
  return isNumber;
}

void FieldRefusal::refuse(QWidget* page, const QString& itemName) {
  active_ = true;
  // The flag must be up before the message takes the focus.
  MsgJBadValue(page, itemName);
  active_ = false;
}

}  // namespace JEditor
