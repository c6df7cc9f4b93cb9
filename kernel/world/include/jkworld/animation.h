// Keyed animation data: an animation is a stored, named list of numbered tracks, each a time-ordered list of
// keys whose value is a four-component vector, and a list of named time spans. Movers, cluster transforms and
// animated textures turn a track and a time into a value through JtTrackData::evaluate, playbacks included.
// An animation is edited inside open and close, and marked busy by start and stop; keys change only while it
// is open. It packs itself: the tracks (both flags and every key) and the segments are stored, the two counts
// are not.
#pragma once

#include <cstdint>

#include "jkkb/knowable.h"
#include "jkstore/dstream.h"
#include "jkworld/export.h"
#include "jkworld/world_class.h"
#include "jmaths/vec.h"
#include "jutils/kernel_string.h"
#include "jutils/vector.h"

class JKWORLD_API JtTrackData {
 public:
  // How a key was made; it is kept and reported but every segment is interpolated linearly.
  enum KeyType : uint32_t { kNone = 0, kLinear = 1 };

  struct Key {
    bool operator==(const Key& other) const {
      return kind == other.kind && time == other.time && value.x == other.value.x && value.y == other.value.y &&
             value.z == other.value.z && value.w == other.value.w;
    }
    KeyType kind;
    float time;
    Maths::Vec4<float> value;
  };

  // No hint: evaluate searches the whole track.
  static constexpr uint32_t kNoHint = 0xFFFFFFFFu;

  JtTrackData() : temporary_(0), quaternion_(0) {}

  // Inserts the key in time order, in front of a key of the same time that the search meets; its index.
  unsigned int addKey(KeyType kind, float time, const Maths::Vec4<float>& value);
  // False for an index out of range; else the key is removed, the order kept.
  bool removeKey(unsigned int key);

  // The value at the time in component 1 of the time vector (1, t, t squared, t cubed). `hint` is the segment
  // the last call found (kNoHint for none); it becomes the segment used. Before the first key the first
  // segment is extrapolated, after the last key the last value is held; quaternion keys blend the short way.
  // A segment of zero length gives its second key's value. An empty track gives zero and keeps the hint.
  void evaluate(const Maths::Vec4<float>& timeVector, Maths::Vec4<float>& value, uint32_t& hint) const;

  bool temporary() const { return temporary_ != 0; }
  void temporary(bool on) { temporary_ = on ? 1 : 0; }
  bool quaternion() const { return quaternion_ != 0; }
  void quaternion(bool on) { quaternion_ = on ? 1 : 0; }
  const Utils::Vector<Key>& keys() const { return keys_; }

  // The two flags, then the keys in order. A stream whose keys are out of time order is refused as corrupt.
  unsigned int pack(DStream& stream) const;
  unsigned int unpack(DStream& stream);

 private:
  // The segment whose start key begins the span holding t; the last index past the last key.
  uint32_t findSegment(float t, uint32_t hint) const;

  uint8_t temporary_;
  uint8_t quaternion_;
  Utils::Vector<Key> keys_;
};

class JKWORLD_API JtAnimation : public JtKnowable<JtAnimation> {
  JT_WORLD_PACKED_MEMBERS(JtAnimation, 1405)

 public:
  struct Segment {
    bool operator==(const Segment& other) const {
      return name == other.name && start == other.start && end == other.end;
    }
    String name;
    float start = 0.0f;
    float end = 0.0f;
  };

  // A new stored animation without tracks or segments, neither open nor playing.
  JtAnimation();
  // The blank prototype: no record, and nothing owned.
  explicit JtAnimation(JtRegBlank* blank);
  // Copies every track; the copy's tracks are its own.
  JtAnimation(const JtAnimation& other);
  JtAnimation& operator=(const JtAnimation& other);
  ~JtAnimation() override;

  JtOIDRef<JtAnimation> self() const { return JtOIDRef<JtAnimation>(JtStorableBase::self()); }
  using JtStorableBase::self;

  // The edit nesting: open is refused while playing (0x80000000), close when not open (0x80000000).
  unsigned int open();
  unsigned int close();
  // The busy nesting: start is refused while open, stop when not started. Refusals are logged.
  void start();
  void stop();
  unsigned int openCount() const { return openCount_; }
  unsigned int playingCount() const { return playingCount_; }

  // Only while open: 0xFFFFFFFF, or false, otherwise. addKey creates the tracks up to `track` (empty, flags 0)
  // and gives the key's index within the track.
  unsigned int addKey(unsigned int track, JtTrackData::KeyType kind, float time, const Maths::Vec4<float>& value);
  bool removeKey(unsigned int track, unsigned int key);
  bool getKey(unsigned int track, unsigned int key, JtTrackData::KeyType& kind, float& time,
              Maths::Vec4<float>& value) const;

  unsigned int trackCount() const { return tracks_.count(); }
  unsigned int trackSize(unsigned int track) const;
  bool quaternionTrack(unsigned int track) const;
  // 0x80000000 for a track that does not exist; no open edit is needed.
  unsigned int setQuaternionTrack(unsigned int track, bool quaternion);
  // The track, or null when it does not exist or has no keys. The track stays where it is while the
  // animation lives, however many tracks are added after it.
  JtTrackData* trackData(unsigned int track) const;

  // The track's value at the time; without keys the vector is zero and the code 0x80000003 is raised.
  unsigned int value(unsigned int track, float time, Maths::Vec4<float>& out) const;
  // The earliest first key over the tracks with keys (1e37 without any), the latest last key (never below 0).
  float startTime() const;
  float endTime() const;

  // Appends a segment, unchecked; its index. No open edit is needed.
  unsigned int addSegment(const char* name, float start, float end);
  unsigned int segmentCount() const { return segments_.count(); }
  // 0x80040702 for an index out of range or a name that no segment has; the first segment of the name.
  unsigned int getSegment(unsigned int index, String& name, float& start, float& end) const;
  unsigned int getSegment(const char* name, float& start, float& end) const;

  // Trims the track list to its count before the animation is stored.
  void saving() override;

 private:
  void copyTracks(const JtAnimation& other);
  void freeTracks();
  bool refuseEdit() const;

  // Each track is owned and lives at one address, so that playbacks may keep pointing at it.
  Utils::Vector<JtTrackData*> tracks_;
  Utils::Vector<Segment> segments_;
  uint32_t openCount_;
  uint32_t playingCount_;
};
