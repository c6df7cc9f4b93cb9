/*
 * Writes values to a growing byte buffer and reads them back, with a letter in front of each
 * tagged value by which a reader notices that it is out of step. Writers append at the end and
 * readers advance pos_, so the two do not disturb each other. Tagged readers return 0 or an error
 * code and rest on has, takeTag and expect before they touch the raw bytes. Identifiers have a
 * fixed 16-byte form that is read quickly, with a slower path for other widths. Object references
 * are stored as OIDs and resolved on reading, and whole objects follow the OID of their class,
 * from which ClassFactory can build them.
 */
#include "jkstore/dstream.h"

#include <string.h>

#include <initializer_list>

#include "element_crc.h"
#include "jkstore/class_factory.h"
#include "jkstore/oid_indexable.h"
#include "jkstore/oid_info.h"
#include "jkstore/oid_ref.h"
#include "jkstore/reference_resolver.h"
#include "jkstore/streamable.h"
#include "jutils/log.h"
#include "jutils/result.h"

using Utils::Log;
using Utils::MessageClass;

namespace {

// The letters are part of the stored format. Signed and unsigned 32-bit values have different
// ones, so get(int&) rejects a stored unsigned int, while both kinds of short share 's'.
const char kTagByte = 'B';
const char kTagShort = 's';
const char kTagUnsigned = 'i';
const char kTagSigned = 'I';
const char kTagLongLong = 'K';
const char kTagFloat = 'F';
const char kTagDouble = 'D';
const char kTagArray = '[';
const char kTagOID = '@';

const unsigned int kNotImplemented = 0x80000001u;
// An OID as written: '@', then three words tagged 'i'.
const unsigned int kOIDBytes = 16;

// The two words of an OID as written, read low byte first: where its tags lie, and the tags alone, which is
// also the whole null OID.
constexpr uint64_t kOIDTagsLow = uint64_t{0xFF} | (uint64_t{0xFF} << 8) | (uint64_t{0xFF} << 48);
// The tags of a written OID are at bytes 0, 1, 6 and 11. Byte 11 is byte 3 of the second half,
// hence the shift by 24, just as byte 6 gives 48 in the first half.
constexpr uint64_t kOIDTagsHigh = uint64_t{0xFF} << 24;
constexpr uint64_t kNullOIDLow = uint64_t{kTagOID} | (uint64_t{kTagUnsigned} << 8) | (uint64_t{kTagUnsigned} << 48);
constexpr uint64_t kNullOIDHigh = uint64_t{kTagUnsigned} << 24;

// The bytes of one item of a value's shape as the writers put it; 0 for a letter of no item.
long writtenWidth(char letter) {
  // Widths include the tag: a short is 1 + 2 bytes and an unsigned int 1 + 4.
  switch (letter) {
    case kTagOID:
      return kOIDBytes;
    case kTagByte:
      return 2;
    case kTagShort:
      return 3;
    case kTagUnsigned:
      return 5;
    default:
      return 0;
  }
}

// Past a value of the shape (see DStream::pass) as the writers put it, every word in 32 bits, its tags
// checked; null when the bytes from `bytes` to `end` hold no such value.
const char* pastWrittenValue(const char* shape, const char* bytes, const char* end) {
  // Each width is checked before the item's bytes are looked at. For an OID the inner tags matter
  // too, because a word in 64-bit form would move everything behind it.
  for (; *shape; ++shape) {
    const long width = writtenWidth(*shape);
    if (width == 0 || end - bytes < width || bytes[0] != *shape) return nullptr;
    if (*shape == kTagOID && (bytes[1] != kTagUnsigned || bytes[6] != kTagUnsigned || bytes[11] != kTagUnsigned)) {
      return nullptr;
    }
    bytes += width;
  }
  return bytes;
}

// The word's four bytes, low first, from `at` on; past them.
unsigned char* putWordAt(unsigned char* at, uint32_t word) {
  // Shifting gives the same bytes on any machine: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(word >> (8 * i));
  return at + 4;
}

uint32_t wordAt(const char* at) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(at);
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

void logError(int line, const char* text) {
  Log::theLog()->print(MessageClass::Error, "database", -3, __FILE__, line, "%s", text);
}

}  // namespace

