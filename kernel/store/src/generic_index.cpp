#include "jkstore/generic_index.h"

#include <string.h>

#include <initializer_list>

#include "jkstore/oid_indexable.h"
#include "jkstore/oid_info.h"

namespace {

// The written forms a node's key vector is passed in: an OID is '@' and three words, a word 'i' and four
// bytes, a text '[', its length as four bytes, 'B' and its bytes.
constexpr unsigned int kWordBytes = 5;
constexpr unsigned int kOIDBytes = 16;
constexpr unsigned int kTextHeadBytes = 6;

uint32_t wordAt(const char* at) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(at);
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Past a written word, which goes to `word`; null when the bytes from `at` to `end` hold none.
const char* pastWord(const char* at, const char* end, uint32_t& word) {
  if (end - at < kWordBytes || at[0] != 'i') return nullptr;
  word = wordAt(at + 1);
  return at + kWordBytes;
}

// Past a written OID, which goes to `oid`; null when the bytes hold none.
const char* pastOID(const char* at, const char* end, OID& oid) {
  if (end - at < kOIDBytes || at[0] != '@' || at[1] != 'i' || at[6] != 'i' || at[11] != 'i') return nullptr;
  oid = OID(wordAt(at + 2), wordAt(at + 7), wordAt(at + 12));
  return at + kOIDBytes;
}

// An OID as the writers put it: '@', then its three words, each tagged 'i' and low byte first.
void writeOID(char* at, const OID& oid) {
  *at++ = '@';
  for (uint32_t word : {oid.machineNum(), oid.timeBits(), oid.tickBits()}) {
    *at++ = 'i';
    for (int i = 0; i < 4; ++i) *at++ = static_cast<char>(word >> (8 * i));
  }
}

uint64_t eightBytesAt(const char* at) {
  uint64_t bytes;
  memcpy(&bytes, at, sizeof bytes);
  return bytes;
}

// Whether the first `count` bytes at `a` and `b` are the same, eight at a time.
bool sameBytes(const char* a, const char* b, uint32_t count) {
  uint32_t at = 0;
  for (; at + 8 <= count; at += 8) {
    if (eightBytesAt(a + at) != eightBytesAt(b + at)) return false;
  }
  for (; at < count; ++at) {
    if (a[at] != b[at]) return false;
  }
  return true;
}

// The bytes of a text's rest, which are mostly few: copied inline where they fit two overlapping words.
void copyRest(char* to, const char* from, uint32_t count) {
  if (count >= 8 && count <= 16) {
    const uint64_t head = eightBytesAt(from);
    const uint64_t tail = eightBytesAt(from + count - 8);
    memcpy(to, &head, 8);
    memcpy(to + count - 8, &tail, 8);
  } else if (count < 8) {
    for (uint32_t at = 0; at < count; ++at) to[at] = from[at];
  } else {
    memcpy(to, from, count);
  }
}

// Past one key of the vector as written for a text key: the pointer's meta OID, the key's meta OID as written
// (`textMeta`, its sixteen bytes), then its text, whose bytes and length go to `text` and `size`; null for any
// other key.
const char* pastTextKey(const char* at, const char* end, const char* textMeta, const char*& text, uint32_t& size) {
  if (end - at < 2 * kOIDBytes + kTextHeadBytes) return nullptr;
  if (at[0] != '@' || at[1] != 'i' || at[6] != 'i' || at[11] != 'i') return nullptr;
  if (!sameBytes(at + kOIDBytes, textMeta, kOIDBytes)) return nullptr;
  at += 2 * kOIDBytes;
  if (at[0] != '[' || at[5] != 'B') return nullptr;
  size = wordAt(at + 1);
  at += kTextHeadBytes;
  if (static_cast<uint64_t>(end - at) < size) return nullptr;
  text = at;
  return at + size;
}

}  // namespace

// Two passes: the first over the vector checks every key, notes where its text lies, finds the head that
// every text shares with the first and adds up the texts' lengths past it; the second copies the head, then
// the rest of each text, into one buffer of that size.
bool BTreeKeyText<POS<IndexKey>>::passTexts(DStream& stream, String& texts, Utils::Vector<uint32_t>& starts,
                                            uint32_t& shared) {
  if (stream.pos() >= stream.size()) return false;
  const char* const end = stream.data() + stream.size();
  OID vectorMeta;
  uint32_t count = 0;
  const char* at = pastOID(stream.data() + stream.pos(), end, vectorMeta);
  if (at) at = pastWord(at, end, count);
  if (!at || count == 0) return false;
  char textMeta[kOIDBytes];
  writeOID(textMeta, IndexKeyString::classKnownMeta().oid());
  const char* const first = at;
  const char* text = nullptr;
  uint32_t size = 0;
  uint64_t total = 0;
  const char* head = nullptr;
  uint32_t headSize = 0;
  starts.sizeToExact(count + 1);
  for (uint32_t i = 0; i < count; ++i) {
    at = pastTextKey(at, end, textMeta, text, size);
    if (!at) return false;
    starts[i] = static_cast<uint32_t>(text - first);
    if (i == 0) {
      head = text;
      headSize = size;
    } else if (size < headSize || !sameBytes(text, head, headSize)) {
      uint32_t same = 0;
      while (same < headSize && same < size && text[same] == head[same]) ++same;
      headSize = same;
    }
    total += size;
  }
  total -= uint64_t{headSize} * count;
  texts.resizeUnfilled(static_cast<unsigned int>(headSize + total));
  char* const copy = const_cast<char*>(static_cast<const char*>(texts));
  memcpy(copy, head, headSize);
  uint32_t filled = headSize;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t textAt = starts[i];
    size = wordAt(first + textAt - kTextHeadBytes + 1);
    starts[i] = filled;
    copyRest(copy + filled, first + textAt + headSize, size - headSize);
    filled += size - headSize;
  }
  starts[count] = filled;
  shared = headSize;
  stream.pos(static_cast<unsigned int>(at - stream.data()));
  return true;
}

