/*
 * Keeps a clip as an ordered map from byte offset to packet, and turns reads and writes of byte
 * ranges into work on single packets. Range operations find their first packet with locate or
 * firstEndingAfter and walk on from there; new packets go through enterNewPacket and addPacket,
 * removed ones through destroyPacket. The map records each packet's size, so the layout is known
 * without bringing packets in. Operations that change the clip first call internLightPackets,
 * because pack refuses a clip in a volume while one of its packets is in none. Ends of ranges are
 * computed in 64 bits, since offset plus size can pass the 32-bit limit.
 */
#include "jkfs/clip.h"

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include "jkstore/dstream.h"
#include "jkstore/oid_indexable.h"
#include "jkstore/oid_info.h"
#include "jsys/environment.h"
#include "jutils/log.h"
#include "jutils/result.h"

namespace {

const unsigned int kFailure = 0x80000000u;
// The Julian day of 1601-01-01 00:00 UTC, where the system clock counts from.
const double kSystemEpochJulianDay = 2305813.5;
const double kSecondsPerDay = 86400.0;
// Offsets and the clip's size are 32-bit: no byte lies at or beyond this end.
const uint64_t kLargestSize = 0xFFFFFFFFu;

// The clock's seconds become days and are moved to the Julian epoch: 43200 seconds give 0.5 +
// 2305813.5 = 2305814.0.
JtDateTime now() { return JtDateTime(JIF_CurrentTime() / kSecondsPerDay + kSystemEpochJulianDay); }

// Widened before adding: 4294967290 + 10 is 4294967300 here, where 32 bits would wrap to 4 and
// make the range look empty.
uint64_t endOf(unsigned int start, unsigned int size) { return static_cast<uint64_t>(start) + size; }

// The result is cut to 32 bits, so at least one of the two values has to fit in them.
unsigned int smaller(uint64_t a, uint64_t b) { return static_cast<unsigned int>(a < b ? a : b); }

void logClipError(const char* format, ...) __attribute__((format(printf, 1, 2)));

void logClipError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Utils::Log::theLog()->vprint(Utils::MessageClass::Error, "database", -3, __FILE__, __LINE__, format, args);
  va_end(args);
}

// Copies up to `count` bytes of the packet from `from` into `out` and zero-fills the rest of the count; the
// bytes copied. A packet that cannot be had gives zeros.
unsigned int readPacket(const JtOIDRef<JtPacket>& packet, unsigned int from, unsigned char* out,
                        unsigned int count) {
  JtProtector<JtPacket> pin(packet.demand());
  const unsigned int copied = pin.valid() ? pin->readAt(from, out, count) : 0;
  if (copied < count) memset(out + copied, 0, count - copied);
  return copied;
}

}  // namespace

JT_DEFINE_STORABLE(JtClip)

JtClip::JtClip()
    : createTime_(oid().asTime()), modifyTime_(createTime_), idealPacketSize_(kDefaultIdealPacketSize) {}

JtClip::JtClip(JtRegBlank* blank) : JtKnowable<JtClip>(blank), idealPacketSize_(kDefaultIdealPacketSize) {}

JtClip::JtClip(const JtClip& other)
    : JtKnowable<JtClip>(other),
      createTime_(other.createTime_),
      modifyTime_(other.modifyTime_),
      type_(other.type_),
      idealPacketSize_(other.idealPacketSize_) {
  // Copies the references, not the bytes: both clips name the same packets, so an in-place write
  // through one is seen through the other, while entries added or removed later stay with their
  // own map.
  copyMap(other);
}

JtClip& JtClip::operator=(const JtClip& other) {
  // Without this test, assigning a clip to itself would clear the map before copying from it.
  if (this == &other) return *this;
  JtKnowable<JtClip>::operator=(other);
  createTime_ = other.createTime_;
  modifyTime_ = other.modifyTime_;
  type_ = other.type_;
  idealPacketSize_ = other.idealPacketSize_;
  file_.clear();
  copyMap(other);
  return *this;
}

JtClip::~JtClip() = default;

void JtClip::copyMap(const JtClip& other) {
  for (iterator it = other.begin(); it.valid(); it.next()) file_.insert(it.key(), it.value());
}

