#include "group/group_tripod.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <algorithm>
#include <array>
#include <cmath>

#include "group/group_vis.h"
#include "group/tripod_drag_aids.h"
#include "group/tripod_meshes.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/controller.h"
#include "jejwidgets/j_object_props_history.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/history_manager.h"
#include "jemanager/je_event.h"
#include "jemanager/je_screen.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/visualiser.h"
#include "jeplugcore/camera_select.h"
#include "jeplugcore/grid_snap.h"
#include "jewidgets/maths_helpers.h"
#include "jewidgets/vis_helpers.h"
#include "jmaths/matrix3f.h"
#include "jmaths/quat4f.h"
#include "jserver/camera_layer.h"
#include "jserver/database.h"
#include "jserver/zone.h"
#include "vis/facing.h"

namespace JEditor {

namespace {

using Vec3 = Maths::Vec3<float>;

constexpr int kParts = TripodMeshes::kParts;
constexpr int kNoPart = TripodMeshes::kCentre;
constexpr int kNoPlane = 4;
// After a lost plane the pointer must come back this near the ring, as a share of its radius.
constexpr float kRingCatch = 0.3f;
// A ring point closer than this to the ring's centre gives no angle.
constexpr float kLeastRadius = 1e-6f;

bool isPlaneOrRing(int part) { return part >= 3 && part < kNoPart; }

Controller::Coordinate coordinateSystem() {
  Controller* controller = getController();
  return controller ? controller->coordinateSystem() : Controller::World;
}

bool rotating() {
  Controller* controller = getController();
  return controller && controller->manipMode() == Controller::Rotate;
}

GridSnap* gridSnap() {
  Manager* manager = Manager::instance();
  const Utils::Ref<PluginManager> plugins = manager ? manager->pluginManager() : Utils::Ref<PluginManager>();
  return plugins ? dynamic_cast<GridSnap*>(plugins->tool(QString::fromUtf8(GridSnap::kToolKey)).get()) : nullptr;
}

// The grid snaps only in the world's system.
GridSnap* worldSnap() { return coordinateSystem() == Controller::World ? gridSnap() : nullptr; }

J::Group rootOf(const J::Group& group) {
  const J::Zone zone = group.zone();
  return zone.valid() ? zone.root() : J::Group();
}

Vec3 unit(const Vec3& v) {
  Vec3 u = v;
  return v.modulusSquared() > 0.0f ? u.normalize() : u;
}

// The local direction turned by the rotation (rows are the turned axes).
Vec3 through(const Maths::Matrix3f& m, const Vec3& v) { return m[0] * v.x + m[1] * v.y + m[2] * v.z; }

// The angle of a point of the ring about axis a, from the next axis towards the one after.
float ringAngle(const Vec3& p, unsigned int a) { return std::atan2(p[(a + 2) % 3], p[(a + 1) % 3]); }

// The constraint that the grid-snap tool keeps a move handle to: the axes 1 to 3, the planes 4 to 6.
int constraintOf(int part) { return part >= 0 && part < kNoPart ? part + 1 : GridSnap::kNone; }

}  // namespace

class GroupTripod::Impl : public TripodMeshes::User {
 public:
  Impl(const J::Group& marked, Visualiser* owner);
  ~Impl() override;

  void unplug();
  void replug();
  void press(const J::RayInfo* at);
  void release();
  void position(const PointerEvent& event);
  void hover(bool entered, const J::RayInfo* at);

  void meshesGoing() override { removeParts(); }
  void meshesMade() override {
    buildParts();
    size();
  }

 private:
  bool deaf() const { return readOnly_ || !plugged_ || !group_.valid(); }
  void follow();
  void buildParts();
  void removeParts();
  void size();
  void orient(Controller::Coordinate system);
  void highlight(int part, bool on);
  int partOf(const J::Object& object) const;
  void startRing(const J::RayInfo& at);
  void moveDrag(JeCameraLayer* layer, const Maths::Vec2<float>& to);
  bool axisPlane(JeCameraLayer* layer, const Vec3& point, Vec3& normal);
  void ringDrag(JeCameraLayer* layer, const Maths::Vec2<float>& to);
  bool ringPlane(JeCameraLayer* layer, const Vec3& point, const Vec3& local, int& choice, Vec3& normal) const;
  void moved();
  Maths::Matrix3f tripodRotation() const { return Maths::Matrix3f(markerGroup_.orientation(root())); }
  J::Group root() const { return rootOf(group_); }

