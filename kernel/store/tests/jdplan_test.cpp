// Packing plans: a class description compiled into a plan packs every object into the bytes that the
// field-descriptor parser's walk writes, and unpacks those bytes into the same object, over nested, counted,
// shared, self-referring, transient and inherited layouts; classes the plan cannot take are left to the
// parser, and a plan is made again once a description changes.
#include "jkstore/jdplan.h"

#include <gtest/gtest.h>
#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "jdparser_test_support.h"
#include "jkstore/class_descriptions.h"
#include "jkstore/described_class.h"
#include "jkstore/dstream.h"
#include "jkstore/field_info.h"
#include "jkstore/generic_packing.h"
#include "jkstore/jdparser.h"
#include "jkstore/jdparser_context.h"
#include "jkstore/meta_object.h"
#include "jkstore/storable.h"
#include "jkwheels/label.h"
#include "store_test_support.h"

// Three floats and nothing else. JplWhole points at arrays and single values of it, and the
// JplInherits layout below takes it as a parent.
struct JplPoint {
  JT_DESCRIBED_STRUCT(JplPoint)
  float x, y, z;
};
JT_DESCRIBE_STRUCT(JplPoint, JT_FIELD(JplPoint, x, "F"), JT_FIELD(JplPoint, y, "F"), JT_FIELD(JplPoint, z, "F"))

// A flat pair, walked as its fingerprint's codes once it is found atomic.
struct JplPair {
  JT_DESCRIBED_STRUCT(JplPair)
  int32_t a;
  // The unsigned field goes with the lower-case code i and the signed one with I. JplWhole follows
  // the same pairing with s for length and S for small.
  uint32_t b;
};
JT_DESCRIBE_STRUCT(JplPair, JT_FIELD(JplPair, a, "I"), JT_FIELD(JplPair, b, "i"))

struct JplTagged {
  JT_DESCRIBED_STRUCT(JplTagged)
  uint8_t tag[4];
  // Follows a byte run, a layout that the JdaByteRun case of the meta object tests expects not to
  // be atomic, so this class keeps its walk field by field.
  int32_t value;
};
JT_DESCRIBE_STRUCT(JplTagged, JT_FIELD(JplTagged, tag, "[4B"), JT_FIELD(JplTagged, value, "I"))

// A linked record: pointed-to targets that point on.
struct JplNode {
  JT_DESCRIBED_STRUCT(JplNode)
  int32_t value;
  // The descriptor names the class being described, so compiling a plan for it has to cope with a
  // class that leads back to itself.
  JplNode* next;
};
JT_DESCRIBE_STRUCT(JplNode, JT_FIELD(JplNode, value, "I"), JT_FIELD(JplNode, next, "*LJplNode;"))

class JplWhole : public JtStorable<JplWhole> {
  JT_DESCRIBED_MEMBERS(JplWhole)

 public:
  JplWhole() { clear(); }
  explicit JplWhole(JtRegBlank* blank) : JtStorable<JplWhole>(blank) { clear(); }
  // The object owns its pointed-to blocks and frees them in the destructor. A memberwise copy
  // would free the same blocks twice.
  JplWhole(const JplWhole&) = delete;
  JplWhole& operator=(const JplWhole&) = delete;
  // Frees targets filled by hand and targets made by an unpack alike, so both must come from
  // storage that freeTarget accepts. second may share the block of first and is then freed once.
  // In the chain, next is read before its node is freed.
  ~JplWhole() override {
    JDParser::freeTarget(points);
    JDParser::freeTarget(first);
    if (second != first) JDParser::freeTarget(second);
    JDParser::freeTarget(bytes);
    while (chain) {
      JplNode* next = chain->next;
      JDParser::freeTarget(chain);
      chain = next;
    }
  }

  // Counts the targets of points through the descriptor *(corners), as length does for bytes. Each
  // count must match the number of elements really allocated, because the walks take it from the
  // object.
  int32_t corners;
  JplPoint* points;
  JplPoint* first;
  JplPoint* second;
  uint16_t length;
  char* bytes;
  JplPair pairs[2];
  JplTagged tagged;
  bool flags[3];
  JtOIDRef<JplWhole> link;
  int32_t cache;
  // Transient like cache, so it is not packed. The destructor does not free it and the tests leave
  // it null; a test that sets it must free the target itself.
  JplPoint* scratch;
  double weight;
  int16_t small;
  uint64_t big;
  JplNode* chain;
  Label label;