DStream::~DStream() {}

void DStream::reset() {
  buf_ = String();
  pos_ = 0;
}

void DStream::insert(const DStream& other) {
  // The held copy keeps the bytes while this buffer grows, even when the other stream is this one.
  const String front(other.buf_);
  insert(front, front.size());
}

// Puts the bytes in front of the present content. pos_ keeps its number, not its byte, so position
// 0 afterwards means the first inserted byte. The source must not lie in this buffer, which may
// move as it grows.
void DStream::insert(const char* bytes, unsigned int count) {
  if (count == 0) return;
  const unsigned int tail = size();
  buf_.resizeUnfilled(count + tail);
  // Asked for after the resize, since an earlier pointer could be stale.
  char* const start = const_cast<char*>(data());
  // Old and new place of the tail can overlap, which memcpy does not allow.
  memmove(start + count, start, tail);
  memcpy(start, bytes, count);
}

void DStream::append(const DStream& other) {
  if (other.size() == 0) return;
  // The held copy allows a stream to be appended to itself.
  String tail(other.buf_);
  buf_ += tail;
}

// Drops what has been read: with 10 bytes and pos_ at 4, the last 6 move to the front and reading
// continues at 0.
void DStream::removeBeforePos() {
  if (pos_ >= size()) {
    buf_ = String();
  } else if (pos_ > 0) {
    buf_.remove(0, pos_);
  }
  pos_ = 0;
}

// pos_ is not adjusted, so a cut can leave it beyond the end; checkCount, passNullOIDs and pass
// limit it to size() for that reason.
void DStream::resizeFor(unsigned int n) {
  if (n < size()) {
    buf_.truncate(n);
  } else if (n > size()) {
    buf_.expandTo(n);
  }
}

// The caller must fill all n bytes before they are read. The pointer holds only until the buffer
// next changes.
char* DStream::bufferToFill(unsigned int n) {
  buf_.makeUnfilled(n);
  pos_ = 0;
  return const_cast<char*>(data());
}

// Works only on an empty stream, and leaves it empty: the buffer is sized to n and then cut to
// nothing, so writers still start at the first byte.
void DStream::reserve(unsigned int n) {
  if (size() != 0) return;
  buf_.makeUnfilled(n);
  buf_.truncate(0);
}

void DStream::appendBytes(const void* bytes, unsigned int count) {
  buf_.appendBytes(static_cast<const char*>(bytes), count);
}

void DStream::putChar(char c) { appendBytes(&c, 1); }

// The raw readers answer a shortage with 0 and move to the end, so what remains is not misread as
// later values. A caller cannot tell this 0 from a stored one, so the tagged readers test the
// length first.
char DStream::getChar() {
  if (!has(1)) {
    pos_ = size();
    return 0;
  }
  return data()[pos_++];
}

void DStream::putShort(uint16_t value) {
  unsigned char bytes[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
  appendBytes(bytes, 2);
}

void DStream::putInt(uint32_t value) {
  unsigned char bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  appendBytes(bytes, 4);
}

void DStream::putFloat(float value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof bits);
  putInt(bits);
}

// The low half goes first, unlike LongLong, whose high half leads.
void DStream::putDouble(double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  putInt(static_cast<uint32_t>(bits));
  putInt(static_cast<uint32_t>(bits >> 32));
}

uint16_t DStream::getShort() {
  if (!has(2)) {
    pos_ = size();
    return 0;
  }
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data()) + pos_;
  pos_ += 2;
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t DStream::getInt() {
  if (!has(4)) {
    pos_ = size();
    return 0;
  }
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data()) + pos_;
  pos_ += 4;
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

