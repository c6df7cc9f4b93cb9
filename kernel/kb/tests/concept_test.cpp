// Concepts: their OID spaces, flags and label, and a concept with its connections and a constant of each kind
// stored in a volume and loaded again in a fresh process.
#include "jkkb/concept.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "../../store/tests/store_files_support.h"
#include "../../store/tests/store_test_support.h"
#include "jkit_testing/child_process.h"
#include "jkkb/kb_const_value.h"
#include "jkstore/oid_index.h"
#include "jkstore/oid_info.h"
#include "jkstore/store_state.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

const char kVolumeVariable[] = "KB_CONCEPT_VOLUME";
const char kObjectsVariable[] = "KB_CONCEPT_OBJECTS";
// Spread over three relation keys by n % 3, this makes 400 connections for each key.
const unsigned int kConnections = 1200;

OID relation(unsigned int n) { return OID(1, 0xD0000000u, n); }
OID target(unsigned int n) { return OID(2, 0xD0000000u, n); }

// A concept built from a label alone gets an OID in space 13 and is local; one given an OID keeps
// it and is not.
TEST(Concept, ALabelledConceptIsLocalAndLeavesTheLightObjects) {
  JtConcept local("door");
  EXPECT_EQ(local.oid().space(), 13u);
  EXPECT_TRUE(local.isLocal());
  EXPECT_TRUE(JtConcept::isConcept(local.JtStorableBase::self()));
  EXPECT_STREQ(local.label(), "door");
  EXPECT_EQ(local.order(), 1000u);
  EXPECT_FALSE(local.top().valid());
  EXPECT_EQ(JtStoreState::theStoreState()._queryLightTree(local.oid()), nullptr);

  const OID foreign = OID(7, 0xE0000123u, 9);
  JtConcept given("window", foreign);
  EXPECT_TRUE(given.oid() == foreign);
  EXPECT_TRUE(JtConcept::isConcept(given.oid()));
  EXPECT_FALSE(given.isLocal());

  JtConcept plain;
  // Without a label the result is null, not an empty string.
  EXPECT_EQ(plain.label(), nullptr);
  EXPECT_EQ(plain.flags(), 0u);
  EXPECT_EQ(plain.order(), 1000u);
  EXPECT_FALSE(JtConcept::isConcept(OID(1, 0x20000000u, 1)));
  EXPECT_FALSE(JtConcept::isConcept(JtOIDRefBase()));
}

TEST(Concept, FlagSettersKeepTheOtherBitsAndMarkTheConceptModified) {
  JtConcept concept("c");
  // Clears the modified mark first, so that the check after complete(true) shows the setter itself
  // sets it.
  concept.JtStorableBase::self().info()->changed(false);
  concept.complete(true);
  EXPECT_TRUE(concept.modified());
  concept.flags(concept.flags() | 0x40u);
  concept.unrelocatable(true);
  // 0x40 was set by hand; complete adds 0x01 and unrelocatable adds 0x02. Clearing complete then
  // leaves 0x42.
  EXPECT_EQ(concept.flags(), 0x43u);
  concept.complete(false);
  EXPECT_EQ(concept.flags(), 0x42u);
  EXPECT_TRUE(concept.unrelocatable());
  EXPECT_FALSE(concept.complete());
}

TEST(ConceptStorage, AConceptAndConstantsComeBackInAFreshProcess) {
  StoreTest::LogCapture log;
  StoreTest::TempFolder folder;
  const std::string path = folder.file("concepts.j");
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = nullptr;
  // The high bit of the result marks a failed attach, so only that bit is tested.
  ASSERT_EQ(state.attachVol(path.c_str(), 4, 1, JtVolume::kCreatable, &volume) & 0x80000000u, 0u);
  std::ostringstream objects;
  {
    JtConcept* concept = new JtConcept("door");
    const JtOIDRefBase conceptRef = concept->JtStorableBase::self();
    concept->flags(JtConcept::kComplete | 0x10u);
    JtConnectionTree::NodeList created;
    for (unsigned int n = 1; n <= kConnections; ++n) {
      concept->insert(OID2(relation(n % 3)), target(n), &created);
    }
    // More than two nodes means the connections did not fit in a single one, so the stored tree
    // has several nodes to bring back.
    EXPECT_GT(created.count(), 2u);
    for (uint32_t i = 0; i < created.count(); ++i) {
      // The nodes that the inserts created are entered in the volume's index one by one, apart
      // from the concept itself.
      ASSERT_TRUE(volume->index()->intern(created[i], JtConnectionTree::Node::classKnownMeta()));
    }
    ASSERT_TRUE(state.intern(conceptRef, volume));
    EXPECT_TRUE(conceptRef.isGeneric());
    // The concept's OID comes first and the constants follow, separated by spaces; the child
    // relies on this order.
    objects << conceptRef.oid().asText();

    // One constant for each type, in the same order as the types array in the child test.
    std::vector<JtKBConstValue*> constants = {new JtKBConstValue(-5), new JtKBConstValue(1.5f),
                                              new JtKBConstValue(-2.25), new JtKBConstValue("seven"),
                                              new JtKBConstValue()};
    for (JtKBConstValue* constant : constants) {
      const JtOIDRefBase ref = constant->JtStorableBase::self();
      ASSERT_TRUE(state.intern(ref, volume)) << constant->type();
      objects << " " << ref.oid().asText();
    }
  }
  // The block above has ended, so its references and node list are gone before the volume is
  // flushed and detached.
  state.flush();
  ASSERT_TRUE(state.detatchVol(volume));
  // The message is evaluated only when the check fails, so lines[0] is not read from an empty
  // list.
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines[0];
  // The child shares no memory with this process, so what it loads must come from the volume. The
  // path and the OIDs reach it through environment variables.
  EXPECT_EQ(JkitTesting::runTestsInChild("ConceptStorageChild.LoadsWhatTheParentStored",
                     {std::string(kVolumeVariable) + "=" + path, std::string(kObjectsVariable) + "=" + objects.str()}),
            0);
}

