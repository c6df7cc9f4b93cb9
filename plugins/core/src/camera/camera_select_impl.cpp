/*
 * Keeps the view in two handles: reference_, the scene's camera that was chosen, and active_, the
 * one looked through. Locking makes them the same; otherwise active_ is a transient copy of the
 * reference or, without one, a transient camera in a zone. A new choice takes the light off,
 * announces an empty camera, drops the old temporary one, sets the handles and announces the
 * result. Combos, menus, dialog, undo, stepping and project restore all end in setCamera or
 * setZone. guard_ and restoring_ keep changes made by code from being taken for the user's or
 * stored.
 */
#include "camera/camera_select_impl.h"

#include <QtGui/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>

#include "camera/cam_light_pref.h"
#include "camera/cam_sel_data_handler.h"
#include "camera/camera_change_data.h"
#include "camera/camera_change_history_impl.h"
#include "camera/object_name.h"
#include "jejwidgets/jdata.h"
#include "jemanager/file_manager.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jeplugcore/screen.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/concept.h"
#include "jserver/object_iterator.h"
#include "log_category.h"
#include "prefs/j_app_pref.h"
#include "screen/busy_bracket.h"

namespace JEditor {

namespace {

constexpr int kZoneTimerMilliseconds = 1000;
constexpr float kFarClipPerDepth = 20.0f;
constexpr float kFarClipWithoutDepth = 200.0f;

// constData of the result is good only while the array lives, so callers use it within the same
// expression.
QByteArray bytesOf(const QString& text) { return text.toUtf8(); }

}  // namespace

Utils::Ref<Tool> CameraSelectImpl::create(ToolInfo& info) { return Utils::Ref<Tool>(new CameraSelectImpl(info)); }

CameraSelectImpl::CameraSelectImpl(ToolInfo& info) : info_(info) {
  // The zone is also polled once a second, since the camera's group can come under another zone
  // without a call to this class.
  connect(&zoneTimer_, &QTimer::timeout, this, &CameraSelectImpl::setLastZone);
  zoneTimer_.start(kZoneTimerMilliseconds);
}

// The paths leave their playbacks as they go; no engine object is destroyed.
CameraSelectImpl::~CameraSelectImpl() = default;

ToolInfo* CameraSelectImpl::info() { return &info_; }

void CameraSelectImpl::initialise(int stage) {
  // The slots connected at stage 0 can run before stage 1 has built the controls, so code they
  // reach tests the control pointers first.
  if (stage == 0) connectToEditor();
  if (stage == 1) buildControls();
}

void CameraSelectImpl::connectToEditor() {
  if (const Utils::Ref<JData> data = JData::find()) {
    connect(data.get(), &JData::objectLifetime, this, &CameraSelectImpl::onObjectLifetime);
    connect(data.get(), &JData::listObjectOtherUsers, this, &CameraSelectImpl::onListObjectOtherUsers);
  }
  Manager* manager = Manager::instance();
  if (const Utils::Ref<FileManager> files = manager ? manager->fileManager() : Utils::Ref<FileManager>()) {
    connect(files.get(), &FileManager::closeClearData, this, &CameraSelectImpl::clear);
    connect(files.get(), &FileManager::saveUnplugData, this, &CameraSelectImpl::unplug);
    connect(files.get(), &FileManager::saveReplugData, this, &CameraSelectImpl::replug);
    connect(files.get(), &FileManager::openCompleted, this, &CameraSelectImpl::onFileOpenCompleted);
    connect(files.get(), &FileManager::filesAdded, this, &CameraSelectImpl::onFileOpenCompleted);
    connect(&CamLightPref::instance(), &CamLightPref::changedLight, this, &CameraSelectImpl::onChangedLight);
  }
  connect(&JAppPref::instance(), &JAppPref::changedScopeRadius, this, &CameraSelectImpl::onChangedScopeRadius);
}

J::Camera CameraSelectImpl::activeCamera() { return active_; }

J::Camera CameraSelectImpl::referenceCamera() { return reference_; }

// Until the controls exist the view counts as unlocked, and a choice that keeps the present lock
// gets a temporary copy.
bool CameraSelectImpl::locked() { return acLock_ && acLock_->isChecked(); }

bool CameraSelectImpl::cameraLight() { return acCamLight_ && acCamLight_->isChecked(); }

J::Zone CameraSelectImpl::lastZone() { return lastZone_; }

unsigned int CameraSelectImpl::scopeRadius() { return JAppPref::instance().scopeRadius(); }

// True for a copy of the reference and for a zone camera, where the reference is empty.
// dropTemporary destroys the active camera on this answer, so active_ may differ from reference_
// only when it was created here.
bool CameraSelectImpl::temporaryActive() const { return active_.valid() && active_ != reference_; }

Screen* CameraSelectImpl::screenTool() const {
  Manager* manager = Manager::instance();
  const Utils::Ref<PluginManager> plugins = manager ? manager->pluginManager() : Utils::Ref<PluginManager>();
  const Utils::Ref<Tool> tool = plugins ? plugins->tool(QString::fromUtf8(Screen::kToolKey)) : Utils::Ref<Tool>();
  // Null when a manager or the tool is missing, or when the tool is no Screen; callers test for
  // it.
  return dynamic_cast<Screen*>(tool.get());
}

// Puts a transient camera where the reference stands, with the same frustum and clip distances. It
// hangs under the zone's root and not under the reference's parent, so it does not follow when
// that parent moves. If the reference has no group in a zone, active_ stays as it was.
void CameraSelectImpl::makeTemporaryCopy() {
  const J::Group referenceGroup = reference_.group();
  const J::Zone zone = referenceGroup.zone();
  if (!reference_.valid() || !referenceGroup.valid() || !zone.valid()) return;
  const J::Group root = zone.root();
  J::Group group = J::Group::create(nullptr, root, J::Database::transient());
  group.setPosition(referenceGroup.position(root), root);
  group.setOrientation(referenceGroup.orientation(root), root);
  group.setScale(referenceGroup.scaleVec());
  J::Camera camera = J::Camera::create(nullptr, group, J::Database::transient());
  camera.setFrustumScreen(reference_.frustumScreen());
  camera.setFrontClip(reference_.frontClip());
  camera.setFarClip(reference_.farClip());
  active_ = camera;
  updateScope();
  setLastZone();
}

void CameraSelectImpl::dropTemporary() {
  if (!temporaryActive()) return;
  BusyBracket busy;
  J::Group group = active_.group();
  J::Group parent = group.parent();
  // The parent is kept resident while its child goes, and the advice is taken back at the end.
  // Between the two, scope and last zone are brought up to date as soon as active_ is empty, so
  // that scope_ no longer rests on the group when it is destroyed.
  parent.adviseResidency(J::Object::kKeepResident, J::Object::kThisObject, nullptr);
  active_.destroy();
  active_ = J::Camera();
  updateScope();
  setLastZone();
  group.destroy();
  parent.adviseResidency(J::Object::kResidentAsNeeded, J::Object::kThisObject, nullptr);
}

void CameraSelectImpl::updateScope() {
  BusyBracket busy;
  const J::Group group = active_.group();
  if (!group.valid()) {
    // Without a group there is nothing to build a scope around, and the old one is let go.
    scope_ = J::Scope();
    return;
  }
  scope_ = J::Scope::create(group, scopeRadius());
  if (Screen* screen = screenTool()) screen->preloadScene();
}

void CameraSelectImpl::onChangedScopeRadius(unsigned int) {
  // The old scope goes before the new one is made, so the two are not held together.
  scope_ = J::Scope();
  updateScope();
}

void CameraSelectImpl::setLastZone() {
  BusyBracket busy;
  const J::Zone zone = active_.valid() ? active_.group().zone() : J::Zone();
  // Called by the timer as well as after changes, so an unchanged zone must end here; otherwise
  // listeners would be told every second.
  if (zone == lastZone_) return;
  lastZone_ = zone;
  updateStatusLabel();
  emit cameraZoneChanged(zone);
}

void CameraSelectImpl::setCamera(const J::Camera& camera, bool lock, bool history) {
  BusyBracket busy;
  if (!listsBuilt_) refreshLists();
  // Taken before anything changes, because snapshot reads both the handles and the lock action.
  const Utils::Ref<CameraChangeData> before = history ? snapshot() : Utils::Ref<CameraChangeData>();
  const bool hadLight = light_.exists();
  // The light hangs under the active camera's group, so it has to go before that group may be
  // destroyed.
  if (hadLight) removeLight();
  // The empty camera lets listeners drop the old one before dropTemporary destroys it.
  emit activeCameraChanged(J::Camera());
  dropTemporary();
  showLock(lock);
  reference_ = camera;
  active_ = reference_;
  // makeTemporaryCopy brings scope and zone up to date itself, so only the locked branch does it
  // here.
  if (lock) {
    updateScope();
    setLastZone();
  } else {
    makeTemporaryCopy();
  }
  if (hadLight) addLight();
  updateControls();
  emit referenceCameraChanged(reference_);
  emit activeCameraChanged(active_);
  // Comes after the handles and the lock are set, since it takes the state after the change from
  // them.
  if (before) recordChange(before);
  store();
}

void CameraSelectImpl::showLock(bool lock) {
  if (!acLock_) return;
  // Without the guard the toggled signal would run onLockToggled and switch the view a second
  // time.
  Guard guard(guard_);
  acLock_->setChecked(lock);
}

void CameraSelectImpl::setCamera(const J::Camera& camera, bool history) { setCamera(camera, locked(), history); }

void CameraSelectImpl::setCamera(const QString& name, bool lock) {
  const J::Camera camera = J::Camera::find(bytesOf(name).constData());
  // A name that finds no camera leaves the view as it is.
  if (camera.valid()) setCamera(camera, lock, true);
}

// An invalid zone is accepted and leaves the view with no camera at all: both handles end up empty
// and the scope is released.
void CameraSelectImpl::setZone(const J::Zone& zone, bool history) {
  BusyBracket busy;
  if (!listsBuilt_) refreshLists();
  const Utils::Ref<CameraChangeData> before = history ? snapshot() : Utils::Ref<CameraChangeData>();
  const bool hadLight = light_.exists();
  if (hadLight) removeLight();
  emit activeCameraChanged(J::Camera());
  dropTemporary();
  const bool hadReference = reference_.valid();
  reference_ = J::Camera();
  active_ = J::Camera();
  if (zone.valid()) {
    // The box is taken before the new camera stands at the zone's origin, where it would count.
    const Maths::Box3f box = VisHelpers::heavyBox(zone);
    J::Group group = J::Group::create(nullptr, zone.root(), J::Database::transient());
    J::Camera camera = J::Camera::create(nullptr, group, J::Database::transient());
    const float depth = box.max.z - box.min.z;
    // A box 50 deep in z gives a far clip of 20 x 50 = 1000; a box without depth gives 200.
    camera.setFarClip(depth > 0.0f ? kFarClipPerDepth * depth : kFarClipWithoutDepth);
    group.setPosition((box.min + box.max) * 0.5f, zone.root());
    active_ = camera;
  }
  updateScope();
  setLastZone();
  if (hadLight) addLight();
  updateControls();
  // Listeners hear that the reference is gone only if there was one.
  if (hadReference) emit referenceCameraChanged(reference_);
  emit activeCameraChanged(active_);
  if (before) recordChange(before);
  store();
}

void CameraSelectImpl::setZone(const QString& name) {
  const J::Zone zone = J::Zone::find(bytesOf(name).constData());
  if (zone.valid()) setZone(zone, true);
}

// A choice is kept as reference and lock, or as the zone of a temporary camera. Where a copy has
// been moved to is not part of it, so undo brings back a fresh copy. The result is empty when
// there is no active camera.
Utils::Ref<CameraChangeData> CameraSelectImpl::snapshot() {
  if (reference_.valid()) return Utils::Ref<CameraChangeData>(new CameraChangeData(reference_, locked()));
  if (active_.valid()) return Utils::Ref<CameraChangeData>(new CameraChangeData(active_.group().zone()));
  return {};
}

// Needs a state before the change, as it is compared without a test; callers skip the call when
// they have none. Choosing the same again, or ending with no camera, makes no step.
void CameraSelectImpl::recordChange(const Utils::Ref<CameraChangeData>& before) {
  const Utils::Ref<CameraChangeData> after = snapshot();
  if (!after || *after == *before) return;
  Manager* manager = Manager::instance();
  const Utils::Ref<HistoryManager> history = manager ? manager->historyManager() : Utils::Ref<HistoryManager>();
  if (!history) return;
  Utils::Ref<CameraChangeHistoryImpl> item(new CameraChangeHistoryImpl(before, after));
  // The overload with three arguments is connected, so that undo brings back the lock together
  // with the camera.
  connect(item.get(), &CameraChangeHistoryImpl::setCamera, this,
          qOverload<const J::Camera&, bool, bool>(&CameraSelectImpl::setCamera));
  connect(item.get(), &CameraChangeHistoryImpl::setZone, this,
          qOverload<const J::Zone&, bool>(&CameraSelectImpl::setZone));
  history->add(Utils::Ref<HistoryItem>(item.get()));
}

// Unlocking a view that shows its copy already would leave that copy behind.
void CameraSelectImpl::onLockToggled(bool on) {
  if (guard_ || (!on && temporaryActive())) return;
  const bool hadLight = light_.exists();
  if (hadLight) removeLight();
  // Locking gives up the copy and the place it was moved to. Unlocking destroys nothing, so it
  // needs no empty announcement, and it starts a new copy at the reference's place.
  if (on) {
    emit activeCameraChanged(J::Camera());
    dropTemporary();
    active_ = reference_;
    updateScope();
    setLastZone();
  } else {
    makeTemporaryCopy();
  }
  emit cameraLockChanged(on);
  emit activeCameraChanged(active_);
  if (hadLight) addLight();
  store();
}

void CameraSelectImpl::step(bool next, bool inZone) {
  const J::Camera found = order_.step(reference_, next, inZone);
  // Without a reference in the order, or without another camera to go to, the view stays.
  // Otherwise the lock carries over to the camera found.
  if (found.valid()) setCamera(found, locked(), true);
}

void CameraSelectImpl::onCameraNext() { step(true, false); }

void CameraSelectImpl::onCameraPrev() { step(false, false); }

void CameraSelectImpl::onCameraNextZone() { step(true, true); }

void CameraSelectImpl::onCameraPrevZone() { step(false, true); }

QStringList CameraSelectImpl::namesOf(unsigned int classType) const {
  const Utils::Ref<JData> data = JData::find();
  QStringList names;
  for (J::ObjectIterator objects = J::ObjectIterator::create(classType, J::Database()); objects.valid();
       objects.next()) {
    const J::Object object = objects.current();
    const QString name = nameOf(object);
    // Unnamed objects are left out because the lists are later resolved by name, and objects that
    // are not persistent because they are not part of the stored scene.
    if (!name.isEmpty() && object.isPersistent() && !(data && data->isInternal(object))) names.append(name);
  }
  names.sort();
  return names;
}

// The names are gathered first, because the combos, the paths and the stepping order are all built
// from them. Combos are cleared here, so callers that need the current choice shown run
// updateControls afterwards.
void CameraSelectImpl::refreshLists() {
  BusyBracket busy;
  zoneNames_ = namesOf(J::Zone::classType());
  cameraNames_ = namesOf(J::Camera::classType());
  if (comboZone_) {
    Guard guard(guard_);
    comboZone_->clear();
    comboZone_->addItems(zoneNames_);
    comboCamera_->clear();
    comboCamera_->addItem(QStringLiteral("<temporary>"));
    comboCamera_->addItems(cameraNames_);
  }
  rebuildPaths();
  order_.clear();
  for (const QString& name : std::as_const(cameraNames_)) order_.insert(J::Camera::find(bytesOf(name).constData()));
  listsBuilt_ = true;
}

void CameraSelectImpl::rebuildPaths() {
  // Destroying a path makes it leave its playback, so a rebuild also ends the listening of one
  // that is playing.
  paths_.clear();
  for (const QString& name : std::as_const(cameraNames_)) {
    const J::Camera camera = J::Camera::find(bytesOf(name).constData());
    // Keyed by the camera's name, although the animation is found by the name of its group;
    // cameras that share a name share one entry.
    if (CameraPath::existsFor(camera)) paths_[name] = std::make_unique<CameraPath>(camera);
  }
}

const CameraPath* CameraSelectImpl::path(const QString& cameraName) const {
  const auto found = paths_.find(cameraName);
  return found == paths_.end() ? nullptr : found->second.get();
}

void CameraSelectImpl::onFileOpenCompleted() {
  refreshLists();
  updateControls();
}

void CameraSelectImpl::onObjectLifetime(const J::Object& object, bool created) {
  // The view leaves the object first, so that the controls are then set from the new choice.
  if (!created) fallBackFrom(object);
  refreshLists();
  updateControls();
}

// A camera the screens look through, itself or through a copy, is about to go: the view falls back to a
// temporary camera in the centre of its zone, so that no handle of the lost camera is kept.
void CameraSelectImpl::fallBackFrom(const J::Object& object) {
  const J::Camera going = J::Camera::cast(object);
  if (!going.valid() || (going != reference_ && going != active_)) return;
  J::Zone zone;
  {
    BusyBracket busy;
    zone = going.group().zone();
  }
  // No undo step is recorded, since it would lead back to the camera that is going.
  setZone(zone, false);
}

void CameraSelectImpl::onListObjectOtherUsers(const J::Object& object, QStringList& users) {
  if (reference_.valid() && object == reference_) {
    users.append(QStringLiteral("This camera is being used to view the scene"));
    return;
  }
  if (!active_.valid()) return;
  const J::Group group = active_.group();
  // Only the group that directly holds the camera and its zone are reported, not the groups
  // between them.
  if (object == group || object == group.zone()) {
    users.append(QStringLiteral("The viewing camera is attached to this Zone/Group"));
  }
}

// Moves only a temporary camera; one that belongs to the scene stays under its own parent. Place
// and scale are read before the group is detached and written back afterwards, the place relative
// to the same root both times, so that the view does not jump. An invalid parent means the zone's
// root.
void CameraSelectImpl::attachCamera(const J::Group& parent) {
  if (!temporaryActive()) return;
  BusyBracket busy;
  J::Group group = active_.group();
  const J::Group root = group.zone().root();
  const Maths::Vec3<float> position = group.position(root);
  const Maths::Quat4f orientation = group.orientation(root);
  const Maths::Vec3<float> scale = group.scaleVec();
  group.setParent(J::Group());
  group.setParent(parent.valid() ? parent : root);
  group.setPosition(position, root);
  group.setOrientation(orientation, root);
  group.setScale(scale);
}

// Takes the tool's light and temporary camera out of the scene for a save; replug puts them back.
// The action's check mark does not change in between, and it tells replug whether to add the light
// again.
void CameraSelectImpl::unplug() {
  BusyBracket busy;
  if (cameraLight()) removeLight();
  // The screen lets go of the camera before its group is detached from the zone.
  if (Screen* screen = screenTool()) screen->setCamera(J::Camera());
  if (!temporaryActive()) return;
  J::Group group = active_.group();
  unpluggedParent_ = group.parent();
  // Held on the old parent until replug, since the detached group no longer links the view to it.
  unpluggedScope_ = J::Scope::create(unpluggedParent_, 0);
  group.setParent(J::Group());
}

void CameraSelectImpl::replug() {
  BusyBracket busy;
  // Set only when a temporary camera was detached, so this handle also says whether there is one
  // to put back.
  if (unpluggedParent_.valid()) {
    active_.group().setParent(unpluggedParent_);
    unpluggedParent_ = J::Group();
    unpluggedScope_ = J::Scope();
  }
  if (cameraLight()) addLight();
  // The screen gets the camera back last, once its group is in the zone again.
  if (Screen* screen = screenTool()) screen->setCamera(active_);
}

void CameraSelectImpl::store() {
  // While a project is restored, the new camera first stands at its starting place; storing then
  // would overwrite the saved place before restorePlace has read it.
  if (restoring_) return;
  CamSelDataHandler& handler = CamSelDataHandler::instance();
  if (!active_.valid()) {
    handler.clear();
  } else if (active_ == reference_) {
    handler.storeReference(reference_);
  } else if (reference_.valid()) {
    handler.storeCamera(reference_, active_);
  } else {
    handler.storeZoneCamera(active_.group().zone(), active_);
  }
  handler.trackGroup(active_.group());
  handler.storeCameraLight(cameraLight());
}

void CameraSelectImpl::restoreFromProject() {
  CamSelDataHandler& handler = CamSelDataHandler::instance();
  if (!handler.haveCamera()) return;
  Guard restoring(restoring_);
  // The choice comes first because it makes the temporary camera that restorePlace then moves. If
  // the saved zone or camera cannot be found, light and place are left alone too.
  if (!restoreChoice(handler)) return;
  setCameraLight(handler.haveCameraLight());
  if (temporaryActive()) restorePlace(handler);
  // store does this after other changes, but it was held off here.
  if (active_.valid()) handler.trackGroup(active_.group());
}

bool CameraSelectImpl::restoreChoice(const CamSelDataHandler& handler) {
  if (handler.zoneCamera()) {
    const J::Zone zone = J::Zone::find(bytesOf(handler.locZone()).constData());
    if (!zone.valid()) {
      JECORE_WARNING("Failed to find saved Zone '%s' for camera.", bytesOf(handler.locZone()).constData());
      return false;
    }
    // Restoring passes no history, so opening a project leaves nothing to undo.
    setZone(zone, false);
    return true;
  }
  const J::Camera camera = J::Camera::find(bytesOf(handler.cameraName()).constData());
  if (!camera.valid()) {
    JECORE_WARNING("Failed to find saved Camera '%s'.", bytesOf(handler.cameraName()).constData());
    return false;
  }
  setCamera(camera, handler.lockToReference(), false);
  return true;
}

void CameraSelectImpl::restorePlace(const CamSelDataHandler& handler) {
  const J::Zone zone = J::Zone::find(bytesOf(handler.locZone()).constData());
  if (!zone.valid()) return;
  BusyBracket busy;
  J::Group group = active_.group();
  const J::Group root = zone.root();
  // The saved zone may differ from the one the copy was made in, so the group moves under its root
  // before the place is set relative to that root.
  group.setParent(root);
  group.setPosition(handler.locPosition(), root);
  group.setOrientation(handler.locOrientation(), root);
  setLastZone();
}

void CameraSelectImpl::clear() {
  {
    // Covers the whole reset, so that unticking the light and the lock makes no new copy and
    // stores nothing.
    Guard guard(guard_);
    order_.clear();
    if (comboZone_) comboZone_->clear();
    if (comboCamera_) comboCamera_->clear();
    removeLight();
    if (acCamLight_) acCamLight_->setChecked(false);
    // As in setCamera, listeners let go before the temporary camera is destroyed.
    emit activeCameraChanged(J::Camera());
    dropTemporary();
    reference_ = J::Camera();
    active_ = J::Camera();
    scope_ = J::Scope();
    if (acLock_) acLock_->setChecked(false);
    // The next choice or the next opening of the dialog builds the lists again.
    listsBuilt_ = false;
  }
  updateControls();
}

}  // namespace JEditor