 private:
  // Resets the plain members only. link and label are class objects whose own constructors have
  // already run when a constructor body calls this, so they are left out of the memsets.
  void clear() {
    corners = 0;
    points = first = second = scratch = nullptr;
    length = 0;
    bytes = nullptr;
    memset(pairs, 0, sizeof pairs);
    memset(&tagged, 0, sizeof tagged);
    memset(flags, 0, sizeof flags);
    cache = 0;
    weight = 0;
    small = 0;
    big = 0;
    chain = nullptr;
  }
};
// The descriptors must agree with the C++ members in type and count, since both walks find the
// fields through them. A field added to the class needs an entry here and, if it is plain, a reset
// in clear().
JT_DESCRIBE(JplWhole, "LJtStorable<JplWhole>;", JtClassDescription::kVirtualDestructor,
            JT_FIELD(JplWhole, corners, "I"), JT_FIELD(JplWhole, points, "*(corners)LJplPoint;"),
            JT_FIELD(JplWhole, first, "*LJplPoint;"), JT_FIELD(JplWhole, second, "*LJplPoint;"),
            JT_FIELD(JplWhole, length, "s"), JT_FIELD(JplWhole, bytes, "*(length)B"),
            JT_FIELD(JplWhole, pairs, "[2LJplPair;"), JT_FIELD(JplWhole, tagged, "LJplTagged;"),
            JT_FIELD(JplWhole, flags, "[3Z"), JT_FIELD(JplWhole, link, "@LJplWhole;"),
            JT_FIELD_FLAGS(JplWhole, cache, "I", FieldInfo::kTransient),
            JT_FIELD_FLAGS(JplWhole, scratch, "*LJplPoint;", FieldInfo::kTransient),
            JT_FIELD(JplWhole, weight, "D"), JT_FIELD(JplWhole, small, "S"), JT_FIELD(JplWhole, big, "k"),
            JT_FIELD(JplWhole, chain, "*LJplNode;"), JT_FIELD(JplWhole, label, "LLabel;"))

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

// Returns null when the demand for the named class's meta object gives a nonzero result; the tests
// assert on that before they use it.
JtMetaObject* describedMeta(const char* name) {
  JtProtectorBase pin;
  if (JtClassDescriptions::theDescriptions().metaRef(name).demand(pin) != 0) return nullptr;
  return static_cast<JtMetaObject*>(*pin);
}

// Gives raw storage without running constructors, so the caller must fill every element before it
// is read. It is used here for plain types only, and the blocks are released by
// JDParser::freeTarget.
template <class T>
T* newTargets(unsigned int count) {
  return static_cast<T*>(::operator new(count * sizeof(T)));
}

// A whole object with every kind of field filled; `nodes` records in its chain.
JplWhole* newWhole(int nodes) {
  JplWhole* whole = new JplWhole;
  whole->corners = 3;
  whole->points = newTargets<JplPoint>(3);
  for (int i = 0; i < 3; ++i) whole->points[i] = {1.0f + i, 2.0f + i, 3.0f + i};
  whole->first = newTargets<JplPoint>(1);
  *whole->first = {42.5f, -1.0f, 0.25f};
  // Both pointers share one target. The round trip must keep this sharing, which the nested object
  // test checks by comparing the two pointers after reading.
  whole->second = whole->first;
  whole->length = 5;
  whole->bytes = newTargets<char>(5);
  // The five bytes are a, 0, b, 0xff and z. A copy that stopped at the zero byte would lose the
  // last three.
  memcpy(whole->bytes, "a\0b\xffz", 5);
  whole->pairs[0] = {-7, 8};
  whole->pairs[1] = {9, 0xfffffff0u};
  const uint8_t tag[4] = {200, 1, 2, 3};
  memcpy(whole->tagged.tag, tag, 4);
  whole->tagged.value = -77;
  whole->flags[0] = true;
  whole->flags[2] = true;
  // Set to a nonzero value so that a transient field carried through the stream by mistake would
  // show: the reader expects 0.
  whole->cache = 99;
  whole->weight = 2.25;
  whole->small = -12;
  whole->big = 0x123456789ull;
  // link holds the address of the pointer to fill next, so nodes are appended in order without a
  // special case for the first. Three nodes get the values 0, 3 and 6; with none, chain stays
  // null.
  JplNode** link = &whole->chain;
  for (int i = 0; i < nodes; ++i) {
    *link = newTargets<JplNode>(1);
    (*link)->value = i * 3;
    (*link)->next = nullptr;
    link = &(*link)->next;
  }
  whole->label = "a labelled whole";
  return whole;
}

