/*
 * Turns the keys of a file node into a host transform controller with separate position, rotation
 * and scale channels. If the parent's and the node's placements are both plain, nodeMotion has
 * each track converted by itself with its own times; otherwise the tracks are evaluated together
 * at each key time, multiplied out as matrices and taken apart again. Both paths put times through
 * secondsToTicks, and one time that does not fit drops the whole controller and fills `error`.
 * restingMotion makes a controller without keys from a matrix.
 */
#include "node_motion.h"

#include <math.h>
#include <stdio.h>

#include <set>

namespace MaxHost {
namespace {

using HostScene::ControllerKind;

KeyKind keyKind(ControllerKind kind) {
  switch (kind) {
    case ControllerKind::Linear:
      return KeyKind::Linear;
    case ControllerKind::Bezier:
      return KeyKind::Bezier;
    case ControllerKind::Tcb:
      return KeyKind::Tcb;
    case ControllerKind::Sampled:
      break;
  }
  return KeyKind::Expression;
}

// The frame change conjugates each part on its own: (x, y, z) becomes (x, -z, y).
Maths::Vec4<float> hostPosition(const HostScene::Vec3& p) { return Maths::Vec4<float>(p.x, -p.z, p.y, 1.0f); }
// The frame change is itself a rotation, so it only turns the quaternion's axis, in the way
// hostPosition turns a point; the angle, and with it w, stays.
Maths::Vec4<float> hostRotation(const HostScene::Rotation& q) { return Maths::Vec4<float>(q.x, -q.z, q.y, q.w); }
// Scale factors trade places with their axes but take no sign, since a factor along -z is the same
// as along z: (2, 3, 4) becomes (2, 4, 3).
Maths::Vec4<float> hostScale(const HostScene::Vec3& s) { return Maths::Vec4<float>(s.x, s.z, s.y, 1.0f); }

template <class T>
T valueAt(const HostScene::Track<T>& track, double time, const T& rest);

// Keys must be in ascending time order. Outside them the first or last value holds, so the search
// below stops at the last key at the latest, and a.time < time <= b.time keeps the divisor above
// zero. With x = 10 at 0 s and x = 20 at 2 s, the time 0.5 gives the share 0.25 and x = 12.5.
template <>
HostScene::Vec3 valueAt(const HostScene::Track<HostScene::Vec3>& track, double time, const HostScene::Vec3& rest) {
  const auto& keys = track.keys;
  if (keys.empty()) return rest;
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  size_t after = 1;
  while (keys[after].time < time) ++after;
  const auto& a = keys[after - 1];
  const auto& b = keys[after];
  const float share = static_cast<float>((time - a.time) / (b.time - a.time));
  return HostScene::Vec3(a.value.x + (b.value.x - a.value.x) * share, a.value.y + (b.value.y - a.value.y) * share,
                         a.value.z + (b.value.z - a.value.z) * share);
}

template <>
HostScene::Rotation valueAt(const HostScene::Track<HostScene::Rotation>& track, double time,
                            const HostScene::Rotation& rest) {
  const auto& keys = track.keys;
  if (keys.empty()) return rest;
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  size_t after = 1;
  while (keys[after].time < time) ++after;
  const auto& a = keys[after - 1];
  const auto& b = keys[after];
  return Maths::interpolate(static_cast<float>((time - a.time) / (b.time - a.time)), a.value, b.value);
}

bool hasKeys(const HostScene::Node& node) {
  return !node.positionKeys.keys.empty() || !node.rotationKeys.keys.empty() || !node.scaleKeys.keys.empty();
}

bool refused(const HostScene::Node& node, double seconds, std::string& error) {
  char text[64];
  snprintf(text, sizeof text, "%.10g", seconds);
  error = "node '" + node.name + "': the key time " + text + " s does not fit the host's 32-bit ticks";
  return true;
}

// Stops at the first time that does not fit; the keys added before it stay in `into`, so the
// caller has to discard the controller.
template <class T, class Convert>
bool addKeys(const HostScene::Node& node, const HostScene::Track<T>& track, int frameRate, KeyController& into,
             Convert convert, std::string& error) {
  for (const HostScene::Key<T>& key : track.keys) {
    TimeValue ticks = 0;
    if (!secondsToTicks(key.time, frameRate, ticks)) return !refused(node, key.time, error);
    into.addKey(ticks, convert(key.value));
  }
  return true;
}

std::unique_ptr<TransformController> emptyMotion(const HostScene::Node& node, const Maths::Vec4<float>& position,
                                                 const Maths::Vec4<float>& rotation,
                                                 const Maths::Vec4<float>& scale) {
  return std::make_unique<TransformController>(
      std::make_unique<KeyController>(Channel::Position, keyKind(node.positionKeys.controller), position),
      std::make_unique<KeyController>(Channel::Rotation, keyKind(node.rotationKeys.controller), rotation),
      std::make_unique<KeyController>(Channel::Scale, keyKind(node.scaleKeys.controller), scale));
}

// Each channel keeps its own key times.
std::unique_ptr<TransformController> conjugatedMotion(const HostScene::Node& node, int frameRate,
                                                      std::string& error) {
  const HostScene::Transform& rest = node.local;
  std::unique_ptr<TransformController> motion =
      emptyMotion(node, hostPosition(rest.position), hostRotation(rest.rotation), hostScale(rest.scale));
  if (!addKeys(node, node.positionKeys, frameRate, motion->position(), hostPosition, error) ||
      !addKeys(node, node.rotationKeys, frameRate, motion->rotation(), hostRotation, error) ||
      !addKeys(node, node.scaleKeys, frameRate, motion->scale(), hostScale, error)) {
    return nullptr;
  }
  return motion;
}

// Where the parent's or the node's own placement is no frame change, the parts mix: every channel gets a key
// at every key time of the node.
std::unique_ptr<TransformController> sampledMotion(const HostScene::Node& node, const Placement& parent,
                                                   const Placement& own, int frameRate, std::string& error) {
  // The set sorts the times and merges equal ones: position keys at 0 and 1 s and rotation keys at
  // 1 and 2 s give three samples, at 0, 1 and 2 s.
  std::set<double> times;
  for (const auto& key : node.positionKeys.keys) times.insert(key.time);
  for (const auto& key : node.rotationKeys.keys) times.insert(key.time);
  for (const auto& key : node.scaleKeys.keys) times.insert(key.time);
  const Matrix3 before = Inverse(hostMatrix(parent.after));
  const Matrix3 after = hostMatrix(own.after);
  std::unique_ptr<TransformController> motion;
  for (double time : times) {
    TimeValue ticks = 0;
    if (!secondsToTicks(time, frameRate, ticks)) {
      refused(node, time, error);
      return nullptr;
    }
    HostScene::Transform at;
    at.position = valueAt(node.positionKeys, time, node.local.position);
    at.rotation = valueAt(node.rotationKeys, time, node.local.rotation);
    at.scale = valueAt(node.scaleKeys, time, node.local.scale);
    AffineParts parts;
    // The parent's host world includes its own `after`, which has to be undone to get a transform
    // relative to it; toHost cancels between the two. The host multiplies row vectors, so the
    // factors stand in the reverse of the model's order.
    decomp_affine(after * hostMatrix(HostScene::matrixOf(at)) * before, &parts);
    const Maths::Vec4<float> position(parts.t.x, parts.t.y, parts.t.z, 1.0f);
    // Negating x, y and z inverts a unit quaternion: decomp_affine's rotation has the opposite
    // sense to the one the controllers keep.
    const Maths::Vec4<float> rotation(-parts.q.x, -parts.q.y, -parts.q.z, parts.q.w);
    const Maths::Vec4<float> scale(parts.k.x, parts.k.y, parts.k.z, 1.0f);
    if (!motion) motion = emptyMotion(node, position, rotation, scale);
    motion->position().addKey(ticks, position);
    motion->rotation().addKey(ticks, rotation);
    motion->scale().addKey(ticks, scale);
  }
  return motion;
}

}  // namespace

Matrix3 hostMatrix(const HostScene::Matrix& m) {
  auto column = [&m](int j) {
    return Point3(static_cast<float>(m.m[0][j]), static_cast<float>(m.m[1][j]), static_cast<float>(m.m[2][j]));
  };
  return Matrix3(column(0), column(1), column(2), column(3));
}

bool secondsToTicks(double seconds, int frameRate, TimeValue& ticks) {
  const double exact = seconds * frameRate * GetTicksPerFrame();
  // Written as a negated test so that NaN fails too. The margin of 0.5 keeps the rounded value
  // from reaching either infinity tick. 0.5 s at 30 frames a second and 160 ticks a frame is tick
  // 2400.
  if (!(exact > static_cast<double>(TIME_NegInfinity) + 0.5 && exact < static_cast<double>(TIME_PosInfinity) - 0.5)) {
    return false;
  }
  ticks = static_cast<TimeValue>(llround(exact));
  return true;
}

std::unique_ptr<TransformController> nodeMotion(const HostScene::Node& node, const Placement& parent,
                                                const Placement& own, int frameRate, std::string& error) {
  if (!hasKeys(node)) return nullptr;
  // Conjugating by a pure frame change leaves translation, rotation and scale separate, so only
  // then can each track be converted alone.
  if (parent.plain && own.plain) return conjugatedMotion(node, frameRate, error);
  return sampledMotion(node, parent, own, frameRate, error);
}

std::unique_ptr<TransformController> restingMotion(const Matrix3& local) {
  AffineParts parts;
  decomp_affine(local, &parts);
  return TransformController::resting(Maths::Vec3<float>(parts.t.x, parts.t.y, parts.t.z),
                                      Maths::Quat4f(-parts.q.x, -parts.q.y, -parts.q.z, parts.q.w),
                                      Maths::Vec3<float>(parts.k.x, parts.k.y, parts.k.z));
}

}  // namespace MaxHost