float DStream::getFloat() {
  uint32_t bits = getInt();
  float value;
  memcpy(&value, &bits, sizeof value);
  return value;
}

double DStream::getDouble() {
  // All eight bytes are required at once, or a double cut in the middle would be built from one
  // real half and one zero half.
  if (!has(8)) {
    pos_ = size();
    return 0.0;
  }
  // Separate statements fix the order of the two reads; as operands of one expression they could
  // run either way round.
  uint64_t low = getInt();
  uint64_t bits = low | (static_cast<uint64_t>(getInt()) << 32);
  double value;
  memcpy(&value, &bits, sizeof value);
  return value;
}

// Each tagged writer assembles its tag and bytes and appends them at once: a stored index node is tens of
// thousands of such values.
void DStream::putTaggedWord(char tag, uint32_t value) {
  unsigned char bytes[5] = {static_cast<unsigned char>(tag)};
  putWordAt(bytes + 1, value);
  appendBytes(bytes, sizeof bytes);
}

unsigned int DStream::put(char value) {
  const char bytes[2] = {kTagByte, value};
  appendBytes(bytes, sizeof bytes);
  return 0;
}

unsigned int DStream::put(unsigned char value) { return put(static_cast<char>(value)); }

// The cast keeps the 16 bits, so -1 is stored as FF FF and get(short&) casts it back.
unsigned int DStream::put(short value) { return put(static_cast<unsigned short>(value)); }

unsigned int DStream::put(unsigned short value) {
  const unsigned char bytes[3] = {static_cast<unsigned char>(kTagShort), static_cast<unsigned char>(value),
                                  static_cast<unsigned char>(value >> 8)};
  appendBytes(bytes, sizeof bytes);
  return 0;
}

unsigned int DStream::put(int value) {
  putTaggedWord(kTagSigned, static_cast<uint32_t>(value));
  return 0;
}

unsigned int DStream::put(unsigned int value) {
  putTaggedWord(kTagUnsigned, value);
  return 0;
}

// Stored in 32 bits whatever the width of long, so only values within the range of int come back
// unchanged.
unsigned int DStream::put(long value) { return put(static_cast<int>(value)); }

unsigned int DStream::put(unsigned long value) { return put(static_cast<unsigned int>(value)); }

unsigned int DStream::put(float value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof bits);
  putTaggedWord(kTagFloat, bits);
  return 0;
}

unsigned int DStream::put(double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  putTaggedWords(kTagDouble, static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32));
  return 0;
}

// Values below 2^32 take the shorter unsigned form: 5 is 'i' 05 00 00 00, while 2^32 is 'K' 01 00
// 00 00 00 00 00 00. Readers that may meet such a value must accept both tags.
unsigned int DStream::put(const LongLong& value) {
  if (value.hi() == 0) return put(static_cast<unsigned int>(value.lo()));
  putTaggedWords(kTagLongLong, value.hi(), value.lo());
  return 0;
}

// The inner call runs first and returns the place for the second word. Which half of a value leads
// is the caller's choice.
void DStream::putTaggedWords(char tag, uint32_t first, uint32_t second) {
  unsigned char bytes[9] = {static_cast<unsigned char>(tag)};
  putWordAt(putWordAt(bytes + 1, first), second);
  appendBytes(bytes, sizeof bytes);
}

unsigned int DStream::put(const String& value) { return writeByteArray(value, value.size()); }

// Null is written as an empty array and cannot be told from "" on reading.
unsigned int DStream::put(const char* value) {
  return writeByteArray(value, value ? static_cast<unsigned int>(strlen(value)) : 0);
}