// Run by the test above in a fresh process of this program.
TEST(ConceptStorageChild, LoadsWhatTheParentStored) {
  const char* path = getenv(kVolumeVariable);
  const char* objects = getenv(kObjectsVariable);
  // In an ordinary run of the whole program the variables are not set, and the test skips itself.
  if (!path || !objects) GTEST_SKIP() << "run by ConceptStorage.AConceptAndConstantsComeBackInAFreshProcess";
  StoreTest::LogCapture log;
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = nullptr;
  // Attaches without kCreatable, unlike the parent, since the volume is expected to exist already.
  ASSERT_EQ(state.attachVol(path, 0, 1, 0, &volume) & 0x80000000u, 0u);
  std::istringstream texts(objects);
  std::vector<std::string> oids;
  for (std::string text; texts >> text;) oids.push_back(text);
  // One concept and five constants.
  ASSERT_EQ(oids.size(), 6u);
  {
    // This block drops the protectors and references before the volume is detached.
    JtOIDRefBase conceptRef;
    state.queryObject(OID(oids[0].c_str()), conceptRef, nullptr);
    JtProtector<JtConcept> concept(conceptRef.demand());
    ASSERT_TRUE(concept.valid());
    EXPECT_STREQ(concept->className(), "JtConcept");
    EXPECT_EQ(concept->brand(), 955u);
    EXPECT_STREQ(concept->label(), "door");
    EXPECT_EQ(concept->flags(), JtConcept::kComplete | 0x10u);
    EXPECT_TRUE(concept->isLocal());
    EXPECT_EQ(concept->order(), 1000u);
    EXPECT_EQ(concept->size(), kConnections);
    for (unsigned int key = 0; key < 3; ++key) {
      JtConnectionTree::Cursor cursor(*concept, true);
      cursor.reset();
      ASSERT_TRUE(cursor.seek(OID2(relation(key))));
      // The cursor should stop at the lowest target of the key. Numbering starts at 1, so key 0
      // holds 3, 6, 9 and so on and begins at 3, while keys 1 and 2 begin at 1 and 2.
      EXPECT_EQ(cursor.value().tickBits(), key == 0 ? 3u : key);
    }

    const JtKBConstValueBase::Type types[] = {JtKBConstValueBase::kInt, JtKBConstValueBase::kFloat,
                                              JtKBConstValueBase::kDouble, JtKBConstValueBase::kString,
                                              JtKBConstValueBase::kNone};
    // Null leaves out the text check for the float and the double, whose values are compared as
    // numbers below. The constant without a value gives empty text.
    const char* asText[] = {"-5", nullptr, nullptr, "seven", ""};
    for (unsigned int i = 0; i < 5; ++i) {
      JtOIDRefBase ref;
      // Index 0 is the concept, so the constants start at 1.
      state.queryObject(OID(oids[i + 1].c_str()), ref, nullptr);
      JtProtector<JtKBConstValue> constant(ref.demand());
      ASSERT_TRUE(constant.valid()) << i;
      EXPECT_EQ(constant->type(), types[i]) << i;
      if (asText[i]) {
        EXPECT_STREQ(constant->asString(), asText[i]) << i;
      }
    }
    JtOIDRefBase floatRef;
    state.queryObject(OID(oids[2].c_str()), floatRef, nullptr);
    // 1.5 and -2.25 have exact binary forms, so comparing for equality is sound here.
    EXPECT_EQ(JtProtector<JtKBConstValue>(floatRef.demand())->valueAsFloat(), 1.5f);
    JtOIDRefBase doubleRef;
    state.queryObject(OID(oids[3].c_str()), doubleRef, nullptr);
    EXPECT_EQ(JtProtector<JtKBConstValue>(doubleRef.demand())->valueAsDouble(), -2.25);
  }
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines[0];
  state.detatchVol(volume);
}

}  // namespace