unsigned int JtClip::destroy() {
  // The packets go first, while the clip's map still names them.
  truncate(0);
  return JtKnowable<JtClip>::destroy();
}

void JtClip::loaded() {}

void JtClip::interned() { internLightPackets(); }

unsigned int JtClip::pack(DStream& stream) const {
  // Checked before the first put, so a refused clip adds nothing to the stream.
  if (!packetsStorable()) return kFailure;
  stream.put(type_);
  stream.put(createTime_.jd());
  stream.put(modifyTime_.jd());
  stream.put(static_cast<unsigned int>(idealPacketSize_));
  // The count has to come before the entries, as unpack reads exactly that many.
  stream.put(packetCount());
  for (iterator it = begin(); it.valid(); it.next()) {
    stream.put(it.key());
    stream.put(static_cast<unsigned int>(it.value().size));
    stream.put(it.value().packet);
  }
  return 0;
}

// Reads into locals and touches the members only once the whole record has arrived, so a stream
// that fails halfway leaves the clip as it was. The order of the reads must match the puts in
// pack.
unsigned int JtClip::unpack(DStream& stream) {
  String type;
  double created = 0;
  double changed = 0;
  unsigned int ideal = 0;
  unsigned int count = 0;
  unsigned int result = stream.get(type);
  if (result == 0) result = stream.get(created);
  if (result == 0) result = stream.get(changed);
  if (result == 0) result = stream.get(ideal);
  if (result == 0) result = stream.get(count);
  if (result != 0) return result;
  JtPacketMap entries;
  for (unsigned int i = 0; i < count; ++i) {
    unsigned int offset = 0;
    unsigned int size = 0;
    JtOIDRefBase packet;
    result = stream.get(offset);
    if (result == 0) result = stream.get(size);
    if (result == 0) result = stream.get(packet);
    if (result != 0) return result;
    // The size comes from the stream; the packet itself is not demanded here, so loading a clip
    // does not bring in its bytes.
    entries.insert(offset, JtFileValue(JtOIDRef<JtPacket>(packet), size));
  }
  type_ = type;
  createTime_ = JtDateTime(created);
  modifyTime_ = JtDateTime(changed);
  idealPacketSize_ = ideal;
  file_.clear();
  // Moves the entries over from the lowest offset on. Asking for first() on each turn avoids
  // relying on where remove leaves the iterator, and ends the loop when the map is empty.
  for (iterator it(entries); it.first(); ) {
    file_.insert(it.key(), it.value());
    it.remove();
  }
  return 0;
}

unsigned int JtClip::loadSize() const {
  // Counts the map and the type text, but not the bytes of the packets, which are stored on their
  // own.
  return static_cast<unsigned int>(sizeof(JtClip) + packetCount() * sizeof(JtPacketMap::Node)) + type_.size();
}

void JtClip::type(const String& text) {
  internLightPackets();
  type_ = text;
  modified(true);
}

void JtClip::idealPacketSize(unsigned int size) {
  internLightPackets();
  idealPacketSize_ = size;
  modified(true);
}

// Each turn goes on from the end of the part before: in "audio/pcm/8000/stereo", part 0 is "audio"
// and part 2 is "8000".
String JtClip::typePart(unsigned int i) const {
  unsigned int start = 0;
  unsigned int end = 0;
  for (unsigned int part = 0; part <= i; ++part) {
    if (!type_.tokSpan("/", end, start, end)) return String();
  }
  return String(static_cast<const char*>(type_) + start, end - start);
}

unsigned int JtClip::channelCount() const {
  if (!type_.startsWith("audio")) return 0;
  const String channels = typePart(3);
  if (channels == "mono") return 1;
  if (channels == "stereo") return 2;
  // atoi gives 0 for an empty or non-numeric part, which dataRate takes as no known rate.
  return static_cast<unsigned int>(atoi(channels));
}

unsigned int JtClip::dataRate() const {
  const unsigned int channels = channelCount();
  if (channels == 0 || !(typePart(1) == "pcm")) return 0;
  // The 2 is the bytes of a 16-bit sample: "audio/pcm/8000/stereo" gives 2 * 8000 * 2 = 32000
  // bytes per second.
  return channels * static_cast<unsigned int>(atoi(typePart(2))) * 2;
}

