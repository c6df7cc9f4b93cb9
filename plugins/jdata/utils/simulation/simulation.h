// A simulator: a named object of the project that moves one engine group with a driver while the user
// previews it. Running, it is an engine tick listener that hands the driver the seconds since its start. It
// keeps the name of a group that is not open, so that the binding survives until a group of that name is.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include "jemanager/property_bag.h"
#include "jserver/group.h"
#include "jserver/listeners.h"
#include "jutils/object.h"
#include "simulation/sim_driver.h"

namespace JEditor {

class Simulation : public QObject, public Utils::Object, public J::ApplicationListener {
  Q_OBJECT

 public:
  // Qt's meta-type support constructs default-constructible types in place.
  using Utils::Object::operator new;
  static void* operator new(std::size_t, void* at) { return at; }

  Simulation();
  // The stored form: "Name", "Group", and the driver from "DriverType" with "DriverData".
  explicit Simulation(const Utils::Ref<PropertyBag>& bag);
  ~Simulation() override;

  const QString& name() const { return name_; }
  // The bound group; one of the stored name is looked up again while none is bound.
  J::Group group();
  const Utils::Ref<SimDriver>& driver() const { return driver_; }
  // "<unnamed>" stands for the empty name; signals only a new name.
  void setName(const QString& name);
  // Signals always; an invalid group unbinds.
  void setGroup(const J::Group& group);
  // Signals always; null leaves the simulator without a driver.
  void setDriver(const Utils::Ref<SimDriver>& driver);

  // Runs when there is a driver and a bound group: the driver records the group, then ticks.
  void start();
  void stop();
  bool running() const { return running_; }
  Utils::Ref<PropertyBag> write();

  void onTick(double time) override;

 signals:
  void changed();

 private:
  QString name_;
  J::Group group_;
  // The name stored with the group, kept while that group is not open.
  QString groupName_;
  Utils::Ref<SimDriver> driver_;
  double startTime_ = 0.0;
  bool running_ = false;
};

}  // namespace JEditor
