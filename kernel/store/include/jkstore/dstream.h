// The typed byte stream through which persistent objects are written and read: each value is a one-byte tag
// and its little-endian, fixed-width bytes. Writes append at the end; reads start at the read position,
// check the tag, and fail without touching their target when the tag is wrong or the bytes run out.
#pragma once

#include <cstdint>

#include "jkstore/export.h"
#include "jkstore/oid.h"
#include "jkwheels/long_long.h"
#include "jutils/kernel_string.h"

class JtOIDRefBase;
class JtOIDiRef;
class JtStreamable;
class OIDIndexable;
class OIDInfo;
template <class T>
class JtOIDRef;
template <class K, class V, int multi>
class BTreeNode;

class JKSTORE_API DStream {
 public:
  // The code of a corrupt or truncated stream.
  static constexpr unsigned int kCorrupt = 0x80000000u;

  DStream() : pos_(0), mIndex_(nullptr) {}
  DStream(const DStream& other) = default;
  DStream& operator=(const DStream& other) = default;
  virtual ~DStream();

  virtual bool isSwap() const { return false; }

  unsigned int size() const { return buf_.size(); }
  unsigned int pos() const { return pos_; }
  void pos(unsigned int position) { pos_ = position; }
  const String& buf() const { return buf_; }
  const char* data() const { return buf_; }
  OIDIndexable* mIndex() const { return mIndex_; }
  void mIndex(OIDIndexable* index) { mIndex_ = index; }

  void reset();
  void restart() { pos_ = 0; }
  bool eof() const { return pos_ >= size(); }
  // Puts the other stream's bytes in front of (insert) or after (append) this one's; `pos` stays.
  void insert(const DStream& other);
  // The same with bytes that lie outside this stream.
  void insert(const char* bytes, unsigned int count);
  void append(const DStream& other);
  void removeBeforePos();
  // Makes the buffer exactly n bytes, padding with spaces or cutting the tail.
  void resizeFor(unsigned int n);
  // Makes the buffer exactly n bytes whose contents are left unset and gives them to the caller to fill (a
  // read of stored bytes); the read position goes back to the start. A buffer the stream alone holds is
  // reused when it is large enough.
  char* bufferToFill(unsigned int n);
  // Room for n bytes to be written into an empty stream, so that its buffer does not grow on the way; nothing
  // for a stream that holds bytes.
  void reserve(unsigned int n);

  // Untagged primitives. A read that would pass the end gives 0 and leaves `pos` at the end.
  void putChar(char c);
  char getChar();
  virtual void putShort(uint16_t value);
  virtual void putInt(uint32_t value);
  virtual void putFloat(float value);
  virtual void putDouble(double value);
  uint16_t getShort();
  uint32_t getInt();
  float getFloat();
  double getDouble();

  // Tagged writers; they always return 0. `long` values are stored in 32 bits.
  unsigned int put(char value);
  unsigned int put(unsigned char value);
  unsigned int put(short value);
  unsigned int put(unsigned short value);
  unsigned int put(int value);
  unsigned int put(unsigned int value);
  unsigned int put(long value);
  unsigned int put(unsigned long value);
  unsigned int put(float value);
  unsigned int put(double value);
  unsigned int put(const LongLong& value);
  unsigned int put(const String& value);
  unsigned int put(const char* value);
  unsigned int put(const OID& value);
  // The OID of the referenced record; the null OID for a null reference.
  // Writes the reference's OID. A reference to an object in memory that is in no volume is noted: the object
  // will not be stored with this one, and the reference resolves to nothing when read again.
  unsigned int put(const JtOIDRefBase& reference);
  // The objects in no volume that references written so far name, as "OID (class)" separated by ", ".
  const String& unstoredReferences() const { return unstored_; }
  // The OID of the object's meta under '@', then the object's pack; the first failure, else 0.
  unsigned int put(const JtStreamable& object);
  unsigned int writeByteArray(const char* bytes, unsigned int count);

