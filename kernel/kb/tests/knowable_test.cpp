// Named objects: names in memory and in creatable volumes (whose scope is made at the first name), "$" in
// names, names taken in one scope and free in another, derived classes named under their own class,
// renaming and destroying without stale entries, the detach of one of two named volumes, lookups that build
// no record of a naming concept, and names read back by a fresh process.
#include "jkkb/knowable.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "jkit_testing/child_process.h"
#include "jkkb/concept.h"
#include "jkkb/kb.h"
#include "jkkb/kb_object_map.h"
#include "jkstore/btree.h"
#include "jkstore/dstream.h"
#include "jkstore/jt_volume.h"
#include "jkstore/oid_index.h"
#include "jkstore/oid_iref.h"
#include "jkstore/store_manager.h"
#include "jkstore/store_state.h"
#include "kb_naming_support.h"
#include "../../store/tests/saved_bytes_support.h"

// The test object carries one int. pack and unpack must handle the same fields in the same order,
// because the tests read the value back from a reattached volume.
class KnGeom : public JtKnowable<KnGeom> {
 public:
  KnGeom() {}
  // The member initializer sets value to 0 in this constructor as well, so it is defined before
  // unpack fills it.
  explicit KnGeom(JtRegBlank* blank) : JtKnowable<KnGeom>(blank) {}
  unsigned int pack(DStream& stream) const override { return stream.put(value); }
  unsigned int unpack(DStream& stream) override { return stream.get(value); }
  // Declaring this override hides the other loadSize overloads of the base, and the using
  // declaration below makes them visible again.
  unsigned int loadSize() const override { return sizeof(KnGeom); }
  using JtStorableBase::loadSize;
  JT_STREAMABLE_MEMBERS(KnGeom)

  int value = 0;
};

// It adds no data and inherits pack and unpack, so its value is stored as a KnGeom's is. What
// differs is the class name, which gives its names a label prefix of their own.
class KnMesh : public KnGeom {
 public:
  KnMesh() {}
  explicit KnMesh(JtRegBlank* blank) : KnGeom(blank) {}
  JT_STREAMABLE_MEMBERS(KnMesh)
};

// A geometry that counts the instances alive.
class KnTracked : public KnGeom {
 public:
  // Both constructors count, so an object built through the blank constructor is balanced by the
  // destructor like one made with new.
  KnTracked() { ++alive; }
  explicit KnTracked(JtRegBlank* blank) : KnGeom(blank) { ++alive; }
  ~KnTracked() override { --alive; }
  JT_STREAMABLE_MEMBERS(KnTracked)

  static int alive;
};

// Tests compare this with a count taken at their start and do not expect it to be 0 there.
int KnTracked::alive = 0;

JT_DEFINE_STORABLE(KnGeom)
JT_DEFINE_STORABLE(KnMesh)
JT_DEFINE_STORABLE(KnTracked)

