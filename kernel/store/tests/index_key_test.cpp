/*
 * Checks the keys of a generic index, the index itself and the nodes it keeps its entries in. Keys
 * are compared first by kind and then by value, and a second key kind defined here makes that
 * order visible. The index tests add and remove entries and read them back through a cursor, while
 * the node tests pack a node, load it again and compare the loaded keys with built ones. Helpers
 * turn texts into keys, keys into bytes and bytes into nodes, so most tests follow the path from
 * text to index to stream and back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jkstore/dstream.h"
#include "jkstore/generic_index.h"
#include "jkstore/index_key.h"
#include "jkstore/oid_index.h"
#include "store_files_support.h"
#include "store_test_support.h"

namespace {

// A second key kind, ordered by its number.
class NumberKey : public IndexKey {
 public:
  explicit NumberKey(int number) : IndexKey(2), number_(number), text_("number") {}
  // The cast is unchecked, so `other` must be a NumberKey too. The tests compare keys of different
  // kinds through compareAny.
  int compare(const IndexKey& other) const override {
    return number_ - static_cast<const NumberKey&>(other).number_;
  }
  // The same text for each number, so keysInOrder tells number keys apart by their values alone.
  const String& asString() const override { return text_; }

 private:
  int number_;
  String text_;
};

POS<IndexKey> text(const char* value) { return POS<IndexKey>(new IndexKeyString(String(value))); }
POS<IndexKey> number(int value) { return POS<IndexKey>(new NumberKey(value)); }
// Varies just the last part of the OID, which tickBits() gives back, so id(21) shows up as 21 in
// keysInOrder.
OID id(unsigned int n) { return OID(1, 1, n); }
const IndexKey& keyOf(const POS<IndexKey>& pointer) { return *static_cast<IndexKey*>(pointer); }

std::vector<std::string> keysInOrder(JtGenericIndex& index) {
  std::vector<std::string> keys;
  for (JtGenericIndex::Cursor cursor(index, true); cursor.valid(); cursor.step(1)) {
    keys.push_back(std::string(cursor.key()->asString()) + "=" + std::to_string(cursor.value().tickBits()));
  }
  return keys;
}

}  // namespace

TEST(IndexKeyTest, KindsSortGreatestFirstAndTextsByStringCompare) {
  // The names stand for the kinds: two is a key of kind 2 and one a text key of kind 1. The
  // greater kind sorts first, so two compares as less than one whatever their values are.
  const POS<IndexKey> two = number(5);
  const POS<IndexKey> one = text("a");
  EXPECT_LT(two->compareAny(keyOf(one)), 0);
  EXPECT_GT(one->compareAny(keyOf(two)), 0);
  EXPECT_TRUE(keyOf(two) <= keyOf(one));
  EXPECT_FALSE(keyOf(one) <= keyOf(two));
  struct Case {
    const char* left;
    const char* right;
    int sign;
  } cases[] = {{"a", "b", -1}, {"b", "a", 1}, {"abc", "abc", 0}, {"ab", "abc", -1}, {"", "a", -1}};
  for (const Case& c : cases) {
    const POS<IndexKey> left = text(c.left);
    const POS<IndexKey> right = text(c.right);
    const int order = left->compareAny(keyOf(right));
    // Reduces the order to -1, 0 or 1, since only its sign is fixed and not its size.
    EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.left << " " << c.right;
    EXPECT_EQ(keyOf(left) == keyOf(right), c.sign == 0);
    EXPECT_EQ(keyOf(left) <= keyOf(right), c.sign <= 0);
  }
}

TEST(IndexKeyTest, TextKeysRoundTripThroughTheFactory) {
  const IndexKeyString key(String("JtMetaObject"));
  EXPECT_EQ(key.kind(), 1);
  EXPECT_STREQ(key.className(), "IndexKeyString");
  DStream stream;
  ASSERT_EQ(stream.put(static_cast<const JtStreamable&>(key)), 0u);
  stream.restart();
  JtStreamable* built = nullptr;
  ASSERT_EQ(stream.get(built), 0u);
  // The cast succeeds only if the stream has rebuilt the key under its own class and not as some
  // other streamable.
  IndexKeyString* copy = dynamic_cast<IndexKeyString*>(built);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->asString(), "JtMetaObject");
  EXPECT_EQ(copy->kind(), 1);
  delete built;
}

TEST(GenericIndexTest, InternFindAndRemove) {
  JtGenericIndex index(4);
  EXPECT_EQ(index.find(text("x")), nullptr);
  EXPECT_FALSE(index.remove(text("x")));

  EXPECT_TRUE(index.intern(text("x"), id(1)));
  // An entry is a key together with its value: the same pair is refused, while the same key with
  // another OID, as below, becomes a second entry.
  EXPECT_FALSE(index.intern(text("x"), id(1)));
  EXPECT_EQ(index.size(), 1u);
  ASSERT_NE(index.find(text("x")), nullptr);
  EXPECT_EQ(*index.find(text("x")), id(1));

  EXPECT_TRUE(index.intern(text("x"), id(2)));
  EXPECT_EQ(index.size(), 2u);
  EXPECT_TRUE(index.remove(text("x")));
  EXPECT_EQ(index.size(), 1u);
  const OID* left = index.find(text("x"));
  ASSERT_NE(left, nullptr);
  // Which of the two equal keys goes first is left open, so either value may remain.
  EXPECT_TRUE(*left == id(1) || *left == id(2));
  EXPECT_TRUE(index.remove(text("x")));
  EXPECT_EQ(index.find(text("x")), nullptr);
  EXPECT_FALSE(index.top().valid());
  EXPECT_FALSE(index.swappable());
  EXPECT_STREQ(index.className(), "JtGenericIndex");
}

TEST(GenericIndexTest, EntriesWalkByKindThenKeyAndSurviveMerges) {
  JtGenericIndex index(4);
  const char* names[] = {"m", "c", "x", "a", "q", "f", "k", "z", "b", "t"};
  // Ten names are too many for one node of order 4, so the index has to split nodes. The value is
  // the position plus 1, hence "a=4" for the fourth name.
  for (unsigned int i = 0; i < 10; ++i) index.intern(text(names[i]), id(i + 1));
  index.intern(number(3), id(20));
  index.intern(number(1), id(21));
  EXPECT_EQ(keysInOrder(index), (std::vector<std::string>{"number=21", "number=20", "a=4", "b=9", "c=2", "f=6",
                                                          "k=7", "m=1", "q=5", "t=10", "x=3", "z=8"}));
  // Removing six of the ten names leaves nodes short of keys, and the entries that remain must
  // keep their order and values.
  for (const char* name : {"m", "a", "z", "b", "q", "c"}) EXPECT_TRUE(index.remove(text(name)));
  EXPECT_EQ(keysInOrder(index),
            (std::vector<std::string>{"number=21", "number=20", "f=6", "k=7", "t=10", "x=3"}));
  EXPECT_EQ(*index.find(number(3)), id(20));
}

TEST(GenericIndexTest, NodeKeysAreStoredAsStreamableObjects) {
  JtGenericIndex index(4);
  index.intern(text("beta"), id(2));
  index.intern(text("alpha"), id(1));
  JtProtector<JtGenericIndex::Node> top;
  index.top().probe(top, false);
  ASSERT_TRUE(top.valid());
  DStream stream;
  ASSERT_EQ(stream.put(static_cast<const JtStreamable&>(*top)), 0u);
  stream.restart();
  JtStreamable* built = nullptr;
  ASSERT_EQ(stream.get(built), 0u);
  ASSERT_NE(built, nullptr);
  JtGenericIndex::Node* copy = static_cast<JtGenericIndex::Node*>(built);
  ASSERT_EQ(copy->keyCount(), 2u);
  // The keys come back sorted, although "beta" was interned before "alpha".
  EXPECT_STREQ(copy->keys()[0]->asString(), "alpha");
  EXPECT_STREQ(copy->keys()[1]->asString(), "beta");
  EXPECT_EQ(copy->values()[1], id(2));
  EXPECT_EQ(copy->order(), 4u);
  delete built;
}

namespace {

// A text key that counts the keys alive.
class CountedText : public IndexKeyString {
 public:
  explicit CountedText(const std::string& value) : IndexKeyString(String(value.c_str())) { ++alive; }
  ~CountedText() override { --alive; }
  static int alive;
};
int CountedText::alive = 0;

}  // namespace

TEST(GenericIndexTest, ANodeLetsGoOfTheKeysItAloneHoldsAndLeavesSharedOnesWhole) {
  // The counter is static, so the test measures against its value at the start and not against 0.
  const int texts = CountedText::alive;
  std::vector<POS<IndexKey>> shared;
  JtGenericIndex::Node* node = new JtGenericIndex::Node(256u);
  // The 20 indexes ending in 3 become number keys, which leaves 180 counted texts. The 29
  // multiples of 7 and index 199 are shared, 30 keys in all; two of them, 63 and 133, are numbers,
  // so 28 counted texts outlive the node.
  for (int i = 0; i < 200; ++i) {
    const POS<IndexKey> key = i % 10 == 3 ? number(i) : POS<IndexKey>(new CountedText("name-" + std::to_string(i)));
    node->keys().add(key);
    if (i % 7 == 0 || i == 199) shared.push_back(key);
  }
  node->values().sizeToExact(200);
  EXPECT_EQ(CountedText::alive, texts + 180);
  delete node;
  EXPECT_EQ(CountedText::alive, texts + 28);
  EXPECT_STREQ(shared.front()->asString(), "name-0");
  EXPECT_STREQ(shared[1]->asString(), "name-7");
  EXPECT_STREQ(shared.back()->asString(), "name-199");
  shared.clear();
  EXPECT_EQ(CountedText::alive, texts);
}

namespace {

int sign(int order) { return (order > 0) - (order < 0); }

// Passes the length along, so zero bytes inside the text survive. text() takes a C string, which
// ends at the first of them.
POS<IndexKey> bytesKey(const std::string& bytes) {
  String value;
  value.replaceBytes(bytes.data(), static_cast<unsigned int>(bytes.size()), 0);
  return POS<IndexKey>(new IndexKeyString(value));
}

std::string bytesOf(const POS<IndexKey>& key) { return std::string(key->asString(), key->asString().size()); }

std::string packed(const JtStreamable& object) {
  DStream stream;
  EXPECT_EQ(stream.put(object), 0u);
  return std::string(stream.data(), stream.size());
}

// Gives null through `built` if nothing was made, and the caller deletes what it gets. `result` is
// 0 on success.
JtGenericIndex::Node* loadNode(const std::string& bytes, unsigned int& result) {
  DStream stream;
  char* buffer = stream.bufferToFill(static_cast<unsigned int>(bytes.size()));
  bytes.copy(buffer, bytes.size());
  JtStreamable* built = nullptr;
  result = stream.get(built);
  return static_cast<JtGenericIndex::Node*>(built);
}

// Interns each text into the index under id(i); the index's top node in `top` and its packed bytes (empty
// when there is no top).
std::string packedTopOf(JtGenericIndex& index, const std::vector<std::string>& texts,
                        JtProtector<JtGenericIndex::Node>& top) {
  for (unsigned int i = 0; i < texts.size(); ++i) index.intern(bytesKey(texts[i]), id(i));
  index.top().probe(top, false);
  return top.valid() ? packed(*top) : std::string();
}

}  // namespace

// The second node's texts all begin with "ab", which the loaded node keeps once: probes shorter than it, equal
// to it, or differing inside or past it order as against the built keys.
TEST(GenericIndexTest, ALoadedNodeComparesItsTextKeysInPlaceAsItsBuiltKeysWouldAndPacksTheSameBytes) {
  const std::vector<std::vector<std::string>> nodes = {
      {"", "a", "ab", "abc", "b", std::string("a\0b", 3), "\x80", "\xff", "zz"},
      {"ab", "abc", "abd", std::string("ab\0", 3), "ab\xff", "abzz", "abzz\x80"}};
  for (const std::vector<std::string>& texts : nodes) {
    // With order 16 the nine texts of the first set and the seven of the second each fit one node,
    // so the top node holds them all.
    JtGenericIndex index(16);
    JtProtector<JtGenericIndex::Node> top;
    const std::string bytes = packedTopOf(index, texts, top);
    ASSERT_TRUE(top.valid());
    unsigned int result = 1;
    // Two nodes come from the same bytes. Calling keys() on built makes its key objects, while
    // lazy must not get that call before the comparisons and the packing below are done, or they
    // would no longer test the texts in place.
    JtGenericIndex::Node* lazy = loadNode(bytes, result);
    JtGenericIndex::Node* built = loadNode(bytes, result);
    ASSERT_EQ(result, 0u);
    ASSERT_EQ(lazy->keyCount(), top->keyCount());
    const unsigned int lazySize = lazy->loadSize();
    built->keys();
    EXPECT_EQ(lazySize, built->loadSize());

    std::vector<POS<IndexKey>> probes = {number(1), text("aa"), text("abcd"), text("\xff\xff"), text("zzz"),
                                         text("a"), text("abz"), text("ac"), bytesKey(std::string("ab\0\0", 4))};
    for (const std::string& t : texts) probes.push_back(bytesKey(t));
    for (unsigned int i = 0; i < lazy->keyCount(); ++i) {
      for (const POS<IndexKey>& probe : probes) {
        const int order = BTreeEntryTraits<POS<IndexKey>>::compare(built->keys()[i], probe);
        EXPECT_EQ(sign(lazy->compareKey(i, probe)), sign(order)) << i << " " << probe->asString();
      }
    }
    // A leaf whose keys wait as texts holds no child list either.
    EXPECT_EQ(lazy->childList().count(), 0u);
    // Packed while the keys still wait as texts. The loop after it calls keys() on lazy and so has
    // to stay behind this line.
    EXPECT_EQ(packed(*lazy), bytes);
    for (unsigned int i = 0; i < lazy->keyCount(); ++i) EXPECT_EQ(bytesOf(lazy->keys()[i]), bytesOf(top->keys()[i]));
    delete lazy;
    delete built;

    StoreTest::LogCapture log;
    // Tries each proper prefix of the bytes: wherever the stream breaks off, loading must report a
    // failure.
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
      delete loadNode(bytes.substr(0, cut), result);
      EXPECT_NE(result, 0u) << cut;
    }
  }
}

TEST(GenericIndexTest, ALoadedNodeWhoseOnlyKeyIsTheEmptyTextComparesAndPacksIt) {
  JtGenericIndex index(16);
  JtProtector<JtGenericIndex::Node> top;
  const std::string bytes = packedTopOf(index, {""}, top);
  ASSERT_TRUE(top.valid());
  unsigned int result = 1;
  JtGenericIndex::Node* lazy = loadNode(bytes, result);
  ASSERT_EQ(result, 0u);
  ASSERT_EQ(lazy->keyCount(), 1u);
  // An empty text has no bytes to compare, yet it must equal an empty probe and sort before "a".
  EXPECT_EQ(lazy->compareKey(0, bytesKey("")), 0);
  EXPECT_LT(lazy->compareKey(0, text("a")), 0);
  EXPECT_EQ(packed(*lazy), bytes);
  delete lazy;
}

namespace {

struct NodeCheck {
  JtOIDRefBase unstored;
  OIDIndexable* index;
  int interned = 0;
  int others = 0;
};

void checkNode(JtGenericIndex::Node& node, void* argument) {
  NodeCheck& check = *static_cast<NodeCheck*>(argument);
  // The node made before the index was stored is left out of both counts.
  if (node.self() == check.unstored) return;
  if (node.self().info()->mIndex() == check.index) {
    ++check.interned;
  } else {
    ++check.others;
  }
}

}  // namespace

TEST(GenericIndexTest, AStoredIndexInternsTheNodesItMakes) {
  StoreTest::LogCapture log;
  StoreTest::TempFolder folder;
  StoreTest::IndexedVolume volume(folder.file("names.j"));
  ASSERT_EQ(volume.openResult & 0x80000000u, 0u);
  JtGenericIndex* index = new JtGenericIndex(4);
  const JtOIDRefBase reference = index->self();
  // Interned while the index is not yet in the volume, so the node made for it is not interned
  // either; check.unstored remembers that node.
  index->intern(text("before"), id(1));
  NodeCheck check;
  check.unstored = index->top();
  check.index = &volume.index;
  EXPECT_FALSE(check.unstored.isInterned());
  ASSERT_TRUE(volume.index.intern(reference, index->meta()));
  // Eleven more keys, twelve with the first, overfill nodes of order 4. The nodes made from now on
  // must belong to the volume's index.
  for (unsigned int i = 2; i <= 12; ++i) index->intern(text(std::to_string(i).c_str()), id(i));
  index->walk(checkNode, &check, false);
  EXPECT_GE(check.interned, 3);
  EXPECT_EQ(check.others, 0);
  EXPECT_EQ(index->size(), 12u);
}