Utils::Time JtClip::duration() const {
  const unsigned int rate = dataRate();
  if (rate == 0) return Utils::Time();
  // Multiplied in 64 bits before dividing, to keep the fraction and avoid overflow: 48000 bytes at
  // 32000 a second give 98304 units, or 1.5 seconds.
  const uint64_t units = static_cast<uint64_t>(size()) * 65536u / rate;
  return Utils::Time(units, uint64_t{65536});
}

JtClip::iterator JtClip::begin() const {
  // The cast lets const methods walk the map; they must only read through the iterator. On an
  // empty map it comes back invalid.
  iterator it(const_cast<JtPacketMap&>(file_));
  it.first();
  return it;
}

unsigned int JtClip::size() const {
  iterator it(const_cast<JtPacketMap&>(file_));
  if (!it.last()) return 0;
  // Packets are in offset order, so the last entry ends the clip. The recorded size is used and
  // the packet is not brought in.
  return it.key() + it.value().size;
}

unsigned int JtClip::packetCount() const {
  // Walks the whole map, so the cost grows with the number of packets.
  unsigned int count = 0;
  for (iterator it = begin(); it.valid(); it.next()) ++count;
  return count;
}

// Descends the tree from the root, remembering the last node that starts at or before the offset.
// With packets at 0, 100 and 300, offset 250 leads to the one at 100. That packet may end before
// the offset, so callers have to check its end themselves.
JtClip::iterator JtClip::locate(unsigned int offset) {
  const Utils::AVLTreeNodeBase* at = file_.root();
  const JtPacketMap::Node* best = nullptr;
  while (at) {
    const JtPacketMap::Node* node = static_cast<const JtPacketMap::Node*>(at);
    if (node->key_ <= offset) {
      // A fit so far; only the right subtree can hold a greater start that still fits.
      best = node;
      at = node->right_;
    } else {
      at = node->left_;
    }
  }
  iterator it(file_);
  if (best) it.find(best->key_);
  return it;
}

JtClip::iterator JtClip::firstEndingAfter(unsigned int offset) {
  iterator it = locate(offset);
  // Nothing starts at or before the offset, so the first packet of the map, if there is one, lies
  // wholly after it.
  if (!it.valid()) return begin();
  // One step is enough: the next packet starts after the offset. With packets [0, 100) and [200,
  // 300), offset 50 gives the first, 150 the second and 300 an invalid iterator.
  if (endOf(it.key(), it.value().size) <= offset) it.next();
  return it;
}

JtOIDRef<JtPacket> JtClip::packetAndSizeAt(unsigned int& offset, unsigned int* size) {
  iterator it = locate(offset);
  if (!it.valid()) return JtOIDRef<JtPacket>();
  // A packet that starts exactly at the offset is accepted even when its recorded size is 0;
  // otherwise the offset has to lie before the packet's end.
  if (it.key() != offset && endOf(it.key(), it.value().size) <= offset) return JtOIDRef<JtPacket>();
  offset = it.key();
  if (size) *size = it.value().size;
  return it.value().packet;
}

// Moves `pos` through the range, filling holes with zeros and the rest from packets. With packets
// [0, 100) and [150, 200), reading 100 bytes at 80 takes 20 bytes, zeroes 50, takes 30 and reports
// 50 done.
bool JtClip::readAt(unsigned int offset, void* buffer, unsigned int count, unsigned int* done) {
  iterator it = locate(offset);
  if (!it.valid()) return false;
  unsigned char* out = static_cast<unsigned char*>(buffer);
  const uint64_t end = endOf(offset, count);
  uint64_t pos = offset;
  unsigned int taken = 0;
  for (; it.valid() && pos < end; it.next()) {
    const unsigned int start = it.key();
    const uint64_t packetEnd = endOf(start, it.value().size);
    // Only the located first packet can end before the range; the read then begins in a hole.
    if (packetEnd <= pos) continue;
    if (start > pos) {
      const unsigned int holeEnd = smaller(start, end);
      memset(out + (pos - offset), 0, holeEnd - pos);
      pos = holeEnd;
      if (pos >= end) break;
    }
    const unsigned int upTo = smaller(packetEnd, end);
    taken += readPacket(it.value().packet, static_cast<unsigned int>(pos - start), out + (pos - offset),
                        static_cast<unsigned int>(upTo - pos));
    pos = upTo;
  }
  // The range runs past the last packet, so the rest of the buffer is zeroed too.
  if (pos < end) memset(out + (pos - offset), 0, end - pos);
  if (done) *done = taken;
  return taken != 0;
}

