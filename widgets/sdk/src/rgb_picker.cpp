/*
 * Edits a colour through three rows of slider and spin box, shown as RGB or HSV, with a swatch
 * that opens a colour dialog. The spin boxes hold the colour and style_ says how to read them, so
 * the two must change together. ready_ is lowered while the code itself writes the rows, which
 * keeps half-written colours from reaching listeners. The style is either local to one picker or
 * shared by way of RGBPref, which every picker listens to.
 */
#include "jewidgets/rgb_picker.h"

#include <QtWidgets/QMenu>

#include <algorithm>

#include "jemanager/prompter.h"
#include "jewidgets/rgb_pref.h"
#include "ui_rgba_picker.h"

namespace {

// Qt counts hue in degrees from 0 to 359, while its saturation and value run to 255 like the RGB
// channels.
const int kHueMaximum = 359;
const int kByteMaximum = 255;

}  // namespace

RGBPicker::RGBPicker(QWidget* parent, const char* name, Qt::WindowFlags flags, bool alphaRow)
    : QWidget(parent, flags), form_(std::make_unique<Ui::RGBAPicker>()) {
  form_->setupUi(this);
  setObjectName(name ? QString::fromUtf8(name) : QStringLiteral("RGBPicker"));
  setWindowTitle(QStringLiteral("RGBPicker"));
  form_->bgPickerLayout->setAlignment(form_->gridPicker, Qt::AlignTop);
  // Done before the resize below, so that the minimum size no longer counts the alpha row.
  if (!alphaRow) removeAlphaRow();
  menuStyle_ = new QMenu(this);
  menuStyle_->setObjectName(QStringLiteral("menuStyle_"));
  menuStyle_->addActions(
      {form_->acRGBStyle_, form_->acHSVStyle_, form_->acRGBStyleGlobal_, form_->acHSVStyleGlobal_});
  resize(minimumSizeHint().expandedTo(alphaRow ? QSize(189, 135) : QSize(189, 112)));

  connectRow(form_->slider1_, form_->spin1_);
  connectRow(form_->slider2_, form_->spin2_);
  connectRow(form_->slider3_, form_->spin3_);
  connect(form_->btnSwatch_, &QPushButton::clicked, this, &RGBPicker::colorPickerClicked);
  connect(form_->btnStyle_, &QPushButton::clicked, this, &RGBPicker::styleClicked);
  connect(form_->grpAcStyle_, &QActionGroup::triggered, this, &RGBPicker::styleSelected);

  // The rows need a colour before _setStyle runs, because it reads the current one and writes it
  // back in the new style.
  setVal(Maths::Color4b(255, 255, 255));
  _setStyle(JEditor::RGBPref::instance().displayStyle(), true);
  connect(&JEditor::RGBPref::instance(), &JEditor::RGBPref::changedDisplayStyle, this, &RGBPicker::setStyle);
}

RGBPicker::~RGBPicker() = default;

void RGBPicker::removeAlphaRow() {
  delete form_->lblAlpha_;
  delete form_->sliderAlpha_;
  delete form_->spinAlpha_;
  delete form_->layoutAlpha_;
  // The form still holds these pointers after the deletes, so they are cleared to keep them from
  // dangling.
  form_->lblAlpha_ = nullptr;
  form_->sliderAlpha_ = nullptr;
  form_->spinAlpha_ = nullptr;
  form_->layoutAlpha_ = nullptr;
  form_->gridPicker->removeWidget(form_->btnSwatch_);
  // Places the swatch at row 1, column 2, spanning two rows and one column.
  form_->gridPicker->addWidget(form_->btnSwatch_, 1, 2, 2, 1);
}

// Slider and spin box drive each other; the loop ends because Qt emits valueChanged only when a
// value really changes.
void RGBPicker::connectRow(QSlider* slider, QSpinBox* spin) {
  spin->setLocale(QLocale::c());
  // Connected before spinSlideValueChanged: Qt calls slots in connection order, and that slot
  // reads the spin boxes, which must already have the slider's new value.
  connect(slider, &QSlider::valueChanged, spin, &QSpinBox::setValue);
  connect(spin, &QSpinBox::valueChanged, slider, &QSlider::setValue);
  connect(slider, &QSlider::valueChanged, this, &RGBPicker::spinSlideValueChanged);
  connect(spin, &QSpinBox::valueChanged, this, &RGBPicker::spinSlideValueChanged);
}

QString RGBPicker::title() const { return form_->bgPicker_->title(); }

void RGBPicker::setTitle(const QString& title) { form_->bgPicker_->setTitle(title); }

// The numbers are read according to style_: 240, 255, 255 is blue under HSV.
QColor RGBPicker::qcVal() const {
  const int first = form_->spin1_->value();
  const int second = form_->spin2_->value();
  const int third = form_->spin3_->value();
  return style_ == StyleHSV ? QColor::fromHsv(first, second, third) : QColor(first, second, third);
}

