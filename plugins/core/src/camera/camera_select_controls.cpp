// The camera selection's controls: the "Camera Selection" tool bar and popup with the zone and camera
// pickers, the quick-select dialog, the active camera's actions and the stepping actions; the status label;
// the camera light; the camera paths.
#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>

#include "camera/camera_change_data.h"
#include "camera/camera_select_dlg_impl.h"
#include "camera/camera_select_impl.h"
#include "camera/object_name.h"
#include "jejwidgets/j_file_handler.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/history_manager.h"
#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "jemanager/prompter.h"
#include "jemanager/user_interface_manager.h"
#include "jserver/group.h"
#include "jserver/zone.h"
#include "screen/busy_bracket.h"

namespace JEditor {

namespace {

// Stands in the camera combo and popup for a view without a reference camera. The handlers compare
// entries with it, so it must stay equal to the text that refreshLists puts into the combo.
const char kTemporary[] = "<temporary>";

// A small camera: a body with a lens.
QPixmap cameraPixmap() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  painter.setBrush(Qt::darkGray);
  painter.drawRect(1, 5, 9, 7);
  painter.drawPolygon(QPolygon({QPoint(10, 8), QPoint(15, 5), QPoint(15, 12)}));
  return pixmap;
}

// The menu text becomes the action's text; the other one is its icon text, which Qt's tool buttons
// show instead. The parent owns the action.
QAction* makeAction(QObject* parent, const char* text, const char* menuText, const char* toolTip) {
  auto* action = new QAction(QString::fromUtf8(menuText), parent);
  action->setIconText(QString::fromUtf8(text));
  action->setToolTip(QString::fromUtf8(toolTip));
  return action;
}

QAction* addEntry(QMenu& popup, const QString& name, bool checked) {
  QAction* entry = popup.addAction(name);
  // The handlers read the name from the data, because Qt takes an ampersand in the shown text as a
  // mnemonic mark.
  entry->setData(name);
  entry->setCheckable(true);
  entry->setChecked(checked);
  return entry;
}

}  // namespace

// Builds the controls once: without a main window nothing happens, and a second call finds the
// tool bar and returns. The tool bar comes first because the helpers reach the window through its
// parent, and updateControls comes last because it uses every action as soon as there is a tool
// bar.
void CameraSelectImpl::buildControls() {
  Manager* manager = Manager::instance();
  const Utils::Ref<UIManager> ui = manager ? manager->uiManager() : Utils::Ref<UIManager>();
  MainWindow* mainWindow = ui ? ui->mainWindow() : nullptr;
  if (!mainWindow || toolBar_) return;
  QMainWindow* window = mainWindow->widget();
  toolBar_ = new QToolBar(QStringLiteral("Camera Selection"), window);
  // QMainWindow tells its tool bars apart by object name when it saves and restores their layout.
  toolBar_->setObjectName(QStringLiteral("Camera Selection"));
  window->addToolBar(Qt::TopToolBarArea, toolBar_);
  auto* popup = new QMenu(QStringLiteral("Camera Selection"), window);
  mainWindow->insertMenu(MainWindow::kToolsMenu, QStringLiteral("Camera Selection"), popup);
  addCombos(*popup);
  quickSelect_ = makeAction(window, "Quick Select", "Quick Select", "Camera Selection Dialog");
  connect(quickSelect_, &QAction::triggered, this, &CameraSelectImpl::onSelectDlgClicked);
  toolBar_->addAction(quickSelect_);
  popup->addAction(quickSelect_);
  toolBar_->addSeparator();
  popup->addSeparator();
  addActiveCameraActions(*popup);
  addSteppingActions(*popup);
  addStatusLabel();
  updateStatusLabel();
  updateControls();
}

