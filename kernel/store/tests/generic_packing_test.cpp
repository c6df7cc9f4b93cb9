// Generic packing of described classes: the described layouts agree with the compiler's, and an object with
// shared pointers, a pointer to itself, counted arrays, an embedded structure, a polymorphic pointed-to
// object, references and transient fields comes back from its stream, in this process and in a fresh one.
#include "jkstore/generic_packing.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "jdparser_test_support.h"
#include "jkit_testing/child_process.h"
#include "jkstore/class_descriptions.h"
#include "jkstore/described_class.h"
#include "jkstore/dstream.h"
#include "jkstore/field_info.h"
#include "jkstore/jc_linker.h"
#include "jkstore/jdp_pointer.h"
#include "jkstore/jdparser.h"
#include "jkstore/jdparser_context.h"
#include "jkstore/meta_object.h"
#include "jkstore/reference_resolver.h"
#include "jkstore/storable.h"
#include "jkstore/store_state.h"
#include "store_files_support.h"
#include "store_test_support.h"

// Three floats in a row leave no gap between fields, which makes this the class that can be walked
// flat as well as field by field; a test below compares the bytes of both walks.
struct JdpPoint {
  JT_DESCRIBED_STRUCT(JdpPoint)
  float x, y, z;
};
JT_DESCRIBE_STRUCT(JdpPoint, JT_FIELD(JdpPoint, x, "F"), JT_FIELD(JdpPoint, y, "F"), JT_FIELD(JdpPoint, z, "F"))

// A run of bytes before an int: its fingerprint "BI" has no padding, but its flat walk would not cover the
// bytes that its field walk covers.
struct JdpTagged {
  JT_DESCRIBED_STRUCT(JdpTagged)
  uint8_t tag[4];
  int32_t value;
};
JT_DESCRIBE_STRUCT(JdpTagged, JT_FIELD(JdpTagged, tag, "[4B"), JT_FIELD(JdpTagged, value, "I"))

class JdpShape : public JtStorable<JdpShape> {
  JT_DESCRIBED_MEMBERS(JdpShape)

 public:
  // Both constructors run clear(), because the plain fields have no initialisers and the
  // destructor frees whatever the pointers hold.
  JdpShape() { clear(); }
  explicit JdpShape(JtRegBlank* blank) : JtStorable<JdpShape>(blank) { clear(); }
  JdpShape(const JdpShape&) = delete;
  JdpShape& operator=(const JdpShape&) = delete;
  // The shape owns points, first, second and next. The pointer itself is left alone, since it
  // leads back to the object being destroyed. Freeing goes through JDParser::freeTarget for the
  // plain structures, while next is a polymorphic object and is deleted.
  ~JdpShape() override {
    JDParser::freeTarget(points);
    JDParser::freeTarget(first);
    // newShape makes second the same target as first, so without this comparison the one point
    // would be freed twice.
    if (second != first) JDParser::freeTarget(second);
    delete next;
  }

  int32_t corners;
  JdpPoint* points;
  JdpPoint* first;
  JdpPoint* second;
  JdpShape* itself;
  JdpShape* next;
  JdpTagged tagged;
  bool flags[3];
  // A reference by OID rather than a pointer, so the shape does not delete what it refers to.
  JtOIDRef<JdpShape> link;
  int32_t cache;
  double weight;
  int16_t small;
  uint64_t big;

 private:
  // Leaves link out, as its own constructor has already run when the constructor body calls this.
  void clear() {
    corners = 0;
    points = first = second = nullptr;
    itself = next = nullptr;
    memset(&tagged, 0, sizeof tagged);
    memset(flags, 0, sizeof flags);
    cache = 0;
    weight = 0;
    small = 0;
    big = 0;
  }
};
// Keep this list in step with the order of the members. The order also gives the letters of the
// expected fingerprint and the field numbers that the linking test uses: corners is 0, points 1,
// next 5, tagged 6 and link 8. The count in "*(corners)" names the field that says how many points
// there are.
JT_DESCRIBE(JdpShape, "LJtStorable<JdpShape>;", JtClassDescription::kVirtualDestructor,
            JT_FIELD(JdpShape, corners, "I"), JT_FIELD(JdpShape, points, "*(corners)LJdpPoint;"),
            JT_FIELD(JdpShape, first, "*LJdpPoint;"), JT_FIELD(JdpShape, second, "*LJdpPoint;"),
            JT_FIELD(JdpShape, itself, "*LJdpShape;"), JT_FIELD(JdpShape, next, "*LJdpShape;"),
            JT_FIELD(JdpShape, tagged, "LJdpTagged;"), JT_FIELD(JdpShape, flags, "[3Z"),
            JT_FIELD(JdpShape, link, "@LJdpShape;"), JT_FIELD_FLAGS(JdpShape, cache, "I", FieldInfo::kTransient),
            JT_FIELD(JdpShape, weight, "D"), JT_FIELD(JdpShape, small, "S"), JT_FIELD(JdpShape, big, "k"))

