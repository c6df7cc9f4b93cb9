/*
 * Checks how streamable values, storable objects, their OIDInfo records and the references to
 * those records behave together. Counted is the storable object under test and Number the value
 * class that a DStream writes and rebuilds through its class OID. The Storable tests follow one
 * object through its record, the references that share the record and the pins that hold the
 * object in memory. The stream tests then fix the byte layout and the results of reading null,
 * unknown and mistyped data.
 */
#include "jkstore/streamable.h"

#include <gtest/gtest.h>
#include <string.h>

#include "jkstore/class_factory.h"
#include "jkstore/class_registrar.h"
#include "jkstore/oid_info.h"
#include "jkstore/oid_ref.h"
#include "jkstore/storable.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

// A storable object that counts its deletions.
class Counted : public JtStorable<Counted> {
 public:
  Counted() {}
  explicit Counted(JtRegBlank* blank) : JtStorable<Counted>(blank) {}
  ~Counted() override { ++deletions; }

  // Shared by the whole process and raised by each destructor run, copies and stack objects
  // included, so a test that reads it sets it to zero first.
  static int deletions;
};

int Counted::deletions = 0;

// A registered value class that packs one number.
class Number : public JtStreamable {
 public:
  JT_STREAMABLE_MEMBERS(Number)

  unsigned int pack(DStream& stream) const override { return stream.put(value); }
  unsigned int unpack(DStream& stream) override { return stream.get(value); }
  void modified(bool changed) override { lastModified = changed ? 1 : 0; }

  unsigned int value = 0;
  // Stays -1 until modified() is called, so a test can tell "never called" from "called with
  // false", which leaves 0.
  int lastModified = -1;
};

JT_DEFINE_STREAMABLE(Number)

TEST(Streamable, BaseBehaviourDoesNothing) {
  JtStreamable plain;
  DStream stream;
  EXPECT_EQ(0u, plain.pack(stream));
  EXPECT_EQ(0u, stream.size());
  EXPECT_EQ(0u, plain.unpack(stream));
  EXPECT_FALSE(plain.knownMeta().valid());
  EXPECT_FALSE(plain.meta().valid());
  EXPECT_FALSE(plain.modified());
  EXPECT_STREQ("0", plain.className());
  EXPECT_EQ(0u, plain.loadSize());
  EXPECT_FALSE(plain.storable());
}

// A new object's record is held by the object alone; a caller keeps the object with a reference, and the
// object goes when the last such reference does.
TEST(Storable, NewObjectsHaveDistinctOidsAndAreChanged) {
  Counted::deletions = 0;
  {
    Counted* first = new Counted;
    JtOIDRef<Counted> firstRef = first->self();
    JtOIDRef<Counted> secondRef = (new Counted)->self();
    EXPECT_TRUE(first->oid().valid());
    EXPECT_FALSE(firstRef.oid() == secondRef.oid());
    EXPECT_TRUE(first->modified());
    // A new object starts out marked as changed, and that first mark is already counted.
    EXPECT_EQ(1u, firstRef.modifyCount());
    EXPECT_EQ(first, firstRef.info()->object());
    EXPECT_TRUE(first->storable());
    EXPECT_TRUE(first->swappable());
    EXPECT_EQ(1u, first->brand());
    EXPECT_EQ(0u, first->loadSize());
    EXPECT_EQ(first, &*firstRef.operator->());
  }
  // Neither object is deleted by hand: the two references leave the block, and each record then
  // drops its object.
  EXPECT_EQ(2, Counted::deletions);
}

TEST(Storable, ModifiedCountsEverySetAndClearKeepsTheCount) {
  JtOIDRef<Counted> reference = (new Counted)->self();
  const unsigned int before = reference.modifyCount();
  reference->modified(true);
  reference->modified(true);
  // With a new object the count goes from 1 to 3, since setting a flag that is already set still
  // counts.
  EXPECT_EQ(before + 2, reference.modifyCount());
  reference->modified(false);
  EXPECT_FALSE(reference.modified());
  EXPECT_EQ(before + 2, reference.modifyCount());
}

TEST(Storable, BlankObjectHasNoRecord) {
  Counted blank(static_cast<JtRegBlank*>(nullptr));
  EXPECT_FALSE(blank.self().valid());
  EXPECT_TRUE(blank.oid() == OID::nullOID());
  EXPECT_FALSE(blank.modified());
  // The changed flag lives in the record, so without one the call has nothing to set and the
  // object still reads as unmodified.
  blank.modified(true);
  EXPECT_FALSE(blank.modified());
  EXPECT_EQ(0x80000003u, blank.destroy());
  EXPECT_FALSE(blank.self().valid());
}

