/*
 * Keeps the project's simulators and their open dialogs, and turns the simulators into a property
 * bag and back. A simulator's changed signal leads to onSimChanged, which marks the project
 * changed and refreshes the tree. The entry of an open dialog holds a reference to its simulator
 * and goes when the dialog reports dialogClosed. Around a save the file manager's two signals are
 * passed to the open dialogs, which stop and restart their runs.
 */
#include "simulation/sim_data_handler.h"

#include "jejwidgets/lookups.h"
#include "jemanager/file_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_tool.h"
#include "jemanager/user_interface_manager.h"
#include "jeplugcore/tree.h"
#include "log_category.h"
#include "simulation/sim_dlg_impl.h"
#include "simulation/sim_support.h"

namespace JEditor {

namespace {

// The key under which read and write meet: index 3 gives "SimData3".
QByteArray simDataKey(unsigned int index) {
  return QStringLiteral("%1%2").arg(QStringLiteral("SimData")).arg(index).toLatin1();
}

}  // namespace

SimDataHandler::SimDataHandler() { registerWithEditor(this); }

SimDataHandler::~SimDataHandler() = default;

QString SimDataHandler::name() { return QString::fromLatin1(kBlockName); }

void SimDataHandler::postStart() {
  const Utils::Ref<FileManager> files = editorFileManager();
  if (!files) return;
  connect(files.get(), &FileManager::saveUnplugData, this, &SimDataHandler::unplug);
  connect(files.get(), &FileManager::saveReplugData, this, &SimDataHandler::replug);
}

Utils::Ref<Simulation> SimDataHandler::createSimulation() {
  Utils::Ref<Simulation> simulation(new Simulation);
  addSimulation(simulation);
  onSimChanged();
  return simulation;
}

// Does not mark the project changed by itself: createSimulation does so afterwards, while read
// leaves the project as it was.
void SimDataHandler::addSimulation(const Utils::Ref<Simulation>& simulation) {
  if (!simulation) return;
  simulations_.add(simulation);
  connect(simulation.get(), &Simulation::changed, this, &SimDataHandler::onSimChanged);
}

void SimDataHandler::removeSimulation(Simulation* simulation) {
  if (!simulation) return;
  // The dialog goes first, while the list still holds the simulator: closing stops the run and
  // drops the dialog's entry.
  closeProperties(simulation);
  for (unsigned int index = 0; index < simulations_.count(); ++index) {
    if (simulations_[index].get() != simulation) continue;
    disconnect(simulation, nullptr, this, nullptr);
    simulations_.removeAtOrdered(index);
    break;
  }
  onSimChanged();
}

void SimDataHandler::showProperties(Simulation* simulation, bool readOnly, bool modal) {
  if (!simulation) return;
  if (!modal) {
    // An entry whose dialog has been destroyed gives null here, so a new dialog is made and takes
    // over the entry.
    if (SimDlgImpl* open = dialogOf(simulation)) {
      open->raise();
      open->show();
      open->showNormal();
      return;
    }
  }
  const Utils::Ref<UIManager> ui = editorUIManager();
  auto* dialog = new SimDlgImpl(simulation, readOnly, ui ? ui->dialogParent() : nullptr, "SimDlg", modal);
  if (ui) ui->placeOnDialogScreen(dialog);
  if (modal) {
    dialog->exec();
    delete dialog;
    return;
  }
  dialog->show();
  connect(dialog, &SimDlgImpl::dialogClosed, this, &SimDataHandler::onSimPropsClosed);
  dialogs_[simulation] = OpenDialog{Utils::Ref<Simulation>(simulation), dialog};
}

SimDlgImpl* SimDataHandler::dialogOf(Simulation* simulation) const {
  const auto found = dialogs_.find(simulation);
  return found == dialogs_.end() ? nullptr : found->second.dialog.data();
}

void SimDataHandler::closeProperties(Simulation* simulation) {
  if (SimDlgImpl* dialog = dialogOf(simulation)) dialog->close();
}

void SimDataHandler::closeAllProperties() {
  while (!dialogs_.empty()) {
    Simulation* first = dialogs_.begin()->first;
    // Closing reports dialogClosed, which forgets the entry; one whose dialog is gone is forgotten here.
    closeProperties(first);
    // Does nothing if the close has already removed the entry; otherwise it guarantees that the
    // loop ends.
    dialogs_.erase(first);
  }
}

void SimDataHandler::read(const Utils::Ref<PropertyBag>& data) {
  unsigned int declared = 0;
  if (!data || !data->getUInt("NumSims", declared) || declared == 0) return;
  const unsigned int entries = entriesOf(data);
  unsigned int missing = 0;
  for (unsigned int index = 0; index < declared; ++index) {
    Utils::Ref<PropertyBag> bag;
    if (data->getBag(simDataKey(index).constData(), bag)) {
      addSimulation(Utils::Ref<Simulation>(new Simulation(bag)));
      continue;
    }
    JEJDATA_WARNING("Simulation data not found for sim '%u'", index);
    // Gaps are skipped, but a wrong count must not keep the loop going: with 3 entries and 1000000
    // declared, reading stops at the third missing key.
    if (++missing >= entries) {
      JEJDATA_WARNING("Simulation count %u exceeds the data stored: reading stopped at sim '%u'", declared, index);
      return;
    }
  }
}

Utils::Ref<PropertyBag> SimDataHandler::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setUInt("NumSims", simulations_.count());
  for (unsigned int index = 0; index < simulations_.count(); ++index) {
    bag->setBag(simDataKey(index).constData(), simulations_[index]->write());
  }
  return bag;
}

void SimDataHandler::clear() {
  closeAllProperties();
  // Disconnected before the stop, so that a change signalled while stopping cannot mark the
  // project changed.
  for (unsigned int index = 0; index < simulations_.count(); ++index) {
    disconnect(simulations_[index].get(), nullptr, this, nullptr);
    simulations_[index]->stop();
  }
  simulations_.sizeTo(0);
}

void SimDataHandler::onSimChanged() {
  if (const Utils::Ref<FileManager> files = editorFileManager()) files->setProjectChanged();
  refreshTree();
}

// Erasing by key ignores a simulator without an entry, so a repeated report does nothing.
void SimDataHandler::onSimPropsClosed(Simulation* simulation) { dialogs_.erase(simulation); }

void SimDataHandler::unplug() {
  // Unplugging only toggles a dialog's button and closes nothing, so the map stays as it is during
  // the loop.
  for (const auto& open : dialogs_) {
    if (open.second.dialog) open.second.dialog->unplug();
  }
}

void SimDataHandler::replug() {
  for (const auto& open : dialogs_) {
    if (open.second.dialog) open.second.dialog->replug();
  }
}

}  // namespace JEditor
