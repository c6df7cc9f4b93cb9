/*
 * Ties a line edit to two step buttons and turns its text into a valid number. show() writes a
 * value and remembers it in shown_, the fallback when the text is invalid. Both step() and take()
 * ask typed() first, so an edit the user has just made counts before the remembered value.
 */
#include "gridsnap/preset_field.h"

#include <QtCore/QLocale>
#include <QtGui/QDoubleValidator>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <cmath>

#include "jemanager/prompter.h"

namespace JEditor {

namespace {

constexpr int kDecimals = 6;

// Six significant digits hide float noise, so 0.1f reads "0.1"; 1000000 reads "1e+06", which
// typed() can parse.
QString numberText(float value) { return QString::number(static_cast<double>(value), 'g', kDecimals); }

}  // namespace

// The button handlers capture this, so the object must stay at its address while the buttons can
// be clicked.
PresetField::PresetField(QLineEdit* edit, QPushButton* lower, QPushButton* higher, PresetKind kind, float most,
                         const QString& what)
    : edit_(edit), kind_(kind), most_(most), what_(what) {
  // The validator lets through 0 and unfinished text such as an empty field, so typed() checks
  // again. Its C locale matches the decimal point that numberText() writes.
  auto* validator = new QDoubleValidator(0.0, static_cast<double>(most), kDecimals, edit);
  validator->setLocale(QLocale::c());
  validator->setNotation(QDoubleValidator::StandardNotation);
  edit->setValidator(validator);
  QObject::connect(lower, &QPushButton::clicked, edit, [this] { step(false); });
  QObject::connect(higher, &QPushButton::clicked, edit, [this] { step(true); });
}

void PresetField::show(float value) {
  shown_ = value;
  edit_->setText(numberText(value));
}

// 0 can mark failure because it is never a valid value.
float PresetField::typed() const {
  bool ok = false;
  const float value = QLocale::c().toFloat(edit_->text().trimmed(), &ok);
  return ok && std::isfinite(value) && value > 0.0f && value <= most_ ? value : 0.0f;
}

// With invalid text the step starts from shown_, without a warning.
void PresetField::step(bool up) {
  const float value = typed();
  const float current = value > 0.0f ? value : shown_;
  show(up ? higherPreset(kind_, current) : lowerPreset(kind_, current));
}

float PresetField::take() {
  const float value = typed();
  if (value > 0.0f) return value;
  Prompter::Message message;
  message.kind = Prompter::Kind::Warning;
  message.parent = edit_->window();
  message.caption = QStringLiteral("Grid and Snap");
  // The four-argument arg() fills all places in one pass, so a "%2" typed by the user is not
  // replaced.
  message.text = QStringLiteral("'%1' is not a valid %2: it must be a number greater than 0 and at most %3. The %2 "
                                "stays %4.")
                     .arg(edit_->text(), what_, numberText(most_), numberText(shown_));
  Prompter::current().message(message);
  // Puts the valid number back in place of the rejected text.
  show(shown_);
  return shown_;
}

}  // namespace JEditor
