// The listeners handed to the game readers, and the filter that decides which elements a JML import writes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "jds/reader_listeners.h"
#include "jds/xml_unpacker_filter.h"
#include "jserver/database.h"
#include "jserver/zone.h"

namespace {

// Listeners are made on the heap and given up through release(), and the tests look at their
// printed text, their interface queries and their reference counts. One helper serves both
// listener classes, because they share the same error call. The filter is tried against real
// databases, one reopened for reading and one writable, so that its answers depend on where an
// existing object lives.
template <class Listener>
std::string reportOf(int kind) {
  auto* listener = new Listener;
  ::testing::internal::CaptureStdout();
  listener->error(kind, "what", 12);
  listener->release();
  return ::testing::internal::GetCapturedStdout();
}

TEST(ReaderListenerTest, ErrorsArePrintedWithTheLabelOfTheirKind) {
  // The same kind can have a label in one listener and none in the other, as kind 2 does. Kinds 6
  // and 13 and the negative one check that numbers without a label fall back to the unknown text.
  const struct {
    int kind;
    const char* placement;
    const char* schema;
  } cases[] = {
      {0, "ParseError:", "UnmatchedComments:"},       {1, "DataError:", "WrongStatement:"},
      {2, "Unknown error", "ParentEntityNotFound:"},  {6, "Unknown error", "Unknown error"},
      {7, "Unknown error", "WrongInstanceDefStatement:"}, {12, "Unknown error", "WrongMarkerPuppetStatement:"},
      {13, "Unknown error", "Unknown error"},         {-1, "Unknown error", "Unknown error"},
  };
  for (const auto& c : cases) {
    // Known labels bring their own colon, so kind 0 gives "error( 12): ParseError: what", while an
    // unknown kind has no colon before "what".
    EXPECT_EQ(reportOf<PReaderListener>(c.kind), std::string("error( 12): ") + c.placement + " what\n") << c.kind;
    EXPECT_EQ(reportOf<SReaderListener>(c.kind), std::string("error( 12): ") + c.schema + " what\n") << c.kind;
  }
}

TEST(ReaderListenerTest, EachListenerAnswersItsOwnInterfacesAndRefusesOthers) {
  auto* placement = new PReaderListener;
  auto* schema = new SReaderListener;
  // Starting from a pointer that is not null lets the check after the refused query prove that the
  // query cleared it.
  void* out = &out;
  EXPECT_EQ(placement->queryInterface(J::SchemaReaderListenerEd::iid, &out), Com::kNoInterface);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(placement->queryInterface(Com::Unknown::iid, &out), Com::kOk);
  // The result is compared after a cast to the interface, since a base part's address may differ
  // from the object's.
  EXPECT_EQ(out, static_cast<J::PlacementReaderListenerEd*>(placement));
  // A query that succeeds adds a reference, which is given back here; the final releases return 0
  // only if the counts balance.
  placement->release();
  for (const Com::UUID& id : {J::SchemaReaderListenerEd2::iid, J::SchemaReaderListenerEd::iid, Com::Unknown::iid}) {
    out = nullptr;
    ASSERT_EQ(schema->queryInterface(id, &out), Com::kOk);
    EXPECT_NE(out, nullptr);
    schema->release();
  }
  out = &out;
  EXPECT_EQ(schema->queryInterface(J::PlacementReaderListenerEd::iid, &out), Com::kNoInterface);
  EXPECT_EQ(out, nullptr);
  EXPECT_FALSE(schema->replaceEntityType("Door"));
  EXPECT_EQ(placement->release(), 0u);
  EXPECT_EQ(schema->release(), 0u);
}

TEST(XmlUnpackerFilterTest, ExistingObjectsAreOverwrittenOnlyWhenAskedAndTheirDatabaseMayChange) {
  const char* base = getenv("TMPDIR");
  std::string folder = std::string(base && *base ? base : "/tmp") + "/jds-filter-XXXXXX";
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  {
    // The block ends this handle's life before the same file is opened again for reading only.
    J::Database written = J::Database::open((folder + "/a.j").c_str(), J::Database::kReadModifyCreate);
    ASSERT_TRUE(J::Zone::create("hall", written).valid());
    ASSERT_EQ(written.save(), 0u);
  }
  {
    const J::Database readOnly = J::Database::open((folder + "/a.j").c_str(), J::Database::kRead);
    const J::Database writable = J::Database::open((folder + "/b.j").c_str(), J::Database::kReadModifyCreate);
    // No database is named here; "hall" was created only in the first file.
    const J::Zone hall = J::Zone::find("hall");
    const J::Zone yard = J::Zone::create("yard", writable);
    ASSERT_TRUE(hall.valid() && yard.valid());
    XmlUnpackerFilter overwriting(true);
    XmlUnpackerFilter keeping(false);
    // An invalid object stands for an element with no existing counterpart, which both filters
    // accept.
    EXPECT_TRUE(overwriting.accept("Zone", "new", J::Object(), "", 1, 0));
    EXPECT_TRUE(keeping.accept("Zone", "new", J::Object(), "", 1, 0));
    EXPECT_TRUE(overwriting.accept("Zone", "yard", yard, "", 1, 0));
    // Overwriting was asked for, but this zone's database is open for reading only, so the filter
    // still refuses.
    EXPECT_FALSE(overwriting.accept("Zone", "hall", hall, "", 1, 0));
    EXPECT_FALSE(keeping.accept("Zone", "yard", yard, "", 1, 0));
    EXPECT_FALSE(overwriting.database("Zone", "new").valid());
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
