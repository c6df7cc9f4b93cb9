/*
 * Edits one simulation: the combo boxes choose its group and driver type, the panel stack edits
 * the driver, and the Simulate button starts and stops it. The constructor builds the panels,
 * fills the combo boxes, connects them and only then shows the simulation's values. User choices
 * go to the simulation at once, and updateStates then works out afresh which controls are usable.
 * The checked state of the Simulate button stands for the run: closing, unplugging and replugging
 * act by toggling it, and onSimulateToggled does the rest.
 */
#include "simulation/sim_dlg_impl.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QVBoxLayout>

#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/prompter.h"
#include "jeplugcore/tree.h"
#include "jewidgets/dlg_helpers.h"
#include "jserver/object_iterator.h"
#include "jserver/zone.h"
#include "simulation/sim_support.h"

namespace JEditor {

namespace {

// These entries stand for "nothing chosen"; the lookups compare the shown text with them, so the
// combo boxes must hold exactly these strings.
const char kChooseZone[] = "<choose zone>";
const char kChooseGroup[] = "<choose group>";
const char kChooseType[] = "<choose type>";

// The window's icon: a group on its circle.
const char* const kWindowXpm[] = {
    "16 16 3 1",        "  c None",         ". c #204080",      "o c #E0A020",      "                ",
    "     oooooo     ", "   oo      oo   ", "  o          o  ", " o            o ", " o    ....    o ",
    "o    ......    o", "o    ......    o", "o    ......    o", "o    ......    o", " o    ....    o ",
    " o            o ", "  o          o  ", "   oo      oo   ", "     oooooo     ", "                "};

// The locate button's icon: a magnifier.
const char* const kLocateXpm[] = {
    "16 16 3 1",        "  c None",         ". c #000000",      "o c #A0C0E0",      "                ",
    "    .....       ", "   .ooooo.      ", "  .ooooooo.     ", "  .ooooooo.     ", "  .ooooooo.     ",
    "  .ooooooo.     ", "  .ooooooo.     ", "   .ooooo.      ", "    ......      ", "         ...    ",
    "          ...   ", "           ...  ", "            ... ", "             .. ", "                "};

}  // namespace

SimDlgImpl::SimDlgImpl(Simulation* simulation, bool readOnly, QWidget* parent, const char* name, bool modal,
                       Qt::WindowFlags flags)
    : SimDlg(parent, name, modal, toolDialogFlags(modal, flags)), simulation_(simulation), readOnly_(readOnly) {
  // A modal dialog is deleted by SimDataHandler::showProperties after exec, so it must not delete
  // itself as well.
  if (!modal) setAttribute(Qt::WA_DeleteOnClose);
  DlgHelpers::addDefaultSink(this);
  if (!simulation) {
    close();
    return;
  }
  DlgHelpers::addHelp(this, btnHelp_, "J_Data/simulator.html");
  setWindowIcon(QIcon(QPixmap(kWindowXpm)));
  updateCaption();

  connect(btnClose_, &QPushButton::clicked, this, &SimDlgImpl::onBtnClose);
  connect(edtName_, &FocusLineEdit::lostFocus, this, &SimDlgImpl::onNameLostFocus);
  auto* frameLayout = new QVBoxLayout(frameSim_);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  frameLayout->setSpacing(0);
  // The stack has to exist before the combo boxes are filled, since fillZones and fillGroups end
  // in updateStates, which uses it.
  stack_ = new SDWidgetStack(frameSim_, "SDWidgets");
  stack_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  frameLayout->addWidget(stack_);
  addPanel(SimTypeNone, new SimBlankWidgetImpl(stack_));
  addPanel(SimTypeCircle, new SimCircleWidgetImpl(stack_));
  addPanel(SimTypeLine, new SimLineWidgetImpl(stack_));
  stack_->raiseWidget(SimTypeNone);
  fillZones();
  fillGroups();
  fillTypes();
  connect(comboZone_, &QComboBox::textActivated, this, &SimDlgImpl::onZoneActivated);
  connect(comboGroup_, &QComboBox::textActivated, this, &SimDlgImpl::onGroupActivated);
  connect(comboSimType_, &QComboBox::textActivated, this, &SimDlgImpl::onTypeActivated);
  connect(btnSimulate_, &QPushButton::toggled, this, &SimDlgImpl::onSimulateToggled);
  btnLocate_->setIcon(QIcon(QPixmap(kLocateXpm)));
  btnLocate_->setIconSize(QSize(16, 16));
  connect(btnLocate_, &QPushButton::clicked, this, &SimDlgImpl::onLocateClicked);
  updateStates();

  edtName_->setText(simulation_->name());
  showGroup(simulation_->group());
  const Utils::Ref<SimDriver> driver = simulation_->driver();
  // A simulation without a driver starts on the blank panel.
  switchToType(driver ? driver->type() : SimTypeNone, driver);
  updateStates();
}

SimDlgImpl::~SimDlgImpl() {
  if (simulation_) DlgHelpers::removeHelp(this);
}

// Widens the stack and its frame to the largest size hint so far, so that changing the type does
// not change the space needed: hints 200, 320 and 280 wide leave a minimum of 320. The panel must
// be a widget.
void SimDlgImpl::addPanel(SimType type, SDWidget* panel) {
  stack_->addSimWidget(type, panel);
  const QSize hint = dynamic_cast<QWidget*>(panel)->sizeHint();
  const QSize least = stack_->minimumSize();
  if (hint.width() > least.width()) {
    stack_->setMinimumWidth(hint.width());
    frameSim_->setMinimumWidth(hint.width());
  }
  if (hint.height() > least.height()) {
    stack_->setMinimumHeight(hint.height());
    frameSim_->setMinimumHeight(hint.height());
  }
}

// The state is noted before the button is released, as replug has nothing else to go by. Releasing
// it signals toggled, and that stops the simulation.
void SimDlgImpl::unplug() {
  wasSimulating_ = btnSimulate_->isChecked();
  btnSimulate_->setChecked(false);
}

void SimDlgImpl::replug() {
  if (wasSimulating_) btnSimulate_->setChecked(true);
}

void SimDlgImpl::stopSimulating() {
  if (btnSimulate_->isChecked()) btnSimulate_->setChecked(false);
}

// The run is stopped before dialogClosed, on which the handler drops its entry for this simulator.
void SimDlgImpl::closeEvent(QCloseEvent* event) {
  if (simulation_) {
    stopSimulating();
    emit dialogClosed(simulation_.get());
  }
  event->accept();
}

// Escape arrives here, so the run is stopped and the closing reported on this way out too.
void SimDlgImpl::reject() {
  if (simulation_) {
    stopSimulating();
    emit dialogClosed(simulation_.get());
  }
  QDialog::reject();
}

void SimDlgImpl::updateCaption() {
  QString caption = QStringLiteral("Simulator '%1' - properties").arg(simulation_->name());
  if (readOnly_) caption += QStringLiteral(" (read only)");
  setWindowTitle(caption);
  setWindowIconText(caption);
}

// A run needs both something to move and a driver to move it.
bool SimDlgImpl::canSimulate() { return simulation_->driver() && simulation_->group().valid(); }

// To be called after each change of group, driver or run. Name, zone, group and type are locked
// while the simulation runs, but the panels are locked for a read-only dialog alone, so parameters
// can be changed during a run. Simulate and Locate do not depend on the read-only state.
void SimDlgImpl::updateStates() {
  btnSimulate_->setEnabled(canSimulate());
  const bool editable = !readOnly_ && !btnSimulate_->isChecked();
  edtName_->setEnabled(editable);
  comboZone_->setEnabled(editable);
  comboGroup_->setEnabled(editable);
  comboSimType_->setEnabled(editable);
  btnLocate_->setEnabled(selectedGroup().valid());
  stack_->setEnabled(!readOnly_);
}

// Sorts its own copy of the entries. The types come out as "<choose type>", "Circle", "Line",
// because '<' sorts before the capital letters.
void SimDlgImpl::fillCombo(QComboBox& combo, QStringList entries) {
  entries.sort();
  const Updating updating(updating_);
  combo.clear();
  combo.addItems(entries);
}

void SimDlgImpl::fillZones() {
  QStringList entries{QString::fromLatin1(kChooseZone)};
  for (J::ObjectIterator at = J::ObjectIterator::create(J::Zone::classType(), J::Database()); at.valid(); at.next()) {
    const J::Zone zone = J::Zone::cast(at.current());
    // Zones that are not persistent are left out.
    if (zone.valid() && zone.isPersistent()) entries << engineName(zone);
  }
  fillCombo(*comboZone_, entries);
  updateStates();
}

// Lists the groups below the root of the zone now shown, so the zone must be selected first. With
// no zone chosen only the "<choose group>" entry remains.
void SimDlgImpl::fillGroups() {
  QStringList entries{QString::fromLatin1(kChooseGroup)};
  const J::Zone zone = selectedZone();
  if (zone.valid()) addGroupNames(zone.root(), entries);
  fillCombo(*comboGroup_, entries);
  updateStates();
}

void SimDlgImpl::fillTypes() {
  typeNames_ = {{SimTypeNone, QString::fromLatin1(kChooseType)},
                {SimTypeCircle, QStringLiteral("Circle")},
                {SimTypeLine, QStringLiteral("Line")}};
  QStringList entries;
  for (const auto& entry : typeNames_) entries << entry.second;
  fillCombo(*comboSimType_, entries);
}

// The combo box holds names only, so the zone is looked up by its text at each call; the result is
// invalid when nothing is chosen.
J::Zone SimDlgImpl::selectedZone() const {
  const QString text = comboZone_->currentText();
  if (text.isEmpty() || text == QLatin1String(kChooseZone)) return J::Zone();
  return J::Zone::find(text.toUtf8().constData());
}

J::Group SimDlgImpl::selectedGroup() const {
  const QString text = comboGroup_->currentText();
  if (text.isEmpty() || text == QLatin1String(kChooseGroup)) return J::Group();
  return J::Group::find(text.toUtf8().constData());
}

// A text that is not in the list leaves the current choice alone.
void SimDlgImpl::selectEntry(QComboBox& combo, const QString& text) {
  const int index = combo.findText(text);
  if (index >= 0) combo.setCurrentIndex(index);
}

void SimDlgImpl::showGroup(const J::Group& group) {
  {
    const Updating updating(updating_);
    if (group.valid() && group.zone().valid()) {
      // The order is fixed: fillGroups reads the chosen zone, and it clears the group box, so the
      // group can only be selected after it.
      selectEntry(*comboZone_, engineName(group.zone()));
      fillGroups();
      selectEntry(*comboGroup_, engineName(group));
    } else {
      comboZone_->setCurrentIndex(0);
      fillGroups();
    }
  }
  updateStates();
}

// With a driver, the panel of that type takes it over; without one, the panel makes a new driver
// and the simulation gets it. The blank panel makes none, so SimTypeNone leaves the simulation
// without a driver.
void SimDlgImpl::switchToType(SimType type, const Utils::Ref<SimDriver>& driver) {
  // The panel about to be hidden lets go first, so that it no longer edits a driver it does not
  // show.
  if (SDWidget* shown = stack_->visiblePanel()) shown->clearDriver();
  stack_->raiseWidget(type);
  if (SDWidget* shown = stack_->visiblePanel()) {
    if (driver) {
      shown->setDriver(driver);
    } else {
      simulation_->setDriver(shown->createDriver());
    }
  }
  const Updating updating(updating_);
  selectEntry(*comboSimType_, typeNames_[type]);
}

void SimDlgImpl::onBtnClose() { close(); }

void SimDlgImpl::onNameLostFocus() {
  // Losing the focus without an edit must not count as a change of name.
  if (edtName_->text() == simulation_->name()) return;
  simulation_->setName(edtName_->text());
  updateCaption();
}

void SimDlgImpl::onTypeActivated(const QString& text) {
  if (updating_) return;
  // The "<choose type>" entry is no type: the user is told so and the simulation keeps its driver.
  if (text == QLatin1String(kChooseType)) {
    Prompter::Message message;
    message.kind = Prompter::Kind::Information;
    message.parent = this;
    message.caption = QStringLiteral("Invalid action type");
    message.text = QStringLiteral("Please select a valid action type");
    Prompter::current().message(message);
    // The combo box shows the driver's type again.
    const Utils::Ref<SimDriver> driver = simulation_->driver();
    const Updating updating(updating_);
    selectEntry(*comboSimType_, typeNames_[driver ? driver->type() : SimTypeNone]);
  } else {
    SimType chosen = SimTypeNone;
    for (const auto& entry : typeNames_) {
      if (entry.second == text) {
        chosen = entry.first;
        break;
      }
    }
    // The null driver asks for a new one, so picking a type, even the current one again, starts
    // from that type's default values.
    switchToType(chosen, Utils::Ref<SimDriver>());
  }
  updateStates();
}

// Switching off always stops: a group renamed meanwhile must not leave the simulation running.
void SimDlgImpl::onSimulateToggled(bool on) {
  if (on && !canSimulate()) return;
  if (on) {
    simulation_->start();
  } else {
    simulation_->stop();
  }
  updateStates();
}

void SimDlgImpl::onZoneActivated() {
  fillGroups();
  // The old group belonged to the previous choice of zone, so the simulation has none until the
  // user picks one from the new list.
  if (!updating_) {
    simulation_->setGroup(J::Group());
    refreshTree();
  }
  // fillGroups has updated the states already, but before the group was taken away; this call is
  // what disables Simulate.
  updateStates();
}

void SimDlgImpl::onGroupActivated() {
  if (!updating_) {
    // Picking "<choose group>" yields an invalid group, which takes the group away from the
    // simulation.
    simulation_->setGroup(selectedGroup());
    refreshTree();
  }
  updateStates();
}

void SimDlgImpl::onLocateClicked() {
  const J::Group group = selectedGroup();
  // The group may have gone or been renamed since the button was enabled, so it is looked up and
  // tested again.
  if (!group.valid()) return;
  if (JData* tool = getJData()) tool->locateGroup(group);
}

}  // namespace JEditor