void CameraSelectImpl::addCombos(QMenu& popup) {
  zonesPopup_ = popup.addMenu(QStringLiteral("Zones"));
  // The popups are filled anew each time they open, whereas the combos are filled by refreshLists.
  connect(zonesPopup_, &QMenu::aboutToShow, this, &CameraSelectImpl::onAboutToShowZones);
  connect(zonesPopup_, &QMenu::triggered, this, &CameraSelectImpl::onMenuZoneSelected);
  comboZone_ = new QComboBox(toolBar_);
  comboZone_->setObjectName(QStringLiteral("comboZone_"));
  comboZone_->setFixedSize(150, 18);
  comboZone_->setToolTip(QStringLiteral("Create a temporary camera in the centre of a Zone"));
  // textActivated is sent for the user's choices only, so filling the combo or setting its index
  // from code does not come back as a choice.
  connect(comboZone_, &QComboBox::textActivated, this, &CameraSelectImpl::onComboZoneActivated);
  toolBar_->addWidget(comboZone_);
  toolBar_->addSeparator();

  camerasPopup_ = popup.addMenu(QStringLiteral("Cameras"));
  connect(camerasPopup_, &QMenu::aboutToShow, this, &CameraSelectImpl::onAboutToShowCameras);
  connect(camerasPopup_, &QMenu::triggered, this, &CameraSelectImpl::onMenuCameraSelected);
  comboCamera_ = new QComboBox(toolBar_);
  comboCamera_->setObjectName(QStringLiteral("comboCamera_"));
  comboCamera_->setFixedSize(150, 18);
  comboCamera_->setToolTip(QStringLiteral("View through the selected camera"));
  connect(comboCamera_, &QComboBox::textActivated, this, &CameraSelectImpl::onComboCameraActivated);
  toolBar_->addWidget(comboCamera_);
  toolBar_->addSeparator();
  popup.addSeparator();
}

void CameraSelectImpl::addActiveCameraActions(QMenu& popup) {
  QMainWindow* window = qobject_cast<QMainWindow*>(toolBar_->parentWidget());
  QMenu* active = popup.addMenu(QStringLiteral("Active Camera"));
  acLock_ = makeAction(window, "Lock to reference camera.", "Lock to reference", "Lock to reference camera");
  acLock_->setObjectName(QStringLiteral("acLock"));
  acLock_->setCheckable(true);
  // toggled also fires when code changes the check mark. That is why showLock and clear raise
  // guard_ around their changes, and why onLockToggled tests it.
  connect(acLock_, &QAction::toggled, this, &CameraSelectImpl::onLockToggled);
  properties_ = makeAction(window, "Properties", "Properties", "Active Camera Properties");
  connect(properties_, &QAction::triggered, this, &CameraSelectImpl::onPropsClicked);
  duplicate_ = makeAction(window, "Duplicate", "Duplicate", "Duplicate current camera");
  connect(duplicate_, &QAction::triggered, this, &CameraSelectImpl::onDuplicateClicked);
  acCamLight_ = makeAction(window, "Add a light to the camera.", "Camera light", "Add a default light to the camera");
  acCamLight_->setObjectName(QStringLiteral("acCamLight"));
  acCamLight_->setCheckable(true);
  // Here the signal from a change made by code is wanted: setCameraLight only sets the check mark
  // and leaves the work to this slot.
  connect(acCamLight_, &QAction::toggled, this, &CameraSelectImpl::onCamLightToggled);
  playPath_ = makeAction(window, "Play camera path", "Play camera path", "Play camera path");
  connect(playPath_, &QAction::triggered, this, &CameraSelectImpl::onCamPathClicked);
  // The menu and the tool bar share the action objects, so a check mark or a disabled state shows
  // in both.
  for (QAction* action : {acLock_.data(), properties_.data(), duplicate_.data(), acCamLight_.data(), playPath_.data()}) {
    active->addAction(action);
    toolBar_->addAction(action);
  }
  toolBar_->addSeparator();
  popup.addSeparator();
}