  J::Group group_;
  QPointer<QObject> owner_;
  Visualiser* ownerVisualiser_;
  QPointer<VisManager> manager_;
  std::array<J::Instance, kParts> instances_;
  bool partsRotate_ = false;
  J::Group markerGroup_;
  J::Group innerGroup_;
  int hotPart_ = kNoPart;
  J::RayInfo pick_;
  bool dragging_ = false;
  bool axisPlaneFixed_ = false;
  Vec3 axisPlaneNormal_{0.0f, 0.0f, 0.0f};
  float ringRadius_ = 0.0f;
  float currentAngle_ = 0.0f;
  int ringPlaneChoice_ = kNoPlane;
  bool ringPlaneLost_ = false;
  Utils::Ref<JObjectPropsHistory> undoItem_;
  J::Group cameraGroup_;
  bool readOnly_ = false;
  bool plugged_ = true;
  TripodDragAids aids_;
  // The connections to the controller, the camera selection and the scene-data tool end with it.
  QObject follower_;
};

GroupTripod::Impl::Impl(const J::Group& marked, Visualiser* owner)
    : group_(marked), owner_(owner), ownerVisualiser_(owner), manager_(getVisManager()) {
  JData* data = getJData();
  readOnly_ = data && data->isReadOnly(group_);
  {
    BusyMark busy;
    const J::Database transient = J::Database::transient();
    markerGroup_ = J::Group::create(nullptr, group_, transient);
    innerGroup_ = J::Group::create(nullptr, markerGroup_, transient);
  }
  TripodMeshes::addUser(this);
  orient(coordinateSystem());
  size();
  buildParts();
  follow();
}

GroupTripod::Impl::~Impl() {
  TripodMeshes::removeUser(this);
  aids_.remove();
  removeParts();
  BusyMark busy;
  if (innerGroup_.valid()) innerGroup_.destroy();
  if (markerGroup_.valid()) markerGroup_.destroy();
}

void GroupTripod::Impl::follow() {
  if (Controller* controller = getController()) {
    QObject::connect(controller, &Controller::coordinateSystemChanged, &follower_,
                     [this](Controller::Coordinate system) { orient(system); });
    QObject::connect(controller, &Controller::manipModeChanged, &follower_, [this] {
      removeParts();
      buildParts();
      size();
    });
  }
  if (const Utils::Ref<CameraSelect> cameras = getCameraSelect()) {
    QObject::connect(cameras.get(), &CameraSelect::activeCameraChanged, &follower_, [this] {
      cameraGroup_ = J::Group();
      orient(coordinateSystem());
    });
  }
  if (JData* data = getJData()) {
    QObject::connect(data, &JData::objectChanged, &follower_, [this] { orient(coordinateSystem()); });
  }
}

// One instance of the shared mesh of each part in the current mode, registered for the owner; read-only,
// the handles dimmed and the centre cube as it is.
void GroupTripod::Impl::buildParts() {
  if (!group_.valid()) return;
  const TripodMeshes& shared = TripodMeshes::shared();
  partsRotate_ = rotating();
  BusyMark busy;
  for (int part = 0; part < kParts; ++part) {
    J::Instance instance =
        J::Instance::create(nullptr, shared.mesh(part, partsRotate_), innerGroup_, J::Database::transient());
    instance.setVisible(true);
    instance.setIntersectable(true);
    if (manager_ && owner_) manager_->registerObject(instance, ownerVisualiser_);
    instances_[part] = instance;
  }
  if (!readOnly_) return;
  for (int part = partsRotate_ ? 3 : 0; part < kNoPart; ++part) {
    instances_[part].setOverride(J::Shader(), shared.dim(part, partsRotate_));
  }
}

void GroupTripod::Impl::removeParts() {
  hotPart_ = kNoPart;
  BusyMark busy;
  for (int part = 0; part < kParts; ++part) {
    J::Instance& instance = instances_[part];
    if (manager_ && owner_) manager_->unregisterObject(instance, ownerVisualiser_);
    if (instance.valid()) instance.destroy();
    instance = J::Instance();
  }
}

// The tripod's length, or with SizeToBox the largest side of the box of what the group shows, if larger.
void GroupTripod::Impl::size() {
  const GroupVis* prefs = groupVis();
  float scale = prefs ? prefs->tripodLengthSize() : GroupVis::kTripodLengthBase;
  BusyMark busy;
  if (prefs && prefs->sizeToBox()) {
    const Vec3 sides = VisHelpers::heavyPickBox(group_, true).dimensions();
    scale = std::max({scale, sides.x, sides.y, sides.z});
  }
  innerGroup_.setScale(Vec3(scale, scale, scale));
}

// Out of the scene the marker group has no frame to be turned in: it is turned once it is back.
void GroupTripod::Impl::orient(Controller::Coordinate system) {
  if (!markerGroup_.valid() || !plugged_) return;
  Maths::Quat4f identity;
  identity.setIdentity();
  BusyMark busy;
  switch (system) {
    case Controller::World:
      markerGroup_.setOrientation(identity, root());
      cameraGroup_ = J::Group();
      break;
    case Controller::Local:
      markerGroup_.setOrientation(identity, J::Group());
      cameraGroup_ = J::Group();
      break;
    case Controller::Camera: {
      if (!cameraGroup_.valid()) {
        const Utils::Ref<CameraSelect> cameras = getCameraSelect();
        cameraGroup_ = cameras ? cameras->activeCamera().group() : J::Group();
      }
      if (cameraGroup_.valid()) markerGroup_.setOrientation(cameraGroup_.orientation(rootOf(cameraGroup_)), root());
      break;
    }
  }
}

void GroupTripod::Impl::unplug() {
  plugged_ = false;
  BusyMark busy;
  markerGroup_.setParent(J::Group());
  aids_.unplug();
}

void GroupTripod::Impl::replug() {
  plugged_ = true;
  BusyMark busy;
  if (group_.valid()) markerGroup_.setParent(group_);
  aids_.replug();
  orient(coordinateSystem());
}

int GroupTripod::Impl::partOf(const J::Object& object) const {
  if (!object.valid()) return kNoPart;
  const auto found = std::find(instances_.begin(), instances_.end(), object);
  return found == instances_.end() ? kNoPart : static_cast<int>(found - instances_.begin());
}

void GroupTripod::Impl::hover(bool entered, const J::RayInfo* at) {
  if (deaf()) return;
  if (!entered) {
    highlight(hotPart_, false);
    hotPart_ = kNoPart;
    return;
  }
  if (!at || !at->instance.valid()) return;
  const int part = partOf(at->instance);
  if (part == hotPart_) return;
  highlight(hotPart_, false);
  hotPart_ = part;
  highlight(hotPart_, true);
}

// The part's override, and the constraint of a highlighted move handle told to the grid snap.
void GroupTripod::Impl::highlight(int part, bool on) {
  if (part < 0 || part >= kNoPart) {
    if (GridSnap* snap = gridSnap()) snap->setConstraint(GridSnap::kNone);
    return;
  }
  {
    BusyMark busy;
    J::Instance& instance = instances_[part];
    instance.clearOverrides();
    if (on) instance.setOverride(J::Shader(), TripodMeshes::shared().highlight(part, partsRotate_));
  }
  if (GridSnap* snap = gridSnap()) snap->setConstraint(on && !partsRotate_ ? constraintOf(part) : GridSnap::kNone);
}

// A press on a handle that no hover announced (the pointer came onto it in the same report) makes it hot.
void GroupTripod::Impl::press(const J::RayInfo* at) {
  if (deaf()) return;
  pick_ = at ? *at : J::RayInfo();
  if (partOf(pick_.instance) != kNoPart) hover(true, &pick_);
  axisPlaneFixed_ = false;
  axisPlaneNormal_ = Vec3(0.0f, 0.0f, 0.0f);
  if (partsRotate_ && isPlaneOrRing(hotPart_)) {
    startRing(pick_);
    if (ringRadius_ <= kLeastRadius) return;
  }
  JData* data = getJData();
  undoItem_ = data ? data->trackPropertyChanges(group_) : Utils::Ref<JObjectPropsHistory>();
  dragging_ = true;
}

// The ring's radius at the pick and its angle there; a pick on the ring's axis gives radius 0 and no drag.
void GroupTripod::Impl::startRing(const J::RayInfo& at) {
  const unsigned int a = static_cast<unsigned int>(hotPart_ - 3);
  Vec3 p = MathsHelpers::localPos(at.point, markerGroup_);
  p[a] = 0.0f;
  ringRadius_ = p.modulus();
  ringPlaneChoice_ = kNoPlane;
  ringPlaneLost_ = false;
  if (ringRadius_ <= kLeastRadius) return;
  currentAngle_ = ringAngle(p, a);
  const GroupVis* prefs = groupVis();
  const float length = prefs ? prefs->tripodLengthSize() : GroupVis::kTripodLengthBase;
  const float thickness = prefs ? prefs->tripodThicknessSize() : GroupVis::kTripodThicknessBase;
  TripodDragAids::Start start;
  start.group = group_;
  start.markerGroup = markerGroup_;
  start.scale = innerGroup_.scaleVec().x;
  start.point = p;
  start.angle = currentAngle_;
  GridSnap* snap = worldSnap();
  start.snappedAngle = snap ? snap->snapAngle(currentAngle_) : currentAngle_;
  start.axis = a;
  start.cubeHalfSize = length > 0.0f ? 0.4f * thickness / length : 0.0f;
  aids_.make(start);
}

void GroupTripod::Impl::release() {
  aids_.remove();
  const Utils::Ref<JObjectPropsHistory> item = std::move(undoItem_);
  dragging_ = false;
  if (!item || !group_.valid() || !item->finish()) return;
  Manager* manager = Manager::instance();
  if (const Utils::Ref<HistoryManager> history = manager ? manager->historyManager() : Utils::Ref<HistoryManager>()) {
    history->add(item);
  }
}

void GroupTripod::Impl::position(const PointerEvent& event) {
  if (deaf() || !dragging_ || hotPart_ == kNoPart) return;
  JeCameraLayer* layer = JeCameraLayer::cast(event.layer());
  if (layer) {
    if (partsRotate_) {
      ringDrag(layer, event.layerPos());
    } else {
      moveDrag(layer, event.layerPos());
    }
  }
}

// The reference point follows the pointer in the drag plane; an axis handle keeps only the move along its axis.
void GroupTripod::Impl::moveDrag(JeCameraLayer* layer, const Maths::Vec2<float>& to) {
  const Vec3 from = pick_.point;
  Vec3 reached;
  if (isPlaneOrRing(hotPart_)) {
    reached = layer->dragPointInPlane(to, from, pick_.normal);
  } else {
    Vec3 normal;
    if (!axisPlane(layer, from, normal)) return;
    const Vec3 onPlane = MathsHelpers::localPos(layer->dragPointInPlane(to, from, normal), markerGroup_);
    Vec3 local = MathsHelpers::localPos(from, markerGroup_);
    const auto a = static_cast<unsigned int>(hotPart_);
    local[a] = onPlane[a];
    reached = MathsHelpers::worldPos(local, markerGroup_);
  }
  Vec3 delta = reached - from;
  const J::Group frame = root();
  const Vec3 at = group_.position(frame);
  if (GridSnap* snap = worldSnap()) {
    Vec3 target = at + delta;
    snap->snapPosition(target, constraintOf(hotPart_));
    delta = target - at;
  }
  {
    BusyMark busy;
    group_.setPosition(at + delta, frame);
  }
  pick_.point = from + delta;
  moved();
}

// The plane through the axis that faces the camera most, chosen at the drag's first move; a move is skipped
// while there is none or while the chosen one faces away.
bool GroupTripod::Impl::axisPlane(JeCameraLayer* layer, const Vec3& point, Vec3& normal) {
  if (!axisPlaneFixed_) {
    if (!pickCameraFacingAxis(layer, static_cast<unsigned int>(hotPart_), point, tripodRotation(), normal)) return false;
    axisPlaneFixed_ = true;
    axisPlaneNormal_ = normal;
    return true;
  }
  normal = axisPlaneNormal_;
  return isFacingCamera(layer, point, normal);
}

void GroupTripod::Impl::ringDrag(JeCameraLayer* layer, const Maths::Vec2<float>& to) {
  const unsigned int a = static_cast<unsigned int>(hotPart_ - 3);
  const J::Group frame = root();
  const Maths::Matrix3f tripod = tripodRotation();
  const Vec3 from = pick_.point;
  int choice = kNoPlane;
  Vec3 normal;
  if (!ringPlane(layer, from, MathsHelpers::localPos(from, markerGroup_), choice, normal)) {
    ringPlaneLost_ = true;
    return;
  }
  if (ringPlaneLost_ && choice != ringPlaneChoice_) return;
  Vec3 local = MathsHelpers::localPos(layer->dragPointInPlane(to, from, normal), markerGroup_);
  local[a] = 0.0f;
  const float reach = local.modulus();
  if (reach <= kLeastRadius) return;
  if (ringPlaneLost_ && std::fabs(reach / ringRadius_ - 1.0f) > kRingCatch) return;
  local *= ringRadius_ / reach;
  float angle = ringAngle(local, a);
  if (GridSnap* snap = worldSnap()) angle = snap->snapAngle(angle);
  const Maths::Quat4f turn(unit(tripod[a]), angle - currentAngle_);
  const Vec3 onRing = MathsHelpers::worldPos(local, markerGroup_);
  int again = kNoPlane;
  Vec3 unused;
  if (!ringPlane(layer, onRing, local, again, unused)) {
    ringPlaneLost_ = true;
    return;
  }
  if (ringPlaneLost_ && again != ringPlaneChoice_) return;
  ringPlaneLost_ = false;
  ringPlaneChoice_ = choice;
  Maths::Quat4f turned;
  turned.mult(turn, group_.orientation(frame));
  {
    BusyMark busy;
    group_.setOrientation(turned, frame);
  }
  pick_.point = onRing;
  const Controller::Coordinate system = coordinateSystem();
  if (system != Controller::Local) {
    currentAngle_ = angle;
    orient(system);
  }
  moved();
}

// The first of the ring's axis, its opposite, the radial direction at the point and its opposite that turns
// towards the camera, as seen from the camera's group.
bool GroupTripod::Impl::ringPlane(JeCameraLayer* layer, const Vec3& point, const Vec3& local, int& choice,
                                  Vec3& normal) const {
  const J::Group eye = layer->camera().group();
  if (!eye.valid()) return false;
  const Vec3 view = unit(point - eye.position(rootOf(eye)));
  const Maths::Matrix3f tripod = tripodRotation();
  const unsigned int a = static_cast<unsigned int>(hotPart_ - 3);
  const Vec3 axis = unit(tripod[a]);
  const Vec3 radial = unit(through(tripod, unit(local)));
  const Vec3 candidates[] = {axis, -axis, radial, -radial};
  for (int index = 0; index < 4; ++index) {
    if (!isFrontFacing(view, candidates[index])) continue;
    choice = index;
    normal = candidates[index];
    return true;
  }
  choice = kNoPlane;
  return false;
}

// The scene-data tool hears of the change: the file is marked changed and the views follow.
void GroupTripod::Impl::moved() {
  if (JData* data = getJData()) data->onObjectChanged(group_);
}

GroupTripod::GroupTripod(const J::Group& group, Visualiser* owner) : impl_(std::make_unique<Impl>(group, owner)) {}
GroupTripod::~GroupTripod() = default;
void GroupTripod::unplug() { impl_->unplug(); }
void GroupTripod::replug() { impl_->replug(); }
void GroupTripod::onButtonPress(const PointerEvent&, const J::RayInfo* pick) { impl_->press(pick); }
void GroupTripod::onButtonRelease(const PointerEvent&) { impl_->release(); }
void GroupTripod::onPosition(const PointerEvent& event) { impl_->position(event); }
void GroupTripod::onMouseOver(const PointerEvent&, bool entered, const J::RayInfo* pick) {
  impl_->hover(entered, pick);
}

}  // namespace JEditor
