/*
 * Holds animation tracks of timed keys and named time segments, and computes a track's
 * four-component value at a given time. Each track keeps its keys in time order, by sorted
 * insertion and by a check on loading, because the segment search and the start and end times
 * depend on it. Keys are edited between open() and close(), while start() and stop() count the
 * playbacks, and each of the two states refuses the other. The animation owns its tracks through
 * raw pointers, so copying clones them. Loading reads into temporaries and replaces the contents
 * only after the whole stream was read.
 */
#include "jkworld/animation.h"

#include "jutils/log.h"
#include "jutils/result.h"

namespace {

// Defined for what its constructor does: it registers the description of JtKnowable<JtAnimation>
// during static initialisation.
const JtKnowableDescription<JtAnimation> kAnimationKnowable("LJtStorable<JtAnimation>;");

const unsigned int kRefused = 0x80000000u;
const unsigned int kNoKeyIndex = 0xFFFFFFFFu;
const unsigned int kNoValue = 0x80000003u;
const unsigned int kNoSegment = 0x80040702u;
// Both the starting value of the search in startTime() and its answer when no track has a key.
const float kNoStartTime = 1e37f;

// A key takes at least its kind, time and four values in the stream, a track its two flags and key count,
// a segment its name's tag and two times.
const unsigned int kLeastKeyBytes = 6 * sizeof(uint32_t);
const unsigned int kLeastTrackBytes = 3;
const unsigned int kLeastSegmentBytes = 3;

// The line comes from the caller, so that the log names the place that refused and not this
// helper.
void logRefusal(int line, const char* text) {
  Utils::Log::theLog()->print(Utils::MessageClass::Error, jtWorldLogCategory(), -3, __FILE__, line, "%s", text);
}

float dot(const Maths::Vec4<float>& a, const Maths::Vec4<float>& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

Maths::Vec4<float> lerp(const Maths::Vec4<float>& a, const Maths::Vec4<float>& b, float f) {
  return Maths::Vec4<float>(a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z),
                            a.w + f * (b.w - a.w));
}

Maths::Vec4<float> negated(const Maths::Vec4<float>& v) { return Maths::Vec4<float>(-v.x, -v.y, -v.z, -v.w); }

unsigned int putValue(DStream& stream, const Maths::Vec4<float>& v) {
  stream.put(v.x);
  stream.put(v.y);
  stream.put(v.z);
  return stream.put(v.w);
}

// Stops at the first failed read; the components after it keep their old values.
unsigned int getValue(DStream& stream, Maths::Vec4<float>& v) {
  unsigned int result = stream.get(v.x);
  if (result == 0) result = stream.get(v.y);
  if (result == 0) result = stream.get(v.z);
  if (result == 0) result = stream.get(v.w);
  return result;
}

// Tracks read from a stream, freed unless they were handed on.
struct JtAnimationTracks {
  JtAnimationTracks() = default;
  // Two copies would delete the same tracks.
  JtAnimationTracks(const JtAnimationTracks&) = delete;
  JtAnimationTracks& operator=(const JtAnimationTracks&) = delete;
  ~JtAnimationTracks() {
    for (uint32_t i = 0; i < list.count(); ++i) delete list[i];
  }
  Utils::Vector<JtTrackData*> list;
};

}  // namespace

// Defines the registrar's constructor and destructor and the builder, which makes its objects
// through the JtRegBlank constructor below.
JT_WORLD_REGISTER_PACKED(JtAnimation)

