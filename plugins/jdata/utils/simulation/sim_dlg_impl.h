// The properties dialog of one simulator: its name, the zone and group it moves, its driver's kind with the
// driver's parameter panel, and the Simulate toggle that runs it in the 3-D view. Every edit goes to the
// simulator at once. Closing the dialog, however it closes, stops the simulation and puts the group back.
#pragma once

#include <map>

#include "jutils/object.h"
#include "simulation/sd_widget.h"
#include "simulation/sim_dlg.h"
#include "simulation/simulation.h"

namespace JEditor {

class SimDlgImpl : public SimDlg {
  Q_OBJECT

 public:
  // A null simulator closes the dialog at once. A non-modal dialog deletes itself when closed.
  SimDlgImpl(Simulation* simulation, bool readOnly, QWidget* parent, const char* name, bool modal,
             Qt::WindowFlags flags = {});
  ~SimDlgImpl() override;

  SDWidgetStack* panels() const { return stack_; }
  // Stops a running simulation for a while, remembering that it ran.
  void unplug();
  // Runs again the simulation that unplug stopped.
  void replug();

 signals:
  void dialogClosed(Simulation* simulation);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private slots:
  void onBtnClose();
  void onNameLostFocus();
  void onTypeActivated(const QString& text);
  void onSimulateToggled(bool on);
  void onZoneActivated();
  void onGroupActivated();
  void onLocateClicked();

 private:
  void addPanel(SimType type, SDWidget* panel);
  void updateCaption();
  void updateStates();
  void fillZones();
  void fillGroups();
  void fillTypes();
  J::Zone selectedZone() const;
  J::Group selectedGroup() const;
  void showGroup(const J::Group& group);
  void switchToType(SimType type, const Utils::Ref<SimDriver>& driver);
  void selectEntry(QComboBox& combo, const QString& text);
  void fillCombo(QComboBox& combo, QStringList entries);
  // Stops a running simulation by switching Simulate off.
  void stopSimulating();
  bool canSimulate();

  Utils::Ref<Simulation> simulation_;
  bool updating_ = false;
  bool readOnly_;
  bool wasSimulating_ = false;
  SDWidgetStack* stack_ = nullptr;
  std::map<SimType, QString> typeNames_;
};

}  // namespace JEditor
