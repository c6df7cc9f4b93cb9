/*
 * Moves one group along a circle or a straight segment and puts it back afterwards. A driver comes
 * from a type name and a bag of parameters; start records where the group stands, derives the path
 * in prepare and places the group for second 0. Each tick then computes the place from the total
 * seconds alone, so no error builds up between ticks. Setters derive the path again and emit
 * changed, even in mid-run, and stop restores what start recorded.
 */
#include "simulation/sim_driver.h"

#include <cmath>

#include "jmaths/scalar.h"
#include "jserver/zone.h"
#include "log_category.h"

namespace JEditor {

namespace {

// Edits within this distance of the stored value count as no change and emit nothing: 1.0 to
// 1.0005 is ignored, 1.0 to 1.01 is taken.
constexpr float kTolerance = 0.001f;
constexpr float kTurn = 6.2831855f;

// The length is not checked here. A zero vector has no direction, so both prepare methods test the
// raw vector with usable before tick may use the result.
Maths::Vec3f unit(const Maths::Vec3f& v) { return v * Maths::invSqrtf(v.modulusSquared()); }

bool finite(const Maths::Vec3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A direction of some length, finite throughout.
bool usable(const Maths::Vec3f& v) { return finite(v) && v.modulusSquared() > 0.0f; }

void readVector(const Utils::Ref<PropertyBag>& bag, const char* const keys[3], Maths::Vec3f& value) {
  for (unsigned int i = 0; i < 3; ++i) bag->getFloat(keys[i], value[i]);
}

void writeVector(const Utils::Ref<PropertyBag>& bag, const char* const keys[3], const Maths::Vec3f& value) {
  for (unsigned int i = 0; i < 3; ++i) bag->setFloat(keys[i], value[i]);
}

const char* const kAxisKeys[3] = {"AxisX", "AxisY", "AxisZ"};
const char* const kDirKeys[3] = {"DirX", "DirY", "DirZ"};

}  // namespace

// The name must match exactly, case included. The new driver holds its parameters only; its path
// is derived in start.
Utils::Ref<SimDriver> SimDriver::create(const QString& typeName, const Utils::Ref<PropertyBag>& bag) {
  if (!bag) return Utils::Ref<SimDriver>();
  if (typeName == QLatin1String("Circle")) {
    Utils::Ref<CircleSimDriver> circle(new CircleSimDriver);
    circle->read(bag);
    return circle;
  }
  if (typeName == QLatin1String("Line")) {
    Utils::Ref<LineSimDriver> line(new LineSimDriver);
    line->read(bag);
    return line;
  }
  JEJDATA_WARNING("Unrecognised Simulation type '%s'", typeName.toUtf8().constData());
  return Utils::Ref<SimDriver>();
}

// Written as a negated <= so that NaN, which fails every comparison, counts as different.
bool SimDriver::differs(float a, float b) { return !(std::fabs(a - b) <= kTolerance); }

bool SimDriver::differs(const Maths::Vec3f& a, const Maths::Vec3f& b) {
  return differs(a.x, b.x) || differs(a.y, b.y) || differs(a.z, b.z);
}

bool SimDriver::movable(const J::Group& group) { return group.valid() && group.zone().valid(); }

Maths::Vec3f SimDriver::placeOf(const J::Group& group) const { return group.position(group.zone().root()); }

void SimDriver::placeGroup(const Maths::Vec3f& position) { group_.setPosition(position, group_.zone().root()); }

// The group is kept even when invalid, which makes a later stop return at once. Place and
// orientation are taken relative to the zone's root, the scale from the group itself.
void SimDriver::start(const J::Group& group) {
  group_ = group;
  if (!group.valid()) return;
  const J::Group root = group.zone().root();
  recordedParent_ = group.parent();
  recordedPosition_ = group.position(root);
  recordedOrientation_ = group.orientation(root);
  recordedScale_ = group.scaleVec();
}

// The group moves only when its parent changed and the recorded one still exists: a move puts it last among
// its siblings, and a move out of the tree would take it out of its zone.
void SimDriver::stop() {
  if (!group_.valid()) return;
  if (recordedParent_.valid() && !(group_.parent() == recordedParent_)) {
    group_.setParent(J::Group());
    group_.setParent(recordedParent_);
  }
  // Looked up after the parent is restored, because the group may have come back from another zone
  // and the recorded place is relative to the root it had at the start.
  const J::Group root = group_.zone().root();
  group_.setPosition(recordedPosition_, root);
  group_.setOrientation(recordedOrientation_, root);
  group_.setScale(recordedScale_);
}

CircleSimDriver::CircleSimDriver() { rotation_.setIdentity(); }

// The starting place becomes the centre, so the tick for second 0 already shifts the group one
// radius away from it.
void CircleSimDriver::start(const J::Group& group) {
  if (!movable(group)) return;
  SimDriver::start(group);
  centre_ = placeOf(group);
  prepare();
  tick(0.0f);
}

void CircleSimDriver::prepare() {
  // Circumference over speed is the time of one turn: radius 1 at speed 6.2831855 takes 1 s,
  // giving about 6.28 radians per second. Radius 0 with some speed divides by zero and is caught
  // by defined_ below; speed 0 gives rate 0, a group at rest on the circle.
  angularRate_ = speed_ == 0.0f ? 0.0f : kTurn / (radius_ * kTurn / speed_);
  const Maths::Vec3f n = unit(axis_);
  // Seed for a vector perpendicular to the axis. With n.x above 0.9, +X lies too close to the
  // axis, so +Y is used; an axis along +Y keeps +X.
  Maths::Vec3f u = std::fabs(n.x - 1.0f) < 0.1f ? Maths::Vec3f(0.0f, 1.0f, 0.0f) : Maths::Vec3f(1.0f, 0.0f, 0.0f);
  Maths::Vec3f v = u - n * Maths::dot(u, n);
  // An axis along -X leaves nothing of +X perpendicular to it.
  if (v.modulusSquared() == 0.0f) {
    u = Maths::Vec3f(0.0f, 1.0f, 0.0f);
    v = u - n * Maths::dot(u, n);
  }
  rotation_.setIdentity();
  rotation_.setRotation(v, n);
  defined_ = usable(axis_) && std::isfinite(radius_) && std::isfinite(angularRate_) &&
             finite(rotation_.side()) && finite(rotation_.direction());
}

void CircleSimDriver::tick(float seconds) {
  if (!defined_) {
    placeGroup(centre_);
    return;
  }
  // With the defaults, 0.25 s gives a quarter turn: x is about 0 and z about 1, one radius from
  // the centre along direction().
  const float theta = seconds * angularRate_;
  const float x = radius_ * std::cos(theta);
  const float z = radius_ * std::sin(theta);
  placeGroup(centre_ + rotation_.side() * x + rotation_.direction() * z);
}

Utils::Ref<PropertyBag> CircleSimDriver::write() const {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  writeVector(bag, kAxisKeys, axis_);
  bag->setFloat("Radius", radius_);
  bag->setFloat("Speed", speed_);
  return bag;
}

void CircleSimDriver::read(const Utils::Ref<PropertyBag>& bag) {
  readVector(bag, kAxisKeys, axis_);
  bag->getFloat("Radius", radius_);
  bag->getFloat("Speed", speed_);
}

// The path is derived before the signal goes out, so a listener that ticks the driver already gets
// the new one. The centre stays as start set it.
void CircleSimDriver::changedParameters() {
  prepare();
  emit changed();
}

void CircleSimDriver::setAxis(const Maths::Vec3f& axis) {
  if (!differs(axis, axis_)) return;
  axis_ = axis;
  changedParameters();
}

void CircleSimDriver::setRadius(float radius) {
  if (!differs(radius, radius_)) return;
  radius_ = radius;
  changedParameters();
}

void CircleSimDriver::setSpeed(float speed) {
  if (!differs(speed, speed_)) return;
  speed_ = speed;
  changedParameters();
}

LineSimDriver::LineSimDriver() = default;

void LineSimDriver::start(const J::Group& group) {
  if (!movable(group)) return;
  SimDriver::start(group);
  startPosition_ = placeOf(group);
  prepare();
  tick(0.0f);
}

void LineSimDriver::prepare() {
  period_ = distance_ / speed_;
  unitDirection_ = unit(direction_);
  // Distance 0 makes the period 0 and is refused, as is 0 / 0. An infinite period, from speed 0,
  // is allowed: the fraction of a pass stays 0 and so does the offset.
  defined_ = usable(direction_) && std::isfinite(distance_) && period_ != 0.0f && !std::isnan(period_);
}

void LineSimDriver::tick(float seconds) {
  if (!defined_) {
    placeGroup(startPosition_);
    return;
  }
  double whole = 0.0;
  // Splits the time into completed passes and the part of the current one. Distance 4 at speed 2
  // has a period of 2 s, so 2.5 s is 1.25 passes: whole 1, fraction 0.25.
  double fraction = std::modf(static_cast<double>(seconds / period_), &whole);
  // Odd passes run backwards in Bounce. In the example above the fraction becomes 0.75, 3 units
  // out, where Repeat stands at 1 unit.
  if (mode_ == Bounce && std::fmod(whole, 2.0) != 0.0) fraction = 1.0 - fraction;
  placeGroup(startPosition_ + unitDirection_ * static_cast<float>(fraction * distance_));
}

Utils::Ref<PropertyBag> LineSimDriver::write() const {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  writeVector(bag, kDirKeys, direction_);
  bag->setFloat("Distance", distance_);
  bag->setFloat("Speed", speed_);
  bag->setString("Mode", mode_ == Bounce ? "Bounce" : "Repeat");
  return bag;
}

void LineSimDriver::read(const Utils::Ref<PropertyBag>& bag) {
  readVector(bag, kDirKeys, direction_);
  bag->getFloat("Distance", distance_);
  bag->getFloat("Speed", speed_);
  QString mode;
  if (!bag->getString("Mode", mode)) return;
  if (mode == QLatin1String("Bounce")) mode_ = Bounce;
  if (mode == QLatin1String("Repeat")) mode_ = Repeat;
}

void LineSimDriver::changedParameters() {
  prepare();
  emit changed();
}

void LineSimDriver::setDirection(const Maths::Vec3f& direction) {
  if (!differs(direction, direction_)) return;
  direction_ = direction;
  changedParameters();
}

void LineSimDriver::setDistance(float distance) {
  if (!differs(distance, distance_)) return;
  distance_ = distance;
  changedParameters();
}

void LineSimDriver::setSpeed(float speed) {
  if (!differs(speed, speed_)) return;
  speed_ = speed;
  changedParameters();
}

void LineSimDriver::setMode(CycleType mode) {
  if (mode == mode_) return;
  mode_ = mode;
  changedParameters();
}

}  // namespace JEditor
