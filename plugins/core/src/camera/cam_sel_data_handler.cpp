/*
 * Keeps one camera choice in memory, filled from the project's block by read() or from the scene
 * by a store method, and returned by write(). The methods that store a camera first call
 * forgetCamera(), so nothing of the former choice survives, and then mark the project changed.
 * While a group is tracked, scene-data announcements refresh the stored place. The camera light
 * flag stands apart: forgetCamera() leaves it alone, so it can be on without a camera.
 */
#include "camera/cam_sel_data_handler.h"

#include <cmath>

#include "camera/object_name.h"
#include "jejwidgets/jdata.h"
#include "jemanager/plugin_tool.h"
#include "jemanager/file_manager.h"
#include "jemanager/manager.h"
#include "log_category.h"

namespace JEditor {

namespace {

const char* const kPositionKeys[] = {"LocPosX", "LocPosY", "LocPosZ"};
const char* const kOrientationKeys[] = {"LocOriX", "LocOriY", "LocOriZ", "LocOriW"};

// A missing key counts as false.
bool storedBool(const Utils::Ref<PropertyBag>& data, const char* key) {
  bool value = false;
  return data->getBool(key, value) && value;
}

// A finite number, or false when the key is missing or its text is no number.
bool storedNumber(const Utils::Ref<PropertyBag>& data, const char* key, float& value) {
  // Fetched as text so that malformed input can be told from a real zero. The finite test is
  // needed as well, because toFloat accepts "inf" and "nan".
  QString text;
  if (!data->getString(key, text)) return false;
  bool ok = false;
  value = text.trimmed().toFloat(&ok);
  return ok && std::isfinite(value);
}

}  // namespace

CamSelDataHandler::CamSelDataHandler() {
  registerWithEditor(this);
}

CamSelDataHandler::~CamSelDataHandler() = default;

QString CamSelDataHandler::name() { return QString::fromUtf8(kBlockName); }

void CamSelDataHandler::read(const Utils::Ref<PropertyBag>& data) {
  forgetCamera();
  if (!data) return;
  // Read before the test for a camera, so that the light is restored even when no camera was
  // stored.
  haveCameraLight_ = storedBool(data, "HaveCameraLight");
  if (!storedBool(data, "HaveCamera")) return;
  zoneCamera_ = storedBool(data, "ZoneCamera");
  // If a block sets both flags, the zone camera wins and the lock is dropped.
  lockToReference_ = !zoneCamera_ && storedBool(data, "LockToReference");
  data->getString("Name", name_);
  // A locked camera needs no place, and write() stores none for it.
  if (!lockToReference_ && !readPlace(data)) {
    JECORE_ERROR("The stored camera '%s' has no valid place in zone terms; no camera is restored",
                 name_.toUtf8().constData());
    // By now the name, the flags and perhaps some coordinates are filled in; all are reset so that
    // no half-read camera remains.
    forgetCamera();
    return;
  }
  haveCamera_ = true;
}

// Parses straight into the fields, so a false return can leave them partly overwritten and the
// caller must reset them.
bool CamSelDataHandler::readPlace(const Utils::Ref<PropertyBag>& data) {
  data->getString("LocZone", locZone_);
  float* position[] = {&position_.x, &position_.y, &position_.z};
  for (int i = 0; i < 3; ++i) {
    if (!storedNumber(data, kPositionKeys[i], *position[i])) return false;
  }
  float* orientation[] = {&orientation_.x, &orientation_.y, &orientation_.z, &orientation_.w};
  float lengthSquared = 0.0f;
  for (int i = 0; i < 4; ++i) {
    if (!storedNumber(data, kOrientationKeys[i], *orientation[i])) return false;
    lengthSquared += *orientation[i] * *orientation[i];
  }
  // The orientation 0, 0, 0, 1 gives 1 and passes; four zeros give 0 and describe no rotation.
  // Components of 1e20 are finite, but their squares overflow to infinity and are refused too. The
  // quaternion is not normalised here.
  return lengthSquared > 0.0f && std::isfinite(lengthSquared);
}

Utils::Ref<PropertyBag> CamSelDataHandler::write() {
  Utils::Ref<PropertyBag> data = PropertyBag::create();
  data->setBool("HaveCamera", haveCamera_);
  data->setBool("ZoneCamera", zoneCamera_);
  data->setBool("LockToReference", lockToReference_);
  data->setBool("HaveCameraLight", haveCameraLight_);
  data->setString("Name", name_.toUtf8().constData());
  // Without a camera, or with a locked one, the place holds only the reset values, so its keys are
  // left out.
  if (haveCamera_ && !lockToReference_) {
    data->setString("LocZone", locZone_.toUtf8().constData());
    const float position[] = {position_.x, position_.y, position_.z};
    for (int i = 0; i < 3; ++i) data->setFloat(kPositionKeys[i], position[i]);
    const float orientation[] = {orientation_.x, orientation_.y, orientation_.z, orientation_.w};
    for (int i = 0; i < 4; ++i) data->setFloat(kOrientationKeys[i], orientation[i]);
  }
  return data;
}

void CamSelDataHandler::clear() {
  forgetCamera();
  haveCameraLight_ = false;
  // The empty group also ends the scene-data connection. Unlike the store methods, clear() does
  // not mark the project changed.
  trackGroup(J::Group());
}

void CamSelDataHandler::forgetCamera() {
  haveCamera_ = false;
  zoneCamera_ = false;
  lockToReference_ = false;
  name_.clear();
  locZone_.clear();
  position_ = Maths::Vec3<float>(0.0f, 0.0f, 0.0f);
  orientation_ = Maths::Quat4f(0.0f, 0.0f, 0.0f, 1.0f);
}

void CamSelDataHandler::storeZoneCamera(const J::Zone& zone, const J::Camera& camera) {
  forgetCamera();
  haveCamera_ = true;
  zoneCamera_ = true;
  // For a zone camera the name is the zone's, not the camera's.
  name_ = nameOf(zone);
  storePlace(camera.group());
  markProjectChanged();
}

void CamSelDataHandler::storeCamera(const J::Camera& reference, const J::Camera& active) {
  forgetCamera();
  haveCamera_ = true;
  // Name and place come from different cameras: the reference says what was copied, the active one
  // where the copy now stands.
  name_ = nameOf(reference);
  storePlace(active.group());
  markProjectChanged();
}

void CamSelDataHandler::storeReference(const J::Camera& reference) {
  forgetCamera();
  haveCamera_ = true;
  lockToReference_ = true;
  name_ = nameOf(reference);
  markProjectChanged();
}

void CamSelDataHandler::storeCameraLight(bool on) {
  // Setting the same state again must not mark the project changed.
  if (haveCameraLight_ == on) return;
  haveCameraLight_ = on;
  markProjectChanged();
}

// Measures against the root of the group's present zone, so a later refresh picks up a change of
// zone along with the move.
void CamSelDataHandler::storePlace(const J::Group& group) {
  const J::Zone zone = group.zone();
  const J::Group root = zone.root();
  locZone_ = nameOf(zone);
  position_ = group.position(root);
  orientation_ = group.orientation(root);
}

void CamSelDataHandler::trackGroup(const J::Group& group) {
  tracked_ = group;
  followSceneData(group.valid());
}

void CamSelDataHandler::followSceneData(bool follow) {
  if (!follow) {
    disconnect(following_);
    return;
  }
  const Utils::Ref<JData> data = JData::find();
  // Testing following_ keeps a single connection when tracking passes from one group to another; a
  // second one would run onObjectChanged twice for each change. If the scene-data tool is not
  // found, nothing is followed until a later trackGroup call finds it.
  if (data && !following_) following_ = connect(data.get(), &JData::objectChanged, this, &CamSelDataHandler::onObjectChanged);
}

void CamSelDataHandler::onObjectChanged(const J::Object& object) {
  // The signal reports other objects as well, so all but the tracked group are ignored. Without a
  // camera, or with a locked one, there is no place to refresh.
  if (!tracked_.valid() || object != tracked_ || !haveCamera_ || lockToReference_) return;
  storePlace(tracked_);
  markProjectChanged();
}

void CamSelDataHandler::markProjectChanged() {
  Manager* manager = Manager::instance();
  const Utils::Ref<FileManager> files = manager ? manager->fileManager() : Utils::Ref<FileManager>();
  // With no manager, file manager or open project there is nothing to mark.
  if (files && files->project()) files->setProjectChanged();
}

}  // namespace JEditor
