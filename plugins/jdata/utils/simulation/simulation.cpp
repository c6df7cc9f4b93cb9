/*
 * Binds a driver to an engine group and feeds it elapsed time while a preview runs. Starting notes
 * the engine time, hands the driver the group and only then registers for ticks; stopping takes
 * the registration back before it stops the driver. The setters signal a change, while starting
 * and stopping signal nothing themselves.
 */
#include "simulation/simulation.h"

#include "jserver/application.h"
#include "simulation/sim_support.h"

namespace JEditor {

Simulation::Simulation() = default;

Simulation::Simulation(const Utils::Ref<PropertyBag>& bag) {
  bag->getString("Name", name_);
  // The name is kept even when the lookup finds nothing, so that group() can try again later.
  if (bag->getString("Group", groupName_)) group_ = J::Group::find(groupName_.toUtf8().constData());
  QString type;
  Utils::Ref<PropertyBag> data;
  if (bag->getString("DriverType", type) && bag->getBag("DriverData", data)) driver_ = SimDriver::create(type, data);
}

Simulation::~Simulation() {
  if (running_) J::Application::app().removeListener(this);
}

J::Group Simulation::group() {
  if (!group_.valid() && !groupName_.isEmpty()) group_ = J::Group::find(groupName_.toUtf8().constData());
  return group_;
}

void Simulation::setName(const QString& name) {
  const QString stored = name == QLatin1String("<unnamed>") ? QString() : name;
  if (stored == name_) return;
  name_ = stored;
  emit changed();
}

void Simulation::setGroup(const J::Group& group) {
  group_ = group;
  groupName_ = group.valid() ? engineName(group) : QString();
  emit changed();
}

void Simulation::setDriver(const Utils::Ref<SimDriver>& driver) {
  // A replaced driver may live on through other references, and its edits must no longer signal a
  // change here.
  if (driver_) disconnect(driver_.get(), nullptr, this, nullptr);
  driver_ = driver;
  // The parameters are saved with the project: editing them changes it.
  if (driver_) connect(driver_.get(), &SimDriver::changed, this, &Simulation::changed);
  emit changed();
}

void Simulation::start() {
  J::Application& application = J::Application::app();
  startTime_ = application.time();
  const J::Group bound = group();
  if (!driver_ || !bound.valid() || running_) return;
  // The driver has its group before the first tick can reach it.
  driver_->start(bound);
  application.addListener(this);
  running_ = true;
}

void Simulation::stop() {
  if (!driver_) return;
  J::Application::app().removeListener(this);
  if (running_) driver_->stop();
  running_ = false;
}

Utils::Ref<PropertyBag> Simulation::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setString("Name", name_.toUtf8().constData());
  const J::Group bound = group();
  // A bound group is saved under its present name, an absent one under the name last stored.
  const QString groupName = bound.valid() ? engineName(bound) : groupName_;
  if (!groupName.isEmpty()) bag->setString("Group", groupName.toUtf8().constData());
  if (driver_) {
    bag->setString("DriverType", driver_->typeName().toUtf8().constData());
    bag->setBag("DriverData", driver_->write());
  }
  return bag;
}

void Simulation::onTick(double time) {
  // Started at engine time 12.0, a tick at 12.5 hands the driver 0.5.
  if (driver_) driver_->tick(static_cast<float>(time - startTime_));
}

}  // namespace JEditor
