/*
 * Connects the controls of the circle and line panels to the fields of a driver, in both
 * directions. setDriver and createDriver put a driver in place and showDriver copies its values
 * into the controls; from then on each control's slot writes its one value straight back. The
 * slots do nothing without a driver or while updating_ is set, which is how showing values is kept
 * apart from editing them. The stack maps a simulator type to its panel and converts between the
 * panel's two base classes.
 */
#include "simulation/sd_widget.h"

#include <QtWidgets/QButtonGroup>

#include "simulation/sim_support.h"

namespace JEditor {

namespace {

// Shared by the circle's axis and the line's direction: each component starts at exponent 0 and
// may go from -3 to 3.
void setUpPicker(Vec3fPicker& picker) {
  for (int component = 0; component < 3; ++component) {
    picker.setExponent(component, 0);
    picker.setMaxExponent(component, 3);
    picker.setMinExponent(component, -3);
  }
}

// Shared by radius, distance and both speeds, so a change of range here reaches four sliders.
void setUpSlider(FloatScaledSlider& slider) { slider.setup(0.0f, 1000000.0f, -3, 6, 1); }

}  // namespace

SimCircleWidgetImpl::SimCircleWidgetImpl(QWidget* parent, const char* name) : SimCircleWidget(parent, name) {
  setUpPicker(*v3fAxis_);
  setUpSlider(*fssRadius_);
  setUpSlider(*fssSpeed_);
  connect(v3fAxis_, &Vec3fPicker::valueChanged, this, &SimCircleWidgetImpl::onAxisChanged);
  connect(fssRadius_, &FloatScaledSlider::valueChanged, this, &SimCircleWidgetImpl::onRadiusChanged);
  connect(fssSpeed_, &FloatScaledSlider::valueChanged, this, &SimCircleWidgetImpl::onSpeedChanged);
}

// A null driver or one of another kind makes the cast null: the panel then shows zeros and its
// edits go nowhere.
void SimCircleWidgetImpl::setDriver(const Utils::Ref<SimDriver>& driver) {
  driver_ = Utils::Ref<CircleSimDriver>(dynamic_cast<CircleSimDriver*>(driver.get()));
  showDriver();
}

// The panel keeps the very driver it returns, so once the caller has given it to a simulation,
// edits here reach that simulation.
Utils::Ref<SimDriver> SimCircleWidgetImpl::createDriver() {
  driver_ = Utils::Ref<CircleSimDriver>(new CircleSimDriver);
  showDriver();
  return driver_;
}

void SimCircleWidgetImpl::clearDriver() { driver_ = Utils::Ref<CircleSimDriver>(); }

// Hides QWidget::setEnabled, which is not virtual; a call through a QWidget pointer does not come
// here.
void SimCircleWidgetImpl::setEnabled(bool enabled) {
  v3fAxis_->setEnabled(enabled);
  fssRadius_->setEnabled(enabled);
  fssSpeed_->setEnabled(enabled);
}

void SimCircleWidgetImpl::showDriver() {
  // Must be in place before the first setValue: a control that signals its new value would
  // otherwise write it back to the driver as an edit.
  const Updating updating(updating_);
  v3fAxis_->setValue(driver_ ? driver_->axis() : Maths::Vec3f(0.0f, 0.0f, 0.0f));
  fssRadius_->setValue(driver_ ? driver_->radius() : 0.0f);
  fssSpeed_->setValue(driver_ ? driver_->speed() : 0.0f);
}

void SimCircleWidgetImpl::onAxisChanged(const Maths::Vec3f& axis) {
  if (driver_ && !updating_) driver_->setAxis(axis);
}

void SimCircleWidgetImpl::onRadiusChanged(float radius) {
  if (driver_ && !updating_) driver_->setRadius(radius);
}

void SimCircleWidgetImpl::onSpeedChanged(float speed) {
  if (driver_ && !updating_) driver_->setSpeed(speed);
}

SimLineWidgetImpl::SimLineWidgetImpl(QWidget* parent, const char* name) : SimLineWidget(parent, name) {
  setUpPicker(*v3fDir_);
  setUpSlider(*fssDist_);
  setUpSlider(*fssSpeed_);
  connect(v3fDir_, &Vec3fPicker::valueChanged, this, &SimLineWidgetImpl::onDirChanged);
  connect(fssDist_, &FloatScaledSlider::valueChanged, this, &SimLineWidgetImpl::onDistanceChanged);
  connect(fssSpeed_, &FloatScaledSlider::valueChanged, this, &SimLineWidgetImpl::onSpeedChanged);
  connect(bgCycleOptions_, &QButtonGroup::idClicked, this, &SimLineWidgetImpl::onBGClicked);
}

void SimLineWidgetImpl::setDriver(const Utils::Ref<SimDriver>& driver) {
  driver_ = Utils::Ref<LineSimDriver>(dynamic_cast<LineSimDriver*>(driver.get()));
  showDriver();
}

Utils::Ref<SimDriver> SimLineWidgetImpl::createDriver() {
  driver_ = Utils::Ref<LineSimDriver>(new LineSimDriver);
  showDriver();
  return driver_;
}

void SimLineWidgetImpl::clearDriver() { driver_ = Utils::Ref<LineSimDriver>(); }

void SimLineWidgetImpl::setEnabled(bool enabled) {
  v3fDir_->setEnabled(enabled);
  fssDist_->setEnabled(enabled);
  fssSpeed_->setEnabled(enabled);
  rbBounce_->setEnabled(enabled);
  rbRepeat_->setEnabled(enabled);
}

void SimLineWidgetImpl::showDriver() {
  const Updating updating(updating_);
  v3fDir_->setValue(driver_ ? driver_->direction() : Maths::Vec3f(0.0f, 0.0f, 0.0f));
  fssDist_->setValue(driver_ ? driver_->distance() : 0.0f);
  fssSpeed_->setValue(driver_ ? driver_->speed() : 0.0f);
  // Without a driver the choice falls to Repeat.
  const bool bounce = driver_ && driver_->mode() == LineSimDriver::Bounce;
  (bounce ? rbBounce_ : rbRepeat_)->setChecked(true);
}

void SimLineWidgetImpl::onDirChanged(const Maths::Vec3f& direction) {
  if (driver_ && !updating_) driver_->setDirection(direction);
}

void SimLineWidgetImpl::onDistanceChanged(float distance) {
  if (driver_ && !updating_) driver_->setDistance(distance);
}

void SimLineWidgetImpl::onSpeedChanged(float speed) {
  if (driver_ && !updating_) driver_->setSpeed(speed);
}

// Takes the mode from the radio button's state, not from the id that the signal carries. idClicked
// follows clicks and not setChecked, so showDriver does not set it off.
void SimLineWidgetImpl::onBGClicked() {
  if (driver_ && !updating_) driver_->setMode(rbRepeat_->isChecked() ? LineSimDriver::Repeat : LineSimDriver::Bounce);
}

SimBlankWidgetImpl::SimBlankWidgetImpl(QWidget* parent, const char* name) : SimBlankWidget(parent, name) {}

SDWidgetStack::SDWidgetStack(QWidget* parent, const char* name) : QStackedWidget(parent) {
  setObjectName(QString::fromUtf8(name ? name : ""));
}

// SDWidget is no QWidget, so the cast goes across to the panel's other base; a panel without that
// base is ignored.
void SDWidgetStack::addSimWidget(SimType type, SDWidget* panel) {
  auto* widget = dynamic_cast<QWidget*>(panel);
  if (!widget) return;
  panels_[type] = widget;
  addWidget(widget);
}

// The same cast the other way; an empty stack has no current widget and gives null.
SDWidget* SDWidgetStack::visiblePanel() const { return dynamic_cast<SDWidget*>(currentWidget()); }

void SDWidgetStack::raiseWidget(SimType type) {
  const auto found = panels_.find(type);
  if (found != panels_.end()) setCurrentWidget(found->second);
}

}  // namespace JEditor