// A storable class that the test volumes hold no description of.
class JdpMarker : public JtStorable<JdpMarker> {
  JT_DESCRIBED_MEMBERS(JdpMarker)

 public:
  JdpMarker() : value(0) {}
  explicit JdpMarker(JtRegBlank* blank) : JtStorable<JdpMarker>(blank), value(0) {}

  int32_t value;
};
JT_DESCRIBE(JdpMarker, "LJtStorable<JdpMarker>;", JtClassDescription::kVirtualDestructor,
            JT_FIELD(JdpMarker, value, "I"))

// One record of a linked list, and a storable that holds the list.
struct JdpRecord {
  JT_DESCRIBED_STRUCT(JdpRecord)
  int32_t value;
  JdpRecord* next;
};
JT_DESCRIBE_STRUCT(JdpRecord, JT_FIELD(JdpRecord, value, "I"), JT_FIELD(JdpRecord, next, "*LJdpRecord;"))

class JdpChain : public JtStorable<JdpChain> {
  JT_DESCRIBED_MEMBERS(JdpChain)

 public:
  JdpChain() : first(nullptr) {}
  explicit JdpChain(JtRegBlank* blank) : JtStorable<JdpChain>(blank), first(nullptr) {}
  JdpChain(const JdpChain&) = delete;
  JdpChain& operator=(const JdpChain&) = delete;
  // Walks the list in a loop instead of recursing, so a chain of many thousands of records does
  // not use up the stack. The next pointer is read before its record is freed.
  ~JdpChain() override {
    while (first) {
      JdpRecord* next = first->next;
      JDParser::freeTarget(first);
      first = next;
    }
  }

  JdpRecord* first;
};
JT_DESCRIBE(JdpChain, "LJtStorable<JdpChain>;", JtClassDescription::kVirtualDestructor,
            JT_FIELD(JdpChain, first, "*LJdpRecord;"))

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using StoreTest::LogCapture;

// Environment variables that carry paths and OIDs from a parent test to its child process. The
// child tests skip themselves when theirs are unset, as in an ordinary run of the whole program.
const char kChildStreamVariable[] = "JDP_PACKED_STREAM";
const char kChildVolumeVariable[] = "JDP_PACKED_VOLUME";
const char kChildObjectsVariable[] = "JDP_PACKED_OBJECTS";

// Gives null when the class has no valid description or its demand fails, since demand returns 0
// on success. The pin ends with the function, so the returned pointer is not protected by it.
JtMetaObject* describedMeta(const char* name) {
  JtProtectorBase pin;
  if (JtClassDescriptions::theDescriptions().metaRef(name).demand(pin) != 0) return nullptr;
  return static_cast<JtMetaObject*>(*pin);
}

// Point i holds 1+i, 2+i and 3+i, so the last of three is {3, 4, 5}. The storage is raw memory
// from ::operator new because ~JdpShape hands it to JDParser::freeTarget, not to delete.
JdpPoint* newPoints(unsigned int count) {
  JdpPoint* points = static_cast<JdpPoint*>(::operator new(count * sizeof(JdpPoint)));
  for (unsigned int i = 0; i < count; ++i) points[i] = {1.0f + i, 2.0f + i, 3.0f + i};
  return points;
}

// A shape with every kind of field filled; its link refers to `linked` when given.
JdpShape* newShape(JdpShape* linked) {
  JdpShape* shape = new JdpShape;
  shape->corners = 3;
  shape->points = newPoints(3);
  shape->first = newPoints(1);
  shape->first->x = 42.5f;
  // Two fields share one target here, and expectSameShape checks that they share one in the copy
  // too. A walk that packed the target once per field would give two separate points.
  shape->second = shape->first;
  shape->itself = shape;
  shape->next = new JdpShape(static_cast<JtRegBlank*>(nullptr));
  // The count differs from the outer shape's 3, so the length of next->points has to be taken from
  // the object that holds the pointer.
  shape->next->corners = 1;
  shape->next->points = newPoints(1);
  shape->next->weight = -1.5;
  const uint8_t tag[4] = {200, 1, 2, 3};
  memcpy(shape->tagged.tag, tag, 4);
  shape->tagged.value = -77;
  // flags[1] stays false from clear(), so the three values differ by position and a shifted or
  // partly copied array shows up.
  shape->flags[0] = true;
  shape->flags[2] = true;
  if (linked) shape->link = JtOIDRef<JdpShape>(linked->self());
  // Set to a value other than 0 so that the 0 expected in the copy proves the transient field was
  // not carried over.
  shape->cache = 99;
  shape->weight = 2.25;
  shape->small = -12;
  // Needs 33 bits: cut to 32 bits it would come back as 0x23456789.
  shape->big = 0x123456789ull;
  return shape;
}

