// The library's classes through the factory manager: each answers the interfaces the tools ask for and
// Com::Unknown, no other, refuses an outer object, and the library is found by its module name with the load
// logged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedev_test_support.h"
#include "jgamedev/animation_target.h"
#include "jgamedev/entity_service.h"
#include "jgamedev/placement.h"
#include "jgamedev/property_values.h"
#include "jgamedev/schema.h"
#include "jkit_testing/child_process.h"
#include "jsys/report.h"

namespace {

using Com::UUID;

// What one class is expected to answer. The list needs at least one interface, because the test of
// the outer object takes the first.
struct ClassCase {
  const char* name;
  UUID classId;
  std::vector<UUID> interfaces;
};

// The tests below loop over this table, so a class is covered by them once it has a row here.
// "entities" has two interfaces, which makes it the row where one interface is asked for from the
// other.
const ClassCase kClasses[] = {
    {"schema", GameDev::kSchemaClassId, {GameDev::Schema::iid}},
    {"entities", GameDev::kEntitiesClassId, {GameDev::SchemaReader::iid, GameDev::EntityObjects::iid}},
    {"placement", GameDev::kPlacementClassId, {GameDev::Placement::iid}},
    {"entity service", GameDev::kEntityServiceClassId, {GameDev::EntityService::iid}},
    {"marker animation target", GameDev::kMarkerAnimationTargetClassId, {GameDev::MarkerAnimationTarget::iid}},
    {"heart animation target", GameDev::kHeartAnimationTargetClassId, {GameDev::HeartAnimationTarget::iid}},
    {"property values", GameDev::kPropertyValuesClassId, {GameDev::PropertyValues::iid}},
};

// An id that stands in no row of the table; it serves both as an interface that objects must
// refuse and as a class that the library must not find.
constexpr UUID kOtherId{0x0BADF00D, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};

// The library is named on each call, so the tests that use this do not depend on another having
// loaded it.
Com::Result createFromLibrary(const UUID& classId, Com::Unknown* outer, const UUID& interfaceId, void** out) {
  return Com::FactoryManager::createInstance(classId, outer, interfaceId, out, GameDev::kLibraryName);
}

// A new object is made for each interface in turn, so each one is tried as the starting point for
// reaching the others.
TEST(Components, EveryClassAnswersItsInterfacesAndUnknownAndNoOther) {
  for (const ClassCase& entry : kClasses) {
    SCOPED_TRACE(entry.name);
    for (const UUID& interfaceId : entry.interfaces) {
      void* object = nullptr;
      ASSERT_EQ(createFromLibrary(entry.classId, nullptr, interfaceId, &object), Com::kOk);
      auto* unknown = static_cast<Com::Unknown*>(object);
      void* again = nullptr;
      EXPECT_EQ(unknown->queryInterface(Com::Unknown::iid, &again), Com::kOk);
      ASSERT_NE(again, nullptr);
      for (const UUID& other : entry.interfaces) {
        void* sibling = nullptr;
        EXPECT_EQ(unknown->queryInterface(other, &sibling), Com::kOk);
        static_cast<Com::Unknown*>(sibling)->release();
      }
      // Starts out non-null, so the check for null below shows that the failed query wrote to it.
      void* none = &again;
      EXPECT_EQ(unknown->queryInterface(kOtherId, &none), Com::kNoInterface);
      EXPECT_EQ(none, nullptr);
      static_cast<Com::Unknown*>(again)->release();
      // Creation gave one reference and the queries' references have been released, so a count
      // other than zero here means that one was added or dropped wrongly.
      EXPECT_EQ(unknown->release(), 0u);
    }
    // The variable holds its own address, again to begin with something other than null.
    void* none = &none;
    EXPECT_EQ(createFromLibrary(entry.classId, nullptr, kOtherId, &none), Com::kNoInterface);
    EXPECT_EQ(none, nullptr);
  }
}

// The class ids as the exporters write them, spelt out here rather than taken from the library's header.
TEST(Components, TheHeartsAnimationTargetIsMadeByTheIdTheExportersUse) {
  constexpr UUID kHeartTarget{0x16531C10, 0x8942, 0x4164, {0x9E, 0x27, 0x6B, 0xB3, 0x2D, 0x09, 0xC6, 0xAA}};
  constexpr UUID kHeartTargetInterface{0x2F85CEE5, 0xA198, 0x41C5, {0xBD, 0x0C, 0x98, 0x29, 0x21, 0xD4, 0xE6, 0xA4}};
  void* made = nullptr;
  // The interface is asked for by the literal id too, so a change to either id in the library
  // makes this fail even if its header changes along with it.
  ASSERT_EQ(createFromLibrary(kHeartTarget, nullptr, kHeartTargetInterface, &made), Com::kOk);
  auto* target = static_cast<GameDev::HeartAnimationTarget*>(made);
  EXPECT_EQ(target->addMarkup("grip", 3), Com::kOk);
  EXPECT_EQ(target->markupCount(), 1u);
  EXPECT_EQ(target->release(), 0u);
}

TEST(Components, AnOuterObjectIsRefused) {
  void* outerObject = nullptr;
  // The outer is a working object, so the refusals below cannot come from a bad pointer.
  ASSERT_EQ(createFromLibrary(GameDev::kSchemaClassId, nullptr, Com::Unknown::iid, &outerObject), Com::kOk);
  auto* outer = static_cast<Com::Unknown*>(outerObject);
  for (const ClassCase& entry : kClasses) {
    void* made = &made;
    EXPECT_EQ(createFromLibrary(entry.classId, outer, entry.interfaces[0], &made), Com::kNoAggregation) << entry.name;
    EXPECT_EQ(made, nullptr);
  }
  outer->release();
}

// Here the library itself can be loaded, and it is the class lookup within it that has to fail and
// clear the pointer.
TEST(Components, AClassTheLibraryDoesNotHoldIsNotRegistered) {
  void* none = &none;
  EXPECT_EQ(createFromLibrary(kOtherId, nullptr, Com::Unknown::iid, &none), Com::kClassNotRegistered);
  EXPECT_EQ(none, nullptr);
}

// Loading happens once in a process and an earlier test may have caused it already, hence the
// child process. The variable lets the child's test run instead of skipping, and 0 is the result
// expected of a passing run.
TEST(Components, TheLibraryIsLoadedByNameOnceAndTheLoadIsLogged) {
  EXPECT_EQ(JkitTesting::runTestsInChild("ComponentsChild.*", {"JGAMEDEV_TEST_CHILD=1"}), 0);
}

// Kept outside the test because the hook is a plain function that is handed nothing but the text.
std::vector<std::string> reports;

void recordReport(const char* text) { reports.emplace_back(text); }

// Run by the test above in a fresh process, where nothing has loaded the library yet.
TEST(ComponentsChild, TheFirstCreationLoadsTheLibraryAndLogsIt) {
  if (!getenv("JGAMEDEV_TEST_CHILD")) GTEST_SKIP() << "run by the parent test only";
  const JIF_ReportHook previous = JIF_SetDetailHook(recordReport);
  void* none = &none;
  // With no library named and none loaded yet the class must be unknown. This shows that the
  // process starts clean, so the load reported later belongs to the loop below.
  EXPECT_EQ(Com::FactoryManager::createInstance(GameDev::kSchemaClassId, nullptr, GameDev::Schema::iid, &none, nullptr),
            Com::kClassNotRegistered);
  // The second round comes after the first object is released and must add no report, which the
  // count of one checks.
  for (int round = 0; round < 2; ++round) {
    GameDev::Schema* schema = GameDevTest::create<GameDev::Schema>(GameDev::kSchemaClassId);
    ASSERT_NE(schema, nullptr);
    schema->release();
  }
  JIF_SetDetailHook(previous);
  ASSERT_EQ(reports.size(), 1u);
  // rfind from position 0 tests the beginning alone: the path has to be absolute. The closing
  // quote in the next check makes the library's file name the end of that path.
  EXPECT_EQ(reports[0].rfind("Loaded library '/", 0), 0u) << reports[0];
  EXPECT_NE(reports[0].find("/libjgamedev.so'"), std::string::npos) << reports[0];
}

}  // namespace