void RGBPicker::setQCVal(const QColor& colour) {
  if (style_ == StyleHSV) {
    // A grey has no hue: the toolkit gives it -1, the row shows 0.
    form_->spin1_->setValue(std::max(colour.hsvHue(), 0));
    form_->spin2_->setValue(colour.hsvSaturation());
    form_->spin3_->setValue(colour.value());
  } else {
    form_->spin1_->setValue(colour.red());
    form_->spin2_->setValue(colour.green());
    form_->spin3_->setValue(colour.blue());
  }
  // Set last, because each row written above may have recoloured the swatch from a mix of old and
  // new numbers.
  setButtonColor(colour);
}

Maths::Color4b RGBPicker::value() const {
  const QColor colour = qcVal();
  return Maths::Color4b(colour.red(), colour.green(), colour.blue());
}

// Shows a colour without emitting valueChanged; setValue adds the signal.
void RGBPicker::setVal(Maths::Color4b value) {
  ready_ = false;
  setQCVal(QColor(value.red(), value.green(), value.blue()));
  ready_ = true;
}

void RGBPicker::setValue(Maths::Color4b value) {
  // A colour equal to the one shown is dropped, so two pickers that feed each other come to rest.
  if (value.value() == this->value().value()) return;
  setVal(value);
  emit valueChanged(value);
}

void RGBPicker::setButtonColor(const QColor& colour) {
  QPalette palette = form_->btnSwatch_->palette();
  palette.setColor(QPalette::Button, colour);
  palette.setColor(QPalette::Window, colour);
  form_->btnSwatch_->setAutoFillBackground(true);
  form_->btnSwatch_->setPalette(palette);
}

// The swatch follows every change of a row, even while ready_ is down; only the signal is held
// back.
void RGBPicker::spinSlideValueChanged() {
  setButtonColor(qcVal());
  if (ready_) emit valueChanged(value());
}

void RGBPicker::_setStyle(RGBDisplayStyle style, bool global) {
  ready_ = false;
  applyingStyle_ = true;
  // Must be read before style_ changes, or the old numbers would be taken in the new style.
  const QColor colour = qcVal();
  style_ = style;
  const bool hsv = style == StyleHSV;
  form_->lbl1_->setText(hsv ? QStringLiteral("H") : QStringLiteral("R"));
  form_->lbl2_->setText(hsv ? QStringLiteral("S") : QStringLiteral("G"));
  form_->lbl3_->setText(hsv ? QStringLiteral("V") : QStringLiteral("B"));
  // The limits change before the colour is written back: magenta has hue 300, which a maximum of
  // 255 would cut short. The other two rows need no change, as they run to 255 in both styles.
  form_->slider1_->setMaximum(hsv ? kHueMaximum : kByteMaximum);
  form_->spin1_->setMaximum(hsv ? kHueMaximum : kByteMaximum);
  // The ticked action also shows whether the style came from the shared preference or was chosen
  // for this picker alone.
  QAction* checked = hsv ? (global ? form_->acHSVStyleGlobal_ : form_->acHSVStyle_)
                         : (global ? form_->acRGBStyleGlobal_ : form_->acRGBStyle_);
  checked->setChecked(true);
  setQCVal(colour);
  applyingStyle_ = false;
  ready_ = true;
}

// Receives the shared style from RGBPref and replaces a style chosen for this picker alone.
void RGBPicker::setStyle(RGBDisplayStyle style) { _setStyle(style, true); }

void RGBPicker::styleClicked() { menuStyle_->popup(form_->btnStyle_->mapToGlobal(QPoint(0, 0))); }

void RGBPicker::styleSelected(QAction* action) {
  // Ignores actions that arrive while _setStyle is still at work.
  if (applyingStyle_) return;
  if (action == form_->acHSVStyle_) {
    _setStyle(StyleHSV, false);
  } else if (action == form_->acRGBStyle_) {
    _setStyle(StyleRGB, false);
  } else {
    // The global actions do not touch this picker directly: RGBPref emits changedDisplayStyle when
    // its style changes, and that reaches setStyle in each picker.
    JEditor::RGBPref::instance().setDisplayStyle(action == form_->acHSVStyleGlobal_ ? StyleHSV : StyleRGB);
  }
}

void RGBPicker::colorPickerClicked() {
  const QColor start = qcVal();
  JEditor::Prompter::ColourChoice choice;
  choice.parent = this;
  choice.initial = start;
  choice.name = QStringLiteral("RGBColorPicker");
  const QColor chosen = JEditor::Prompter::current().colour(choice);
  // Compared as packed RGB because QColor's own equality also looks at the colour model, and start
  // is an HSV colour in the HSV style.
  if (!chosen.isValid() || chosen.rgb() == start.rgb()) return;
  // One signal for the colour chosen, none for the rows it passes through.
  ready_ = false;
  setQCVal(chosen);
  ready_ = true;
  emit valueChanged(value());
}

// Switches the three rows and the swatch; the style button is not in the list and keeps its state.
void RGBPicker::setEnabled(bool enabled) {
  for (QWidget* row : {static_cast<QWidget*>(form_->spin1_), static_cast<QWidget*>(form_->spin2_),
                       static_cast<QWidget*>(form_->spin3_), static_cast<QWidget*>(form_->slider1_),
                       static_cast<QWidget*>(form_->slider2_), static_cast<QWidget*>(form_->slider3_),
                       static_cast<QWidget*>(form_->btnSwatch_)}) {
    row->setEnabled(enabled);
  }
}