// Takes the whole content by its length, wherever the stream's position stands, and so keeps zero
// bytes.
std::string bytesOf(const DStream& stream) { return std::string(stream.data(), stream.size()); }

// Produces the reference bytes that the plan is measured against. The stream and context are new
// for each call, so nothing seen while packing one object carries over into the next.
std::string parsedPack(JtMetaObject* meta, void* object) {
  DStream stream;
  JDParserContext context(stream);
  JDParser parser(meta, object, genericPackOp, &context);
  unsigned int pointed = 0;
  EXPECT_EQ(parser.parseAll(true, pointed), 0u);
  return bytesOf(stream);
}

// Counterpart of parsedPack that runs the compiled steps instead of the parser, also into a new
// stream, so that the two strings can be compared directly.
std::string plannedPack(const JDPlan& plan, void* object) {
  DStream stream;
  EXPECT_EQ(plan.pack(object, stream), 0u);
  return bytesOf(stream);
}

// Copies the bytes into the stream's own buffer, so each reader gets an independent stream that it
// can consume from the first byte.
DStream streamOf(const std::string& bytes) {
  DStream stream;
  memcpy(stream.bufferToFill(static_cast<unsigned int>(bytes.size())), bytes.data(), bytes.size());
  return stream;
}

// The object the parser reads from `bytes` into a blank block of `size` bytes; `consumed` receives where the
// stream stood after it.
void parsedUnpack(JtMetaObject* meta, const std::string& bytes, void* block, unsigned int size, unsigned int& pointed,
                  unsigned int& consumed) {
  DStream stream = streamOf(bytes);
  JDParserContext context(stream);
  // Must be set before the walk: parsedPack leaves the context's direction as it is made, and that
  // direction is packing.
  context.packing(false);
  JDParser parser(meta, block, genericUnpackOp, &context);
  // Gives the parser the size of the block, the same bound that plan.unpack receives as an
  // argument.
  parser.dLimit(size);
  EXPECT_EQ(parser.parseAll(true, pointed), 0u);
  consumed = stream.pos();
}

// Mirrors parsedUnpack, with the same outputs, so that a test can compare both the object and the
// position where reading stopped.
void plannedUnpack(const JDPlan& plan, const std::string& bytes, void* block, unsigned int size,
                   unsigned int& pointed, unsigned int& consumed) {
  DStream stream = streamOf(bytes);
  EXPECT_EQ(plan.unpack(block, size, stream, nullptr, pointed), 0u);
  consumed = stream.pos();
}

// A blank block for a JplWhole, as unpackDescribed makes it; it is a JplWhole once a walk read it.
JtStorableBase* blankWhole() {
  void* block = JtStorableBase::operator new(sizeof(JplWhole));
  // The zeroing has to come before the placement new, or it would wipe the virtual table pointer
  // which that constructor sets. Null pointer fields also matter for a read that fails halfway,
  // since the object is deleted afterwards.
  memset(block, 0, sizeof(JplWhole));
  return ::new (block) JtStorableBase(static_cast<JtRegBlank*>(nullptr));
}

// Valid only after a successful walk has turned the block into a JplWhole; the cast itself checks
// nothing.
JplWhole* asWhole(JtStorableBase* read) { return static_cast<JplWhole*>(read); }

