/*
 * Shows an environment's fog settings and writes each edit straight to the environment. A slot
 * compares the widget's value with the stored one, writes and announces only a difference, and
 * then adjusts whatever depends on it: the other slider's limit or the enabled states. Reloading
 * goes the other way, from the environment into the widgets, and passes through the same slots.
 * Crossed distances are noticed in the constructor but swapped only by a later call, which the
 * dialog makes when it is shown.
 */
#include "environment/env_fog_pp_impl.h"

#include <QtWidgets/QCheckBox>

#include <algorithm>

#include "common/tolerance.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_object_props_history.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/prompter.h"
#include "jewidgets/float_scaled_slider.h"
#include "jewidgets/rgb_picker.h"

namespace JEditor {

namespace {

constexpr float kNearest = 0.0f;
constexpr float kFarthest = 10000.0f;

// Gives both sliders the same full range. Later only the start's upper limit and the end's lower
// limit move, so the start can still go down to 0 and the end up to 10000.
void setUpSlider(FloatScaledSlider& slider) {
  slider.setMin(kNearest);
  slider.setMax(kFarthest);
  slider.setMinExponent(-3);
  slider.setMaxExponent(6);
  slider.setExponent(2);
}

void tellCrossed(float start, float end) {
  Prompter::information(nullptr, QStringLiteral("Data error"),
                        QStringLiteral("Fog start %1 is greater than fog end %2. Swapping them.")
                            .arg(static_cast<double>(start), 0, 'g')
                            .arg(static_cast<double>(end), 0, 'g'));
}

void addToHistory(const Utils::Ref<JObjectPropsHistory>& record) {
  Manager* manager = Manager::instance();
  // Without a manager or a history the record is dropped and the edit itself stands.
  const Utils::Ref<HistoryManager> history = manager ? manager->historyManager() : Utils::Ref<HistoryManager>();
  if (history) history->add(record);
}

}  // namespace

EnvFogPPImpl::EnvFogPPImpl(const J::Object& environment, bool readOnly, QWidget* parent, const char* name,
                           Qt::WindowFlags flags)
    : EnvironmentFogPP(parent, name, flags), environment_(J::Environment::cast(environment)), readOnly_(readOnly) {
  setUpSlider(*fssFogEnd_);
  setUpSlider(*fssFogStart_);
  connect(chkFogging_, &QCheckBox::toggled, this, &EnvFogPPImpl::onToggledFogging);
  connect(fssFogEnd_, &FloatScaledSlider::valueChanged, this, &EnvFogPPImpl::onChangedFogEnd);
  connect(fssFogStart_, &FloatScaledSlider::valueChanged, this, &EnvFogPPImpl::onChangedFogStart);
  connect(rgbFogColor_, &RGBPicker::valueChanged, this, &EnvFogPPImpl::onChangedFogColor);
  float start = 0.0f;
  float end = 0.0f;
  {
    BusyMark busy;
    start = environment_.fogStart();
    end = environment_.fogEnd();
  }
  if (start > end) {
    // Before the dialog is wired a write would reach neither the file's mark nor the undo history.
    if (readOnly_) tellCrossed(start, end);
    // Only noted here; the load below still shows the distances as they are stored.
    repairPending_ = !readOnly_;
  }
  onObjectChanged();
}

EnvFogPPImpl::~EnvFogPPImpl() = default;

void EnvFogPPImpl::repairCrossedDistances() {
  if (!repairPending_) return;
  // Cleared before any work, so that a call arriving during the signals or the message below does
  // nothing.
  repairPending_ = false;
  float start = 0.0f;
  float end = 0.0f;
  {
    BusyMark busy;
    // Read again, because the distances may have been edited since the constructor compared them.
    start = environment_.fogStart();
    end = environment_.fogEnd();
  }
  if (!(start > end)) return;
  JData* tool = getJData();
  // Tracking starts before the setters, so that the record can hold the distances from before the
  // swap.
  const Utils::Ref<JObjectPropsHistory> record =
      tool ? tool->trackPropertyChanges(environment_) : Utils::Ref<JObjectPropsHistory>();
  {
    BusyMark busy;
    // The locals keep the old values: a start of 500 and an end of 200 become 200 and 500, while
    // the message below still names 500 and 200.
    environment_.setFogEnd(start);
    environment_.setFogStart(end);
  }
  emit objectChanged(environment_);
  if (record && record->finish()) addToHistory(record);
  onObjectChanged();
  tellCrossed(start, end);
}

void EnvFogPPImpl::onObjectChanged() {
  load();
  // Must follow load, because the enabled states are taken from the check box that load sets.
  setWidgetStates();
}

void EnvFogPPImpl::load() {
  BusyMark busy;
  chkFogging_->setChecked(environment_.fogging());
  showDistances(environment_.fogStart(), environment_.fogEnd());
  rgbFogColor_->setValue(environment_.fogColor());
}

// The start's slider ends at the end and the end's begins at the start; distances that cross (left as they
// are) widen both limits, so that each slider still shows its own value.
void EnvFogPPImpl::showDistances(float start, float end) {
  // Limits come before values, so that the new distances meet their own limits and not those of
  // the previous pair. A start of 100 and an end of 800 give the start a maximum of 800 and the
  // end a minimum of 100.
  fssFogStart_->setMax(std::max(start, end));
  fssFogEnd_->setMin(std::min(start, end));
  fssFogEnd_->setValue(end);
  fssFogStart_->setValue(start);
}

void EnvFogPPImpl::setWidgetStates() {
  const bool editable = !readOnly_ && chkFogging_->isChecked();
  chkFogging_->setEnabled(!readOnly_);
  fssFogStart_->setEnabled(editable);
  fssFogEnd_->setEnabled(editable);
  rgbFogColor_->setEnabled(editable);
}

void EnvFogPPImpl::onToggledFogging(bool on) {
  bool changed = false;
  {
    BusyMark busy;
    if (environment_.fogging() != on) {
      environment_.setFogging(on);
      changed = true;
    }
  }
  // The block above has closed, so the busy mark is gone before listeners run.
  if (changed) emit objectChanged(environment_);
  setWidgetStates();
}

void EnvFogPPImpl::onChangedFogEnd(float distance) {
  bool changed = false;
  {
    BusyMark busy;
    if (!sameFloat(environment_.fogEnd(), distance)) {
      environment_.setFogEnd(distance);
      changed = true;
    }
  }
  if (changed) emit objectChanged(environment_);
  // Moved even when nothing was written: with the end at 300, the start's slider stops at 300.
  fssFogStart_->setMax(distance);
}

void EnvFogPPImpl::onChangedFogStart(float distance) {
  bool changed = false;
  {
    BusyMark busy;
    if (!sameFloat(environment_.fogStart(), distance)) {
      environment_.setFogStart(distance);
      changed = true;
    }
  }
  if (changed) emit objectChanged(environment_);
  // The mirror of the end's slot: a start of 120 becomes the lowest end that can be chosen.
  fssFogEnd_->setMin(distance);
}

void EnvFogPPImpl::onChangedFogColor(Maths::Color4b colour) {
  bool changed = false;
  {
    BusyMark busy;
    if (environment_.fogColor().value() != colour.value()) {
      environment_.setFogColor(colour);
      changed = true;
    }
  }
  if (changed) emit objectChanged(environment_);
}

}  // namespace JEditor
