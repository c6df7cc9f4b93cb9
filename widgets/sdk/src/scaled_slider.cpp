/*
 * Builds the scaled slider's form and wires its slider, scale buttons and edit field to the slots.
 * The form object is local: its widget pointers are copied to members, while the widgets
 * themselves belong to this widget as Qt children.
 */
#include "jewidgets/scaled_slider.h"

#include "jewidgets/focus_line_edit.h"
#include "ui_scaled_slider.h"

ScaledSlider::ScaledSlider(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  Ui::ScaledSlider form;
  form.setupUi(this);
  setObjectName(name ? QString::fromUtf8(name) : QStringLiteral("ScaledSlider"));
  ScaledSliderLayout = form.ScaledSliderLayout;
  lblMin_ = form.lblMin_;
  slider_ = form.slider_;
  lblMax_ = form.lblMax_;
  layoutScale_ = form.layoutScale_;
  btnScaleUp_ = form.btnScaleUp_;
  btnScaleDn_ = form.btnScaleDn_;
  edtValue_ = form.edtValue_;

  // During a drag with tracking on, Qt emits both signals, so onSliderChanged must bear being
  // called twice for one position.
  connect(slider_, &QSlider::sliderMoved, this, &ScaledSlider::onSliderChanged);
  connect(slider_, &QSlider::valueChanged, this, &ScaledSlider::onSliderChanged);
  connect(btnScaleUp_, &QPushButton::clicked, this, &ScaledSlider::onClickScaleUp);
  connect(btnScaleDn_, &QPushButton::clicked, this, &ScaledSlider::onClickScaleDn);
  connect(edtValue_, &FocusLineEdit::lostFocus, this, &ScaledSlider::onEdtLostFocus);
}

ScaledSlider::~ScaledSlider() = default;