// Narrows [newStart, newEnd) to the part that needs new packets. With packets [0, 100), [120, 150)
// and [180, 300), writing 150 bytes at 50 puts 50 bytes into the first, destroys the second, puts
// 20 into the third and makes new packets for [100, 180).
bool JtClip::writeAt(unsigned int offset, const void* buffer, unsigned int count, unsigned int* done) {
  const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
  const uint64_t end = endOf(offset, count);
  if (end > kLargestSize) {
    logClipError("Clip: a write at offset %u ends past the largest clip size", offset);
    if (done) *done = 0;
    return false;
  }
  internLightPackets();
  unsigned int written = 0;
  bool failed = false;
  uint64_t newStart = offset;
  uint64_t newEnd = end;
  iterator it = firstEndingAfter(offset);
  // A packet that starts before the range must keep its earlier bytes, so it is written in place
  // and never replaced.
  if (it.valid() && it.key() < offset) {
    const unsigned int upTo = smaller(endOf(it.key(), it.value().size), end);
    JtProtector<JtPacket> pin(it.value().packet.demand());
    const unsigned int placed = pin.valid() ? pin->writeAt(offset - it.key(), bytes, upTo - offset) : 0;
    written += placed;
    failed = placed != upTo - offset;
    newStart = upTo;
    it.next();
  }
  while (it.valid() && it.key() < end) {
    // Strictly less: a packet that ends exactly where the range ends is overwritten in place, not
    // destroyed.
    if (endOf(it.key(), it.value().size) < end) {
      destroyPacket(it);
      continue;
    }
    JtProtector<JtPacket> pin(it.value().packet.demand());
    const unsigned int length = static_cast<unsigned int>(end - it.key());
    const unsigned int placed = pin.valid() ? pin->writeAt(0, bytes + (it.key() - offset), length) : 0;
    written += placed;
    failed = failed || placed != length;
    newEnd = it.key();
    break;
  }
  // Comes after the covered packets are gone, because addPacket refuses an offset where a packet
  // still starts.
  if (newStart < newEnd && !writeNewPackets(static_cast<unsigned int>(newStart), static_cast<unsigned int>(newEnd),
                                            bytes, offset, written)) {
    failed = true;
  }
  if (done) *done = written;
  // A partly failed write has changed bytes too, so it also updates the time and marks the clip
  // modified.
  if (written != 0) {
    modifyTime_ = now();
    modified(true);
  }
  // A write of 0 bytes returns false, as nothing was stored.
  return !failed && written != 0;
}

unsigned int JtClip::effectiveIdealSize() const {
  // A stored or set ideal size of 0 stands for the default; used as it is, it would give packets
  // of no length and endless loops.
  return idealPacketSize_ ? idealPacketSize_ : kDefaultIdealPacketSize;
}

bool JtClip::writeNewPackets(unsigned int from, unsigned int to, const unsigned char* bytes, unsigned int offset,
                             unsigned int& written) {
  const bool audio = typePart(0) == "audio";
  const unsigned int ideal = effectiveIdealSize();
  const unsigned int total = to - from;
  unsigned int sum = 0;
  while (sum < total) {
    const unsigned int rest = total - sum;
    unsigned int length = ideal;
    // A tail shorter than half the ideal size joins the packet before it. At an ideal of 1000,
    // 2300 bytes become 1000 and 1300, while 2600 become 1000, 1000 and 600. The test of rest <
    // ideal has to come first, or the subtraction would wrap. Audio goes into one packet whatever
    // its length.
    if (audio || rest < ideal || 2 * static_cast<uint64_t>(rest - ideal) < ideal) length = rest;
    // For audio, the length of the run becomes the clip's ideal size, which a later consolidate
    // then uses.
    if (audio) idealPacketSize(length);
    if (!enterNewPacket(from + sum, bytes + (from + sum - offset), length)) return false;
    // The lookup cannot fail, as the packet was entered at this offset just above.
    if (audio) file_.find(from + sum)->packet.flush();
    sum += length;
    written += length;
  }
  return true;
}