namespace {

using KBNamingTest::inScope;
using KBNamingTest::labelOf;

// The environment variable through which the parent test hands the path of the volume to the child
// process.
const char* const kChildVolume = "JKKB_TEST_NAMED_VOLUME";

JtProtector<KnGeom> newGeom(int value) {
  JtProtector<KnGeom> geom(new KnGeom);
  geom->value = value;
  return geom;
}

// An object without a name gives an invalid reference, which the tests use to check that
// destroying removed the link.
JtOIDRef<JtConcept> namingConcept(const JtOIDRefBase& object) {
  JtOIDRef<JtConcept> found;
  JtKB::theKB().findConcept(object, found);
  return found;
}

// The search covers names given under KnGeom itself: a KnMesh with the same name is not found.
JtOIDRef<KnGeom> geomNamed(const char* name) {
  JtOIDRef<KnGeom> found;
  KnGeom::findByName(name, found);
  return found;
}

void countConceptRecords(OIDIndexNode& node, void* argument) {
  for (unsigned int i = 0; i < node.keyCount(); ++i) {
    // Entries whose value has not been built give null and are passed over, so the count covers
    // what is already in memory.
    const JtOIDiRef* value = node.builtValue(i);
    if (value && value->info() && JtConcept::isConcept(value->info()->oid())) ++*static_cast<unsigned int*>(argument);
  }
}

// The records of concepts that the volume's index has built in its nodes in memory.
unsigned int builtConceptRecords(JtVolume& volume) {
  unsigned int count = 0;
  // The counter passes through the walk as a void pointer, so its type must stay the one that
  // countConceptRecords casts to.
  volume.index()->tree().walk(countConceptRecords, &count, false);
  return count;
}

class KnowableTest : public KBNamingTest::KBFixture {
 protected:
  // A creatable volume with a geometry of that value interned in it.
  JtProtector<KnGeom> storedGeom(JtVolume* volume, int value) {
    JtProtector<KnGeom> geom = newGeom(value);
    // A failed intern is reported with EXPECT, as gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(state_.intern(geom->self(), volume));
    return geom;
  }
};

TEST_F(KnowableTest, NamesInMemoryGoToTheLightContext) {
  JtProtector<KnGeom> door = newGeom(1);
  ASSERT_TRUE(door->name("memDoor"));
  EXPECT_EQ(std::string(door->name()), "memDoor");
  EXPECT_EQ(geomNamed("memDoor"), door->self());
  const JtOIDRef<JtConcept> naming = namingConcept(door->self());
  // The label joins the class name and the given name with "$". The concept with this label is the
  // link between name and object, and its type is the class name.
  EXPECT_EQ(labelOf(naming), "KnGeom$memDoor");
  EXPECT_EQ(inScope(light(), "KnGeom$memDoor"), naming);
  EXPECT_EQ(std::string(kb_.queryType(naming)), "KnGeom");
  // Naming an object that lies in no volume must not make a scope.
  EXPECT_EQ(kb_.scopeCount(), scopesBefore_);

  JtProtector<KnGeom> other = newGeom(2);
  // The name belongs to door, so the call fails and the second object stays without a name. Empty
  // and null names are refused as well.
  EXPECT_FALSE(other->name("memDoor"));
  EXPECT_EQ(std::string(other->name()), "");
  EXPECT_FALSE(other->name(""));
  EXPECT_FALSE(other->name(nullptr));
  // The reference is filled beforehand, so a query with an empty name that cleared or replaced it
  // would show.
  JtOIDRefBase untouched = door->self();
  kb_.queryObject("", "KnGeom", untouched);
  EXPECT_EQ(untouched, door->self());
}

TEST_F(KnowableTest, DollarsInNamesBecomeUnderscores) {
  JtProtector<KnGeom> geom = newGeom(3);
  // "$" separates class and name in a label, so one inside the name is stored as "_". A lookup
  // converts its argument in the same way, so both "a$b" and "a_b" find the object.
  ASSERT_TRUE(geom->name("a$b"));
  EXPECT_EQ(labelOf(namingConcept(geom->self())), "KnGeom$a_b");
  EXPECT_EQ(std::string(geom->name()), "a_b");
  EXPECT_EQ(geomNamed("a_b"), geom->self());
  EXPECT_EQ(geomNamed("a$b"), geom->self());
}

TEST_F(KnowableTest, ADerivedClassIsNamedUnderItsOwnClass) {
  JtProtector<KnMesh> mesh(new KnMesh);
  ASSERT_TRUE(mesh->name("meshDoor"));
  EXPECT_EQ(labelOf(namingConcept(mesh->self())), "KnMesh$meshDoor");
  // The label starts with "KnMesh", so a search under the base class finds nothing even though the
  // object is also a KnGeom.
  EXPECT_FALSE(geomNamed("meshDoor").valid());
  JtOIDRefBase found;
  kb_.queryObject("meshDoor", KnMesh::thisClassName(), found);
  EXPECT_EQ(found, mesh->self());
}

TEST_F(KnowableTest, RenamingReplacesTheOldNameInMemory) {
  JtProtector<KnGeom> geom = newGeom(4);
  ASSERT_TRUE(geom->name("memOld"));
  // Giving an object the name it already has succeeds. A name counts as taken when another object
  // holds it.
  EXPECT_TRUE(geom->name("memOld"));
  ASSERT_TRUE(geom->name("memNew"));
  EXPECT_EQ(std::string(geom->name()), "memNew");
  EXPECT_EQ(geomNamed("memNew"), geom->self());
  EXPECT_FALSE(geomNamed("memOld").valid());
  // The label must be gone from the scope itself and not merely lead to no object; otherwise the
  // name could not be given out again below.
  EXPECT_FALSE(inScope(light(), "KnGeom$memOld").valid());

  // The old name is free again, and the object keeps its one name.
  JtProtector<KnGeom> other = newGeom(5);
  EXPECT_TRUE(other->name("memOld"));
  EXPECT_EQ(geomNamed("memOld"), other->self());
  EXPECT_EQ(std::string(geom->name()), "memNew");
}

TEST_F(KnowableTest, DestroyingRemovesTheNameAndLeavesUnnamedObjectsAlone) {
  JtProtector<KnGeom> geom = newGeom(6);
  ASSERT_TRUE(geom->name("memGone"));
  // Counted while the naming concept exists, so destroying the object must lower the number by
  // exactly one.
  const unsigned int lightConcepts = static_cast<JtKBContext&>(light()).conceptCount();
  EXPECT_EQ(geom->destroy(), 0u);
  EXPECT_FALSE(geomNamed("memGone").valid());
  EXPECT_FALSE(inScope(light(), "KnGeom$memGone").valid());
  // The protector still holds the object after destroy, so its reference can be asked for a naming
  // concept.
  EXPECT_FALSE(namingConcept(geom->self()).valid());
  EXPECT_EQ(static_cast<JtKBContext&>(light()).conceptCount(), lightConcepts - 1);

  // Destroying an object that never had a name must succeed and remove no concept.
  JtProtector<KnGeom> unnamed = newGeom(7);
  EXPECT_EQ(unnamed->destroy(), 0u);
  EXPECT_EQ(static_cast<JtKBContext&>(light()).conceptCount(), lightConcepts - 1);
}

TEST_F(KnowableTest, AVolumeGetsItsScopeAtTheFirstNameAndNamesAreUniquePerScope) {
  JtVolume* first = attach("first.j");
  JtVolume* second = attach("second.j");
  // Attaching the volumes adds no scope. The first name given inside one does.
  EXPECT_EQ(kb_.scopeCount(), scopesBefore_);
  JtProtector<KnGeom> door = storedGeom(first, 10);
  ASSERT_TRUE(door->name("door"));
  ASSERT_TRUE(first->scope().valid());
  const unsigned int withFirst = kb_.scopeCount();
  EXPECT_EQ(withFirst, scopesBefore_ + 1);
  // The new scope is the last one in the knowledge base's list, and it is the very scope the
  // volume refers to.
  EXPECT_EQ(kb_.scope(withFirst - 1), JtProtector<JtKBScope>(first->scope().demand()));
  JtProtector<JtKBScope> firstScope(first->scope().demand());
  EXPECT_TRUE(inScope(*firstScope, "KnGeom$door").valid());
  EXPECT_FALSE(inScope(light(), "KnGeom$door").valid());
  EXPECT_TRUE(firstScope->objectMap().valid());

  // Within one scope the second "door" is refused, while the other volume accepts it because its
  // scope is separate.
  JtProtector<KnGeom> twin = storedGeom(first, 11);
  EXPECT_FALSE(twin->name("door"));
  JtProtector<KnGeom> elsewhere = storedGeom(second, 12);
  EXPECT_TRUE(elsewhere->name("door"));
  EXPECT_EQ(std::string(elsewhere->name()), "door");
  // With "door" in two volumes the lookup returns the object of the volume that was named first.
  EXPECT_EQ(geomNamed("door"), door->self());
  // A refused name is an ordinary result and must not be logged as an error.
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(KnowableTest, RenamingAndDestroyingInAVolumeLeaveNoStaleEntry) {
  JtVolume* volume = attach("rename.j");
  JtProtector<KnGeom> geom = storedGeom(volume, 20);
  ASSERT_TRUE(geom->name("before"));
  const JtOIDRef<JtConcept> naming = namingConcept(geom->self());
  ASSERT_TRUE(geom->name("after"));
  // Renaming inside the volume keeps the naming concept and changes its label, so references to
  // that concept stay valid.
  EXPECT_EQ(namingConcept(geom->self()), naming);
  EXPECT_EQ(labelOf(naming), "KnGeom$after");
  EXPECT_FALSE(geomNamed("before").valid());
  EXPECT_EQ(geomNamed("after"), geom->self());

  // The object map holds exactly the one association of each end.
  JtProtector<JtKBScope> scope(volume->scope().demand());
  JtProtector<JtKBObjectMap> map(scope->objectMap().demand());
  ASSERT_TRUE(map.valid());
  // One association is kept from both ends, so one named object accounts for two entries. An entry
  // left over from "before" would make this larger.
  EXPECT_EQ(map->size(), 2u);

  JtProtector<KnGeom> taker = storedGeom(volume, 21);
  EXPECT_TRUE(taker->name("before"));
  EXPECT_FALSE(taker->name("after"));
  EXPECT_EQ(std::string(taker->name()), "before");
  // Two named objects give 2 x 2 = 4 entries. The refused "after" has added none.
  EXPECT_EQ(map->size(), 4u);

  EXPECT_EQ(geom->destroy(), 0u);
  EXPECT_FALSE(geomNamed("after").valid());
  EXPECT_FALSE(inScope(*scope, "KnGeom$after").valid());
  // Destroying geom takes both of its entries away, and the two of taker remain.
  EXPECT_EQ(map->size(), 2u);
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(KnowableTest, AnObjectNamedInMemoryAndInternedLaterLosesItsNameEverywhere) {
  JtVolume* volume = attach("later.j");
  JtProtector<KnGeom> geom = newGeom(30);
  ASSERT_TRUE(geom->name("memLater"));
  // The object moves into the volume while its name stays in the light context, where the lookup
  // still finds it.
  ASSERT_TRUE(state_.intern(geom->self(), volume));
  EXPECT_EQ(geomNamed("memLater"), geom->self());

  // A new name is made in the volume's scope and the one in memory goes.
  ASSERT_TRUE(geom->name("memLaterRenamed"));
  EXPECT_FALSE(inScope(light(), "KnGeom$memLater").valid());
  // This naming is the first one in the volume, so the scope exists only from here on.
  JtProtector<JtKBScope> scope(volume->scope().demand());
  ASSERT_TRUE(scope.valid());
  EXPECT_TRUE(inScope(*scope, "KnGeom$memLaterRenamed").valid());

  JtProtector<KnGeom> other = newGeom(31);
  ASSERT_TRUE(other->name("memDangling"));
  ASSERT_TRUE(state_.intern(other->self(), volume));
  // Here the object is destroyed without a new name: the clean-up has to reach the light context
  // although the object now lies in a volume.
  EXPECT_EQ(other->destroy(), 0u);
  EXPECT_FALSE(inScope(light(), "KnGeom$memDangling").valid());
  EXPECT_FALSE(geomNamed("memDangling").valid());
}

TEST_F(KnowableTest, ANameTakenInTheVolumeLeavesTheNameInMemoryInPlace) {
  JtVolume* volume = attach("taken.j");
  JtProtector<KnGeom> holder = storedGeom(volume, 40);
  ASSERT_TRUE(holder->name("held"));
  JtProtector<KnGeom> geom = newGeom(41);
  ASSERT_TRUE(geom->name("loose"));
  ASSERT_TRUE(state_.intern(geom->self(), volume));

  // The new name must be secured before the old one is dropped. In the opposite order this refusal
  // would leave geom without any name.
  EXPECT_FALSE(geom->name("held"));
  EXPECT_EQ(geomNamed("loose"), geom->self());
  EXPECT_EQ(geomNamed("held"), holder->self());
  EXPECT_TRUE(geom->name("free"));
  EXPECT_FALSE(geomNamed("loose").valid());
  EXPECT_EQ(geomNamed("free"), geom->self());
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(KnowableTest, DetachingOneOfTwoNamedVolumesTakesItsObjectsAndLeavesTheOtherWhole) {
  // Enough names for several nodes in each volume's object index.
  constexpr int kNamed = 1500;
  JtStoreManager& manager = JtStoreManager::theStoreManager();
  // The OIDs are collected in creation order, so oids[i] belongs to the object whose value is i,
  // and expectNamed relies on that.
  const auto fill = [this](JtVolume* volume, const std::string& prefix, std::vector<OID>& oids) {
    for (int i = 0; i < kNamed; ++i) {
      JtProtector<KnTracked> geom(new KnTracked);
      geom->value = i;
      oids.push_back(geom->oid());
      ASSERT_TRUE(state_.intern(geom->self(), volume));
      ASSERT_TRUE(geom->name((prefix + std::to_string(i)).c_str()));
    }
    state_.flush();
  };
  const auto expectNamed = [](const std::string& prefix, const std::vector<OID>& oids) {
    // Steps of 97 through 1500 names give 16 samples, from 0 to 1455, spread over the whole range
    // of names.
    for (int i = 0; i < kNamed; i += 97) {
      JtOIDRefBase found;
      JtKB::theKB().queryObject((prefix + std::to_string(i)).c_str(), KnTracked::thisClassName(), found);
      ASSERT_TRUE(found.valid()) << prefix << i;
      EXPECT_EQ(found.oid(), oids[i]);
      JtProtectorBase geom;
      ASSERT_EQ(found.demand(geom), 0u);
      // The cast rests on the query above, which was limited to the class name of KnTracked.
      EXPECT_EQ(static_cast<KnTracked*>(*geom)->value, i);
    }
  };
  const int aliveBefore = KnTracked::alive;
  JtVolume* kept = attach("kept.j");
  std::vector<OID> keptOIDs;
  fill(kept, "kept-", keptOIDs);
  // Both numbers are taken when the first volume is full and the second not yet attached, so the
  // detach has to bring them back to exactly these values.
  const unsigned int keptObjects = manager.objectCount();
  const unsigned int keptMemory = manager.memoryAllocated();
  JtVolume* detached = attach("detached.j");
  std::vector<OID> detachedOIDs;
  fill(detached, "detached-", detachedOIDs);
  // The protectors from the loops are gone, yet the objects remain loaded: 2 x 1500 = 3000 above
  // the start. Without this the check after the detach would prove little.
  ASSERT_EQ(KnTracked::alive, aliveBefore + 2 * kNamed);
  ASSERT_GT(manager.objectCount(), keptObjects);

  // The scope leaves the knowledge base first, while the volume is still attached, and only then
  // is the volume detached.
  EXPECT_EQ(kb_.removeScope(detached), 0u);
  ASSERT_TRUE(state_.detatchVol(detached));
  EXPECT_EQ(KnTracked::alive, aliveBefore + kNamed);
  EXPECT_EQ(manager.objectCount(), keptObjects);
  EXPECT_EQ(manager.memoryAllocated(), keptMemory);
  expectNamed("kept-", keptOIDs);
  JtOIDRefBase gone;
  kb_.queryObject("detached-0", KnTracked::thisClassName(), gone);
  EXPECT_FALSE(gone.valid());

  // The detached volume's file still names every object.
  JtVolume* again = attach("detached.j");
  // Attaching alone does not bring the stored names into lookups; the volume's scope has to be
  // added to the knowledge base.
  ASSERT_EQ(kb_.addScope(again), 0u);
  expectNamed("detached-", detachedOIDs);
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(KnowableTest, ADetachedVolumeLeavesNoneOfItsNameIndexNodesBehind) {
  // Enough names for several nodes in the label index and the object map, whose nodes hold each other.
  constexpr int kNamed = 1500;
  const auto detach = [this](JtVolume* volume) {
    EXPECT_EQ(kb_.removeScope(volume), 0u);
    ASSERT_TRUE(state_.detatchVol(volume));
  };
  // Both rounds use the same names and the same number of objects, so their string use can be
  // compared.
  const auto nameAndDetach = [this, &detach](const char* name) {
    JtVolume* volume = attach(name);
    for (int i = 0; i < kNamed; ++i) {
      JtProtector<KnTracked> geom(new KnTracked);
      ASSERT_TRUE(state_.intern(geom->self(), volume));
      ASSERT_TRUE(geom->name(("named-" + std::to_string(i)).c_str()));
    }
    state_.flush();
    detach(volume);
  };
  // The first round comes before the measurement, so strings that stay after a first use are
  // already in the baseline. The second round must then add nothing lasting.
  nameAndDetach("first.j");
  const size_t strings = Utils::JfTotalStringMemory();
  nameAndDetach("second.j");
  // The label keys' strings went with their nodes.
  EXPECT_EQ(Utils::JfTotalStringMemory(), strings);

  JtVolume* again = attach("second.j");
  ASSERT_EQ(kb_.addScope(again), 0u);
  // These 215 lookups load index nodes from the file, which gives the following detach something
  // new to release.
  for (int i = 0; i < kNamed; i += 7) {
    JtOIDRefBase found;
    kb_.queryObject(("named-" + std::to_string(i)).c_str(), KnTracked::thisClassName(), found);
    ASSERT_TRUE(found.valid()) << i;
  }
  detach(again);
  // So did those of the nodes the lookups loaded.
  EXPECT_EQ(Utils::JfTotalStringMemory(), strings);
  EXPECT_TRUE(log_.errors->lines.empty());
}

// A lookup by name goes from the label to the object map: it builds the record of the object it finds, never
// that of the object's naming concept.
TEST_F(KnowableTest, ALookupByNameInAReattachedVolumeBuildsNoRecordOfANamingConcept) {
  constexpr int kNamed = 1500;
  {
    JtVolume* volume = attach("lookups.j");
    // The temporary protector lives to the end of the full expression, so the object is held until
    // name has returned.
    for (int i = 0; i < kNamed; ++i) ASSERT_TRUE(storedGeom(volume, i)->name(("named-" + std::to_string(i)).c_str()));
    state_.flush();
    EXPECT_EQ(kb_.removeScope(volume), 0u);
    ASSERT_TRUE(state_.detatchVol(volume));
  }
  JtVolume* again = attach("lookups.j");
  ASSERT_EQ(kb_.addScope(again), 0u);
  // Taken after addScope, so any records built by adding the scope belong to the baseline and only
  // the lookups are measured.
  const unsigned int conceptRecords = builtConceptRecords(*again);
  for (int i = 0; i < kNamed; i += 7) {
    const JtOIDRef<KnGeom> found = geomNamed(("named-" + std::to_string(i)).c_str());
    ASSERT_TRUE(found.valid()) << i;
    // Reading the value loads the object itself, which shows that the objects' own records are
    // built while the count of concept records stays the same.
    EXPECT_EQ(found->value, i);
  }
  EXPECT_EQ(builtConceptRecords(*again), conceptRecords);
  EXPECT_FALSE(geomNamed("named-none").valid());
  EXPECT_EQ(kb_.removeScope(again), 0u);
  EXPECT_TRUE(state_.detatchVol(again));
  EXPECT_TRUE(log_.errors->lines.empty());
}

namespace {

// The OID of the ith geometry of a fixed set, spread so that the objects do not arrive in key order.
OID fixedGeomOID(int i) { return OID(0x4B1D0001u, 0x12345678u, static_cast<unsigned int>((i * 7919) % 100003)); }

// Binary mode keeps the bytes unchanged on each platform. A file that cannot be opened gives an
// empty string, and its digest would then fail the comparison.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Naming writes the stored format: the same objects under the same OIDs and names give the same file, a first
// save and a save of renamed and newly named objects after a reattach, through index nodes loaded from the
// file. The digests are those of the files these saves have always written.
TEST_F(KnowableTest, SavesOfTheSameNamesWriteTheSameBytes) {
  constexpr int kNamed = 1500;
  const StoreTest::GeneratedMachineSet generated;
  const std::string path = file("golden.j");
  std::vector<std::string> digests;
  // Geoms from..to-1 under their fixed OIDs, named "named-<i>".
  const auto nameGeoms = [this](JtVolume* volume, int from, int to) {
    for (int i = from; i < to; ++i) {
      JtProtector<KnGeom> geom = newGeom(i);
      // Set before interning, so the volume stores the object under this OID. The last part jumps
      // about: i = 12 gives 95028, while i = 13 gives 102947 % 100003 = 2944.
      geom->self().info()->oid(fixedGeomOID(i));
      ASSERT_TRUE(state_.intern(geom->self(), volume));
      ASSERT_TRUE(geom->name(("named-" + std::to_string(i)).c_str()));
    }
  };
  const auto saveAndDetach = [&](JtVolume* volume) {
    // The flush has to come before the digest, which is computed from the file on disk and not
    // from memory.
    state_.flush();
    digests.push_back(StoreTest::savedBytesDigest(fileBytes(path)));
    EXPECT_EQ(kb_.removeScope(volume), 0u);
    ASSERT_TRUE(state_.detatchVol(volume));
  };
  {
    JtVolume* volume = attach("golden.j");
    // A failed ASSERT inside a lambda returns from the lambda alone. This wrapper ends the test as
    // well, so no digest is taken of a half-filled volume.
    ASSERT_NO_FATAL_FAILURE(nameGeoms(volume, 0, kNamed));
    ASSERT_NO_FATAL_FAILURE(saveAndDetach(volume));
  }
  {
    JtVolume* volume = attach("golden.j");
    ASSERT_EQ(kb_.addScope(volume), 0u);
    // Steps of 37 rename 41 of the 1500 objects, from 0 to 1480, so the changes touch many places
    // in the loaded index.
    for (int i = 0; i < kNamed; i += 37) {
      JtOIDRef<KnGeom> found = geomNamed(("named-" + std::to_string(i)).c_str());
      ASSERT_TRUE(found.valid()) << i;
      ASSERT_TRUE(found->name(("renamed-" + std::to_string(i)).c_str()));
    }
    // Sixty new objects, 1500 to 1559, continue the numbering, so neither their OIDs nor their
    // names collide with stored ones.
    ASSERT_NO_FATAL_FAILURE(nameGeoms(volume, kNamed, kNamed + 60));
    ASSERT_NO_FATAL_FAILURE(saveAndDetach(volume));
  }
  // The first digest belongs to the initial save, the second to the save after renaming and
  // adding. Changing the names, the OIDs, the counts or the stored format changes them.
  const std::vector<std::string> golden = {"ffbd39f7be4f4c916c4a9803e331045a", "e17dfc3060f71e29472653c233e18910"};
  EXPECT_EQ(golden, digests);
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(KnowableTest, AFreshProcessFindsTheNamesOfAReattachedVolume) {
  const std::string path = file("named.j");
  {
    JtVolume* volume = attach("named.j");
    JtProtector<KnGeom> door = storedGeom(volume, 40);
    JtProtector<KnGeom> odd = storedGeom(volume, 41);
    JtProtector<KnMesh> mesh(new KnMesh);
    mesh->value = 42;
    ASSERT_TRUE(state_.intern(mesh->self(), volume));
    ASSERT_TRUE(door->name("door"));
    ASSERT_TRUE(odd->name("a$b"));
    // The mesh may also be called "door" in this scope, since its label is "KnMesh$door" and the
    // geometry's is "KnGeom$door".
    ASSERT_TRUE(mesh->name("door"));
    state_.flush();
    EXPECT_EQ(kb_.removeScope(volume), 0u);
    // The volume is flushed and detached before the child starts, so the child depends on what is
    // in the file.
    ASSERT_TRUE(state_.detatchVol(volume));
  }
  // The filter selects the test below, the variable gives it the path, and a result of 0 means
  // that the child run passed.
  EXPECT_EQ(JkitTesting::runTestsInChild("KnowableChild.*", {std::string(kChildVolume) + "=" + path}), 0);
  EXPECT_TRUE(log_.errors->lines.empty());
}

// Run by the test above in a child process: a fresh knowledge base with the light context alone, then the
// volume's names.
TEST(KnowableChild, TheNamesOfTheVolumeReadBack) {
  const char* path = getenv(kChildVolume);
  // In an ordinary run the variable is not set and the test skips itself, as its checks need a
  // fresh process and the parent's file.
  if (!path) GTEST_SKIP() << "run by the parent test only";
  JtKB& kb = JtKB::theKB();
  ASSERT_EQ(kb.scopeCount(), 1u);
  EXPECT_EQ(std::string(static_cast<JtKBContext&>(*kb.scope(0)).signature()), "lightKB");
  // No scope has "isa" yet: a concept's other connections are not taken for its type.
  JtProtector<JtKBScope> lightPin = kb.lightContext();
  JtOIDRef<JtConcept> lamp, colour, red;
  kb.internConcept("childLamp", lamp, lightPin);
  kb.internConcept("childColour", colour, lightPin);
  kb.internConcept("childRed", red, lightPin);
  // The lamp is linked to red through "childColour", which is not "isa", so queryType must give an
  // empty text and not "childRed".
  ASSERT_TRUE(kb.addConnection(lamp, colour, JtKBValue(red), false));
  EXPECT_EQ(std::string(kb.queryType(lamp)), "");
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = nullptr;
  ASSERT_EQ(state.attachVol(path, 0, 1, 0, &volume), 0u);
  ASSERT_EQ(kb.addScope(volume), 0u);
  EXPECT_EQ(kb.scopeCount(), 2u);
  {
    JtOIDRef<KnGeom> door, odd;
    KnGeom::findByName("door", door);
    // The parent gave the name "a$b". The child finds it in its stored form with the underscore.
    KnGeom::findByName("a_b", odd);
    ASSERT_TRUE(door.valid());
    ASSERT_TRUE(odd.valid());
    EXPECT_EQ(door->value, 40);
    EXPECT_EQ(odd->value, 41);
    EXPECT_EQ(std::string(odd->name()), "a_b");
    JtOIDRef<KnMesh> mesh;
    // The same name asked under the other class leads to the mesh with the value 42, so the class
    // part of the label was stored too.
    kb.queryObject("door", KnMesh::thisClassName(), mesh);
    ASSERT_TRUE(mesh.valid());
    EXPECT_EQ(mesh->value, 42);
    EXPECT_EQ(std::string(kb.queryType(namingConcept(mesh))), "KnMesh");
  }
  // Removing the scope leaves the light context alone again, and the volume is detached after
  // that, in the same order as in the parent.
  EXPECT_EQ(kb.removeScope(volume), 0u);
  EXPECT_EQ(kb.scopeCount(), 1u);
  state.detatchVol(volume);
}

}  // namespace