unsigned int DStream::put(const OID& value) {
  // '@', then the three words as OID::pack writes them.
  unsigned char bytes[kOIDBytes] = {static_cast<unsigned char>(kTagOID)};
  unsigned char* at = bytes + 1;
  for (uint32_t word : {value.machineNum(), value.timeBits(), value.tickBits()}) {
    *at++ = static_cast<unsigned char>(kTagUnsigned);
    at = putWordAt(at, word);
  }
  appendBytes(bytes, sizeof bytes);
  return 0;
}

// The count and a single 'B' precede the raw bytes: "Hi" is '[' 02 00 00 00 'B' 'H' 'i'. With a
// count of 0 the pointer is not used and may be null.
unsigned int DStream::writeByteArray(const char* bytes, unsigned int count) {
  unsigned char head[6] = {static_cast<unsigned char>(kTagArray)};
  *putWordAt(head + 1, count) = static_cast<unsigned char>(kTagByte);
  appendBytes(head, sizeof head);
  if (count > 0) appendBytes(bytes, count);
  return 0;
}

// Readers report damage through this one place, so the logged line is the one here and not that of
// the reader that found it.
unsigned int DStream::corrupt() {
  logError(__LINE__, "corrupt file");
  return Utils::raiseError(kCorrupt);
}

// Lets a reader reject a stored count before it loops or allocates by it. The product is taken in
// 64 bits: 0x10000000 items of 16 bytes would wrap to 0 in 32 bits and pass.
unsigned int DStream::checkCount(unsigned int count, unsigned int leastBytesEach) {
  const uint64_t least = uint64_t{count} * leastBytesEach;
  return least <= size() - (pos_ < size() ? pos_ : size()) ? 0 : corrupt();
}

// Passes the whole run or does not move at all. False is no error; it only means that the OIDs
// have to be read in the usual way.
bool DStream::passNullOIDs(unsigned int count) {
  if (uint64_t{count} * kOIDBytes > size() - (pos_ < size() ? pos_ : size())) return false;
  const char* const start = data() + pos_;
  for (unsigned int i = 0; i < count; ++i) {
    uint64_t low;
    uint64_t high;
    memcpy(&low, start + uint64_t{i} * kOIDBytes, sizeof low);
    memcpy(&high, start + uint64_t{i} * kOIDBytes + 8, sizeof high);
    // XOR leaves zero only where all bits agree, so one test covers all 16 bytes.
    if (((low ^ kNullOIDLow) | (high ^ kNullOIDHigh)) != 0) return false;
  }
  pos_ += count * kOIDBytes;
  return true;
}

unsigned int DStream::takeTag(char& tag) {
  if (!has(1)) return corrupt();
  tag = data()[pos_++];
  return 0;
}

// The tag is consumed even when it is the wrong one, so the cursor is not where it was after a
// failure.
unsigned int DStream::check(char tag) {
  char found;
  unsigned int result = takeTag(found);
  if (result != 0) return result;
  return found == tag ? 0 : corrupt();
}

// Testing the payload here means that the raw getter called next cannot run into its shortage
// case, where 0 would pass for a value.
unsigned int DStream::expect(char tag, unsigned int count) {
  unsigned int result = check(tag);
  if (result != 0) return result;
  return has(count) ? 0 : corrupt();
}

unsigned int DStream::get(char& value) {
  unsigned int result = expect(kTagByte, 1);
  if (result == 0) value = getChar();
  return result;
}

unsigned int DStream::get(unsigned char& value) {
  unsigned int result = expect(kTagByte, 1);
  if (result == 0) value = static_cast<unsigned char>(getChar());
  return result;
}

unsigned int DStream::get(short& value) {
  unsigned int result = expect(kTagShort, 2);
  if (result == 0) value = static_cast<short>(getShort());
  return result;
}

unsigned int DStream::get(unsigned short& value) {
  unsigned int result = expect(kTagShort, 2);
  if (result == 0) value = getShort();
  return result;
}

unsigned int DStream::get(int& value) {
  unsigned int result = expect(kTagSigned, 4);
  if (result == 0) value = static_cast<int>(getInt());
  return result;
}

