// The project's simulators, block "vesk/core/jdata/simulations": they are read with the project, written when
// it is saved and forgotten when it closes. The handler keeps one non-modal properties dialog per simulator,
// and stops the simulations that run for the length of every project save. One process-wide instance.
#pragma once

#include <map>

#include <QtCore/QPointer>

#include "jemanager/project_data_handler.h"
#include "jutils/vector.h"
#include "simulation/simulation.h"

namespace JEditor {

class SimDlgImpl;

class SimDataHandler : public ProjectDataHandler {
  Q_OBJECT

 public:
  static constexpr const char kBlockName[] = "vesk/core/jdata/simulations";

  static SimDataHandler* instance();

  SimDataHandler();
  ~SimDataHandler() override;

  QString name() override;
  // Follows the project saves: the running simulations stop before and start again after.
  void postStart() override;

  // A new unnamed simulator without group or driver, added to the project.
  Utils::Ref<Simulation> createSimulation();
  // Nothing for null.
  void addSimulation(const Utils::Ref<Simulation>& simulation);
  // Closes its dialog first.
  void removeSimulation(Simulation* simulation);
  unsigned int count() const { return simulations_.count(); }
  Utils::Ref<Simulation> simulation(unsigned int index) const { return simulations_[index]; }

  // A non-modal dialog already open is raised; a modal one is new each time and deleted after it ran.
  void showProperties(Simulation* simulation, bool readOnly, bool modal);
  void closeProperties(Simulation* simulation);
  void closeAllProperties();
  // The open dialog of the simulator, or null.
  SimDlgImpl* dialogOf(Simulation* simulation) const;

  // Appends the block's simulators to those present.
  void read(const Utils::Ref<PropertyBag>& data) override;
  Utils::Ref<PropertyBag> write() override;
  void clear() override;

 public slots:
  void onSimChanged();
  void onSimPropsClosed(Simulation* simulation);
  void unplug();
  void replug();

 private:
  struct OpenDialog {
    Utils::Ref<Simulation> simulation;
    QPointer<SimDlgImpl> dialog;
  };

  Utils::Vector<Utils::Ref<Simulation>> simulations_;
  // By the simulator's address.
  std::map<Simulation*, OpenDialog> dialogs_;
};

}  // namespace JEditor
