/*
 * Keyed motion for the host's scene: keys of position, rotation and scale are sampled at a time in
 * ticks and combined into a node's local matrix, and a texture generator samples its own keys in
 * much the same way. A KeyController takes its keys through addKey, and its range, key and value
 * queries rely on the rising order kept there. TransformController owns three such channels and
 * joins their ranges and values. Rotations are stored as usual quaternions and turned into the
 * host's form where a key is handed out.
 */
#include "maxsdk/controllers.h"

#include <math.h>

namespace MaxHost {
namespace {

// Rows are indexed by Channel and columns by KeyKind, both cast straight to int in ClassID, so the
// order here must follow the order of the enumerators.
const Class_ID kClasses[3][4] = {
    {LININTERP_POSITION_CLASS_ID, HYBRIDINTERP_POSITION_CLASS_ID, TCBINTERP_POSITION_CLASS_ID,
     EXPR_POS_CONTROL_CLASS_ID},
    {LININTERP_ROTATION_CLASS_ID, HYBRIDINTERP_ROTATION_CLASS_ID, TCBINTERP_ROTATION_CLASS_ID,
     Class_ID(0x118f7e02, 0xffee238b)},
    {LININTERP_SCALE_CLASS_ID, HYBRIDINTERP_SCALE_CLASS_ID, TCBINTERP_SCALE_CLASS_ID,
     Class_ID(0x118f7e02, 0xffee238c)},
};

Point3 point(const Maths::Vec4<float>& v) { return Point3(v.x, v.y, v.z); }

// The host's quaternion turns the other way round.
Quat hostQuat(const Maths::Vec4<float>& v) { return Quat(-v.x, -v.y, -v.z, v.w); }

// The rows are the images of the axes under the usual quaternion's rotation.
Matrix3 rotationRows(const Maths::Quat4f& q) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  const float r[3][3] = {
      {1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
      {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
      {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)},
  };
  // The columns of r become the rows of the matrix, because the host multiplies a row vector by a
  // matrix. A quarter turn about Z (z = w = 0.7071) gives r[0][0] = 0 and r[1][0] = 1, so row 0 is
  // (0, 1, 0): X goes to Y.
  return Matrix3(Point3(r[0][0], r[1][0], r[2][0]), Point3(r[0][1], r[1][1], r[2][1]),
                 Point3(r[0][2], r[1][2], r[2][2]), Point3());
}

}  // namespace

bool isFiniteTime(TimeValue time) { return time != TIME_PosInfinity && time != TIME_NegInfinity; }

// An infinite end counts as no end at all and yields to the other interval's, so a channel
// unlimited in time does not widen the result. 0 to 320 united with 160 to 800 gives 0 to 800;
// FOREVER united with 0 to 320 gives 0 to 320.
Interval uniteRanges(const Interval& a, const Interval& b) {
  auto pick = [](TimeValue first, TimeValue second, bool lower) {
    if (!isFiniteTime(first)) return second;
    if (!isFiniteTime(second)) return first;
    return lower ? (first < second ? first : second) : (first > second ? first : second);
  };
  return Interval(pick(a.Start(), b.Start(), true), pick(a.End(), b.End(), false));
}

KeyController::KeyController(Channel channel, KeyKind kind, const Maths::Vec4<float>& rest)
    : channel_(channel), kind_(kind), rest_(rest) {}

Class_ID KeyController::ClassID() { return kClasses[static_cast<int>(channel_)][static_cast<int>(kind_)]; }

void* KeyController::GetInterface(DWORD id) {
  // The cast comes before the conversion to void* because the caller casts the result back to
  // IKeyControl, and with several bases that part need not lie at the start of the object.
  return id == I_KEYCONTROL ? static_cast<IKeyControl*>(this) : nullptr;
}

Interval KeyController::GetTimeRange(DWORD) {
  // Front and back are the extremes only because addKey keeps the times rising.
  return keys_.empty() ? NEVER : Interval(keys_.front().time, keys_.back().time);
}

// The caller must pass the key structure that matches the controller's ClassID: channel and kind
// choose the downcast, and nothing checks the real type. A null key or an index out of range
// leaves the caller's key untouched.
void KeyController::GetKey(int i, IKey* key) {
  if (!key || i < 0 || i >= GetNumKeys()) return;
  const Key& source = keys_[static_cast<size_t>(i)];
  key->time = source.time;
  const bool rotation = channel_ == Channel::Rotation;
  switch (kind_) {
    case KeyKind::Linear:
      if (rotation) static_cast<ILinRotKey*>(key)->val = hostQuat(source.value);
      else if (channel_ == Channel::Position) static_cast<ILinPoint3Key*>(key)->val = point(source.value);
      else static_cast<ILinScaleKey*>(key)->val = point(source.value);
      break;
    case KeyKind::Bezier:
      if (rotation) static_cast<IBezQuatKey*>(key)->val = hostQuat(source.value);
      else if (channel_ == Channel::Position) static_cast<IBezPoint3Key*>(key)->val = point(source.value);
      else static_cast<IBezScaleKey*>(key)->val = point(source.value);
      break;
    case KeyKind::Tcb:
      if (rotation) static_cast<ITCBRotKey*>(key)->val = hostQuat(source.value);
      else if (channel_ == Channel::Position) static_cast<ITCBPoint3Key*>(key)->val = point(source.value);
      else static_cast<ITCBScaleKey*>(key)->val = point(source.value);
      break;
    case KeyKind::Expression:
      // An expression has no key value to hand out, so only the time is filled in.
      break;
  }
}

void KeyController::addKey(TimeValue time, const Maths::Vec4<float>& value) {
  // Times must rise strictly, or valueAt could divide by zero. A key at the last key's time
  // replaces its value, and an earlier one is dropped: adding 0, 160, 160, 80 leaves keys at 0 and
  // 160, the latter with the third value.
  if (!keys_.empty() && keys_.back().time >= time) {
    if (keys_.back().time == time) keys_.back().value = value;
    return;
  }
  keys_.push_back({time, value});
}

// Gives the rest value without keys and holds the end keys' values outside their range. Between
// keys it blends by time share whatever the kind, so Bezier and TCB keys are sampled like linear
// ones.
Maths::Vec4<float> KeyController::valueAt(TimeValue time) const {
  if (keys_.empty()) return rest_;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  size_t low = 0, high = keys_.size() - 1;
  // Keeps keys_[low].time <= time < keys_[high].time. With keys at 0, 160, 320 and 480 and time
  // 200, low becomes 1, then high 2, and the share is 40 / 160 = 0.25.
  while (high - low > 1) {
    const size_t middle = (low + high) / 2;
    (keys_[middle].time <= time ? low : high) = middle;
  }
  const Key& before = keys_[low];
  const Key& after = keys_[high];
  const float share = static_cast<float>(time - before.time) / static_cast<float>(after.time - before.time);
  if (channel_ == Channel::Rotation) {
    const Maths::Quat4f q = Maths::interpolate(share, Maths::Quat4f(before.value), Maths::Quat4f(after.value));
    return Maths::Vec4<float>(q.x, q.y, q.z, q.w);
  }
  const Maths::Vec4<float>& a = before.value;
  const Maths::Vec4<float>& b = after.value;
  return Maths::Vec4<float>(a.x + (b.x - a.x) * share, a.y + (b.y - a.y) * share, a.z + (b.z - a.z) * share, 1.0f);
}

TransformController::TransformController(std::unique_ptr<KeyController> position,
                                         std::unique_ptr<KeyController> rotation,
                                         std::unique_ptr<KeyController> scale)
    : position_(std::move(position)), rotation_(std::move(rotation)), scale_(std::move(scale)) {}

// Channels without keys answer their rest value at every time, so the result is a fixed pose that
// still reports the class IDs of linear controllers.
std::unique_ptr<TransformController> TransformController::resting(const Maths::Vec3<float>& position,
                                                                  const Maths::Quat4f& rotation,
                                                                  const Maths::Vec3<float>& scale) {
  return std::make_unique<TransformController>(
      std::make_unique<KeyController>(Channel::Position, KeyKind::Linear,
                                      Maths::Vec4<float>(position.x, position.y, position.z, 1.0f)),
      std::make_unique<KeyController>(Channel::Rotation, KeyKind::Linear,
                                      Maths::Vec4<float>(rotation.x, rotation.y, rotation.z, rotation.w)),
      std::make_unique<KeyController>(Channel::Scale, KeyKind::Linear,
                                      Maths::Vec4<float>(scale.x, scale.y, scale.z, 1.0f)));
}

Interval TransformController::GetTimeRange(DWORD flags) {
  return uniteRanges(uniteRanges(position_->GetTimeRange(flags), rotation_->GetTimeRange(flags)),
                     scale_->GetTimeRange(flags));
}

Matrix3 TransformController::localTransform(TimeValue time) {
  const Maths::Vec4<float> p = position_->valueAt(time), r = rotation_->valueAt(time), s = scale_->valueAt(time);
  Maths::Quat4f q(r);
  const float length = sqrtf(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // rotationRows expects a unit quaternion. One of zero length is left as it is, and its rows then
  // come out as the identity.
  if (length > 0) q = Maths::Quat4f(q.x / length, q.y / length, q.z / length, q.w / length);
  const Matrix3 scaling(Point3(s.x, 0, 0), Point3(0, s.y, 0), Point3(0, 0, s.z), Point3());
  // With row vectors the left factor acts first: scale, then rotation, then the translation set
  // below. Scale 2 on X, a quarter turn about Z and position (5, 0, 0) take (1, 0, 0) to (2, 0,
  // 0), (0, 2, 0) and finally (5, 2, 0).
  Matrix3 placed = scaling * rotationRows(q);
  placed.SetTrans(Point3(p.x, p.y, p.z));
  return placed;
}

IKChainController::IKChainController(std::unique_ptr<TransformController> motion, bool valid)
    : motion_(std::move(motion)), valid_(valid) {}

void* IKChainController::GetInterface(DWORD id) {
  return id == I_IKCHAINCONTROL ? static_cast<IIKChainControl*>(this) : nullptr;
}

// The two lists have the same type and type 1 comes first, so swapped arguments would still
// compile. The nodes are held as plain pointers, while the motion is owned.
IKController::IKController(std::unique_ptr<TransformController> motion, std::vector<INode*> chainsOfType1,
                           std::vector<INode*> chainsOfType0)
    : motion_(std::move(motion)), type1_(std::move(chainsOfType1)), type0_(std::move(chainsOfType0)) {}

void* IKController::GetInterface(DWORD id) { return id == I_IKCONTROL ? static_cast<IIKControl*>(this) : nullptr; }

void KeyedUVGen::Update(TimeValue time, Interval& valid) {
  valid = FOREVER;
  if (keys_.empty()) {
    current_ = Matrix3();
    return;
  }
  // Finds the first key at or after the time. Before the first key that key is used, and past the
  // last one the last.
  size_t after = 0;
  while (after < keys_.size() && keys_[after].time < time) ++after;
  Key at = keys_[after < keys_.size() ? after : keys_.size() - 1];
  if (after > 0 && after < keys_.size()) {
    const Key& a = keys_[after - 1];
    const Key& b = keys_[after];
    // The scan ensures a.time < time <= b.time, so the divisor is positive. Keys at 0 and 160
    // sampled at 40 give 0.25.
    const float share = static_cast<float>(time - a.time) / static_cast<float>(b.time - a.time);
    for (int i = 0; i < 2; ++i) {
      at.offset[i] = a.offset[i] + (b.offset[i] - a.offset[i]) * share;
      at.scale[i] = a.scale[i] + (b.scale[i] - a.scale[i]) * share;
    }
    // Angles blend as plain numbers, without taking the shorter way round, so keys can describe
    // more than a full turn.
    at.angle = a.angle + (b.angle - a.angle) * share;
  }
  const float c = cosf(at.angle), s = sinf(at.angle);
  // Scales first, then rotates, then shifts. With angle 0, scale (2, 3) and offset (0.5, 0), a
  // coordinate (u, v) becomes (2u + 0.5, 3v).
  current_ = Matrix3(Point3(at.scale[0] * c, at.scale[0] * s, 0), Point3(-at.scale[1] * s, at.scale[1] * c, 0),
                     Point3(0, 0, 1), Point3(at.offset[0], at.offset[1], 0));
}

Interval KeyedUVGen::GetTimeRange(DWORD) {
  return keys_.empty() ? NEVER : Interval(keys_.front().time, keys_.back().time);
}

}  // namespace MaxHost

UVGen::~UVGen() = default;
IKeyControl::~IKeyControl() = default;
Control::~Control() = default;
IIKChainControl::~IIKChainControl() = default;
IIKControl::~IIKControl() = default;