// Takes the 64-bit form as well, because put(LongLong) chooses the form by size. A high word other
// than 0 is dropped with a warning and the result is still 0.
unsigned int DStream::get(unsigned int& value) {
  char tag;
  unsigned int result = takeTag(tag);
  if (result != 0) return result;
  if (tag == kTagUnsigned && has(4)) {
    value = getInt();
    return 0;
  }
  if (tag == kTagLongLong && has(8)) {
    uint32_t high = getInt();
    value = getInt();
    if (high != 0) {
      Log::theLog()->print(MessageClass::Warning, "database", -2, __FILE__, __LINE__, "64bit value truncated");
    }
    return 0;
  }
  return corrupt();
}

unsigned int DStream::get(long& value) {
  char tag;
  unsigned int result = takeTag(tag);
  if (result != 0) return result;
  if (tag == kTagSigned && has(4)) {
    value = static_cast<int32_t>(getInt());
    return 0;
  }
  if (tag == kTagLongLong && has(8)) {
    // The high word is read only to step over it; the low one is extended by sign, so FFFFFFFF
    // gives -1.
    getInt();
    value = static_cast<int32_t>(getInt());
    return 0;
  }
  return corrupt();
}

unsigned int DStream::get(unsigned long& value) {
  unsigned int result = expect(kTagUnsigned, 4);
  if (result == 0) value = getInt();
  return result;
}

unsigned int DStream::get(float& value) {
  unsigned int result = expect(kTagFloat, 4);
  if (result == 0) value = getFloat();
  return result;
}

unsigned int DStream::get(double& value) {
  unsigned int result = expect(kTagDouble, 8);
  if (result == 0) value = getDouble();
  return result;
}

unsigned int DStream::get(LongLong& value) {
  char tag;
  unsigned int result = takeTag(tag);
  if (result != 0) return result;
  if (tag == kTagLongLong && has(8)) {
    // Read in a statement of its own because the order in which arguments are evaluated is not
    // fixed.
    uint32_t high = getInt();
    value = LongLong(high, getInt());
    return 0;
  }
  if (tag == kTagUnsigned && has(4)) {
    value = LongLong(0u, getInt());
    return 0;
  }
  return corrupt();
}

unsigned int DStream::get(String& value) {
  unsigned int result = expect(kTagArray, 4);
  if (result != 0) return result;
  uint32_t count = getInt();
  // Checks the count against the bytes left before any text is copied, so a damaged count fails
  // here.
  result = expect(kTagByte, count);
  if (result != 0) return result;
  String text;
  text.replaceBytes(data() + pos_, count, 0);
  value = text;
  pos_ += count;
  return 0;
}

// The machine number that marks an identifier as unusable is never stored: one read from a file is damage, which
// would otherwise end the process at the identifier's first comparison.
unsigned int DStream::get(OID& value) {
  // The short way for the 16-byte form, with the words at offsets 2, 7 and 12. When a tag differs,
  // pos_ has not moved and the general way below starts again at the '@'.
  if (has(kOIDBytes)) {
    const char* bytes = data() + pos_;
    if (bytes[0] == kTagOID && bytes[1] == kTagUnsigned && bytes[6] == kTagUnsigned && bytes[11] == kTagUnsigned) {
      const uint32_t machine = wordAt(bytes + 2);
      if (machine == Utils::UID::kUnusable) return corrupt();
      value = OID(machine, wordAt(bytes + 7), wordAt(bytes + 12));
      pos_ += kOIDBytes;
      return 0;
    }
  }
  unsigned int result = check(kTagOID);
  if (result != 0) return result;
  OID read;
  result = read.unpack(*this);
  if (result == 0 && read.machineNum() == Utils::UID::kUnusable) return corrupt();
  value = read;
  return result;
}