// Whether `copy` holds what newShape filled in (the transient cache excepted, which comes back as 0).
void expectSameShape(const JdpShape* copy, const JdpShape* original) {
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->corners, 3);
  ASSERT_NE(copy->points, nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(copy->points[i].x, 1.0f + i);
    EXPECT_EQ(copy->points[i].z, 3.0f + i);
  }
  ASSERT_NE(copy->first, nullptr);
  EXPECT_EQ(copy->first->x, 42.5f);
  EXPECT_EQ(copy->second, copy->first);
  // The pointer has to lead to the copy. The original's address would mean that the pointer value
  // itself had been stored.
  EXPECT_EQ(copy->itself, copy);
  ASSERT_NE(copy->next, nullptr);
  EXPECT_EQ(copy->next->corners, 1);
  EXPECT_EQ(copy->next->weight, -1.5);
  ASSERT_NE(copy->next->points, nullptr);
  EXPECT_EQ(copy->next->points[0].y, 2.0f);
  EXPECT_STREQ(copy->next->className(), "JdpShape");
  const uint8_t tag[4] = {200, 1, 2, 3};
  EXPECT_EQ(memcmp(copy->tagged.tag, tag, 4), 0);
  EXPECT_EQ(copy->tagged.value, -77);
  EXPECT_TRUE(copy->flags[0]);
  EXPECT_FALSE(copy->flags[1]);
  EXPECT_TRUE(copy->flags[2]);
  EXPECT_EQ(copy->cache, 0);
  EXPECT_EQ(copy->weight, 2.25);
  EXPECT_EQ(copy->small, -12);
  EXPECT_EQ(copy->big, 0x123456789ull);
  if (original) {
    EXPECT_TRUE(copy->link == original->link);
  }
}

// Shared by the whole file, so a test sets it to 0 before it passes countYield to an unpack.
int yields = 0;

bool countYield() {
  ++yields;
  return true;
}

// Resolves the OIDs of the records it was given.
class RecordResolver : public JtReferenceResolver {
 public:
  // The previous resolver is saved in the initialiser list, before the body installs this one, and
  // the destructor puts it back. A resolver therefore serves just the scope it is declared in.
  RecordResolver() : previous_(JtReferenceResolver::installed()) { JtReferenceResolver::install(this); }
  ~RecordResolver() override { JtReferenceResolver::install(previous_); }
  // Searches the list from the front and gives null for an OID that no record carries. The index
  // argument plays no part.
  OIDInfo* resolve(const OID& oid, OIDIndexable*) override {
    for (OIDInfo* record : records) {
      if (record->oid() == oid) return record;
    }
    return nullptr;
  }
  // Plain pointers that keep nothing alive. Each test that adds a record also holds a JtOIDRefBase
  // to it for as long as resolving may happen.
  std::vector<OIDInfo*> records;

 private:
  JtReferenceResolver* previous_;
};

TEST(DescribedClasses, LayoutsAgreeWithTheCompiler) {
  LogCapture log;
  EXPECT_EQ(JtClassDescriptions::theDescriptions().checkAll(), 0u);
  // The message reads lines[0] of a list that is expected to be empty. That works because the
  // macro evaluates what is streamed into it only when the expectation fails.
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines[0];
  EXPECT_TRUE(JtClassDescriptions::theDescriptions().check(JdpShape::description_));
  JtMetaObject* shape = describedMeta("JdpShape");
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->instanceSize(), sizeof(JdpShape));
  EXPECT_EQ(shape->hostAlignment(), alignof(JdpShape));
  // An array gives one letter whatever its length, so flags appears as a single Z. The transient
  // cache gives none: the & of link is followed directly by the D of weight. Adding, moving or
  // retyping a field of JdpShape changes this text.
  EXPECT_STREQ(shape->rawFingerprint(), "I*****pppBIZ&DSk");
  // A description's OID is the hash of the class name, an underscore and the fingerprint, so the
  // same layout gets the same OID in any process and a changed fingerprint gives another one.
  EXPECT_TRUE(shape->self().oid() == OID::hash("JdpShape_I*****pppBIZ&DSk", OID::kMetaSpace));
  EXPECT_TRUE(JdpShape::classKnownMeta() == shape->self());
  // The last reference to an object's record takes the object with it.
  JtOIDRefBase object((new JdpShape)->JtStorableBase::self());
  EXPECT_TRUE(object.isGeneric());
  EXPECT_NE(shape->image(), nullptr);
  EXPECT_EQ(shape->imageSize(), sizeof(JdpShape));
}

TEST(DescribedClasses, AMismatchedTableIsReported) {
  LogCapture log;
  // The float x fills bytes 0 to 3, and a double aligned to 8 bytes then starts at 8 and ends at
  // 16. The table claims offset 4 and a total of 12 instead, which gives the two messages expected
  // below. Both objects are static because the process-wide registry is handed their address.
  static const JtFieldDescription kWrong[] = {{"x", "F", 0, 0}, {"y", "D", 0, 4}};
  static const JtClassDescription wrong = {[]() { return String("JdpWrong"); }, nullptr, 0, kWrong, 2, 12};
  JtClassDescriptions::theDescriptions().add(&wrong);
  EXPECT_FALSE(JtClassDescriptions::theDescriptions().check(wrong));
  EXPECT_TRUE(
      LogCapture::mentions(log.errors->lines, "Described layout of JdpWrong: field y lies at 4 in memory, not at 8"));
  EXPECT_TRUE(LogCapture::mentions(log.errors->lines, "Described layout of JdpWrong: 12 bytes in memory, not 16"));
  // The description is never handed out: the walker would place the fields where the compiler does not.
  EXPECT_FALSE(JtClassDescriptions::theDescriptions().metaRef("JdpWrong").valid());
  EXPECT_FALSE(JtClassDescriptions::theDescriptions().findClassByName("JdpWrong").valid());
}

