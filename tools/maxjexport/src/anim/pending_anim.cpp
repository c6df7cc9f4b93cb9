/*
 * Samples a node's transform or a texture's coordinate transform into position, rotation and scale
 * keys, thins them and writes them to an engine animation. sampleNode tries the key times first
 * and falls back to frames, while sampleTextureTransform goes by frames alone. A sample appends
 * one key to each of the three lists, which stay parallel until reduce thins them independently;
 * writeKeys then converts ticks to seconds. The tolerances must be set before sampleNode, which
 * uses them unchecked, whereas reduce reports their absence and clears the lists.
 */
#include "anim/pending_anim.h"

#include <new>

#include "exporter_log.h"
#include "jexport.h"
#include "maxsdk/control.h"
#include "maxsdk/inode.h"
#include "maxsdk/material.h"
#include "property_keys.h"

namespace {

constexpr DWORD kRangeFlags = TIMERANGE_ALL | TIMERANGE_CHILDNODES | TIMERANGE_CHILDANIMS;

bool isFinite(TimeValue time) { return time != TIME_PosInfinity && time != TIME_NegInfinity; }

// The key records of the three classes of each channel, by channel: position, rotation, scale.
enum class Record { Unknown, LinPoint3, BezPoint3, TcbPoint3, LinRot, BezQuat, TcbRot, LinScale, BezScale, TcbScale };

Record recordOf(const Class_ID& id) {
  const struct {
    Class_ID id;
    Record record;
  } known[] = {
      {TCBINTERP_POSITION_CLASS_ID, Record::TcbPoint3}, {HYBRIDINTERP_POSITION_CLASS_ID, Record::BezPoint3},
      {LININTERP_POSITION_CLASS_ID, Record::LinPoint3}, {TCBINTERP_ROTATION_CLASS_ID, Record::TcbRot},
      {HYBRIDINTERP_ROTATION_CLASS_ID, Record::BezQuat}, {LININTERP_ROTATION_CLASS_ID, Record::LinRot},
      {TCBINTERP_SCALE_CLASS_ID, Record::TcbScale},     {HYBRIDINTERP_SCALE_CLASS_ID, Record::BezScale},
      {LININTERP_SCALE_CLASS_ID, Record::LinScale},
  };
  for (const auto& entry : known) {
    if (entry.id == id) return entry.record;
  }
  return Record::Unknown;
}

// The time of key i, read through the record type of the controller's class.
TimeValue keyTime(IKeyControl& keys, Record record, int i) {
  // GetKey fills in a record of the controller's own key type, so the object built in this buffer
  // has to match the controller's class. Only the time is read from it, which the key types share
  // through IKey.
  alignas(16) unsigned char storage[128];
  IKey* key = nullptr;
  switch (record) {
    case Record::LinPoint3: key = new (storage) ILinPoint3Key; break;
    case Record::BezPoint3: key = new (storage) IBezPoint3Key; break;
    case Record::TcbPoint3: key = new (storage) ITCBPoint3Key; break;
    case Record::LinRot: key = new (storage) ILinRotKey; break;
    case Record::BezQuat: key = new (storage) IBezQuatKey; break;
    case Record::TcbRot: key = new (storage) ITCBRotKey; break;
    case Record::LinScale: key = new (storage) ILinScaleKey; break;
    case Record::BezScale: key = new (storage) IBezScaleKey; break;
    case Record::TcbScale: key = new (storage) ITCBScaleKey; break;
    case Record::Unknown: key = new (storage) IBezPoint3Key; break;
  }
  keys.GetKey(i, key);
  return key->time;
}

// One sub-controller of key sampling.
struct KeyTimes {
  IKeyControl* keys = nullptr;
  Record record = Record::Unknown;
  int count = 0;
  int next = 0;
  // Starts at 0 before a key has been read, so key sampling takes its first sample at time 0 even
  // when no key lies there.
  double at = 0.0;