TEST(JDPlan, PacksAndUnpacksANestedObjectAsTheParserDoes) {
  JtMetaObject* meta = describedMeta("JplWhole");
  ASSERT_NE(meta, nullptr);
  const std::shared_ptr<const JDPlan> plan = JDPlan::compile(meta);
  ASSERT_NE(plan, nullptr);
  // The plan covers the full C++ size, including any padding at the end, so its size can serve as
  // the block size for unpack.
  EXPECT_EQ(plan->size(), sizeof(JplWhole));
  // Covers a null chain, a single record and a long run of records that each point to the next.
  for (int nodes : {0, 1, 40}) {
    JplWhole* whole = newWhole(nodes);
    const std::string parsed = parsedPack(meta, whole);
    EXPECT_EQ(plannedPack(*plan, whole), parsed) << nodes << " records";
    // A pointer to the object itself and a null first point: the ids the parser gives them.
    whole->second = nullptr;
    JDParser::freeTarget(whole->first);
    whole->first = reinterpret_cast<JplPoint*>(whole);
    const std::string self = parsedPack(meta, whole);
    EXPECT_EQ(plannedPack(*plan, whole), self);
    // Cleared before the delete because first holds the address of the object itself, and the
    // destructor would pass that to freeTarget.
    whole->first = nullptr;
    delete whole;

    unsigned int parsedPointed = 0, plannedPointed = 0, parsedEnd = 0, plannedEnd = 0;
    JtStorableBase* parserBlock = blankWhole();
    JtStorableBase* planBlock = blankWhole();
    parsedUnpack(meta, parsed, parserBlock, sizeof(JplWhole), parsedPointed, parsedEnd);
    // Both readers get the parser's bytes, so a difference in the results comes from the unpacking
    // and not from the packing.
    plannedUnpack(*plan, parsed, planBlock, sizeof(JplWhole), plannedPointed, plannedEnd);
    JplWhole* byParser = asWhole(parserBlock);
    JplWhole* byPlan = asWhole(planBlock);
    EXPECT_EQ(plannedEnd, parsedEnd);
    EXPECT_EQ(plannedEnd, parsed.size());
    EXPECT_EQ(plannedPointed, parsedPointed);
    // The block began as a bare JtStorableBase, so this name shows that the unpack also gave it
    // the class's virtual table.
    EXPECT_STREQ(byPlan->className(), "JplWhole");
    EXPECT_EQ(byPlan->second, byPlan->first);
    EXPECT_EQ(byPlan->cache, 0);
    EXPECT_EQ(byPlan->scratch, nullptr);
    EXPECT_STREQ(byPlan->label.text(), "a labelled whole");
    // Packing the read objects again compares their contents, pointed-to targets included, where
    // comparing the blocks would fail on differing addresses.
    EXPECT_EQ(parsedPack(meta, byPlan), parsed);
    EXPECT_EQ(parsedPack(meta, byParser), parsed);
    delete byParser;
    delete byPlan;
  }
}

// A stream cut short fails the plan's unpack where it fails the parser's, and the partly read object is freed
// as the parser's is.
TEST(JDPlan, AStreamCutShortFailsWhereTheParsersWalkFails) {
  JtMetaObject* meta = describedMeta("JplWhole");
  ASSERT_NE(meta, nullptr);
  const std::shared_ptr<const JDPlan> plan = JDPlan::compile(meta);
  ASSERT_NE(plan, nullptr);
  JplWhole* whole = newWhole(3);
  const std::string bytes = parsedPack(meta, whole);
  delete whole;
  StoreTest::LogCapture log;
  // Cuts at nothing, within the first bytes, in the middle and one byte short of the end, so the
  // failure falls at different depths of the walk.
  for (size_t cut : {size_t(0), size_t(9), bytes.size() / 2, bytes.size() - 1}) {
    const std::string shortened = bytes.substr(0, cut);
    DStream parsedStream = streamOf(shortened);
    DStream plannedStream = streamOf(shortened);
    JtStorableBase* byParser = blankWhole();
    JtStorableBase* byPlan = blankWhole();
    JDParserContext context(parsedStream);
    context.packing(false);
    unsigned int pointed = 0;
    unsigned int parsedResult = 0;
    {
      JDParser parser(meta, byParser, genericUnpackOp, &context);
      parser.dLimit(sizeof(JplWhole));
      parsedResult = parser.parseAll(true, pointed);
    }
    const unsigned int plannedResult = plan->unpack(byPlan, sizeof(JplWhole), plannedStream, nullptr, pointed);
    EXPECT_NE(parsedResult, 0u) << cut;
    EXPECT_EQ(plannedResult, parsedResult) << cut;
    EXPECT_EQ(plannedStream.pos(), parsedStream.pos()) << cut;
    // Deleted through the base pointer without asWhole, since a read that failed may not have made
    // the block a JplWhole.
    delete byParser;
    delete byPlan;
  }
}