// Every record is kept once and found again in constant time: a long list packs in one pass and reads back in
// its order. The benchmark packs a million records; this test packs fewer, to stay fast under the sanitizers.
TEST(GenericPacking, ALongLinkedListPacksAndReadsBackInOrder) {
  const int32_t count = 20000;
  JdpChain* chain = new JdpChain;
  // Holds the address of the pointer to fill next: first chain->first, then the next field of the
  // latest record. Appending needs no special case for the empty list and no walk to its end.
  JdpRecord** link = &chain->first;
  for (int32_t i = 0; i < count; ++i) {
    *link = static_cast<JdpRecord*>(::operator new(sizeof(JdpRecord)));
    (*link)->value = i;
    (*link)->next = nullptr;
    link = &(*link)->next;
  }
  JtMetaObject* meta = describedMeta("JdpChain");
  ASSERT_NE(meta, nullptr);
  DStream stream;
  ASSERT_EQ(packDescribed(meta, chain, stream), 0u);
  // The original list is gone before the stream is read, so the copy cannot lean on its records.
  delete chain;
  stream.pos(0);
  unsigned int loadSize = 0;
  JdpChain* copy = static_cast<JdpChain*>(unpackDescribed(meta, stream, nullptr, loadSize));
  ASSERT_NE(copy, nullptr);
  int32_t expected = 0;
  for (const JdpRecord* record = copy->first; record; record = record->next) {
    // Stops at the first record out of order, so expected counts the records read back correctly.
    // A list that ends too early falls short of 20000 in the same way.
    if (record->value != expected) break;
    ++expected;
  }
  EXPECT_EQ(expected, count);
  // The load size covers every record and the chain object that holds them, hence more than the
  // records alone.
  EXPECT_GT(loadSize, static_cast<unsigned int>(count) * sizeof(JdpRecord));
  delete copy;
}

// A target keeps the id of its first appearance, and an id names its first entry, while the keeper walks its
// list and once it maps its entries.
TEST(JDPointerKeeper, FirstAppearancesKeepTheirIdsBelowAndAboveTheMappedSize) {
  JDPointerKeeper* keeper = new JDPointerKeeper;
  int32_t targets[40] = {0};
  // The first round adds the targets under ids 1 to 40. The second interns the same addresses
  // again and must get the same ids without adding entries, which the size of 40 confirms.
  for (int round = 0; round < 2; ++round) {
    for (unsigned int i = 0; i < 40; ++i) {
      JDPPointer pointer(&targets[i], nullptr, 0, String("I"), 1, nullptr, false);
      EXPECT_EQ(keeper->intern(pointer), i + 1) << round << " " << i;
    }
  }
  EXPECT_EQ(keeper->size(), 40u);
  // Adds a second entry with id 7, which targets[6] already holds. Ids count from 1 and positions
  // from 0, so firstWithId(7) must answer 6, the earlier entry, and not 40, the position of this
  // one.
  keeper->add(JDPPointer(nullptr, nullptr, 7, String("I"), 1, nullptr, false));
  EXPECT_EQ(keeper->firstWithId(7), 6);
  EXPECT_EQ(keeper->firstWithId(99), -1);
  // The keeper is given up through release() and not deleted directly.
  keeper->release();
}

TEST(GenericPacking, AnObjectComesBackFromItsStream) {
  LogCapture log;
  RecordResolver resolver;
  JdpShape* linked = new JdpShape;
  JtOIDRefBase keepLinked(linked->self());
  // Lists the record of the linked shape with the resolver, so that the OID read for the link can
  // be turned back into this record.
  resolver.records.push_back(linked->self().info());
  JdpShape* shape = newShape(linked);
  JtOIDRefBase keepShape(shape->self());
  JtMetaObject* meta = describedMeta("JdpShape");

  DStream stream;
  ASSERT_EQ(packDescribed(meta, shape, stream), 0u);
  unsigned int loadSize = 0;
  yields = 0;
  JtStorableBase* copy = unpackDescribed(meta, stream, countYield, loadSize);
  ASSERT_NE(copy, nullptr);
  // Unpacking must use up the stream exactly: bytes left over would mean that the two walks
  // disagree on the layout.
  EXPECT_TRUE(stream.eof());
  EXPECT_GE(yields, 3);
  expectSameShape(static_cast<JdpShape*>(copy), shape);
  // A lower bound made of two shapes and four points, one point fewer than the object holds.
  EXPECT_GE(loadSize, sizeof(JdpShape) + 4 * sizeof(JdpPoint) + sizeof(JdpShape));
  // An unpacked object has no record of its own yet, so this test deletes it directly.
  EXPECT_FALSE(copy->self().valid());
  // The full size is two shapes and five points: three in points, one shared by first and second
  // and counted once, and one in next->points.
  EXPECT_EQ(describedInstanceSize(meta, shape),
            sizeof(JdpShape) + 4 * sizeof(JdpPoint) + sizeof(JdpShape) + sizeof(JdpPoint));

  // Packed again, the copy gives the same bytes.
  DStream again;
  ASSERT_EQ(packDescribed(meta, copy, again), 0u);
  EXPECT_EQ(StoreTest::bytesOf(again), StoreTest::bytesOf(stream));
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines[0];
  delete copy;
  delete shape;
  delete linked;
}