  // Moves `at` to the next key's time; false when the keys are used up.
  bool advance() {
    if (next >= count) return false;
    at = keyTime(*keys, record, next++);
    return true;
  }
};

// Opens a sub-controller; false (ask for frame sampling) without it or its key control.
bool openKeys(Control* controller, KeyTimes& out) {
  if (!controller) return false;
  out.keys = static_cast<IKeyControl*>(controller->GetInterface(I_KEYCONTROL));
  if (!out.keys) return false;
  out.count = out.keys->GetNumKeys();
  out.record = recordOf(controller->ClassID());
  return true;
}

// The record is one of the channel's three classes; false after the warning otherwise.
bool knownClass(const KeyTimes& keys, const Record (&accepted)[3], const char* channel, INode* node) {
  for (Record record : accepted) {
    if (record == keys.record) return true;
  }
  EXPORTER_WARNING("Failed to identify %s subcontroller type for node '%s'", channel, node->GetName());
  return false;
}

// Extends the range end by end to cover the other one. An infinite end of the other range changes
// nothing, and an infinite end of this range is replaced by a finite one. 0 to 800 widened by -160
// to 400 becomes -160 to 800.
void widen(Interval& range, const Interval& other) {
  TimeValue start = range.Start(), end = range.End();
  if (isFinite(other.Start())) start = isFinite(start) ? (other.Start() < start ? other.Start() : start) : other.Start();
  if (isFinite(other.End())) end = isFinite(end) ? (other.End() > end ? other.End() : end) : other.End();
  range.Set(start, end);
}

// One key, or two that the caller found flat, describes no motion, so the list is emptied and the
// track gets no keys. Lists of three or more keys are left alone.
template <class Key>
void emptyWhenFlat(Utils::Vector<Key>& keys, bool flat) {
  if (keys.count() == 1 || (keys.count() == 2 && flat)) keys.clear();
}

}  // namespace

void PendingAnim::addSample(INode* node, int32_t ticks) {
  PositionKey position;
  RotationKey rotation;
  ScaleKey scale;
  position.ticks = rotation.ticks = scale.ticks = ticks;
  theExporter->nodeTransform(node, position.value, rotation.value, scale.value, ticks);
  positions.add(position);
  rotations.add(rotation);
  scales.add(scale);
}

void PendingAnim::sampleNode(INode* node) {
  Control* transform = node->GetTMController();
  if (!transform) {
    EXPORTER_ERROR("Failed to access TMController on node '%s'", node->GetName());
    return;
  }
  // Only a position/rotation/scale controller has the three sub-controllers that key sampling
  // reads. When sampleKeys returns false it has not added a sample yet, so sampleFrames cannot
  // double any keys.
  const bool keyed = !tolerances->frameSample() && transform->ClassID() == PRS_CONTROL_CLASS_ID;
  if (!keyed || !sampleKeys(node)) sampleFrames(node);
}

bool PendingAnim::sampleKeys(INode* node) {
  Control* transform = node->GetTMController();
  KeyTimes p, r, s;
  if (!openKeys(transform->GetPositionController(), p) || !openKeys(transform->GetRotationController(), r) ||
      !openKeys(transform->GetScaleController(), s)) {
    return false;
  }
  if (!knownClass(p, {Record::TcbPoint3, Record::BezPoint3, Record::LinPoint3}, "position", node) ||
      !knownClass(r, {Record::TcbRot, Record::BezQuat, Record::LinRot}, "rotation", node) ||
      !knownClass(s, {Record::TcbScale, Record::BezScale, Record::LinScale}, "scale", node)) {
    return false;
  }
  // With fewer than two keys on each channel nothing moves between keys. Returning true with no
  // samples added keeps sampleNode from sampling the frames instead.
  if (p.count < 2 && r.count < 2 && s.count < 2) return true;
  double last = -1.0;
  // Lets through only times later than the last one sampled, so a time shared by several channels
  // is sampled once and the key times strictly increase. Thinning relies on that, because
  // middleShare divides by a difference of key times.
  auto sampleAt = [&](double time) {
    if (!(time > last)) return;
    addSample(node, static_cast<int32_t>(time));
    last = time;
  };
  // Each cursor samples its times while it is not ahead of the other two; a cursor whose keys are used up
  // jumps to the later of the others.
  auto run = [&](KeyTimes& own, const KeyTimes& a, const KeyTimes& b) {
    while (own.at <= a.at && own.at <= b.at) {
      sampleAt(own.at);
      if (!own.advance()) {
        own.at = a.at > b.at ? a.at : b.at;
        break;
      }
    }
  };
  while (p.next < p.count || r.next < r.count || s.next < s.count) {
    run(p, r, s);
    run(r, p, s);
    run(s, p, r);
  }
  sampleAt(p.at);
  sampleAt(r.at);
  sampleAt(s.at);
  return true;
}