// One row of a layout table. parents is null for no parent, or a list of class descriptors
// separated by spaces.
struct Layout {
  const char* name;
  const char* parents;
  std::vector<JdpTest::FieldEntry> fields;
};

// Hand-made layouts, their values a byte pattern and their pointers and references null: the plan packs what
// the parser packs and reads back what the parser reads.
TEST(JDPlan, HandMadeLayoutsPackAndUnpackAsTheParserDoes) {
  const std::vector<Layout> layouts = {
      {"JplFlat", nullptr, {{"a", "I", 0}, {"b", "[3F", 0}, {"c", "Z", 0}, {"d", "D", 0}}},
      {"JplBytes", nullptr, {{"run", "[5B", 0}, {"flags", "[3Z", 0}, {"wide", "S", 0}, {"last", "K", 0}}},
      {"JplNested", nullptr, {{"pair", "[2LJplPair;", 0}, {"tagged", "LJplTagged;", 0}, {"after", "b", 0}}},
      {"JplInherits", "LJplPoint;", {{"w", "F", 0}, {"count", "i", 0}}},
      {"JplTwoParents", "LJplPair; LJplTagged;", {{"own", "s", 0}}},
      {"JplTransient", nullptr, {{"kept", "I", 0}, {"dropped", "[3D", FieldInfo::kTransient}, {"tail", "B", 0}}},
      {"JplPointers", nullptr, {{"n", "I", 0}, {"items", "*(n)LJplPoint;", 0}, {"one", "*I", 0}, {"fixed", "*4F", 0}}},
      {"JplReferences", nullptr, {{"ref", "@LJplWhole;", 0}, {"refs", "[2@LJplWhole;", 0}, {"x", "F", 0}}},
  };
  for (const Layout& layout : layouts) {
    JtMetaObject* meta = JdpTest::describeClass(layout.name, layout.parents, layout.fields);
    ASSERT_NE(meta, nullptr) << layout.name;
    const std::shared_ptr<const JDPlan> plan = JDPlan::compile(meta);
    ASSERT_NE(plan, nullptr) << layout.name;
    std::vector<unsigned char> object(plan->size() + 8);
    // Neighbouring bytes differ, starting 11, 48, 85, 122, and the pattern repeats only after 256
    // bytes, so a field taken from a wrong offset is likely to show.
    for (size_t i = 0; i < object.size(); ++i) object[i] = static_cast<unsigned char>(i * 37 + 11);
    for (const JDPlan::Step& step : plan->rootSteps()) {
      // The pattern would otherwise be followed as an address. In JplPointers the count n keeps
      // its pattern value while items is null, so neither walk may rely on the count alone.
      if (step.kind == JDPlan::Step::kPointer) memset(&object[step.offset], 0, step.count * step.size);
      if (step.kind == JDPlan::Step::kReference) memset(&object[step.offset], 0, step.size);
    }
    const std::string parsed = parsedPack(meta, object.data());
    EXPECT_EQ(plannedPack(*plan, object.data()), parsed) << layout.name;
    // Both blocks start as zeros, so padding and transient bytes that neither walk writes compare
    // equal in the check of the whole blocks.
    std::vector<unsigned char> byParser(plan->size(), 0), byPlan(plan->size(), 0);
    unsigned int pointed = 0, parsedEnd = 0, plannedEnd = 0;
    parsedUnpack(meta, parsed, byParser.data(), plan->size(), pointed, parsedEnd);
    plannedUnpack(*plan, parsed, byPlan.data(), plan->size(), pointed, plannedEnd);
    EXPECT_EQ(plannedEnd, parsedEnd) << layout.name;
    EXPECT_EQ(byPlan, byParser) << layout.name;
  }
}