TEST(GenericPacking, BothWalksOfAnEmbeddedClassReadWhatTheOtherWrote) {
  JtMetaObject* tagged = describedMeta("JdpTagged");
  JtMetaObject* point = describedMeta("JdpPoint");
  ASSERT_NE(tagged, nullptr);
  ASSERT_NE(point, nullptr);
  tagged->checkAtomic();
  point->checkAtomic();
  EXPECT_FALSE(tagged->atomic());
  EXPECT_TRUE(point->atomic());

  // An atomic class walked flat and walked field by field writes the same stream.
  JdpPoint value = {1.5f, -2.0f, 8.0f};
  DStream flat;
  DStream fields;
  {
    JDParserContext flatContext(flat);
    JDParser flatWalk(point, &value, genericPackOp, &flatContext);
    ASSERT_EQ(flatWalk.parseAtomic(point->rawFingerprint()), 0u);
    JDParserContext fieldContext(fields);
    JDParser fieldWalk(point, &value, genericPackOp, &fieldContext);
    // Takes the atomic mark away so that parse() goes through the fields one by one. The
    // description is shared through the registry, so both flags are put back after the walk.
    point->nonAtomic(true);
    point->atomic(false);
    ASSERT_EQ(fieldWalk.parse(), 0u);
    point->nonAtomic(false);
    point->atomic(true);
  }
  EXPECT_EQ(StoreTest::bytesOf(flat), StoreTest::bytesOf(fields));
}

TEST(GenericPacking, OverrunsAndShortStreamsFailWithoutWritingPastTheObject) {
  LogCapture log;
  // The values lie inside the object, right behind their count. With n at 5 the source is six ints
  // long, 24 bytes.
  JtMetaObject* counted = JdpTest::describeClass("JdpCountedData", nullptr, {{"n", "I", 0}, {"values", "[(n)I", 0}});
  int32_t source[6] = {5, 1, 2, 3, 4, 5};
  DStream stream;
  {
    JDParserContext context(stream);
    JDParser parser(counted, source, genericPackOp, &context);
    ASSERT_EQ(parser.parse(), 0u);
  }
  // The block is exactly as large as the limit set below, so a memory checker would notice a write
  // even one int past it.
  int32_t* target = static_cast<int32_t*>(malloc(3 * sizeof(int32_t)));
  JDParserContext context(stream);
  // A context starts out packing, as the writing tests rely on, so reading needs the flag turned
  // off.
  context.packing(false);
  JDParser parser(counted, target, genericUnpackOp, &context);
  // Twelve bytes hold n and two values. The parse fails on the third value, and what fitted has
  // been written by then: target[0] is 5 and target[2] is 2.
  parser.dLimit(3 * sizeof(int32_t));
  EXPECT_EQ(parser.parse(), JDParser::kFailure);
  EXPECT_TRUE(LogCapture::mentions(log.errors->lines, "Object overrun."));
  EXPECT_EQ(target[0], 5);
  EXPECT_EQ(target[2], 2);
  free(target);

  // A class name read back for a polymorphic pointed-to object is cut to its buffer.
  DStream longName;
  const std::string text(400, 'A');
  longName.writeByteArray(text.c_str(), static_cast<unsigned int>(text.size()) + 1);
  char name[JDParser::kTypeNameMax];
  JDParserContext nameContext(longName);
  nameContext.packing(false);
  // Cutting is not an error: the call returns 0, and the buffer keeps its last byte for the
  // terminating null.
  EXPECT_EQ(genericUnpackOp('T', "", name, 1, &nameContext), 0u);
  EXPECT_EQ(strlen(name), JDParser::kTypeNameMax - 1);

  JtMetaObject* shape = describedMeta("JdpShape");
  JdpShape* original = newShape(nullptr);
  DStream full;
  ASSERT_EQ(packDescribed(shape, original, full), 0u);
  delete original;
  // The cuts leave one byte, a third of the stream and all but the last byte. Each must give null,
  // so a caller does not receive a half-filled object.
  for (unsigned int cut : {1u, full.size() / 3, full.size() - 1}) {
    DStream shortened = StoreTest::streamOf(StoreTest::bytesOf(full).substr(0, cut));
    unsigned int loadSize = 0;
    EXPECT_EQ(unpackDescribed(shape, shortened, nullptr, loadSize), nullptr) << cut;
  }
}