unsigned int JtTrackData::addKey(KeyType kind, float time, const Maths::Vec4<float>& value) {
  // Binary search with both bounds outside the list, so that an empty list gives index 0 and a
  // time past the end gives the count. With times 0, 1, 2 and a new time 1.5, mid is 1 (lo becomes
  // 1), then 2 (hi becomes 2), and the key goes in at 2. A time already present stops the search
  // at that key's index, and the new key is inserted there without replacing it.
  int lo = -1;
  int hi = static_cast<int>(keys_.count());
  int at = -1;
  while (hi - lo > 1 && at < 0) {
    const int mid = lo + (hi - lo) / 2;
    const float midTime = keys_[static_cast<uint32_t>(mid)].time;
    if (midTime == time) {
      at = mid;
    } else if (midTime < time) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  const uint32_t index = static_cast<uint32_t>(at >= 0 ? at : hi);
  keys_.insert(Key{kind, time, value}, index);
  return index;
}

// The order of flags, count and then kind, time and value per key is the one unpack() reads.
unsigned int JtTrackData::pack(DStream& stream) const {
  stream.put(temporary_);
  stream.put(quaternion_);
  unsigned int result = stream.put(keys_.count());
  for (uint32_t i = 0; result == 0 && i < keys_.count(); ++i) {
    stream.put(static_cast<unsigned int>(keys_[i].kind));
    stream.put(keys_[i].time);
    result = putValue(stream, keys_[i].value);
  }
  return result;
}

// The keys are appended as stored, each with its kind unchanged, so that keys of equal time keep their order.
unsigned int JtTrackData::unpack(DStream& stream) {
  Utils::Vector<Key> keys;
  unsigned char temporary = 0;
  unsigned char quaternion = 0;
  unsigned int count = 0;
  unsigned int result = stream.get(temporary);
  if (result == 0) result = stream.get(quaternion);
  if (result == 0) result = stream.get(count);
  // Refuses a count that the stream cannot hold before the loop starts adding keys.
  if (result == 0) result = stream.checkCount(count, kLeastKeyBytes);
  for (unsigned int i = 0; result == 0 && i < count; ++i) {
    unsigned int kind = 0;
    Key key{kNone, 0.0f, Maths::Vec4<float>(0.0f, 0.0f, 0.0f, 0.0f)};
    result = stream.get(kind);
    if (result == 0) result = stream.get(key.time);
    if (result == 0) result = getValue(stream, key.value);
    // Equal times pass and a falling time is corrupt. Written as a negated <= so that a comparison
    // with NaN fails as well.
    if (result == 0 && i > 0 && !(keys[i - 1].time <= key.time)) result = DStream::kCorrupt;
    key.kind = static_cast<KeyType>(kind);
    if (result == 0) keys.add(key);
  }
  if (result != 0) return result;
  // Nothing can fail from here on, so a failed read leaves the track as it was.
  temporary_ = temporary;
  quaternion_ = quaternion;
  keys_ = keys;
  return 0;
}

bool JtTrackData::removeKey(unsigned int key) { return key < keys_.count() && keys_.removeAtOrdered(key); }

// Index of the key that starts the segment holding t, or the last key's index when t lies past it.
// The track must have a key, since count - 1 would wrap on an empty one.
uint32_t JtTrackData::findSegment(float t, uint32_t hint) const {
  const uint32_t last = keys_.count() - 1;
  uint32_t lo = 0;
  // Playback mostly moves forward a little, so the hinted segment and the next one are tried
  // before searching. A hint that is too large or lies at or after t is ignored; one that lies
  // further back still raises the lower bound.
  if (hint < last && keys_[hint].time < t) {
    if (t <= keys_[hint + 1].time) return hint;
    if (hint + 1 < last) {
      if (t <= keys_[hint + 2].time) return hint + 1;
      lo = hint + 2;
    }
  }
  if (t <= keys_[0].time) return 0;
  if (t > keys_[last].time) return last;
  // The last key is never probed, so t equal to its time yields the segment before it. With times
  // 0, 1, 2, 3 and t = 1.5, mid 1 raises lo to 1, mid 2 lowers hi to 2, and the result is 1.
  uint32_t hi = last;
  while (hi - lo > 1) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (t >= keys_[mid].time) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// Takes the powers (1, t, t², t³) but reads only t, and interpolates linearly whatever the kind of
// the keys. The hint is read and then updated, so a caller that keeps it between calls shortens
// the next search.
void JtTrackData::evaluate(const Maths::Vec4<float>& timeVector, Maths::Vec4<float>& value, uint32_t& hint) const {
  if (keys_.count() == 0) {
    value = Maths::Vec4<float>(0.0f, 0.0f, 0.0f, 0.0f);
    return;
  }
  const float t = timeVector.y;
  const uint32_t i = findSegment(t, hint);
  hint = i;
  // Past the last key its value is held; a track with a single key has that value at every time.
  if (i >= keys_.count() - 1) {
    value = keys_[i].value;
    return;
  }
  const Key& from = keys_[i];
  const Key& to = keys_[i + 1];
  const float length = to.time - from.time;
  // Two keys at the same time form a jump: the later one wins, and the division by zero below is
  // avoided.
  if (length == 0.0f) {
    value = to.value;
    return;
  }
  // Between keys at times 2 and 4, t = 3 gives f = 0.5, halfway between the two values.
  const float f = (t - from.time) / length;
  // A quaternion and its negative are the same rotation. A negative dot product means the stored
  // pair lies the long way round, so the target is negated before blending.
  const bool shortWay = quaternion_ != 0 && dot(from.value, to.value) < 0.0f;
  value = lerp(from.value, shortWay ? negated(to.value) : to.value, f);
}

JtAnimation::JtAnimation() : openCount_(0), playingCount_(0) {}

JtAnimation::JtAnimation(JtRegBlank* blank) : JtKnowable<JtAnimation>(blank), openCount_(0), playingCount_(0) {}

// The open and playing counts are copied too: a copy of an open animation is itself open and needs
// its own close().
JtAnimation::JtAnimation(const JtAnimation& other)
    : JtKnowable<JtAnimation>(other),
      segments_(other.segments_),
      openCount_(other.openCount_),
      playingCount_(other.playingCount_) {
  copyTracks(other);
}

JtAnimation& JtAnimation::operator=(const JtAnimation& other) {
  // Without this test, self-assignment would free the very tracks it is about to copy.
  if (this == &other) return *this;
  JtKnowable<JtAnimation>::operator=(other);
  freeTracks();
  copyTracks(other);
  segments_ = other.segments_;
  openCount_ = other.openCount_;
  playingCount_ = other.playingCount_;
  return *this;
}

JtAnimation::~JtAnimation() { freeTracks(); }

// Appends clones, so the own list must be empty beforehand.
void JtAnimation::copyTracks(const JtAnimation& other) {
  for (uint32_t i = 0; i < other.tracks_.count(); ++i) tracks_.add(new JtTrackData(*other.tracks_[i]));
}

void JtAnimation::freeTracks() {
  for (uint32_t i = 0; i < tracks_.count(); ++i) delete tracks_[i];
  tracks_.purge();
}

// Opens are counted, so each one needs its own close() before start() is accepted again.
unsigned int JtAnimation::open() {
  if (playingCount_ != 0) {
    logRefusal(__LINE__, "can't open animation while playing");
    return kRefused;
  }
  ++openCount_;
  return 0;
}

unsigned int JtAnimation::close() {
  if (openCount_ == 0) {
    logRefusal(__LINE__, "can't close animation when not open");
    return kRefused;
  }
  --openCount_;
  return 0;
}

// Returns nothing, so a refusal shows only in the log and in the unchanged count.
void JtAnimation::start() {
  if (openCount_ != 0) {
    logRefusal(__LINE__, "can't start animation while open");
    return;
  }
  ++playingCount_;
}

void JtAnimation::stop() {
  if (playingCount_ == 0) {
    logRefusal(__LINE__, "can't stop animation when not started");
    return;
  }
  --playingCount_;
}

// True means that the edit must be given up; the refusal is already logged by then.
bool JtAnimation::refuseEdit() const {
  if (openCount_ != 0) return false;
  logRefusal(__LINE__, "attempted to edit non-open animation");
  return true;
}

// Creates every missing track up to the index asked for: with one track present, a key for track 3
// also makes tracks 1 and 2, which stay empty.
unsigned int JtAnimation::addKey(unsigned int track, JtTrackData::KeyType kind, float time,
                                 const Maths::Vec4<float>& value) {
  if (refuseEdit()) return kNoKeyIndex;
  while (tracks_.count() <= track) tracks_.add(new JtTrackData);
  modified(true);
  return tracks_[track]->addKey(kind, time, value);
}

bool JtAnimation::removeKey(unsigned int track, unsigned int key) {
  if (refuseEdit()) return false;
  if (track >= tracks_.count() || !tracks_[track]->removeKey(key)) return false;
  modified(true);
  return true;
}

// The outputs are written only when the key exists.
bool JtAnimation::getKey(unsigned int track, unsigned int key, JtTrackData::KeyType& kind, float& time,
                         Maths::Vec4<float>& value) const {
  if (track >= tracks_.count() || key >= tracks_[track]->keys().count()) return false;
  const JtTrackData::Key& found = tracks_[track]->keys()[key];
  kind = found.kind;
  time = found.time;
  value = found.value;
  return true;
}

unsigned int JtAnimation::trackSize(unsigned int track) const {
  return track < tracks_.count() ? tracks_[track]->keys().count() : 0;
}

bool JtAnimation::quaternionTrack(unsigned int track) const {
  return track < tracks_.count() && tracks_[track]->quaternion();
}

unsigned int JtAnimation::setQuaternionTrack(unsigned int track, bool quaternion) {
  if (track >= tracks_.count()) return kRefused;
  tracks_[track]->quaternion(quaternion);
  modified(true);
  return 0;
}

// A track without keys counts as missing, which covers those addKey() made only to fill a gap.
JtTrackData* JtAnimation::trackData(unsigned int track) const {
  if (track >= tracks_.count() || tracks_[track]->keys().count() == 0) return nullptr;
  return tracks_[track];
}

unsigned int JtAnimation::value(unsigned int track, float time, Maths::Vec4<float>& out) const {
  const JtTrackData* data = trackData(track);
  if (!data) {
    out = Maths::Vec4<float>(0.0f, 0.0f, 0.0f, 0.0f);
    return Utils::raiseError(kNoValue);
  }
  // Each call starts with a fresh hint and thus searches the whole track.
  uint32_t hint = JtTrackData::kNoHint;
  data->evaluate(Maths::Vec4<float>(1.0f, time, time * time, time * time * time), out, hint);
  return 0;
}

float JtAnimation::startTime() const {
  float earliest = kNoStartTime;
  for (uint32_t i = 0; i < tracks_.count(); ++i) {
    const Utils::Vector<JtTrackData::Key>& keys = tracks_[i]->keys();
    // The first key is the earliest of its track, as the keys are sorted.
    if (keys.count() > 0 && keys[0].time < earliest) earliest = keys[0].time;
  }
  return earliest;
}

float JtAnimation::endTime() const {
  // The search starts at 0, so an animation without keys, or with negative times only, ends at 0.
  float latest = 0.0f;
  for (uint32_t i = 0; i < tracks_.count(); ++i) {
    const Utils::Vector<JtTrackData::Key>& keys = tracks_[i]->keys();
    if (keys.count() > 0 && keys[keys.count() - 1].time > latest) latest = keys[keys.count() - 1].time;
  }
  return latest;
}

unsigned int JtAnimation::addSegment(const char* name, float start, float end) {
  Segment segment;
  segment.name = name ? name : "";
  segment.start = start;
  segment.end = end;
  modified(true);
  return segments_.add(segment);
}

unsigned int JtAnimation::getSegment(unsigned int index, String& name, float& start, float& end) const {
  if (index >= segments_.count()) return kNoSegment;
  name = segments_[index].name;
  start = segments_[index].start;
  end = segments_[index].end;
  return 0;
}

// The first segment of that name wins when there are duplicates; a null name looks for the empty
// one.
unsigned int JtAnimation::getSegment(const char* name, float& start, float& end) const {
  const String wanted(name ? name : "");
  for (uint32_t i = 0; i < segments_.count(); ++i) {
    if (segments_[i].name == wanted) {
      start = segments_[i].start;
      end = segments_[i].end;
      return 0;
    }
  }
  return kNoSegment;
}

void JtAnimation::saving() { tracks_.sizeToExact(tracks_.count()); }

// The open and playing counts are not stored, as they describe the use of this object in memory.
unsigned int JtAnimation::pack(DStream& stream) const {
  unsigned int result = stream.put(tracks_.count());
  for (uint32_t i = 0; result == 0 && i < tracks_.count(); ++i) result = tracks_[i]->pack(stream);
  if (result == 0) result = stream.put(segments_.count());
  for (uint32_t i = 0; result == 0 && i < segments_.count(); ++i) {
    stream.put(segments_[i].name);
    stream.put(segments_[i].start);
    result = stream.put(segments_[i].end);
  }
  return result;
}

// Counts the stream cannot hold are refused before anything is allocated; the animation keeps its tracks and
// segments until everything was read. A loaded animation is neither open nor playing.
unsigned int JtAnimation::unpack(DStream& stream) {
  JtAnimationTracks tracks;
  Utils::Vector<Segment> segments;
  unsigned int count = 0;
  unsigned int result = stream.get(count);
  if (result == 0) result = stream.checkCount(count, kLeastTrackBytes);
  for (unsigned int i = 0; result == 0 && i < count; ++i) {
    JtTrackData* track = new JtTrackData;
    // Listed before it is read, so that a failure halfway through frees this track too.
    tracks.list.add(track);
    result = track->unpack(stream);
  }
  if (result == 0) result = stream.get(count);
  if (result == 0) result = stream.checkCount(count, kLeastSegmentBytes);
  for (unsigned int i = 0; result == 0 && i < count; ++i) {
    Segment segment;
    result = stream.get(segment.name);
    if (result == 0) result = stream.get(segment.start);
    if (result == 0) result = stream.get(segment.end);
    if (result == 0) segments.add(segment);
  }
  if (result != 0) return result;
  freeTracks();
  tracks_ = tracks.list;
  // The animation owns these tracks now; were they still listed here, the temporary's destructor
  // would delete them on return.
  tracks.list.clear();
  segments_ = segments;
  openCount_ = 0;
  playingCount_ = 0;
  return 0;
}