void CameraSelectImpl::addSteppingActions(QMenu& popup) {
  QMainWindow* window = qobject_cast<QMainWindow*>(toolBar_->parentWidget());
  previous_ = makeAction(window, "Previous", "Previous", "Select previous camera (all Zones)");
  connect(previous_, &QAction::triggered, this, &CameraSelectImpl::onCameraPrev);
  previousInZone_ = makeAction(window, "Previous in Zone", "Previous in Zone", "Select previous camera (in current Zone)");
  connect(previousInZone_, &QAction::triggered, this, &CameraSelectImpl::onCameraPrevZone);
  nextInZone_ = makeAction(window, "Next in Zone", "Next in Zone", "Select next camera (in current Zone)");
  connect(nextInZone_, &QAction::triggered, this, &CameraSelectImpl::onCameraNextZone);
  next_ = makeAction(window, "Next", "Next", "Select next camera (all Zones)");
  connect(next_, &QAction::triggered, this, &CameraSelectImpl::onCameraNext);
  for (QAction* action : {previous_.data(), previousInZone_.data(), nextInZone_.data(), next_.data()}) {
    toolBar_->addAction(action);
    popup.addAction(action);
  }
}

void CameraSelectImpl::addStatusLabel() {
  QMainWindow* window = qobject_cast<QMainWindow*>(toolBar_->parentWidget());
  auto* picture = new QLabel(window);
  picture->setPixmap(cameraPixmap());
  window->statusBar()->addPermanentWidget(picture, 0);
  cameraName_ = new QLabel(window);
  cameraName_->setObjectName(QStringLiteral("cameraName_"));
  // Names come from the scene's data; as plain text, one that looks like markup is shown as
  // written.
  cameraName_->setTextFormat(Qt::PlainText);
  cameraName_->setToolTip(QStringLiteral("Shows the active camera name (zone containing the camera)"));
  window->statusBar()->addPermanentWidget(cameraName_, 0);
}

QToolBar* CameraSelectImpl::toolBar() const { return toolBar_; }

QMenu* CameraSelectImpl::zonesPopup() const { return zonesPopup_; }

QMenu* CameraSelectImpl::camerasPopup() const { return camerasPopup_; }

QLabel* CameraSelectImpl::statusLabel() const { return cameraName_; }

void CameraSelectImpl::onViewCameraSelect() {
  if (toolBar_) toolBar_->show();
}

// The name is the reference's and the zone is the active camera's, so a copy that has moved to
// another zone shows its own zone. Camera "Cam1" seen through a copy in zone "Hall" reads
// "Cam1(Hall)"; a zone camera without a reference reads "No active camera(Hall)".
void CameraSelectImpl::updateStatusLabel() {
  if (!cameraName_) return;
  const QString camera = reference_.valid() ? nameOf(reference_) : QStringLiteral("No active camera");
  const J::Zone zone = active_.group().zone();
  const QString zoneName = zone.valid() ? nameOf(zone) : QStringLiteral("No camera zone");
  // Both names go into one arg call, so a "%2" inside the camera's name is not taken for a place
  // marker.
  cameraName_->setText(QStringLiteral("%1(%2)").arg(camera, zoneName));
}