// Run by the next test in a fresh process of this program: unpacks the stream that the parent packed.
TEST(GenericPackingChild, UnpacksWhatTheParentPacked) {
  const char* path = getenv(kChildStreamVariable);
  if (!path) GTEST_SKIP() << "run by GenericPacking.RoundTripThroughAFreshProcess";
  FILE* file = fopen(path, "rb");
  ASSERT_NE(file, nullptr);
  std::string bytes;
  char buffer[4096];
  // Appends by the number of bytes read, since packed data may contain zero bytes that would end a
  // C string.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
  fclose(file);
  DStream stream = StoreTest::streamOf(bytes);
  unsigned int loadSize = 0;
  JtStorableBase* copy = unpackDescribed(describedMeta("JdpShape"), stream, nullptr, loadSize);
  expectSameShape(static_cast<JdpShape*>(copy), nullptr);
  // After a failed unpack the helper has returned early and copy is null, which delete accepts.
  delete copy;
}

TEST(GenericPacking, RoundTripThroughAFreshProcess) {
  JdpShape* shape = newShape(nullptr);
  DStream stream;
  ASSERT_EQ(packDescribed(describedMeta("JdpShape"), shape, stream), 0u);
  delete shape;
  // An unset TMPDIR and an empty one both lead to /tmp.
  const char* base = getenv("TMPDIR");
  std::string path = std::string(base && *base ? base : "/tmp") + "/jdp-packed-XXXXXX";
  // mkstemp replaces the six X characters in place, so path names the created file from here on,
  // for the child and for unlink.
  int descriptor = mkstemp(path.data());
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(write(descriptor, stream.data(), stream.size()), static_cast<ssize_t>(stream.size()));
  close(descriptor);

  EXPECT_EQ(JkitTesting::runTestsInChild("GenericPackingChild.UnpacksWhatTheParentPacked",
                                         {std::string(kChildStreamVariable) + "=" + path}),
            0);
  unlink(path.c_str());
}

TEST(GenericPacking, ThroughAVolumeInAFreshProcess) {
  LogCapture log;
  StoreTest::TempFolder folder;
  const std::string path = folder.file("shapes.j");
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = nullptr;
  // Only the top bit of the result counts as a failure here; other nonzero results are accepted.
  ASSERT_EQ(state.attachVol(path.c_str(), 4, 1, JtVolume::kCreatable, &volume) & 0x80000000u, 0u);
  std::vector<JtOIDRefBase> descriptions;
  // The embedded classes come before JdpShape, and JdpShape has to stay last because
  // descriptions[2] is used for it below. Clones are interned, so the volume gets its own
  // description objects.
  for (const char* name : {"JdpPoint", "JdpTagged", "JdpShape"}) {
    JtMetaObject* copy = describedMeta(name)->clone(nullptr);
    descriptions.push_back(copy->self());
    ASSERT_TRUE(state.intern(descriptions.back(), JtMetaObject::classKnownMeta(), volume, false)) << name;
    // Interning must leave the OID as it was, because the child process compares the stored class
    // with the description it makes for itself.
    EXPECT_TRUE(descriptions.back().oid() == describedMeta(name)->self().oid()) << name;
  }
  std::vector<std::string> listed;
  for (JtMetaObjIter it(*volume->index()); (*it).valid(); ++it) listed.push_back(std::string((*it)->name()));
  EXPECT_EQ(listed.size(), 3u);
  JdpShape* linked = new JdpShape;
  // A value that marks the linked shape, so the child can tell that it followed the link to the
  // right object.
  linked->corners = 7;
  JtOIDRefBase linkedRef(linked->JtStorableBase::self());
  JtOIDRefBase shapeRef(newShape(linked)->JtStorableBase::self());
  // Interned as a group, the shape takes the shape it refers to along.
  ASSERT_TRUE(state.intern(shapeRef, descriptions[2], volume, true));
  EXPECT_TRUE(linkedRef.isInterned());
  EXPECT_TRUE(shapeRef.isGeneric());
  state.flush();
  // A position other than 0 shows that the flush gave the shape a place in the volume.
  EXPECT_NE(shapeRef.info()->pPos(), 0u);
  // The child splits this text at the space, so the shape's OID has to come first.
  const std::string objects = std::string(shapeRef.oid().asText()) + " " + std::string(linkedRef.oid().asText());
  // The volume is detached before the child attaches the same file.
  ASSERT_TRUE(state.detatchVol(volume));
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines[0];
  EXPECT_EQ(
      JkitTesting::runTestsInChild("GenericPackingChild.LoadsWhatTheParentStored",
               {std::string(kChildVolumeVariable) + "=" + path, std::string(kChildObjectsVariable) + "=" + objects}),
      0);
}

