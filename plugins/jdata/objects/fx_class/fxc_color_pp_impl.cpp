/*
 * Links the colour widgets of the page to an fx class, in both directions. onObjectChanged fills
 * the widgets from the engine, and each widget's handler writes one property back and announces it
 * with objectChanged. A handler first compares its value with the engine's and leaves when they
 * match, so showing a value does not turn into an edit. The loop count is typed text and takes a
 * longer way, through commitTyped, which can also refuse it.
 */
#include "fx_class/fxc_color_pp_impl.h"

#include "common/tolerance.h"
#include "jejwidgets/busy_mark.h"

namespace JEditor {

namespace {

constexpr float kLeastLoops = 0.001f;
constexpr const char* kColorLoopName = "Color loop";

Maths::Vec4<float> floatsOf(Maths::Color4b colour) { return static_cast<Maths::Vec4<float>>(colour); }

}  // namespace

FXCColorPPImpl::FXCColorPPImpl(const J::FxClass& fxClass, bool readOnly, QWidget* parent, const char* name,
                               Qt::WindowFlags flags)
    : FXCColorPP(parent, name, flags), fxClass_(fxClass) {
  numberValidator(*edtCLoop_, kLeastLoops);

  connect(startColor_, &RGBPicker::valueChanged, this, &FXCColorPPImpl::onStartColorChanged);
  connect(endColor_, &RGBPicker::valueChanged, this, &FXCColorPPImpl::onEndColorChanged);
  connect(edtCLoop_, &FocusLineEdit::lostFocus, this, &FXCColorPPImpl::onCLoopLostFocus);
  // QComboBox sends activated only for a choice by the user, so filling the combo boxes does not
  // reach these handlers.
  connect(comboCLT_, qOverload<int>(&QComboBox::activated), this, &FXCColorPPImpl::onCLTChanged);
  connect(comboCCT_, qOverload<int>(&QComboBox::activated), this, &FXCColorPPImpl::onCCTChanged);
  // toggled also fires when setChecked alters the box in code; the comparison in onBlendToggled
  // absorbs that echo.
  connect(chkBlend_, &QCheckBox::toggled, this, &FXCColorPPImpl::onBlendToggled);

  for (QWidget* editor : {static_cast<QWidget*>(startColor_), static_cast<QWidget*>(endColor_),
                          static_cast<QWidget*>(comboCLT_), static_cast<QWidget*>(comboCCT_),
                          static_cast<QWidget*>(edtCLoop_), static_cast<QWidget*>(chkBlend_)}) {
    editor->setEnabled(!readOnly);
  }
  // The first fill comes after the connections, so it relies on the handlers' comparisons to write
  // nothing.
  onObjectChanged();
}

FXCColorPPImpl::~FXCColorPPImpl() = default;

void FXCColorPPImpl::onObjectChanged() {
  BusyMark busy;
  startColor_->setValue(Maths::Color4b(fxClass_.startColor()));
  endColor_->setValue(Maths::Color4b(fxClass_.endColor()));
  comboCLT_->setSelection(fxClass_.colorInterpType());
  comboCCT_->setSelection(fxClass_.colorCountType());
  showColorLoop();
  chkBlend_->setChecked(fxClass_.blend());
}

// Separate from onObjectChanged so that a refused entry can restore this one field and leave the
// others alone.
void FXCColorPPImpl::showColorLoop() { edtCLoop_->setText(numberText(fxClass_.colorLoop())); }

void FXCColorPPImpl::onStartColorChanged(Maths::Color4b colour) {
  {
    BusyMark busy;
    // Compared in packed form: an engine colour with finer float values than the picker can show
    // counts as unchanged while its bytes agree, and so keeps its precision.
    if (colour.value() == Maths::Color4b(fxClass_.startColor()).value()) return;
    fxClass_.setStartColor(floatsOf(colour));
  }
  // Sent after the inner scope has ended the busy mark, so the listeners run outside it.
  emit objectChanged(fxClass_);
}

void FXCColorPPImpl::onEndColorChanged(Maths::Color4b colour) {
  {
    BusyMark busy;
    if (colour.value() == Maths::Color4b(fxClass_.endColor()).value()) return;
    fxClass_.setEndColor(floatsOf(colour));
  }
  emit objectChanged(fxClass_);
}

void FXCColorPPImpl::onCLTChanged() {
  const J::FxClass::loopInterpType type = comboCLT_->selection();
  {
    BusyMark busy;
    if (type == fxClass_.colorInterpType()) return;
    fxClass_.setColorInterpType(type);
  }
  emit objectChanged(fxClass_);
}

void FXCColorPPImpl::onCCTChanged() {
  const J::FxClass::loopCountType type = comboCCT_->selection();
  {
    BusyMark busy;
    if (type == fxClass_.colorCountType()) return;
    fxClass_.setColorCountType(type);
  }
  emit objectChanged(fxClass_);
}

void FXCColorPPImpl::onCLoopLostFocus() {
  // While a refusal is still active, a further loss of focus is ignored, so the same entry is not
  // committed and refused again.
  if (refusal_.active()) return;
  const TypedEdit edit = commitTyped(
      *edtCLoop_, [this] { return fxClass_.colorLoop(); }, [this](float loops) { return fxClass_.setColorLoop(loops); });
  if (edit == TypedEdit::kRefused) {
    // After a refusal the field goes back to the engine's value and no change is announced.
    refusal_.refuse(this, QString::fromLatin1(kColorLoopName));
    BusyMark busy;
    showColorLoop();
  } else if (edit == TypedEdit::kWritten) {
    emit objectChanged(fxClass_);
  }
}

void FXCColorPPImpl::onBlendToggled(bool on) {
  {
    BusyMark busy;
    if (on == fxClass_.blend()) return;
    fxClass_.setBlend(on);
  }
  emit objectChanged(fxClass_);
}

}  // namespace JEditor