// A null text clears the selection, and so does a name the combo does not hold, because findText
// then gives -1. An empty text that is not null is searched for like a name.
void CameraSelectImpl::selectInCombo(QComboBox* combo, const QString& text) {
  combo->setCurrentIndex(text.isNull() ? -1 : combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// Brings the label, the combos and the enabled states in line with active_ and reference_. It
// changes neither handle, so it can be called again at any time.
void CameraSelectImpl::updateControls() {
  BusyBracket busy;
  Guard guard(guard_);
  updateStatusLabel();
  if (!toolBar_) return;
  const J::Zone zone = active_.group().zone();
  selectInCombo(comboZone_, active_.valid() && zone.valid() ? nameOf(zone) : QString());
  QString camera;
  // Three cases: a reference shows its own name even while the view goes through its copy, an
  // active camera without a reference shows the temporary entry, and with neither the text stays
  // null and clears the combo.
  if (reference_.valid()) {
    camera = nameOf(reference_);
  } else if (active_.valid()) {
    camera = QString::fromUtf8(kTemporary);
  }
  selectInCombo(comboCamera_, camera);
  const bool haveReference = reference_.valid();
  // Stepping starts at the reference and locking returns to it, so these five need one.
  for (QAction* action : {acLock_.data(), previous_.data(), next_.data(), previousInZone_.data(), nextInZone_.data()}) {
    action->setEnabled(haveReference);
  }
  properties_->setEnabled(active_.valid() && cameraHasProperties());
  acCamLight_->setEnabled(active_.valid());
  // Only a camera for which rebuildPaths made a path can be played; path gives null for the
  // others.
  playPath_->setEnabled(haveReference && active_.valid() && path(nameOf(reference_)));
  duplicate_->setEnabled(active_.valid() && canDuplicate());
}

// Only a camera builder that offers a properties dialog makes the entry do something.
bool CameraSelectImpl::cameraHasProperties() {
  return dynamic_cast<JOIBProperties*>(findObjectItemBuilder(QStringLiteral("JtCameraInstance"))) != nullptr;
}

bool CameraSelectImpl::canDuplicate() const {
  JFileHandler* files = JFileHandler::find();
  return files && files->writableFiles().count() > 0;
}

void CameraSelectImpl::onComboZoneActivated(const QString& name) {
  // The overload that takes a name looks the zone up, ignores one it cannot find and records the
  // change for undo.
  if (!guard_) setZone(name);
}

void CameraSelectImpl::onComboCameraActivated(const QString& name) {
  if (guard_) return;
  if (name == QLatin1String(kTemporary)) {
    // Choosing the temporary entry makes no camera. The combo has already moved to it, so its
    // selection is put back to what is really viewed.
    updateControls();
    return;
  }
  setCamera(name, locked());
}

void CameraSelectImpl::onAboutToShowZones() {
  zonesPopup_->clear();
  // A zone is ticked only while its temporary camera is the view. With a reference none is ticked,
  // so that the zone the reference stands in can be chosen too.
  const QString current = !reference_.valid() && active_.valid() ? nameOf(active_.group().zone()) : QString();
  for (const QString& name : std::as_const(zoneNames_)) addEntry(*zonesPopup_, name, name == current);
}

void CameraSelectImpl::onAboutToShowCameras() {
  camerasPopup_->clear();
  // Offered only while it is true, and ticked, so choosing it unticks it and is then ignored.
  if (!reference_.valid() && active_.valid()) addEntry(*camerasPopup_, QString::fromUtf8(kTemporary), true);
  const QString current = reference_.valid() ? nameOf(reference_) : QString();
  for (const QString& name : std::as_const(cameraNames_)) addEntry(*camerasPopup_, name, name == current);
}

// A checkable entry toggles as it is chosen: one that was checked is off now, and asks for nothing.
void CameraSelectImpl::onMenuZoneSelected(QAction* entry) {
  // The lost tick does not last, since the popup is filled again before it next opens.
  if (!entry->isChecked()) return;
  setZone(entry->data().toString());
}

void CameraSelectImpl::onMenuCameraSelected(QAction* entry) {
  const QString name = entry->data().toString();
  if (!entry->isChecked() || name == QLatin1String(kTemporary)) return;
  setCamera(name, locked());
}

void CameraSelectImpl::onSelectDlgClicked() { displayDialogue(); }

// The choice is noted before the dialog opens and compared after it closes, so looking through
// several cameras and returning to the first records nothing. With no active camera beforehand
// there is no state to go back to, and no step is recorded.
void CameraSelectImpl::displayDialogue() {
  if (!listsBuilt_) refreshLists();
  const Utils::Ref<CameraChangeData> before = snapshot();
  auto* dialog = new CameraSelectDlgImpl(nullptr, "CameraSelect", true);
  if (dialog->hasZones()) {
    // This overload keeps the lock as it stands, so clicking through cameras does not change it.
    connect(dialog, &CameraSelectDlgImpl::selectedCamera, this,
            qOverload<const J::Camera&, bool>(&CameraSelectImpl::setCamera));
    connect(dialog, &CameraSelectDlgImpl::selectedZone, this, qOverload<const J::Zone&, bool>(&CameraSelectImpl::setZone));
    Prompter::current().runForm(*dialog);
  } else {
    Prompter::information(nullptr, QStringLiteral("Insufficient content to choose camera"),
                          QStringLiteral("There are no Zones in the loaded J files. Cannot choose camera."));
  }
  delete dialog;
  if (before) recordChange(before);
}

void CameraSelectImpl::onPropsClicked() {
  if (const Utils::Ref<JData> data = JData::find()) {
    // The camera looked through is shown, which is the temporary copy when the view is not locked.
    data->showProperties(QStringLiteral("JtCameraInstance"), active_, nullptr, false);
  }
}

// The scene-data tool announces each object it creates: the group is placed after its announcement and told as
// changed, and the group and its camera are one undo step.
void CameraSelectImpl::onDuplicateClicked() {
  const Utils::Ref<JData> data = JData::find();
  if (!data) return;
  Manager* manager = Manager::instance();
  const Utils::Ref<HistoryManager> history = manager ? manager->historyManager() : Utils::Ref<HistoryManager>();
  // Held until the function returns, so that both objects are created while it is open.
  const Utils::Ref<HistoryContext> step =
      history ? history->createContext("Duplicate Camera", "Duplicate Camera") : Utils::Ref<HistoryContext>();
  BusyBracket busy;
  const J::Group cameraGroup = active_.group();
  J::Group mover = J::Group::cast(data->createObject(QStringLiteral("JtMover"), cameraGroup, J::Object(), nullptr, true));
  if (!mover.valid()) return;
  const J::Zone zone = cameraGroup.zone();
  // The duplicate goes under the zone's creation root if there is one, otherwise under the zone's
  // root. Its place is given relative to the zone's root in both cases, so it stands where the
  // viewing camera stands.
  const J::Group creationRoot = data->creationRoot(zone);
  const J::Group root = zone.root();
  mover.setParent(creationRoot.valid() ? creationRoot : root);
  mover.setPosition(cameraGroup.position(root), root);
  mover.setOrientation(cameraGroup.orientation(root), root);
  mover.setScale(Maths::Vec3<float>(1.0f, 1.0f, 1.0f));
  data->onObjectChanged(mover);
  // Copied from the active camera, not from the reference: with an unlocked view the duplicate
  // keeps what the user has moved to.
  const J::Object camera = data->createObject(QStringLiteral("JtCameraInstance"), active_, mover, nullptr, true);
  if (camera.valid()) data->onObjectChanged(camera);
}

// Adding and removing leave the action's check mark alone, so a change of camera can take the
// light off and put it on the new camera while the user's setting stands.
void CameraSelectImpl::addLight() { light_.add(active_); }

void CameraSelectImpl::removeLight() { light_.remove(); }

void CameraSelectImpl::onCamLightToggled(bool on) {
  // clear unticks the action under the guard after taking the light away itself.
  if (guard_) return;
  if (on) {
    addLight();
  } else {
    removeLight();
  }
  store();
}

void CameraSelectImpl::setCameraLight(bool on) {
  // Without the action, or when it already has the wanted state, nothing happens; otherwise the
  // toggled signal does the work and stores the setting.
  if (acCamLight_ && acCamLight_->isChecked() != on) acCamLight_->setChecked(on);
}

void CameraSelectImpl::onChangedLight() { light_.update(); }

void CameraSelectImpl::onCamPathClicked() {
  if (!reference_.valid() || !active_.valid()) return;
  // Found by the reference's name but played on the active camera, so with an unlocked view the
  // copy moves and the reference stays in place.
  const auto path = paths_.find(nameOf(reference_));
  if (path != paths_.end()) path->second->play(active_);
}

}  // namespace JEditor