bool JtClip::enterNewPacket(unsigned int offset, const unsigned char* bytes, unsigned int count) {
  JtPacket* made = new JtPacket(count);
  const JtOIDRef<JtPacket> packet(made->self());
  // A packet that got no memory shows itself by a size other than the one asked for.
  if (made->size() != count) {
    logClipError("Clip: no memory for a packet at offset %u", offset);
    return false;
  }
  // Filled before it is entered, so the packet already holds its bytes when addPacket interns it.
  made->writeAt(0, bytes, count);
  return addPacket(offset, packet);
}

OIDIndexable* JtClip::volumeIndex() const {
  const JtOIDRefBase& record = JtStorableBase::self();
  return record.valid() ? record.info()->mIndex() : nullptr;
}

bool JtClip::internPacket(OIDIndexable* index, const JtOIDRef<JtPacket>& packet, unsigned int offset) {
  if (index->intern(packet, JtPacket::classKnownMeta())) return true;
  logClipError("Clip: cannot store the packet at offset %u in the clip's volume", offset);
  return false;
}

// Does nothing while the clip is in no volume. A refusal is only logged and the walk goes on: the
// packet stays outside the volume, the next change to the clip tries again, and until then pack
// refuses the clip.
void JtClip::internLightPackets() {
  OIDIndexable* index = volumeIndex();
  if (!index) return;
  for (iterator it = begin(); it.valid(); it.next()) {
    const JtOIDRef<JtPacket>& packet = it.value().packet;
    if (packet.valid() && !packet.isInterned() && packet.resident()) internPacket(index, packet, it.key());
  }
}

bool JtClip::packetsStorable() const {
  if (!volumeIndex()) return true;
  for (iterator it = begin(); it.valid(); it.next()) {
    const JtOIDRef<JtPacket>& packet = it.value().packet;
    // Null references do not hold the clip back; only a real packet outside a volume does.
    if (!packet.valid() || packet.isInterned()) continue;
    logClipError("Clip %s is not written: its packet at offset %u is in no volume",
                 static_cast<const char*>(oid().asText()), it.key());
    return false;
  }
  return true;
}

bool JtClip::addPacket(unsigned int offset, const JtOIDRef<JtPacket>& packet) {
  if (file_.find(offset)) {
    logClipError("Clip: a packet starts at offset %u already", offset);
    return false;
  }
  OIDIndexable* index = volumeIndex();
  // Interned before the insert, so a refusal leaves the map unchanged.
  if (index && !internPacket(index, packet, offset)) return false;
  JtProtector<JtPacket> pin(packet.demand());
  file_.insert(offset, JtFileValue(packet, pin.valid() ? pin->size() : 0));
  modified(true);
  return true;
}

void JtClip::destroyPacket(iterator& at) {
  // Copied out first, since removing the entry takes its reference away and the packet still has
  // to be destroyed.
  const JtOIDRef<JtPacket> packet = at.value().packet;
  iterator following = at;
  const bool more = following.next();
  // The next packet is remembered by its offset and looked up again after the removal, so nothing
  // depends on iterators surviving a change to the tree.
  const unsigned int next = more ? following.key() : 0;
  at.remove();
  packet.destroy();
  if (more) {
    at.find(next);
  } else {
    at.invalidate();
  }
}

// With packets [0, 100), [100, 200) and [300, 400), a size of 150 keeps the first, cuts the second
// to 50 bytes and destroys the third. A size inside a hole cuts nothing, so 250 leaves a clip of
// 200 bytes. A size at or past the end changes no packet, as the clip is never lengthened.
void JtClip::truncate(unsigned int size) {
  internLightPackets();
  iterator it = begin();
  while (it.valid() && endOf(it.key(), it.value().size) <= size) it.next();
  if (!it.valid()) return;
  if (it.key() < size) {
    const unsigned int kept = size - it.key();
    JtProtector<JtPacket> pin(it.value().packet.demand());
    if (pin.valid()) pin->resize(kept);
    // The recorded size shrinks even when the packet cannot be had, so the map shows the new end.
    it.value().size = kept;
    it.next();
  }
  while (it.valid()) destroyPacket(it);
  modified(true);
}