// OIDs in their written form are taken in one loop, their four tags checked with two masked words; the first
// that is not, and every OID after it, is read as a single one is.
unsigned int DStream::get(OID* values, unsigned int count) {
  unsigned int taken = 0;
  // Dividing the bytes left avoids a product with count that could overflow. The subtraction is
  // unsigned and would wrap with pos_ past the end, hence the test before it.
  if (has(0) && count <= (size() - pos_) / kOIDBytes) {
    const char* bytes = data() + pos_;
    for (; taken < count; ++taken, bytes += kOIDBytes) {
      uint64_t low;
      uint64_t high;
      memcpy(&low, bytes, sizeof low);
      memcpy(&high, bytes + 8, sizeof high);
      const uint32_t machine = wordAt(bytes + 2);
      // An unusable machine number also leaves the loop; the single read below then meets the same
      // OID and reports it as corrupt.
      if ((low & kOIDTagsLow) != kNullOIDLow || (high & kOIDTagsHigh) != kNullOIDHigh ||
          machine == Utils::UID::kUnusable) {
        break;
      }
      values[taken] = OID(machine, wordAt(bytes + 7), wordAt(bytes + 12));
    }
    // Moves past the OIDs accepted so far only, so the loop below continues with the first one
    // refused.
    pos_ += taken * kOIDBytes;
  }
  for (; taken < count; ++taken) {
    const unsigned int result = get(values[taken]);
    if (result != 0) return result;
  }
  return 0;
}

// Accepts a byte array or, when maximum is 1, a single tagged byte. A maximum of 0 means no limit,
// so the destination must then hold the whole array. With 10 bytes stored and a maximum of 4, 4
// are copied but the cursor passes all 10. A null destination just skips the value.
unsigned int DStream::readByteArray(char* destination, unsigned int maximum) {
  char tag;
  unsigned int result = takeTag(tag);
  if (result != 0) return result;
  if (tag == kTagByte && maximum == 1 && has(1)) {
    char byte = getChar();
    if (destination) *destination = byte;
    return 0;
  }
  if (tag != kTagArray || !has(4)) return corrupt();
  uint32_t count = getInt();
  result = expect(kTagByte, count);
  if (result != 0) return result;
  unsigned int copied = (maximum == 0 || count < maximum) ? count : maximum;
  if (destination && copied > 0) memcpy(destination, data() + pos_, copied);
  pos_ += count;
  return 0;
}

// A null OID and one that cannot be resolved both give a null record and the result 0, the second
// with a warning, so callers must test the record as well as the result.
unsigned int DStream::readReference(OIDInfo*& record) {
  OID oid;
  unsigned int result = get(oid);
  if (result != 0) return result;
  record = nullptr;
  if (!oid.valid()) return 0;
  JtReferenceResolver* resolver = JtReferenceResolver::installed();
  if (resolver) record = resolver->resolve(oid, mIndex_);
  if (!record) {
    Log::theLog()->print(MessageClass::Warning, "database", -2, __FILE__, __LINE__,
                         "Could not resolve persistent reference %s", static_cast<const char*>(oid.asText()));
  }
  return 0;
}

// The shape is a string of tag letters, such as "@i" for an OID and an unsigned int. The quick
// check covers the whole shape or nothing; if it fails, the items are passed one by one from the
// same position, which allows unsigned words in 64-bit form.
unsigned int DStream::pass(const char* shape) {
  const char* const passed = pastWrittenValue(shape, data() + (pos_ < size() ? pos_ : size()), data() + size());
  if (passed) {
    pos_ = static_cast<unsigned int>(passed - data());
    return 0;
  }
  for (; *shape; ++shape) {
    const unsigned int result = passItem(*shape);
    if (result != 0) return result;
  }
  return 0;
}