void PendingAnim::sampleFrames(INode* node) {
  Interval range;
#if JEXPORT_IK_CHAINS
  if (!theExporter->ikRegistry || !theExporter->ikRegistry->rangeFor(node, range)) range = node->GetTimeRange(kRangeFlags);
#else
  range = node->GetTimeRange(kRangeFlags);
#endif
  // A node with a target can turn because the target moves, so the target's animation counts
  // towards the range too.
  if (INode* target = node->GetTarget()) widen(range, target->GetTimeRange(kRangeFlags));
  Control* transform = node->GetTMController();
  // Without a finite range on the node, the transform controller's own range is tried, and after
  // that the times of its first and last keys.
  if (!isFinite(range.Start()) || !isFinite(range.End())) {
    range = transform->GetTimeRange(kRangeFlags);
    IKeyControl* keys = static_cast<IKeyControl*>(transform->GetInterface(I_KEYCONTROL));
    if ((!isFinite(range.Start()) || !isFinite(range.End())) && keys && keys->GetNumKeys() > 0) {
      const Record record = recordOf(transform->ClassID());
      range.Set(keyTime(*keys, record, 0), keyTime(*keys, record, keys->GetNumKeys() - 1));
    }
  }
  // When no source gave a finite range in the right order, the lists stay as they are and the node
  // gets no keys.
  if (!isFinite(range.Start()) || !isFinite(range.End()) || range.Start() > range.End()) return;
  const int64_t step = GetTicksPerFrame();
  // The start counts as a frame, hence the 1 added. At 160 ticks per frame, 0 to 1600 gives 11
  // samples, and 0 to 1000 gives 7, the last at 960. The 64-bit arithmetic keeps the difference,
  // and the loop's step past the end, from overflowing a 32-bit time.
  const uint32_t frames = static_cast<uint32_t>((static_cast<int64_t>(range.End()) - range.Start()) / step + 1);
  positions.resizeFor(positions.count() + frames);
  rotations.resizeFor(rotations.count() + frames);
  scales.resizeFor(scales.count() + frames);
  for (int64_t time = range.Start(); time <= range.End(); time += step) addSample(node, static_cast<int32_t>(time));
}

void PendingAnim::sampleTextureTransform(Texmap* map) {
  UVGen* generator = map ? map->GetTheUVGen() : nullptr;
  if (!generator) return;
  const Interval range = generator->GetTimeRange(kRangeFlags);
  if (!isFinite(range.Start()) || !isFinite(range.End())) {
    EXPORTER_WARNING("Bad time interval for anim texture");
    return;
  }
  const int64_t step = GetTicksPerFrame();
  for (int64_t time = range.Start(); time <= range.End(); time += step) {
    Interval valid;
    // The generator has to be brought to this time first, since GetUVTransform takes no time and
    // reads its current state.
    generator->Update(static_cast<TimeValue>(time), valid);
    Matrix3 transform;
    generator->GetUVTransform(transform);
    AffineParts parts;
    decomp_affine(transform, &parts);
    const int32_t ticks = static_cast<int32_t>(time);
    PositionKey position;
    position.ticks = ticks;
    position.value = Maths::Vec3<float>(parts.t.x, parts.t.y, parts.t.z);
    RotationKey rotation;
    rotation.ticks = ticks;
    // Negating x, y and z while keeping w gives the conjugate, which for a unit quaternion is the
    // same turn in the opposite direction.
    rotation.value = Maths::Quat4f(-parts.q.x, -parts.q.y, -parts.q.z, parts.q.w);
    ScaleKey scale;
    scale.ticks = ticks;
    scale.value = Maths::Vec3<float>(parts.k.x, parts.k.y, parts.k.z);
    positions.add(position);
    rotations.add(rotation);
    scales.add(scale);
  }
}

bool PendingAnim::reduce() {
  if (!tolerances) {
    EXPORTER_ERROR("Problem with Animation Sampling settings");
    positions.clear();
    rotations.clear();
    scales.clear();
    return false;
  }
  const float positionEps = tolerances->positionEps();
  const float rotationEps = tolerances->rotationEps();
  const float scaleEps = tolerances->scaleEps();
  reduceKeys(positions, positionEps);
  // Thinning leaves a constant track with just its first and last key, so two keys equal within
  // the tolerance mean that the position never changes. The count is tested first because the
  // second key may not exist.
  emptyWhenFlat(positions, positions.count() == 2 && sameWithin(positions[0].value, positions[1].value, positionEps));
  reduceKeys(rotations, rotationEps);
  // A constant rotation is dropped only from a standalone animation. Otherwise even one or two
  // equal rotation keys stay, so reduce returns true whenever a sample was taken.
  if (standalone) {
    emptyWhenFlat(rotations, rotations.count() == 2 && rotations[0].value.equal(rotations[1].value, rotationEps));
  }
  reduceKeys(scales, scaleEps);
  const Maths::Vec3<float> unit(1, 1, 1);
  // A constant scale may go only when it is 1 on each axis. Two keys of 2, 2, 2 stay, since
  // dropping them would lose the enlargement.
  emptyWhenFlat(scales, scales.count() == 2 && sameWithin(scales[0].value, unit, scaleEps) &&
                            sameWithin(scales[1].value, unit, scaleEps));
  return positions.count() || rotations.count() || scales.count();
}

