/*
 * Adds an alpha slider and spin box to the RGB picker. The two controls keep each other in step,
 * and the alpha is read from the spin box, both for value() and as the start of the colour dialog.
 * Code that changes several controls at once calls setReady(false) first and then signals the
 * finished colour itself.
 */
#include "jewidgets/rgba_picker.h"

#include "jemanager/prompter.h"
#include "ui_rgba_picker.h"

RGBAPicker::RGBAPicker(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : RGBPicker(parent, name ? name : "RGBAPicker", flags, true) {
  setWindowTitle(QStringLiteral("RGBAPicker"));
  form_->spinAlpha_->setLocale(QLocale::c());
  // These two links cannot loop, since Qt emits valueChanged only on a real change. They are made
  // first so that a slider move has reached the spin box before spinSlideValueChanged runs.
  connect(form_->sliderAlpha_, &QSlider::valueChanged, form_->spinAlpha_, &QSpinBox::setValue);
  connect(form_->spinAlpha_, &QSpinBox::valueChanged, form_->sliderAlpha_, &QSlider::setValue);
  connect(form_->sliderAlpha_, &QSlider::valueChanged, this, &RGBAPicker::spinSlideValueChanged);
  connect(form_->spinAlpha_, &QSpinBox::valueChanged, this, &RGBAPicker::spinSlideValueChanged);
}

Maths::Color4b RGBAPicker::value() const {
  Maths::Color4b colour = RGBPicker::value();
  colour.alpha(static_cast<unsigned int>(form_->spinAlpha_->value()));
  return colour;
}

void RGBAPicker::setValue(Maths::Color4b value) {
  // Setting the colour already shown ends here, so a listener that hands the value back causes no
  // second signal.
  if (value.value() == this->value().value()) return;
  setReady(false);
  form_->spinAlpha_->setValue(static_cast<int>(value.alpha()));
  setVal(value);
  emit valueChanged(value);
}

void RGBAPicker::setEnabled(bool enabled) {
  RGBPicker::setEnabled(enabled);
  form_->spinAlpha_->setEnabled(enabled);
  form_->sliderAlpha_->setEnabled(enabled);
}

void RGBAPicker::colorPickerClicked() {
  QColor start = qcVal();
  start.setAlpha(form_->spinAlpha_->value());
  JEditor::Prompter::ColourChoice choice;
  choice.parent = this;
  choice.initial = start;
  choice.alpha = true;
  choice.name = QStringLiteral("RGBAColorPicker");
  const QColor chosen = JEditor::Prompter::current().colour(choice);
  // An invalid colour counts as no choice, and picking the starting colour again is no change.
  if (!chosen.isValid() || chosen.rgba() == start.rgba()) return;
  // One signal for the colour chosen, none for the rows it passes through.
  setReady(false);
  setQCVal(QColor(chosen.red(), chosen.green(), chosen.blue()));
  form_->spinAlpha_->setValue(chosen.alpha());
  setReady(true);
  emit valueChanged(value());
}