// Copies the bytes into new packets and keeps the old ones until all the new ones are entered. At
// an ideal size of 100, packets [0, 60), [60, 130) and [200, 250) become [0, 100), [100, 130) and
// [200, 250). Unlike in writeNewPackets, a short tail gets its own packet.
void JtClip::consolidate(bool) {
  internLightPackets();
  Utils::Vector<unsigned int> offsets;
  Utils::Vector<JtFileValue> old;
  for (iterator it = begin(); it.valid(); it.next()) {
    offsets.add(it.key());
    old.add(it.value());
  }
  if (old.count() == 0) return;
  const unsigned int ideal = effectiveIdealSize();
  // Allocated before the map is cleared, so that running out of memory leaves the clip as it was.
  unsigned char* collected = static_cast<unsigned char*>(malloc(ideal));
  if (!collected) {
    logClipError("Clip: no memory to consolidate %u bytes", size());
    return;
  }
  // Emptied because new packets may start at old offsets, which addPacket would refuse; `old`
  // still holds the references.
  file_.clear();
  bool entered = true;
  unsigned int runStart = offsets[0];
  unsigned int filled = 0;
  uint64_t previousEnd = offsets[0];
  for (uint32_t i = 0; i < old.count() && entered; ++i) {
    // A hole ends the run: what has been collected is entered now, and the next run starts at its
    // own offset, so the hole is kept.
    if (offsets[i] != previousEnd) {
      if (filled) entered = enterNewPacket(runStart, collected, filled);
      runStart = offsets[i];
      filled = 0;
    }
    for (unsigned int taken = 0; taken < old[i].size && entered;) {
      // Takes no more than the packet still has or the buffer still holds, so one old packet may
      // be spread over several new ones.
      const unsigned int part = smaller(old[i].size - taken, ideal - filled);
      readPacket(old[i].packet, taken, collected + filled, part);
      taken += part;
      filled += part;
      if (filled == ideal) {
        entered = enterNewPacket(runStart, collected, filled);
        runStart += filled;
        filled = 0;
      }
    }
    previousEnd = endOf(offsets[i], old[i].size);
  }
  if (entered && filled) entered = enterNewPacket(runStart, collected, filled);
  free(collected);
  if (entered) {
    for (uint32_t i = 0; i < old.count(); ++i) old[i].packet.destroy();
  } else {
    // The map holds only new packets at this point, so clearing it out this way cannot touch the
    // old ones, which are then put back.
    for (iterator it = begin(); it.valid();) destroyPacket(it);
    for (uint32_t i = 0; i < old.count(); ++i) file_.insert(offsets[i], old[i]);
  }
  modified(true);
}

void JtClip::expire(unsigned int from, unsigned int to, const Utils::Time& before) {
  for (iterator it = firstEndingAfter(from); it.valid(); it.next()) {
    const JtOIDRef<JtPacket> packet = it.value().packet;
    JtProtectorBase pin;
    // Packets that are not resident are passed over, so expiring does not bring anything in.
    packet.probe(pin, false);
    if (!pin.valid()) continue;
    const JtPacket* resident = static_cast<const JtPacket*>(*pin);
    // The walk goes by offset, not by age: a packet too recent is passed over, but one reaching
    // beyond `to` ends it. With `to` at 250, a resident packet [200, 300) stops the walk and
    // stays.
    if (endOf(it.key(), resident->size()) > to) break;
    const bool stale = resident->timeStamp() < before;
    // The pin is let go before displace, so that this walk does not itself hold the packet it
    // wants swapped out.
    pin.invalidate();
    if (stale) packet.displace();
  }
}

void JtClip::postload(Utils::Vector<JtOIDRefBase>& refs) const {
  for (iterator it = begin(); it.valid(); it.next()) refs.add(it.value().packet);
  refs.add(self());
}