  // Tagged readers: 0, or a failure code with the target unchanged.
  unsigned int get(char& value);
  unsigned int get(unsigned char& value);
  unsigned int get(short& value);
  unsigned int get(unsigned short& value);
  unsigned int get(int& value);
  unsigned int get(unsigned int& value);
  unsigned int get(long& value);
  unsigned int get(unsigned long& value);
  unsigned int get(float& value);
  unsigned int get(double& value);
  unsigned int get(LongLong& value);
  unsigned int get(String& value);
  unsigned int get(OID& value);
  // Reads `count` OIDs one after another into `values`, as that many reads of one would.
  unsigned int get(OID* values, unsigned int count);
  // Reads a reference's OID and resolves it as readReference does; the reference takes the record found, null
  // when none is.
  unsigned int get(JtOIDRefBase& reference);
  // A node reference of the OID index: the node is found in the node list of the stream's index, and the
  // node's record takes that index; null when the OID is null or no node of the index has it.
  unsigned int get(JtOIDRef<BTreeNode<OID, JtOIDiRef, 0>>& node);
  // Reads the meta OID, ignores it and unpacks into the existing object.
  unsigned int get(JtStreamable& object);
  // Reads the meta OID and builds an object of that class through the class factory, then unpacks it and
  // clears its modified flag. An unregistered class gives a null pointer and 0, its payload unread; a failed
  // unpack returns its code and leaves the partly read object to the caller.
  unsigned int get(JtStreamable*& object);
  // Copies at most `maximum` bytes (all when 0) into `destination` when it is not null.
  unsigned int readByteArray(char* destination, unsigned int maximum);
  // Reads a reference's OID and finds its record through the installed resolver: null for the null OID and
  // for an OID that nothing knows (logged as a warning). Fails only when the OID cannot be read.
  unsigned int readReference(OIDInfo*& record);
  // Checks a count just read against what the stream still holds, before anything is sized or built from
  // it: 0 when `count` items of at least `leastBytesEach` bytes can follow, else the corrupt-file failure.
  unsigned int checkCount(unsigned int count, unsigned int leastBytesEach);
  // Moves past `count` null OIDs in their written form when that is what follows; false, with the stream where
  // it was, otherwise.
  bool passNullOIDs(unsigned int count);
  // Moves past one stored value without building it. Each letter of `shape` is one tagged item as the readers
  // take it: '@' an OID, 'B' a byte, 'i' an unsigned word (32 or 64 bits), 's' a short. 0, or the corrupt-file
  // failure with `pos` somewhere inside the value.
  unsigned int pass(const char* shape);

  // The CRC-32/XFER of the bytes from `pos` to the end.
  unsigned int crc32() const;
  // Encrypted elements are not supported: raises and returns 0x80000001.
  unsigned int decrypt(const LongLong& key);

 protected:
  DStream(unsigned int position, const String& buffer, OIDIndexable* index)
      : pos_(position), buf_(buffer), mIndex_(index) {}

  // Takes the tag at `pos`, moves past it and fails unless it is `tag`.
  unsigned int check(char tag);

 private:
  unsigned int corrupt();
  bool has(unsigned int count) const { return pos_ <= size() && count <= size() - pos_; }
  // Takes a tag, failing at the end of the stream; `tag` receives it.
  unsigned int takeTag(char& tag);
  // Checks `tag` and that `count` payload bytes follow it.
  unsigned int expect(char tag, unsigned int count);
  void appendBytes(const void* bytes, unsigned int count);
  // A tag and one or two little-endian words, appended at once.
  void putTaggedWord(char tag, uint32_t value);
  void putTaggedWords(char tag, uint32_t first, uint32_t second);
  // Moves past one tagged item of a value's shape (see pass).
  unsigned int passItem(char letter);
  unsigned int passUnsigned();

  unsigned int pos_;
  String buf_;
  OIDIndexable* mIndex_;
  String unstored_;
};
