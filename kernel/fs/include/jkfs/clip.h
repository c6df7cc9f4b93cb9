// A clip: a stored byte stream of any length (a recorded or imported sound, say), kept as separately stored
// packets so that a reader brings in only the part it needs and old parts can be swapped out. The clip holds
// a type text, an ideal packet size, two times and an ordered map from byte offset to packet; holes between
// packets read as zeros.
#pragma once

#include <cstdint>

#include "jkflow/packet.h"
#include "jkfs/export.h"
#include "jkkb/knowable.h"
#include "jkstore/class_registrar.h"
#include "jkstore/oid_ref.h"
#include "jkstore/storable.h"
#include "jkwheels/date_time.h"
#include "jutils/avl_tree.h"
#include "jutils/kernel_string.h"
#include "jutils/time.h"
#include "jutils/vector.h"

// A packet of the map and its byte count when it was entered (or cut by truncate).
struct JKFS_API JtFileValue {
  JtFileValue() : size(0) {}
  JtFileValue(const JtOIDRef<JtPacket>& entered, unsigned int bytes) : packet(entered), size(bytes) {}
  bool operator==(const JtFileValue& other) const { return packet == other.packet && size == other.size; }

  JtOIDRef<JtPacket> packet;
  uint32_t size;
};

typedef Utils::AVLTree<unsigned int, JtFileValue> JtPacketMap;

// A clip that enters a volume interns there the packets that are in none, those written while the clip itself
// was in no volume; every operation that changes a clip in a volume (the setters, writeAt, truncate,
// consolidate) does so too, for packets that could not be interned before.
class JKFS_API JtClip : public JtKnowable<JtClip> {
 public:
  static constexpr unsigned int kDefaultIdealPacketSize = 131040;
  static constexpr unsigned int kBrand = 535;

  typedef Utils::AVLTreeIter<unsigned int, JtFileValue> iterator;

  // Both times from the clip's OID, an empty type and map, the default ideal packet size.
  JtClip();
  // The registration blank: zeroed times, empty type and map.
  explicit JtClip(JtRegBlank* blank);
  // The same persistent clip with a new map of the same offsets, sizes and (shared) packets.
  JtClip(const JtClip& other);
  JtClip& operator=(const JtClip& other);
  ~JtClip() override;

  JT_STREAMABLE_MEMBERS(JtClip)

  static unsigned int mybrand() { return kBrand; }
  unsigned int brand() const override { return kBrand; }
  // Truncates to 0 (destroying every packet), then removes the clip's name and the clip from the store.
  unsigned int destroy() override;
  void loaded() override;
  // A clip that enters a volume takes into it the packets that are in none.
  void interned() override;
  // The type, the times, the ideal packet size, then the entries (offset, size, packet) in offset order. A
  // clip in a volume that holds a packet in no volume is not packed (logged): stored, it would point at
  // bytes that were never written.
  unsigned int pack(DStream& stream) const override;
  unsigned int unpack(DStream& stream) override;
  unsigned int loadSize() const override;
  using JtStorableBase::loadSize;

  JtDateTime createTime() const { return createTime_; }
  JtDateTime modifyTime() const { return modifyTime_; }
  const String& type() const { return type_; }
  void type(const String& text);
  unsigned int idealPacketSize() const { return idealPacketSize_; }
  void idealPacketSize(unsigned int size);
  const JtPacketMap& file() const { return file_; }

  // Part i (from 0) of the type text, parts separated by "/"; empty past the last part.
  String typePart(unsigned int i) const;
  // For an "audio" type: part 3 as "mono" (1), "stereo" (2) or a decimal count; 0 otherwise.
  unsigned int channelCount() const;
  // Bytes per second of 16-bit "pcm" audio; 0 for anything else.
  unsigned int dataRate() const;
  // The play time of the bytes at the data rate, in 1/65536 seconds; 0 without a data rate.
  Utils::Time duration() const;

  // The end of the last packet; 0 when empty.
  unsigned int size() const;
  unsigned int packetCount() const;
  // The packet that holds `offset`, `offset` moved back to its start and its recorded size in `*size`; a
  // null reference, and nothing changed, when no packet holds it.
  JtOIDRef<JtPacket> packetAndSizeAt(unsigned int& offset, unsigned int* size);
  JtOIDRef<JtPacket> packetAt(unsigned int& offset) { return packetAndSizeAt(offset, nullptr); }

  // Reads [offset, offset + count): holes, the part past the end and bytes a packet does not hold read as
  // zeros. False, with the buffer and `done` untouched, when no packet starts at or before `offset`; else
  // `done` gets the bytes taken from packets and the result is whether there were any.
  bool readAt(unsigned int offset, void* buffer, unsigned int count, unsigned int* done);
  // Writes into the packets that cover the range in place and into new packets elsewhere; packets lying
  // wholly inside the range are replaced. `done` gets the bytes stored; true when all of them were. A packet
  // that cannot be entered in the clip's volume fails the write (logged), its bytes not counted; so does a
  // write that would end past 2^32 - 1 bytes, storing nothing.
  bool writeAt(unsigned int offset, const void* buffer, unsigned int count, unsigned int* done);
  // Cuts the packet that holds `size` and destroys every packet after it.
  void truncate(unsigned int size);
  // Rebuilds the packets at the ideal size, runs between holes each on their own. The flag has no effect.
  void consolidate(bool unused);
  // From `from` on, swaps out the resident packets stamped before `before`, stopping at the first resident
  // packet that ends beyond `to`. Nothing is deleted.
  void expire(unsigned int from, unsigned int to, const Utils::Time& before);
  // The objects a loaded clip depends on: every packet in offset order, then the clip itself.
  void postload(Utils::Vector<JtOIDRefBase>& refs) const;

 protected:
  // At the packet with the greatest start not above `offset`; invalid when there is none.
  iterator locate(unsigned int offset);
  // Enters the packet at `offset` with its byte count, interning it in the clip's volume index when the
  // clip has one. False, and nothing changes, when a packet starts there already or the packet cannot be
  // interned (logged).
  bool addPacket(unsigned int offset, const JtOIDRef<JtPacket>& packet);
  // Removes the packet under the iterator, destroys it, and moves the iterator to the next packet.
  void destroyPacket(iterator& at);

 private:
  // At the first packet that ends after `offset`.
  iterator firstEndingAfter(unsigned int offset);
  iterator begin() const;
  unsigned int effectiveIdealSize() const;
  // Stores [from, to) of the stream into new packets, `bytes` holding the stream from `offset`; adds the
  // bytes stored to `written`. False when a packet could not be made or entered.
  bool writeNewPackets(unsigned int from, unsigned int to, const unsigned char* bytes, unsigned int offset,
                       unsigned int& written);
  // A new packet of the bytes entered at `offset`; false when it could not be made or entered.
  bool enterNewPacket(unsigned int offset, const unsigned char* bytes, unsigned int count);
  void copyMap(const JtClip& other);
  // The index of the clip's volume; null while the clip is in no volume.
  OIDIndexable* volumeIndex() const;
  // Interns the packet in the index (logged when refused); false when refused.
  bool internPacket(OIDIndexable* index, const JtOIDRef<JtPacket>& packet, unsigned int offset);
  // Interns into the clip's volume the resident packets that are in no volume.
  void internLightPackets();
  // True unless the clip is in a volume and holds a packet in none (logged, naming the clip).
  bool packetsStorable() const;

  JtDateTime createTime_;
  JtDateTime modifyTime_;
  String type_;
  JtPacketMap file_;
  uint32_t idealPacketSize_;
};