TEST(GenericPacking, GroupsSizesAndDescriptionsThroughAnIndex) {
  LogCapture log;
  StoreTest::TempFolder folder;
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = nullptr;
  ASSERT_EQ(state.attachVol(folder.file("groups.j").c_str(), 4, 1, JtVolume::kCreatable, &volume) & 0x80000000u, 0u);
  OIDIndex& index = *volume->index();
  // Embedded classes go first: a description's identity comes from its layout walk.
  for (const char* name : {"JdpPoint", "JdpTagged"}) {
    JtOIDRefBase embedded(describedMeta(name)->clone(nullptr)->JtStorableBase::self());
    ASSERT_TRUE(state.intern(embedded, JtMetaObject::classKnownMeta(), volume, false));
  }
  JtOIDRefBase description(describedMeta("JdpShape")->clone(nullptr)->JtStorableBase::self());
  ASSERT_TRUE(state.intern(description, JtMetaObject::classKnownMeta(), volume, false));
  EXPECT_TRUE(description.oid() == describedMeta("JdpShape")->self().oid());
  JdpShape* a = new JdpShape;
  JdpShape* b = new JdpShape;
  JdpShape* c = new JdpShape;
  JtOIDRefBase aRef(a->JtStorableBase::self());
  JtOIDRefBase bRef(b->JtStorableBase::self());
  JtOIDRefBase cRef(c->JtStorableBase::self());
  // a and b refer to each other. c is referred to only by the shape that b->next points to, so the
  // group walk must follow plain pointers as well as references to find it.
  a->link = JtOIDRef<JdpShape>(bRef);
  b->link = JtOIDRef<JdpShape>(aRef);
  b->next = new JdpShape(static_cast<JtRegBlank*>(nullptr));
  b->next->link = JtOIDRef<JdpShape>(cRef);
  ASSERT_TRUE(index.intern(aRef, description));
  // a was interned alone just before, so internGroup refuses it. reinternGroup accepts an object
  // that is already interned and takes the rest of its group along.
  EXPECT_FALSE(index.internGroup(aRef, description));
  // The cycle a, b is walked once; c is reached through b's pointed-to shape; no visited flag stays set.
  EXPECT_TRUE(index.reinternGroup(aRef, description));
  EXPECT_TRUE(bRef.isInterned());
  EXPECT_TRUE(cRef.isInterned());
  EXPECT_FALSE(aRef.visited());
  EXPECT_FALSE(bRef.visited());

  EXPECT_TRUE(index.unknownMeta(a) == description);
  JtProtectorBase pin(a);
  // a points to no further data, so its size is that of the class alone.
  EXPECT_EQ(OIDIndex::instanceSize(pin), sizeof(JdpShape));
  EXPECT_EQ(aRef.info()->objInstanceSize(), sizeof(JdpShape));
  // Both outputs start with values other than the expected ones, so the checks prove that the call
  // has set them.
  bool variable = true;
  unsigned int alignment = 0;
  EXPECT_EQ(OIDIndex::instanceMetaSize(JtOIDRef<JtMetaObject>(description), variable, alignment), sizeof(JdpShape));
  EXPECT_FALSE(variable);
  EXPECT_EQ(alignment, 8u);
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines[0];

  // A reference to an object of a class that the index does not describe ends the group.
  JdpShape* d = new JdpShape;
  JtOIDRefBase dRef(d->JtStorableBase::self());
  JtOIDRefBase markerRef((new JdpMarker)->JtStorableBase::self());
  d->link = JtOIDRef<JdpShape>(markerRef);
  EXPECT_FALSE(index.internGroup(dRef, description));
  EXPECT_FALSE(markerRef.isInterned());
  EXPECT_TRUE(LogCapture::mentions(log.errors->lines, "intern: Can't locate referenced class \"JdpMarker\"."));
  // The pin on a is let go before its volume is detached.
  pin.invalidate();
  ASSERT_TRUE(state.detatchVol(volume));
}

