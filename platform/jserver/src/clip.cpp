/*
 * Finds, makes, reads and writes clips, which are typed byte sequences that the kernel stores as
 * packets. Each operation pins the kernel clip first and fails, or gives an empty value, when the
 * handle has none. Data from a network stream is gathered in memory as a whole and then written in
 * one go, whereas reads walk the packets that overlap the wanted range. The functions that return
 * a status give 0 for success.
 */
#include "jserver/clip.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "jkfs/clip.h"
#include "jkworld/clip_stream.h"
#include "jnet/stream.h"
#include "jutils/string.h"
#include "kernel_object.h"
#include "kind_lookup.h"

namespace J {

namespace {

constexpr unsigned int kReadChunk = 1u << 16;

JtProtector<JtClip> clipOf(const ObjectBase& clip) { return kernelObject<JtClip>(clip, Clip::classType()); }

// The stream's "Content-Type"; empty when its media has none.
Utils::String mimeTypeOf(Net::ReadStream* stream) {
  Utils::String type;
  Net::MediaObject* media = nullptr;
  if (stream->getMedia(&media) == 0 && media) {
    media->getTextProperty("Content-Type", type);
    media->release();
  }
  return type;
}

// The stream's bytes to its end; false, with what came so far, once they pass the clip's limit.
bool readWhole(Net::ReadStream* stream, std::vector<unsigned char>& bytes) {
  // The vector grows by a whole chunk before a read and shrinks to what came: with 100 bytes held
  // it grows to 65636, and a read of 40 leaves 140.
  unsigned int got = 0;
  do {
    const size_t filled = bytes.size();
    bytes.resize(filled + kReadChunk);
    got = 0;
    if (!stream->read(bytes.data() + filled, kReadChunk, got, true)) got = 0;
    bytes.resize(filled + got);
    // Checked after each chunk, so that an endless stream is given up at most one chunk past the
    // limit.
    if (bytes.size() > Clip::kMostStreamBytes) return false;
  } while (got > 0);
  return true;
}

// The clip takes the stream's type and bytes; a stream past the limit leaves it empty.
unsigned int fill(JtClip& clip, Net::ReadStream* stream) {
  // The old bytes go and the new type is set before anything is read, so a stream that is refused
  // later has already replaced both.
  clip.truncate(0);
  clip.type(String(static_cast<const char*>(mimeTypeOf(stream))));
  std::vector<unsigned char> bytes;
  if (!readWhole(stream, bytes)) return kFailure;
  unsigned int done = 0;
  // An empty stream is a success that leaves an empty clip of the stream's type.
  if (bytes.empty()) return 0;
  return clip.writeAt(0, bytes.data(), static_cast<unsigned int>(bytes.size()), &done) ? 0 : kFailure;
}

// Reads the packets that lie in [offset, offset + count) into the buffer, which holds that range; the bytes
// between packets stay as they are. Whether every packet gave all its bytes.
bool readPackets(JtClip& clip, unsigned int offset, unsigned int count, unsigned char* buffer) {
  // Summed in 64 bits because 32 could wrap: offset 4294967290 with count 10 ends at 4294967300,
  // which would become 4.
  const uint64_t end = static_cast<uint64_t>(offset) + count;
  bool whole = true;
  // The iterator takes a map that is not const; the loop only reads through it.
  JtClip::iterator it(const_cast<JtPacketMap&>(clip.file()));
  for (it.first(); it.valid(); it.next()) {
    // The overlap of packet and range: for a packet at 100 of 50 bytes and a range from 120 to
    // 200, from is 120 and to is 150, so 30 bytes go to the start of the buffer. A packet outside
    // the range gives from >= to and is skipped.
    const uint64_t from = std::max<uint64_t>(it.key(), offset);
    const uint64_t to = std::min<uint64_t>(static_cast<uint64_t>(it.key()) + it.value().size, end);
    if (from >= to) continue;
    unsigned int got = 0;
    clip.readAt(static_cast<unsigned int>(from), buffer + (from - offset), static_cast<unsigned int>(to - from), &got);
    // One short packet makes the result false, but the remaining packets are still read.
    whole = whole && got == to - from;
  }
  return whole;
}

bool ofMajorType(const JtClip& clip, const char* majorType) {
  return !majorType || clip.typePart(0) == majorType;
}

}  // namespace

Clip Clip::find(const char* name, const char* majorType, const Database& database) {
  Clip clip = find(name, database);
  const JtProtector<JtClip> pin = clipOf(clip);
  return pin.valid() && ofMajorType(*pin.operator->(), majorType) ? clip : Clip();
}

Clip::Clip(const char* name, const char* majorType) : Clip(find(name, majorType)) {}

Clip Clip::create(const char* name, Net::ReadStream* stream, const Database& database) {
  if (!stream) return Clip();
  Clip clip(recordOfNew(new JtClip, name, database));
  clip.setData(stream);
  return clip;
}

Clip Clip::create(const char* name, const char* mimeType, const Database& database) {
  JtClip* made = new JtClip;
  made->type(String(mimeType ? mimeType : ""));
  return Clip(recordOfNew(made, name, database));
}

Text Clip::majorType() const {
  const JtProtector<JtClip> pin = clipOf(*this);
  return pin.valid() ? Text(static_cast<const char*>(pin->typePart(0))) : Text();
}

Text Clip::mimeType() const {
  const JtProtector<JtClip> pin = clipOf(*this);
  return pin.valid() ? Text(static_cast<const char*>(pin->type())) : Text();
}

unsigned int Clip::size() const {
  const JtProtector<JtClip> pin = clipOf(*this);
  return pin.valid() ? pin->size() : 0;
}

unsigned int Clip::read(unsigned int offset, void* buffer, unsigned int size, unsigned int& done) const {
  done = 0;
  const JtProtector<JtClip> pin = clipOf(*this);
  const unsigned int clipSize = pin.valid() ? pin->size() : 0;
  // A missing clip has size 0 here, so this also refuses it before the pin is used below. Reading
  // at the very end fails too, while a range that runs over the end is cut: offset 90 and size 50
  // in a clip of 100 bytes give 10.
  if (!buffer || offset >= clipSize) return kFailure;
  // The clip's bytes between packets read as zeros, as the clip's own reads give them.
  const unsigned int count = std::min(size, clipSize - offset);
  unsigned char* bytes = static_cast<unsigned char*>(buffer);
  std::fill(bytes, bytes + count, 0);
  // On failure done stays 0, although the buffer has already been overwritten.
  if (!readPackets(*pin.operator->(), offset, count, bytes)) return kFailure;
  done = count;
  return 0;
}

unsigned int Clip::write(unsigned int offset, const void* buffer, unsigned int size, unsigned int& done) {
  done = 0;
  const JtProtector<JtClip> pin = clipOf(*this);
  // A null buffer is accepted only together with a size of 0.
  if (!pin.valid() || (!buffer && size > 0)) return kFailure;
  // A partial write counts as a failure, and done still tells how much was written.
  return pin->writeAt(offset, buffer, size, &done) && done == size ? 0 : kFailure;
}

unsigned int Clip::truncate(unsigned int size) {
  const JtProtector<JtClip> pin = clipOf(*this);
  if (!pin.valid()) return kFailure;
  pin->truncate(size);
  return 0;
}

unsigned int Clip::setData(Net::ReadStream* stream) {
  const JtProtector<JtClip> pin = clipOf(*this);
  if (!pin.valid() || !stream) return kFailure;
  const unsigned int result = fill(*pin.operator->(), stream);
  // A write that failed midway may have left some bytes behind; the clip ends up empty instead.
  if (result != 0) pin->truncate(0);
  return result;
}

Net::ReadStream* Clip::data() const {
  const JtProtector<JtClip> pin = clipOf(*this);
  // A new stream is made for the call and kept nowhere here, so releasing it falls to the caller.
  return pin.valid() ? new JtClipStream(JtOIDRef<JtClip>(impl()->reference)) : nullptr;
}

}  // namespace J