// What a plan cannot hold is left to the parser: a polymorphic pointer, a function pointer, an inline array
// counted by a field.
TEST(JDPlan, LayoutsThePlanCannotHoldAreLeftToTheParser) {
  // JplWhole has a virtual destructor, which makes the first pointer polymorphic. The function
  // field is transient and still rules out a plan, and JplMissing names a class that is not
  // described.
  const std::vector<Layout> layouts = {
      {"JplPolymorphic", nullptr, {{"whole", "*LJplWhole;", 0}}},
      {"JplFunction", nullptr, {{"call", "(I)V", FieldInfo::kTransient}}},
      {"JplCounted", nullptr, {{"n", "I", 0}, {"inline", "[(n)I", 0}}},
      {"JplMissing", nullptr, {{"gone", "LJplNowhere;", 0}}},
  };
  StoreTest::LogCapture log;
  for (const Layout& layout : layouts) {
    JtMetaObject* meta = JdpTest::describeClass(layout.name, layout.parents, layout.fields);
    ASSERT_NE(meta, nullptr) << layout.name;
    // Describing these classes succeeds; only compile refuses, with a null plan.
    EXPECT_EQ(JDPlan::compile(meta), nullptr) << layout.name;
  }
}

// The packing uses a class's plan once an object of it was walked whole, and makes it again after a change of
// the descriptions.
TEST(JDPlan, APlanIsKeptUntilTheDescriptionsChange) {
  JtMetaObject* meta = describedMeta("JplWhole");
  ASSERT_NE(meta, nullptr);
  JplWhole* whole = newWhole(2);
  DStream first;
  ASSERT_EQ(packDescribed(meta, whole, first), 0u);
  const std::shared_ptr<const JDPlan> plan = JDPlan::of(meta);
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(JDPlan::of(meta), plan);
  DStream second;
  ASSERT_EQ(packDescribed(meta, whole, second), 0u);
  EXPECT_EQ(bytesOf(second), bytesOf(first));
  // Makes existing plans out of date. The shared pointer held here keeps the old one alive, so
  // current() can still be asked, and the later check for a different plan cannot be misled by a
  // reused address.
  JDPlan::descriptionsChanged();
  EXPECT_FALSE(plan->current());
  EXPECT_EQ(JDPlan::of(meta), nullptr) << "the parser walks once more first";
  DStream third;
  ASSERT_EQ(packDescribed(meta, whole, third), 0u);
  EXPECT_EQ(bytesOf(third), bytesOf(first));
  const std::shared_ptr<const JDPlan> again = JDPlan::of(meta);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, plan);
  delete whole;
}

// Threads that pack at once, while the descriptions change under them, each write the bytes of one thread's
// pack: a plan is made again, handed out and dropped safely.
TEST(JDPlan, ThreadsPackingWhileTheDescriptionsChangeWriteTheSameBytes) {
  JtMetaObject* meta = describedMeta("JplWhole");
  ASSERT_NE(meta, nullptr);
  JplWhole* whole = newWhole(5);
  // Taken before the threads start. From then on they only read meta, whole and expected, and each
  // pack writes to a stream of its own.
  const std::string expected = parsedPack(meta, whole);
  constexpr unsigned int kThreads = 6;
  constexpr unsigned int kPacks = 300;
  std::atomic<unsigned int> wrong{0};
  std::atomic<unsigned int> running{kThreads};
  std::vector<std::thread> threads;
  for (unsigned int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (unsigned int i = 0; i < kPacks; ++i) {
        DStream stream;
        // Errors are counted and not asserted inside the thread; the single check follows after
        // the joins.
        if (packDescribed(meta, whole, stream) != 0 || bytesOf(stream) != expected) wrong.fetch_add(1);
      }
      running.fetch_sub(1);
    });
  }
  unsigned int changes = 0;
  // Keeps making plans out of date until the last thread has counted itself out. The number of
  // changes varies from run to run, so it is only reported.
  while (running.load() > 0) {
    JDPlan::descriptionsChanged();
    ++changes;
    std::this_thread::yield();
  }
  // All threads must be joined before whole is deleted, as they pack from it.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0u) << "of " << kThreads * kPacks << " packs, with " << changes << " changes";
  delete whole;
}

}  // namespace