TEST(Storable, RegistrationConstructorTakesTheWantedOid) {
  OID wanted(7, 0x20000001u, 3);
  JtRegBlank blank(wanted);
  Counted* object = new Counted(&blank);
  JtOIDRef<Counted> reference = object->self();
  EXPECT_TRUE(object->oid() == wanted);
  EXPECT_TRUE(object->modified());
  EXPECT_EQ(0u, object->destroy());
}

TEST(Storable, CopyIsTheSamePersistentObject) {
  Counted::deletions = 0;
  Counted* original = new Counted;
  Counted* copy = new Counted(*original);
  EXPECT_TRUE(copy->oid() == original->oid());
  // The two counted references are those of the original and the copy. The base class self() is
  // used here because it adds no third one to the count.
  EXPECT_EQ(2u, original->JtStorableBase::self().refCount());
  original->modified(false);
  EXPECT_FALSE(copy->modified());
  copy->modified(true);
  EXPECT_TRUE(original->modified());
  // The copy's release leaves the record with the original's own reference only: the record drops it.
  delete copy;
  EXPECT_EQ(2, Counted::deletions);
}

TEST(Storable, LastOutsideReferenceDropsATransientObject) {
  Counted::deletions = 0;
  Counted* object = new Counted;
  JtOIDRefBase reference(object->self());
  EXPECT_EQ(2u, reference.refCount());
  EXPECT_TRUE(reference.resident());
  // The count falls from 2 to 1, which leaves just the object's own reference, and the record
  // deletes the object. The raw pointer must not be used after this.
  reference.invalidate();
  EXPECT_EQ(1, Counted::deletions);
  EXPECT_FALSE(reference.valid());
}

TEST(Storable, DeletingAnObjectLeavesItsRecordWithoutIt) {
  Counted::deletions = 0;
  Counted* object = new Counted;
  JtOIDRefBase reference(object->JtStorableBase::self());
  // Here the object goes first and gives up its own reference. The record lives on through the
  // outside one, valid but no longer resident.
  delete object;
  EXPECT_EQ(1, Counted::deletions);
  EXPECT_TRUE(reference.valid());
  EXPECT_FALSE(reference.resident());
  EXPECT_EQ(1u, reference.refCount());
}

TEST(Storable, PinnedObjectOutlivesItsReferenceUntilTheLastPin) {
  Counted::deletions = 0;
  Counted* object = new Counted;
  JtOIDRefBase reference(object->self());
  {
    JtProtectorBase pin;
    EXPECT_EQ(0u, reference.demand(pin));
    JtProtectorBase second(pin);
    JtProtectorBase third;
    third = second;
    // The demand, the copy and the assignment each add a pin. This count belongs to the object and
    // is separate from the record's reference count.
    EXPECT_EQ(3u, object->refCount());
    reference.invalidate();
    EXPECT_EQ(0, Counted::deletions);
    // The record is marked dead once the outside reference is gone, but the object stays readable
    // until the block ends and the last of the three pins is released.
    EXPECT_TRUE(object->JtStorableBase::self().info()->dead());
  }
  EXPECT_EQ(1, Counted::deletions);
}

TEST(Storable, DemandOfAnAbsentObjectFails) {
  StoreTest::LogCapture log;
  JtOIDRefBase reference(new OIDInfo(OID(1, 0x20000000u, 2)));
  JtProtectorBase pin;
  EXPECT_EQ(0x80040002u, reference.demand(pin));
  EXPECT_FALSE(pin.valid());
  EXPECT_TRUE(StoreTest::LogCapture::mentions(log.errors->lines, "has no persistent data."));
  JtOIDRefBase nullReference;
  EXPECT_FALSE(nullReference.demand().valid());
  EXPECT_STREQ("undefined", nullReference.nameString());
  EXPECT_TRUE(nullReference.oid() == OID::nullOID());
}

TEST(Storable, ReferenceComparesByRecordAndSurvivesSelfAssignment) {
  JtOIDRefBase first(new OIDInfo(OID(1, 0x20000000u, 2)));
  JtOIDRefBase same(first);
  JtOIDRefBase& alias = same;
  same = alias;
  EXPECT_EQ(2u, first.refCount());
  EXPECT_EQ(0, first.compare(same));
  JtOIDRefBase other(new OIDInfo(OID(1, 0x20000000u, 3)));
  // The order follows the addresses of the records, not their OIDs, so the expected sign has to be
  // worked out at run time. The lower address compares as greater.
  const int expected = first.info() < other.info() ? 1 : -1;
  EXPECT_EQ(expected, first.compare(other));
}

TEST(Storable, ReferenceIsNotStreamable) {
  StoreTest::LogCapture log;
  JtOIDRefBase reference(new OIDInfo(OID(1, 0x20000000u, 2)));
  DStream stream;
  EXPECT_EQ(0x80000000u, reference.pack(stream));
  EXPECT_EQ(0u, stream.size());
}