void PendingAnim::writeKeys(J::Animation& animation, unsigned int positionTrack, unsigned int rotationTrack,
                            unsigned int scaleTrack) const {
  // At 30 frames per second and 160 ticks per frame a second has 4800 ticks, so a key at 2400 is
  // written at 0.5 seconds. The product is formed in double and narrowed only at the end.
  const double secondsPerTick = 1.0 / (static_cast<double>(GetFrameRate()) * GetTicksPerFrame());
  auto seconds = [secondsPerTick](int32_t ticks) { return static_cast<float>(ticks * secondsPerTick); };
  for (uint32_t i = 0; i < positions.count(); ++i) {
    const Maths::Vec3<float>& v = positions[i].value;
    animation.addKey(positionTrack, J::Animation::kLinear, seconds(positions[i].ticks), Maths::Vec4<float>(v.x, v.y, v.z, 1.0f));
  }
  for (uint32_t i = 0; i < rotations.count(); ++i) {
    const Maths::Quat4f& q = rotations[i].value;
    animation.addKey(rotationTrack, J::Animation::kLinear, seconds(rotations[i].ticks), Maths::Vec4<float>(q.x, q.y, q.z, q.w));
  }
  // Marks the four values of this track as a quaternion; the flag is set even when there are no
  // rotation keys.
  animation.setQuaternionTrack(rotationTrack, true);
  for (uint32_t i = 0; i < scales.count(); ++i) {
    const Maths::Vec3<float>& v = scales[i].value;
    animation.addKey(scaleTrack, J::Animation::kLinear, seconds(scales[i].ticks), Maths::Vec4<float>(v.x, v.y, v.z, 1.0f));
  }
}

J::Animation findOrCreateAnimation(const char* name) {
  // Looking the name up first makes repeated requests share one animation. One that already exists
  // is returned as it is, without being tagged here.
  J::Animation animation = J::Animation::find(name);
  if (animation.valid()) return animation;
  animation = J::Animation::create(name, J::Database());
  if (animation.valid()) theExporter->tagCreated(animation);
  if (!animation.valid()) EXPORTER_ERROR("Failed to create animation '%s'", name);
  return animation;
}

Utils::Ref<JServerHelpers::AnimEps> readTolerances(INode* node,
                                                   const Utils::Ref<JServerHelpers::AnimEps>& inherited) {
  // Works on a copy, so the settings inherited by other nodes stay unchanged. The inherited
  // settings must not be null.
  Utils::Ref<JServerHelpers::AnimEps> own = inherited->clone();
  const Utils::Ref<UDPBuffer> properties = theExporter->userPropMgr->buffer(node);
  // Records that a key is present, not that its value could be read. A node whose only tolerance
  // has an unreadable number still gets its own copy, with the inherited value in place.
  bool seen = false;
  for (uint32_t i = 0; i < properties->count(); ++i) {
    const char* key = properties->key(i);
    if (keyIs(kKeyEpsQuality, key)) {
      seen = true;
      int quality = 0;
      properties->intValue(i, quality);
      if (quality < 1 || quality > 5) {
        EXPORTER_ERROR("'%s' invalid 'epsquality' Setting '%d' must be between 1 and 5", node->GetName(), quality);
        return nullptr;
      }
      // The property counts from 1 to 5 and setQuality from 0 to 4, so a property of 3 is passed
      // on as 2.
      own->setQuality(static_cast<unsigned int>(quality - 1));
    } else if (keyIs(kKeyFrameSample, key)) {
      seen = true;
      bool frameSample = false;
      if (properties->boolValue(i, frameSample)) own->setFrameSample(frameSample);
    } else if (keyIs(kKeyEpsPosition, key) || keyIs(kKeyEpsRotation, key) || keyIs(kKeyEpsScale, key)) {
      seen = true;
      float eps = 0;
      if (!properties->floatValue(i, eps)) continue;
      if (keyIs(kKeyEpsPosition, key)) own->setPositionEps(eps);
      else if (keyIs(kKeyEpsRotation, key)) own->setRotationEps(eps);
      else own->setScaleEps(eps);
    }
  }
  return seen ? own : nullptr;
}