// Linking names the classes of pointer, embedded and reference fields by meta OID: the walks still find
// them (the polymorphic pointed-to shape among them), and a group still takes its referenced objects along.
TEST(GenericPacking, ALinkedDescriptionPacksUnpacksAndInternsItsGroup) {
  LogCapture log;
  RecordResolver resolver;
  StoreTest::TempFolder folder;
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = nullptr;
  ASSERT_EQ(state.attachVol(folder.file("linked.j").c_str(), 4, 1, JtVolume::kCreatable, &volume) & 0x80000000u, 0u);
  OIDIndex& index = *volume->index();
  for (const char* name : {"JdpPoint", "JdpTagged"}) {
    JtOIDRefBase embedded(describedMeta(name)->clone(nullptr)->JtStorableBase::self());
    ASSERT_TRUE(state.intern(embedded, JtMetaObject::classKnownMeta(), volume, false));
  }
  JtOIDRef<JtMetaObject> description(describedMeta("JdpShape")->clone(nullptr)->JtStorableBase::self());
  ASSERT_TRUE(state.intern(description, JtMetaObject::classKnownMeta(), volume, false));
  JCLinker linker(index);
  ASSERT_TRUE(linker.link(description));
  JtProtector<JtMetaObject> linked(description.demand());
  const std::string shapeOID(description.oid().asText());
  // Expected beginnings of the linked descriptors, by field number. Fields 5 and 8 name JdpShape
  // itself, whose OID is at hand, so it is part of the text; for fields 1 and 6 just the part in
  // front of the OID is compared.
  const struct {
    unsigned int field;
    std::string descriptor;
  } kLinked[] = {{1, "*(corners)L"}, {5, "*L" + shapeOID}, {6, "L"}, {8, "@L" + shapeOID}};
  for (const auto& entry : kLinked) {
    const std::string descriptor(linked->field(entry.field)->descriptorText());
    EXPECT_EQ(descriptor.substr(0, entry.descriptor.size()), entry.descriptor) << entry.field;
    EXPECT_TRUE(linked->field(entry.field)->accTypeLinked()) << entry.field;
  }

  JdpShape* other = new JdpShape;
  JtOIDRefBase otherRef(other->self());
  resolver.records.push_back(otherRef.info());
  JdpShape* shape = newShape(other);
  JtOIDRefBase shapeRef(shape->self());
  DStream stream;
  ASSERT_EQ(packDescribed(&*linked, shape, stream), 0u);
  DStream unlinked;
  ASSERT_EQ(packDescribed(describedMeta("JdpShape"), shape, unlinked), 0u);
  // Linking changes how the description names its classes but not the packed bytes, so the stream
  // does not depend on which of the two descriptions wrote it.
  EXPECT_EQ(StoreTest::bytesOf(stream), StoreTest::bytesOf(unlinked));
  unsigned int loadSize = 0;
  JtStorableBase* copy = unpackDescribed(&*linked, stream, nullptr, loadSize);
  expectSameShape(static_cast<JdpShape*>(copy), shape);
  EXPECT_TRUE(stream.eof());
  delete copy;

  // The shape pointed to by b refers to c.
  JdpShape* a = new JdpShape;
  JdpShape* b = new JdpShape;
  JdpShape* c = new JdpShape;
  JtOIDRefBase aRef(a->JtStorableBase::self());
  JtOIDRefBase bRef(b->JtStorableBase::self());
  JtOIDRefBase cRef(c->JtStorableBase::self());
  a->link = JtOIDRef<JdpShape>(bRef);
  b->next = new JdpShape(static_cast<JtRegBlank*>(nullptr));
  b->next->link = JtOIDRef<JdpShape>(cRef);
  // Nothing in this group is interned yet, so internGroup accepts a, and the volume's index takes
  // in b and c on the way.
  EXPECT_TRUE(index.internGroup(aRef, description));
  EXPECT_TRUE(bRef.isInterned());
  EXPECT_TRUE(cRef.isInterned());
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines[0];
  // The protector on the description ends before the volume that holds it is detached.
  linked.invalidate();
  delete shape;
  ASSERT_TRUE(state.detatchVol(volume));
}

// Run by the test above in a fresh process: the objects it stored come back from the volume.
TEST(GenericPackingChild, LoadsWhatTheParentStored) {
  const char* path = getenv(kChildVolumeVariable);
  const char* objects = getenv(kChildObjectsVariable);
  if (!path || !objects) GTEST_SKIP() << "run by GenericPacking.ThroughAVolumeInAFreshProcess";
  LogCapture log;
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = nullptr;
  // Attached without kCreatable, since the file already exists and holds what the parent stored.
  ASSERT_EQ(state.attachVol(path, 0, 1, 0, &volume) & 0x80000000u, 0u);
  std::string texts(objects);
  std::string shapeText = texts.substr(0, texts.find(' '));
  std::string linkedText = texts.substr(texts.find(' ') + 1);
  {
    // The inner block ends the references and protectors before the volume is detached below.
    JtOIDRefBase shapeRef;
    state.queryObject(OID(shapeText.c_str()), shapeRef, nullptr);
    ASSERT_TRUE(shapeRef.valid());
    // The record answers its stored class before its object is loaded.
    EXPECT_TRUE(shapeRef.isGeneric());
    EXPECT_TRUE(shapeRef.meta().oid() == describedMeta("JdpShape")->self().oid());
    JtProtector<JdpShape> shape(shapeRef.demand());
    ASSERT_TRUE(shape.valid());
    expectSameShape(&*shape, nullptr);
    // The link is checked by its OID here, because expectSameShape had no original to compare it
    // with.
    EXPECT_TRUE(shape->link.oid() == OID(linkedText.c_str()));
    JtProtector<JdpShape> linked(shape->link.demand());
    ASSERT_TRUE(linked.valid());
    EXPECT_EQ(linked->corners, 7);
    // The load size covers the points and the pointed-to shape too, so it exceeds the class alone.
    EXPECT_GT(shape->loadSize(), sizeof(JdpShape));
  }
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines[0];
  state.detatchVol(volume);
}

}  // namespace