TEST(Storable, NewWithExtraGivesUsableTrailingBytes) {
  Counted* object = new (64u) Counted(static_cast<JtRegBlank*>(nullptr));
  // The extra bytes begin right behind the object, so extra[63] is the last of the 64 that were
  // asked for.
  char* extra = reinterpret_cast<char*>(object) + sizeof(Counted);
  memset(extra, 0x5A, 64);
  EXPECT_EQ(0x5A, extra[63]);
  delete object;
}

TEST(OIDInfoRecord, PackAndUnpackRoundTrip) {
  OIDInfo record(OID(3, 0x20000004u, 5));
  record.changed(true);
  record.visited(true);
  record.pPos(0x1234);
  record.pSize(77);
  DStream stream;
  EXPECT_EQ(0u, record.pack(stream));
  // The sum is 47 bytes. An OID takes 16 of them: one '@' and three numbers of five bytes each, a
  // tag and four bytes of value.
  EXPECT_EQ(16u + 16u + 2u + 5u + 5u + 3u, stream.size());
  OIDInfo read;
  EXPECT_EQ(0u, read.unpack(stream));
  EXPECT_TRUE(read.oid() == record.oid());
  EXPECT_EQ(record.flags(), read.flags());
  EXPECT_EQ(0x1234u, read.pPos());
  EXPECT_EQ(77u, read.pSize());
  EXPECT_EQ(stream.mIndex(), read.mIndex());
}

TEST(OIDInfoRecord, WritingTheChangedFlagClearsTheHighBits) {
  OIDInfo record;
  record.flags(0xFF00u);
  record.changed(false);
  EXPECT_EQ(0u, record.flags() >> 24);
  record.changed(true);
  EXPECT_TRUE(record.changed());
  // Only setting the flag counts: the earlier changed(false) added nothing.
  EXPECT_EQ(1u, record.modifyCount());
}

TEST(StreamableStream, NullReferenceIsWrittenAsZerosAndReadWithoutLookup) {
  StoreTest::LogCapture log;
  DStream stream;
  EXPECT_EQ(0u, stream.put(JtOIDRefBase()));
  // The explicit length is needed because the text holds zero bytes and would otherwise end after
  // "@i".
  EXPECT_EQ(std::string("@i\0\0\0\0i\0\0\0\0i\0\0\0\0", 16), StoreTest::bytesOf(stream));
  // The reference starts with a record, so the check below shows that reading a null clears it.
  JtOIDRefBase reference(new OIDInfo(OID(1, 0x20000000u, 2)));
  EXPECT_EQ(0u, stream.get(reference));
  EXPECT_FALSE(reference.valid());
  EXPECT_TRUE(log.warnings->lines.empty());
}

TEST(StreamableStream, RegisteredObjectRoundTripsThroughTheFactory) {
  Number number;
  number.value = 42;
  DStream stream;
  EXPECT_EQ(0u, stream.put(number));
  JtStreamable* built = nullptr;
  EXPECT_EQ(0u, stream.get(built));
  Number* read = dynamic_cast<Number*>(built);
  ASSERT_NE(nullptr, read);
  EXPECT_EQ(42u, read->value);
  // A successful read ends with modified(false), so the rebuilt object counts as unchanged. The
  // caller owns it and deletes it.
  EXPECT_EQ(0, read->lastModified);
  delete built;

  stream.restart();
  Number into;
  EXPECT_EQ(0u, stream.get(static_cast<JtStreamable&>(into)));
  EXPECT_EQ(42u, into.value);
}

TEST(StreamableStream, UnregisteredClassGivesANullObject) {
  DStream stream;
  stream.put(genWellKnownOid("NoSuchClass"));
  stream.put(5u);
  Number sentinel;
  // Starting from a non-null pointer proves that the read itself stores the null. The call still
  // returns 0, so callers have to test the pointer as well as the code.
  JtStreamable* built = &sentinel;
  EXPECT_EQ(0u, stream.get(built));
  EXPECT_EQ(nullptr, built);
  // Just the 16 bytes of the class OID are consumed, and the number behind them stays unread.
  EXPECT_EQ(16u, stream.pos());
}

TEST(StreamableStream, FailedUnpackReturnsItsCodeAndTheObject) {
  StoreTest::LogCapture log;
  DStream stream;
  stream.put(Number::classKnownMeta().oid());
  // Number unpacks an unsigned int, so the float in its place makes unpack fail after the object
  // has been built.
  stream.put(1.5f);
  JtStreamable* built = nullptr;
  EXPECT_NE(0u, stream.get(built));
  ASSERT_NE(nullptr, built);
  // The failed read skips modified(false), so the field keeps its -1. The object is handed over
  // all the same, and the caller must delete it even on an error.
  EXPECT_EQ(-1, static_cast<Number*>(built)->lastModified);
  delete built;
}

}  // namespace