unsigned int DStream::passItem(char letter) {
  unsigned int result = 0;
  switch (letter) {
    case kTagOID:
      result = check(kTagOID);
      // Each word has its own tag and may have either width, so the length of the OID is known
      // only after walking it.
      for (int word = 0; result == 0 && word < 3; ++word) result = passUnsigned();
      return result;
    case kTagByte:
      result = expect(kTagByte, 1);
      if (result == 0) pos_ += 1;
      return result;
    case kTagShort:
      result = expect(kTagShort, 2);
      if (result == 0) pos_ += 2;
      return result;
    case kTagUnsigned:
      return passUnsigned();
    default:
      return corrupt();
  }
}

unsigned int DStream::passUnsigned() {
  char tag;
  const unsigned int result = takeTag(tag);
  if (result != 0) return result;
  const unsigned int width = tag == kTagUnsigned ? 4 : (tag == kTagLongLong ? 8 : 0);
  if (width == 0 || !has(width)) return corrupt();
  pos_ += width;
  return 0;
}

// Covers the bytes from the cursor to the end, so what has already been read does not count. With
// nothing left the result is 0.
unsigned int DStream::crc32() const {
  if (pos_ >= size()) return 0;
  return ElementCrc::of(reinterpret_cast<const unsigned char*>(data()) + pos_, size() - pos_);
}

unsigned int DStream::decrypt(const LongLong&) { return Utils::raiseError(kNotImplemented); }

// Writes just the OID, but adds to unstored_ the references whose object is in memory and not
// interned, unless their space is 0. The text grows as "oid (Class), oid (Class)". The result does
// not show this, so it has to be looked for in unstored_.
unsigned int DStream::put(const JtOIDRefBase& reference) {
  const OIDInfo* record = reference.info();
  const bool reserved = reference.oid().space() == 0;
  if (record && record->object() && !record->isInterned() && !reserved) {
    if (unstored_.size() != 0) unstored_ += ", ";
    unstored_ += reference.oid().asText();
    unstored_ += " (";
    unstored_ += record->object()->className();
    unstored_ += ")";
  }
  return put(reference.oid());
}

// The class OID goes first because get(JtStreamable*&) needs it to build the object before the
// fields are unpacked.
unsigned int DStream::put(const JtStreamable& object) {
  unsigned int result = put(object.meta());
  if (result != 0) return result;
  return object.pack(*this);
}

unsigned int DStream::get(JtOIDRefBase& reference) {
  OIDInfo* record = nullptr;
  unsigned int result = readReference(record);
  if (result != 0) return result;
  reference = JtOIDRefBase(record);
  return 0;
}

// Nodes are looked up in the stream's own index instead of through the resolver, and a node found
// is tied to that index. A null OID, a stream without an index or an unknown node gives a null
// reference without a warning.
unsigned int DStream::get(JtOIDRef<BTreeNode<OID, JtOIDiRef, 0>>& node) {
  OID oid;
  unsigned int result = get(oid);
  if (result != 0) return result;
  OIDInfo* record = oid.valid() && mIndex_ ? mIndex_->findNode(oid) : nullptr;
  if (record) record->mIndex(mIndex_);
  static_cast<JtOIDRefBase&>(node) = JtOIDRefBase(record);
  return 0;
}

// The class OID is read only to get past it; the caller's object must already be of the stored
// class.
unsigned int DStream::get(JtStreamable& object) {
  OID meta;
  unsigned int result = get(meta);
  if (result != 0) return result;
  return object.unpack(*this);
}

unsigned int DStream::get(JtStreamable*& object) {
  OID meta;
  unsigned int result = get(meta);
  if (result != 0) return result;
  object = ClassFactory::theClassFactory()->build(meta);
  // An unknown class is not an error: object is null, the result is 0 and the cursor stands at the
  // fields, still unread.
  if (!object) return 0;
  result = object->unpack(*this);
  if (result != 0) return result;
  // Unpacking sets fields, and an object just loaded should not count as changed. When unpack
  // fails this is not reached, and the caller still receives the partly filled object.
  object->modified(false);
  return 0;
}