// As the stored key's compareAny would order it: by kind first, then as String::compare of the head and the
// text after it.
int BTreeKeyText<POS<IndexKey>>::compare(const char* head, unsigned int headSize, const char* text, unsigned int size,
                                         const POS<IndexKey>& key) {
  const IndexKey* other = key;
  if (other->kind() != IndexKeyString::kKind) return other->kind() - IndexKeyString::kKind;
  const String& otherText = other->asString();
  const char* rest = otherText;
  unsigned int restSize = otherText.size();
  int order = memcmp(head, rest, headSize < restSize ? headSize : restSize);
  if (order != 0) return order < 0 ? -1 : 1;
  if (restSize < headSize) return 1;
  rest += headSize;
  restSize -= headSize;
  order = memcmp(text, rest, size < restSize ? size : restSize);
  if (order != 0) return order < 0 ? -1 : 1;
  return size < restSize ? -1 : (size > restSize ? 1 : 0);
}

POS<IndexKey> BTreeKeyText<POS<IndexKey>>::build(const char* head, unsigned int headSize, const char* text,
                                                 unsigned int size) {
  String value;
  value.replaceBytes(head, headSize, 0);
  value.replaceBytes(text, size, headSize);
  return POS<IndexKey>(new IndexKeyString(value));
}

// The fetches ahead of a key's release: the key `kKeyFetchStride` places on gets the deepest step, the key
// kKeyFetchSteps times as far is itself fetched.
constexpr uint32_t kKeyFetchSteps = 3;
constexpr uint32_t kKeyFetchStride = 8;

void BTreeKeyRelease<POS<IndexKey>>::releaseAll(StreamableOrderedVector<POS<IndexKey>>& keys) {
  POS<IndexKey>* const entries = keys.data();
  for (uint32_t i = keys.count(); i-- > 0;) {
    for (uint32_t step = 0; step < kKeyFetchSteps; ++step) {
      const uint32_t ahead = (kKeyFetchSteps - step) * kKeyFetchStride;
      if (i < ahead) continue;
      const IndexKey* const key = entries[i - ahead];
      if (!key) continue;
      if (step == 0) {
        __builtin_prefetch(key);
      } else {
        key->prefetchOwned(step - 1);
      }
    }
    entries[i].purge();
  }
}

template class BTreeNode<POS<IndexKey>, OID, 0>;
template class BTree<POS<IndexKey>, OID, 0>;
template class BTreeCursor<POS<IndexKey>, OID, 0>;

JT_DEFINE_STORABLE(JtGenericIndex)

JtGenericIndex::~JtGenericIndex() {}

const OID* JtGenericIndex::find(const POS<IndexKey>& key) {
  Cursor cursor = Cursor::atTop(*this, true);
  if (!cursor.seek(key)) return nullptr;
  return &cursor.value();
}

// The search that finds the pair missing ends at the leaf and place where the insertion puts it.
bool JtGenericIndex::intern(const POS<IndexKey>& key, const OID& oid) {
  Cursor cursor = Cursor::atTop(*this, true);
  if (cursor.seekEntry(key, oid)) {
    cursor.setValue(oid);
    return false;
  }
  NodeList created;
  if (cursor.atLeaf()) {
    cursor.insertHere(key, oid, Cursor::NodeRef(), Cursor::NodeRef(), &created);
  } else if (!insert(key, oid, &created)) {
    return false;
  }
  // The index's own reference, not a copy: releasing a copy could drop an index nothing else holds.
  const OIDInfo* record = JtStorableBase::self().info();
  OIDIndexable* index = record ? record->mIndex() : nullptr;
  if (!index) return true;
  for (uint32_t i = 0; i < created.count(); ++i) index->intern(created[i], created[i].meta());
  return true;
}

bool JtGenericIndex::remove(const POS<IndexKey>& key) {
  NodeList emptied;
  if (!Tree::remove(key, &emptied)) return false;
  for (uint32_t i = 0; i < emptied.count(); ++i) emptied[i].destroy();
  return true;
}
