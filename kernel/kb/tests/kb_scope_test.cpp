// Knowledge-base scopes: the "KBScope" root element and the restore of a scope (here and in a fresh
// process), the loader's error cases, concepts by label and their logged warnings, connections added and
// interned, inverses, removal, the standard concepts and aliases between the scopes of two volumes.
#include "jkkb/kb_scope.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../../store/tests/file_faults.h"
#include "jkit_testing/child_process.h"
#include "jkit_testing/config_environment.h"
#include "jkkb/concept.h"
#include "jkkb/kb_const_value.h"
#include "jkkb/kb_query.h"
#include "jkkb/kb_term.h"
#include "jkkb/kb_value.h"
#include "jkstore/class_descriptions.h"
#include "jkstore/generic_index.h"
#include "jkstore/oid_index.h"
#include "jkstore/oid_info.h"
#include "kb_scope_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

using KBScopeTest::kCreatable;
using KBScopeTest::labelOf;
using KBScopeTest::labels;
using StoreTest::LogCapture;

// Names the environment variable through which the parent test hands the path of its volume to the
// child process.
const char* const kChildVolume = "JKKB_TEST_SCOPE_VOLUME";

typedef std::vector<std::string> Labels;

// The constant belongs to no volume yet. It is interned when a scope takes it, or copied when it
// is added as the value of a connection.
JtOIDRef<JtKBConstValue> newConstant(int value) { return (new JtKBConstValue(value))->self(); }

// Walks the entries one by one. With a null relation it counts everything filed under the subject.
unsigned int countValues(JtKBScope& scope, const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation) {
  unsigned int count = 0;
  for (JtKBQuery query(scope.self(), subject, relation); query.valid(); query.next()) ++count;
  return count;
}

// What a reloaded volume must hold: "door" --"opens"--> "room" with its inverse, and the standard concepts.
void expectStoredKnowledge(JtVolume* volume) {
  // Shared by the parent and the child process. A failed ASSERT leaves just this function, so the
  // callers still go on to detach the volume.
  JtKBScopeLoader loader;
  ASSERT_EQ(loader.loadFrom(volume), 0u);
  EXPECT_NE(loader.kbPos(), 0u);
  ASSERT_TRUE(loader.kbRef().valid());
  EXPECT_EQ(volume->scope(), loader.kbRef());
  JtProtector<JtKBScope> scope(loader.kbRef().demand());
  ASSERT_TRUE(scope.valid());
  EXPECT_EQ(scope->vol(), volume);
  JtOIDRef<JtConcept> door, opens, room;
  scope->findConcept("door", door);
  scope->findConcept("opens", opens);
  scope->findConcept("room", room);
  ASSERT_TRUE(door.valid() && opens.valid() && room.valid());
  EXPECT_EQ(labels(JtKBQuery(scope->self(), door, opens)), Labels({"room"}));
  // An inverse is filed with the relation as its subject and the value as its key: door --opens-->
  // room is also found as opens --room--> door.
  EXPECT_EQ(labels(JtKBQuery(scope->self(), opens, room)), Labels({"door"}));
  // With false, stdCon() looks up and creates nothing. The writer asked for isaCon with true and
  // never for assetsCon, so finding "assets" here shows that one such call interns more than the
  // concept it names.
  EXPECT_TRUE(scope->stdCon(JtKBScope::assetsCon, false).valid());

  JtOIDRefBase width;
  // The object is asked for by the name it was given, "width$1", although the scope keeps it as
  // "width_1". In the label the "$" stands between type and name, giving "Measure$width_1", and
  // queryName() and queryType() split it there again.
  scope->queryObject("width$1", "Measure", width);
  JtProtector<JtKBConstValue> constant(JtOIDRef<JtKBConstValue>(width).demand());
  ASSERT_TRUE(constant.valid());
  EXPECT_EQ(constant->valueAsInt(), 80);
  JtOIDRef<JtConcept> name;
  scope->findConcept(width, name);
  EXPECT_EQ(labelOf(JtKBValue(name)), "Measure$width_1");
  EXPECT_EQ(std::string(JtKBScope::queryName(name)), "width_1");
  EXPECT_EQ(std::string(scope->queryType(name)), "Measure");
}

}  // namespace

class KBScopeTestF : public KBScopeTest::VolumeFixture {};

TEST_F(KBScopeTestF, ACreatedScopeIsRestoredWithItsKnowledgeHereAndInAFreshProcess) {
  JtVolume* volume = attach("kb.j");
  {
    // The inner block ends the protector's life before the volume is flushed and detached below.
    JtProtector<JtKBScope> scope = createScope(volume);
    ASSERT_TRUE(scope.valid());
    EXPECT_EQ(volume->scope(), scope->self());
    EXPECT_EQ(scope->vol(), volume);
    EXPECT_TRUE(scope->creatable());
    // The element holds the scope's OID with each word byte-reversed.
    DStream element;
    ASSERT_EQ(volume->vol().getRootElement(element, String("KBScope")), 0u);
    OID stored;
    ASSERT_EQ(element.get(stored), 0u);
    const OID& oid = scope->oid();
    // A word 0x01020304 is stored as 0x04030201. Comparing with the unswapped OID would fail, and
    // so would a loader that did not swap the words back.
    EXPECT_EQ(stored, OID(__builtin_bswap32(oid.machineNum()), __builtin_bswap32(oid.timeBits()),
                          __builtin_bswap32(oid.tickBits())));
    EXPECT_TRUE(element.eof());
    JtOIDRef<JtConcept> door = concept(*scope, "door");
    EXPECT_TRUE(door.isInterned());
    EXPECT_TRUE(scope->addConnection(door, concept(*scope, "opens"), JtKBValue(concept(*scope, "room")), true));
    // The result is not needed; the call is made so that the standard concepts are in the volume
    // when it is loaded again.
    scope->stdCon(JtKBScope::isaCon, true);
    const JtOIDRef<JtKBConstValue> width = newConstant(80);
    ASSERT_TRUE(scope->addConstant(width));
    EXPECT_TRUE(width.isInterned());
    EXPECT_TRUE(scope->addObject(width, "width$1", "Measure"));
    EXPECT_TRUE(scope->objectMap().isInterned());
  }
  // The flush and the detach come before the second attach, so that the knowledge checked next
  // comes from the stored volume and not from the scope object used above.
  state_.flush();
  ASSERT_TRUE(state_.detatchVol(volume));

  volume = attach("kb.j");
  expectStoredKnowledge(volume);
  // The volume is detached again before the child process attaches the same file.
  ASSERT_TRUE(state_.detatchVol(volume));

  // The filter selects the child test and the second argument sets its environment variable. A
  // result of 0 means that the child's checks passed, so a failure there also fails this test.
  EXPECT_EQ(JkitTesting::runTestsInChild("KBScopeChild.*", {std::string(kChildVolume) + "=" + file("kb.j")}),
            0);
  EXPECT_TRUE(log_.errors->lines.empty());
}

// Run by the test above in a child process.
TEST(KBScopeChild, TheVolumeWrittenByTheParentHoldsItsScope) {
  const char* path = getenv(kChildVolume);
  // In an ordinary run of the whole program the variable is not set and there is no volume to look
  // at, so the test skips itself instead of failing.
  if (!path) GTEST_SKIP() << "run by the parent test only";
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = nullptr;
  ASSERT_EQ(state.attachVol(path, 0, 1, 0, &volume), 0u);
  expectStoredKnowledge(volume);
  state.detatchVol(volume);
}

TEST_F(KBScopeTestF, TheDescriptionPlacesEveryMemberWhereTheCompilerDoes) {
  EXPECT_TRUE(JtClassDescriptions::theDescriptions().check(JtKBScope::description_));
  EXPECT_TRUE(log_.errors->lines.empty());
}

// A missing element is no error: the loader returns 0 and simply has no scope, which is why
// callers must look at kbRef() as well as at the result. An element that is present but unusable
// gives an error code and a log line.
TEST_F(KBScopeTestF, TheLoaderRefusesWhatItCannotUse) {
  struct Case {
    const char* name;
    // How the "KBScope" element is written: not at all, empty, naming an OID the volume lacks, or naming a
    // stored object that is not a scope.
    enum { kNone, kEmpty, kUnknownOID, kNotAScope } element;
    unsigned int result;
    bool logged;
  };
  const Case cases[] = {
      {"none", Case::kNone, 0u, false},
      {"empty", Case::kEmpty, 0x80040004u, true},
      {"unknown", Case::kUnknownOID, 0x80040004u, true},
      {"not a scope", Case::kNotAScope, 0x80040004u, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case captures its own log, so a message from an earlier case cannot satisfy a later
    // one.
    LogCapture log;
    JtVolume* volume = attach(std::string(c.name) + ".j");
    // A placeholder scope is set on the volume beforehand; without it, a loader that leaves the
    // volume's scope alone could not be told from one that sets it to null.
    const JtOIDRefBase previous = (new JtKBScope)->self();
    volume->scope(previous);
    DStream element;
    if (c.element == Case::kUnknownOID) {
      OID unknown;
      unknown.generate();
      // The words are not reversed here, as no object has to be found under this OID.
      element.put(unknown);
    }
    if (c.element == Case::kNotAScope) {
      // The index is interned so that the OID leads to a real stored object. It is written with
      // reversed words, as a scope's would be, so the refusal comes from the object's class and
      // not from a failed lookup.
      const JtOIDRefBase index = (new JtGenericIndex(10u))->self();
      ASSERT_TRUE(state_.intern(index, volume));
      const OID& oid = index.oid();
      element.put(OID(__builtin_bswap32(oid.machineNum()), __builtin_bswap32(oid.timeBits()),
                      __builtin_bswap32(oid.tickBits())));
    }
    if (c.element != Case::kNone) volume->vol().putRootElement(element, String("KBScope"), 15);
    JtKBScopeLoader loader;
    EXPECT_EQ(loader.loadFrom(volume), c.result);
    EXPECT_FALSE(loader.kbRef().valid());
    EXPECT_EQ(LogCapture::mentions(log.errors->lines, "Failed to restore KBScope"), c.logged);
    // Only an element with an OID records the (null) scope found.
    EXPECT_EQ(volume->scope() == previous, c.element == Case::kNone || c.element == Case::kEmpty);
    EXPECT_EQ(volume->scope().valid(), c.element == Case::kNone || c.element == Case::kEmpty);
    // Takes the placeholder off the volume again, in the cases where the loader left it there.
    volume->scope(JtOIDRefBase());
  }
}

TEST_F(KBScopeTestF, CreateNeedsACreatableVolumeAndWritesNothingElse) {
  attach("kb.j");
  // The first attach makes the file; after the flush and detach it is attached again in a way that
  // allows no new objects, so create() meets an existing volume that it may not write to.
  state_.flush();
  state_.detatchVol(state_.findVolume(1));
  JtVolume* readOnly = attach("kb.j", 1, 0);
  JtKBScopeLoader loader;
  EXPECT_FALSE(loader.create(readOnly));
  EXPECT_FALSE(loader.kbRef().valid());
  unsigned int size = 0;
  // A position of 0 means that the volume has no such element, so the refused create() left no
  // trace in the file.
  EXPECT_EQ(readOnly->vol().getRootPosition(String("KBScope"), size), 0u);
  EXPECT_FALSE(readOnly->scope().valid());
}

TEST_F(KBScopeTestF, CreateFailsWhenTheRootElementCannotBeWritten) {
  JtVolume* volume = attach("kb.j");
  FileFaults::Disk disk;
  // The fault is armed after the attach, so it hits a write made by create() and not one made
  // while attaching.
  disk.failWrite(1);
  JtKBScopeLoader loader;
  EXPECT_FALSE(loader.create(volume));
  // Proves that a write was really attempted. Without this check, a create() that gave up earlier
  // for another reason would pass as well.
  EXPECT_GE(disk.writeCount(), 1u);
  EXPECT_FALSE(loader.kbRef().valid());
  // A failed create() must not leave a half-made scope: the loader, the volume and the root
  // elements all look as they did before the call.
  EXPECT_FALSE(volume->scope().valid());
  unsigned int size = 0;
  EXPECT_EQ(volume->vol().getRootPosition(String("KBScope"), size), 0u);
}

TEST_F(KBScopeTestF, ConceptsAreFoundByLabelAndAnExistingLabelStoresNothing) {
  JtVolume* volume = attach("kb.j");
  JtProtector<JtKBScope> scope = createScope(volume);
  JtOIDRef<JtConcept> unnamed;
  // An empty label yields a usable concept that is not stored. The label index is not created for
  // it either; that happens with the first labelled concept below.
  scope->addConcept("", unnamed);
  EXPECT_TRUE(unnamed.valid());
  EXPECT_FALSE(unnamed.isInterned());
  EXPECT_FALSE(scope->labelIndex().valid());

  JtOIDRef<JtConcept> first, again, second, found;
  scope->addConcept("door", first);
  EXPECT_TRUE(scope->labelIndex().valid());
  EXPECT_TRUE(scope->labelIndex().isInterned());
  EXPECT_TRUE(first.isInterned());
  EXPECT_EQ(first.oid().space(), 13u);
  // internConcept() returns the existing concept without a warning, while addConcept() treats the
  // same label as a conflict.
  scope->internConcept("door", again);
  EXPECT_EQ(again, first);
  EXPECT_TRUE(log_.warnings->lines.empty());

  // The caller gets a new concept and not the existing one, but it stays outside the volume. A
  // valid reference from addConcept() is therefore no proof that the concept was stored;
  // isInterned() tells.
  scope->addConcept("door", second);
  ASSERT_TRUE(second.valid());
  EXPECT_NE(second, first);
  EXPECT_TRUE(LogCapture::mentions(log_.warnings->lines, "addConcept, label exists: door"));
  EXPECT_FALSE(second.isInterned());
  EXPECT_EQ(volume->index()->find(second.oid()), nullptr);
  scope->findConcept("door", found);
  EXPECT_EQ(found, first);
  scope->findConcept("window", found);
  EXPECT_FALSE(found.valid());

  // The refused concept has no label entry to remove.
  scope->removeConcept(second);
  EXPECT_TRUE(LogCapture::mentions(log_.warnings->lines, "removeConcept, unable to remove label door"));
  scope->findConcept("door", found);
  EXPECT_EQ(found, first);
  EXPECT_TRUE(log_.errors->lines.empty());

  // The volume refuses a second object with an OID it holds.
  JtOIDRef<JtConcept> refused;
  // The label is free but the OID is taken, so interning fails. Unlike with a duplicate label, the
  // reference comes back null, and "gate" must not remain in the label index pointing to a concept
  // that was never stored.
  scope->addConcept(new JtConcept("gate", first.oid()), refused);
  EXPECT_FALSE(refused.valid());
  EXPECT_TRUE(LogCapture::mentions(log_.errors->lines,
                                   "KBScope, intern failure for " + std::string(first.oid().asText())));
  scope->findConcept("gate", found);
  EXPECT_FALSE(found.valid());
}

TEST_F(KBScopeTestF, RenamingKeepsOneLabelPerConcept) {
  JtProtector<JtKBScope> scope = createScope(attach("kb.j"));
  JtOIDRef<JtConcept> door = concept(*scope, "door");
  concept(*scope, "gate");
  // A label used by another concept is refused, and so are an empty and a null one. The successful
  // rename afterwards also drops the old label, so the concept is found under "portal" and no
  // longer under "door".
  EXPECT_FALSE(scope->renameConcept(door, "gate"));
  EXPECT_FALSE(scope->renameConcept(door, ""));
  EXPECT_FALSE(scope->renameConcept(door, nullptr));
  EXPECT_TRUE(scope->renameConcept(door, "portal"));
  JtOIDRef<JtConcept> found;
  scope->findConcept("door", found);
  EXPECT_FALSE(found.valid());
  scope->findConcept("portal", found);
  EXPECT_EQ(found, door);
  EXPECT_EQ(labelOf(JtKBValue(door)), "portal");
}

TEST_F(KBScopeTestF, StandardConceptsAreLookedUpUntilInterned) {
  JtProtector<JtKBScope> scope = createScope(attach("kb.j"));
  EXPECT_FALSE(scope->stdCon(JtKBScope::assetsCon, false).valid());
  // A plain concept that happens to have the label of a standard one is accepted as that standard
  // concept, without any call that interns them.
  JtOIDRef<JtConcept> assets = concept(*scope, "assets");
  EXPECT_EQ(scope->stdCon(JtKBScope::assetsCon, false), assets);
  JtOIDRef<JtConcept> found;
  scope->findConcept("isa", found);
  EXPECT_FALSE(found.valid());
  const JtOIDRef<JtConcept> isa = scope->stdCon(JtKBScope::isaCon, true);
  scope->findConcept("isa", found);
  EXPECT_TRUE(isa.valid());
  EXPECT_EQ(found, isa);
  // Interning the standard concepts keeps the "assets" made by hand instead of adding a second
  // one.
  EXPECT_EQ(scope->stdCon(JtKBScope::assetsCon, true), assets);
}

// addConnection() stores a fresh copy of a constant on each call, so equal numbers can stand side
// by side. internConnection() compares by value first and refuses an equal one.
TEST_F(KBScopeTestF, AddedConstantsAreCopiedEachTimeAndInternedOnesNeverDuplicate) {
  JtVolume* volume = attach("kb.j");
  JtProtector<JtKBScope> scope = createScope(volume);
  JtOIDRef<JtConcept> door = concept(*scope, "door");
  JtOIDRef<JtConcept> width = concept(*scope, "width");
  EXPECT_TRUE(scope->addConnection(door, width, JtKBValue(newConstant(80)), false));
  EXPECT_TRUE(scope->addConnection(door, width, JtKBValue(newConstant(80)), false));
  EXPECT_EQ(countValues(*scope, door, width), 2u);
  std::vector<OID> held;
  for (JtKBQuery query(scope->self(), door, width); query.valid(); query.next()) {
    JtProtector<JtKBConstValue> constant(query.current().ifConstant().demand());
    ASSERT_TRUE(constant.valid());
    EXPECT_EQ(constant->valueAsInt(), 80);
    EXPECT_TRUE(query.current().ref().isInterned());
    held.push_back(query.currentOID());
  }
  ASSERT_EQ(held.size(), 2u);
  // Both entries read 80 but have different OIDs, which is what lets the tree hold them as two
  // entries.
  EXPECT_NE(held[0], held[1]);

  // 80 is already there and is refused; 90 is new and brings the count from 2 to 3.
  EXPECT_FALSE(scope->internConnection(door, width, JtKBValue(newConstant(80)), false));
  EXPECT_TRUE(scope->internConnection(door, width, JtKBValue(newConstant(90)), false));
  EXPECT_EQ(countValues(*scope, door, width), 3u);
  EXPECT_FALSE(scope->internConnection(door, width, JtKBValue(), false));
  EXPECT_FALSE(scope->addConnection(door, width, JtKBValue(), false));

  // The same concept value: added once through either operation.
  JtOIDRef<JtConcept> room = concept(*scope, "room");
  JtOIDRef<JtConcept> opens = concept(*scope, "opens");
  EXPECT_TRUE(scope->internConnection(door, opens, JtKBValue(room), false));
  EXPECT_FALSE(scope->internConnection(door, opens, JtKBValue(room), false));
  // A concept is not copied the way a constant is. The second add would file the same OID under
  // the same relation again, so it is refused as well.
  EXPECT_FALSE(scope->addConnection(door, opens, JtKBValue(room), false));
  EXPECT_EQ(countValues(*scope, door, opens), 1u);

  // A complete subject accepts no further values through either operation, while the ones it has
  // can still be queried.
  JtProtector<JtConcept>(door.demand())->complete(true);
  EXPECT_FALSE(scope->addConnection(door, opens, JtKBValue(concept(*scope, "hall")), false));
  EXPECT_FALSE(scope->internConnection(door, opens, JtKBValue(concept(*scope, "hall")), false));
  EXPECT_EQ(countValues(*scope, door, opens), 1u);
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(KBScopeTestF, InversesAreAddedAndRemovedWithTheirConnections) {
  JtProtector<JtKBScope> scope = createScope(attach("kb.j"));
  JtOIDRef<JtConcept> isa = concept(*scope, "isa");
  JtOIDRef<JtConcept> door = concept(*scope, "door");
  JtOIDRef<JtConcept> gate = concept(*scope, "gate");
  JtOIDRef<JtConcept> thing = concept(*scope, "thing");
  JtOIDRef<JtConcept> portal = concept(*scope, "portal");
  ASSERT_TRUE(scope->addConnection(door, isa, JtKBValue(thing), true));
  ASSERT_TRUE(scope->addConnection(door, isa, JtKBValue(portal), true));
  ASSERT_TRUE(scope->addConnection(gate, isa, JtKBValue(thing), true));
  // The inverses of two subjects meet under one key: isa --thing--> holds both door and gate.
  EXPECT_EQ(countValues(*scope, isa, thing), 2u);

  // With a value: that entry and its inverse only.
  EXPECT_TRUE(scope->removeConnection(door, isa, thing.oid(), true));
  EXPECT_EQ(labels(JtKBQuery(scope->self(), door, isa)), Labels({"portal"}));
  EXPECT_EQ(labels(JtKBQuery(scope->self(), isa, thing)), Labels({"gate"}));
  EXPECT_EQ(labels(JtKBQuery(scope->self(), isa, portal)), Labels({"door"}));
  EXPECT_FALSE(scope->removeConnection(door, isa, thing.oid(), true));

  // Without a value: every value of the relation; the three-argument form leaves the inverse.
  ASSERT_TRUE(scope->addConnection(door, isa, JtKBValue(thing), true));
  // A null OID stands for all values of the relation. Both values of door go, but without the
  // fourth argument their inverses stay: isa --thing--> still lists door and gate, and isa
  // --portal--> still lists door.
  EXPECT_TRUE(scope->removeConnection(door, isa, OID::nullOID()));
  EXPECT_EQ(countValues(*scope, door, isa), 0u);
  EXPECT_EQ(countValues(*scope, isa, thing), 2u);
  EXPECT_EQ(countValues(*scope, isa, portal), 1u);
  // With the inverse included, gate disappears from isa --thing-->. The count falls from 2 to 1,
  // and the one left is the entry for door that the previous call did not touch.
  EXPECT_TRUE(scope->removeConnection(gate, isa, OID::nullOID(), true));
  EXPECT_EQ(countValues(*scope, isa, thing), 1u);
  // Nothing is left to remove, which is reported as false and not as a success.
  EXPECT_FALSE(scope->removeConnection(gate, isa, OID::nullOID(), true));
}

TEST_F(KBScopeTestF, RemovingAConceptRemovesEveryEntryThatUsesIt) {
  JtProtector<JtKBScope> scope = createScope(attach("kb.j"));
  JtOIDRef<JtConcept> door = concept(*scope, "door");
  JtOIDRef<JtConcept> opens = concept(*scope, "opens");
  JtOIDRef<JtConcept> room = concept(*scope, "room");
  JtOIDRef<JtConcept> hall = concept(*scope, "hall");
  JtOIDRef<JtConcept> key = concept(*scope, "key");
  JtOIDRef<JtConcept> fits = concept(*scope, "fits");
  // door as subject (with inverse), as a value without inverse, and as a relation.
  ASSERT_TRUE(scope->addConnection(door, opens, JtKBValue(room), true));
  // Without an inverse, nothing in door's own tree leads to this entry, yet the removal has to
  // find it.
  ASSERT_TRUE(scope->addConnection(key, fits, JtKBValue(door), false));
  ASSERT_TRUE(scope->addConnection(hall, door, JtKBValue(room), false));
  ASSERT_TRUE(scope->addConnection(key, fits, JtKBValue(hall), false));
  // The OID and the top of door's tree are taken before the removal, because afterwards the
  // concept is no longer in the volume. The top is checked separately: the tree must go too, not
  // just the concept that owned it.
  const OID doorOID = door.oid();
  const JtOIDRefBase doorTop = JtProtector<JtConcept>(door.demand())->top();
  ASSERT_TRUE(doorTop.isInterned());

  scope->removeConcept(door);
  EXPECT_FALSE(doorTop.isInterned());
  JtOIDRef<JtConcept> found;
  scope->findConcept("door", found);
  EXPECT_FALSE(found.valid());
  EXPECT_FALSE(door.isInterned());
  // The one entry under "opens" as a subject was the inverse naming door, and the one entry of
  // "hall" used door as its relation, so both subjects end up empty.
  EXPECT_EQ(countValues(*scope, opens, JtOIDRef<JtConcept>()), 0u);
  EXPECT_EQ(countValues(*scope, hall, JtOIDRef<JtConcept>()), 0u);
  std::vector<OID> left;
  // Of the two values under key --fits-->, door is gone and hall remains, so the removal does not
  // clear the whole relation.
  for (JtKBQuery query(scope->self(), key, fits); query.valid(); query.next()) left.push_back(query.currentOID());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0], hall.oid());
  EXPECT_NE(left[0], doorOID);
  EXPECT_TRUE(log_.warnings->lines.empty());
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(KBScopeTestF, ARemovedConceptWithAConstantKeyIsRemovedAfterAWarning) {
  JtProtector<JtKBScope> scope = createScope(attach("kb.j"));
  JtOIDRef<JtConcept> door = concept(*scope, "door");
  JtOIDRef<JtConcept> width = concept(*scope, "width");
  // The inverse of width --door--> 80 files the constant as a key of door's tree.
  ASSERT_TRUE(scope->addConnection(width, door, JtKBValue(newConstant(80)), true));
  EXPECT_EQ(countValues(*scope, door, JtOIDRef<JtConcept>()), 1u);
  // The constant key causes a warning but does not stop the removal: the label goes, and so does
  // the entry of "width" that used door as its relation.
  scope->removeConcept(door);
  EXPECT_TRUE(LogCapture::mentions(log_.warnings->lines, "Don't know how to remove term facts."));
  JtOIDRef<JtConcept> found;
  scope->findConcept("door", found);
  EXPECT_FALSE(found.valid());
  EXPECT_EQ(countValues(*scope, width, JtOIDRef<JtConcept>()), 0u);
}

// alias() only looks up, while internAlias() creates the local concept when there is none. A
// concept of the scope's own volume is its own alias.
TEST_F(KBScopeTestF, AliasesMapConceptsOfAnotherVolumeByLabel) {
  JtProtector<JtKBScope> here = createScope(attach("here.j"));
  JtProtector<JtKBScope> there = createScope(attach("there.j"));
  JtOIDRef<JtConcept> door = concept(*here, "door");
  JtOIDRef<JtConcept> opens = concept(*here, "opens");
  JtOIDRef<JtConcept> room = concept(*here, "room");
  EXPECT_EQ(here->alias(door), door);
  EXPECT_FALSE(there->alias(door).valid());
  EXPECT_FALSE(there->alias(JtOIDRef<JtConcept>()).valid());

  const JtOIDRef<JtConcept> local = there->internAlias(door);
  ASSERT_TRUE(local.valid());
  // The alias takes over the OID of the original, but the two references differ. To tell which
  // volume a concept belongs to, compare the references and not the OIDs.
  EXPECT_NE(local, door);
  EXPECT_EQ(local.oid(), door.oid());
  EXPECT_EQ(labelOf(JtKBValue(local)), "door");
  EXPECT_EQ(there->alias(door), local);
  EXPECT_EQ(there->internAlias(door), local);
  EXPECT_EQ(there->aliasValue(JtKBValue(door)).ref(), local);

  // A connection added through the other volume's concepts lands on this volume's aliases.
  EXPECT_TRUE(there->addConnection(door, opens, JtKBValue(room), true));
  EXPECT_EQ(countValues(*here, door, opens), 0u);
  // Queries map their subject and relation in the same way, so the concepts of the other volume
  // can be passed directly.
  EXPECT_EQ(labels(JtKBQuery(there->self(), door, opens)), Labels({"room"}));
  JtOIDRef<JtConcept> thereRoom;
  there->findConcept("room", thereRoom);
  ASSERT_TRUE(thereRoom.valid());
  EXPECT_NE(thereRoom, room);
  JtKBQuery query(there->self(), local, JtOIDRef<JtConcept>());
  ASSERT_TRUE(query.valid());
  EXPECT_EQ(query.current().ref(), thereRoom);
  EXPECT_EQ(labels(JtKBQuery(there->self(), opens, room)), Labels({"door"}));
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(KBScopeTestF, ObjectsAreNamedOncePerScopeAndTheirNamesRemoved) {
  JtProtector<JtKBScope> scope = createScope(attach("kb.j"));
  const JtOIDRef<JtKBConstValue> first = newConstant(1);
  const JtOIDRef<JtKBConstValue> second = newConstant(2);
  ASSERT_TRUE(scope->addConstant(first));
  ASSERT_TRUE(scope->addConstant(second));
  // Interning constants does not create the object map; that waits until an object is first given
  // a name.
  EXPECT_FALSE(scope->objectMap().valid());
  EXPECT_TRUE(scope->addObject(first, "one", "Number"));
  // The name is taken within its type, so the second constant is refused and can still be named
  // "two" afterwards.
  EXPECT_FALSE(scope->addObject(second, "one", "Number"));
  EXPECT_TRUE(scope->addObject(second, "two", "Number"));
  EXPECT_EQ(labels(scope->queryType("Number")).size(), 2u);
  EXPECT_FALSE(scope->queryType("Letter").valid());

  JtOIDRef<JtConcept> name;
  scope->findConcept(first, name);
  ASSERT_TRUE(name.valid());
  // The map is kept one to one: an object that has a name takes no second one, and a name in use
  // takes no second object.
  EXPECT_FALSE(scope->addToObjectMap(first, concept(*scope, "spare")));
  EXPECT_FALSE(scope->addToObjectMap(newConstant(3), name));

  // Removes the link in both directions together with the label "Number$one" and its place under
  // the type. The reference held in name outlives this, but leads to no object any more.
  scope->removeObject(first);
  JtOIDRef<JtConcept> gone;
  scope->findConcept(first, gone);
  EXPECT_FALSE(gone.valid());
  scope->findConcept("Number$one", gone);
  EXPECT_FALSE(gone.valid());
  JtOIDRefBase object;
  scope->queryObject(name, object);
  EXPECT_FALSE(object.valid());
  scope->queryObject("two", "Number", object);
  EXPECT_EQ(object, second);
  EXPECT_EQ(labels(scope->queryType("Number")), Labels({"Number$two"}));
  EXPECT_TRUE(log_.warnings->lines.empty());
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(KBScopeTestF, ATermFromOutsideTheVolumeIsCopiedInAndFiledUnderItsClass) {
  JtVolume* volume = attach("kb.j");
  JtProtector<JtKBScope> scope = createScope(volume);
  JtOIDRef<JtConcept> door = concept(*scope, "door");
  JtOIDRef<JtConcept> formula = concept(*scope, "formula");
  // The term has not been interned, so the scope must store a copy of its own: the text is the
  // same, the OID is not.
  const JtOIDRef<JtKBTerm> term = (new JtKBTerm("speed * 2"))->self();
  ASSERT_TRUE(JtKBValue(term).isTerm());
  ASSERT_TRUE(scope->addConnection(door, formula, JtKBValue(term), false));

  JtKBQuery query(scope->self(), door, formula);
  ASSERT_TRUE(query.valid());
  const JtKBValue held = query.current();
  EXPECT_TRUE(held.isTerm());
  EXPECT_NE(held.oid(), term.oid());
  EXPECT_TRUE(held.ref().isInterned());
  EXPECT_EQ(std::string(held.asString()), std::string(JtKBValue(term).asString()));
  JtOIDRef<JtConcept> termClass;
  scope->findConcept("JtKBTerm", termClass);
  ASSERT_TRUE(termClass.valid());
  std::vector<OID> filed;
  // Filing uses the inverse order: isa is the subject, the concept named after the class is the
  // key and the term is the value. The list must hold the copy alone and not the term passed in.
  for (JtKBQuery isa(scope->self(), scope->stdCon(JtKBScope::isaCon, false), termClass); isa.valid(); isa.next()) {
    filed.push_back(isa.currentOID());
  }
  EXPECT_EQ(filed, std::vector<OID>({held.oid()}));
  // A term of the volume is used as it is.
  ASSERT_TRUE(scope->addConnection(formula, door, held, false));
  JtKBQuery again(scope->self(), formula, door);
  ASSERT_TRUE(again.valid());
  EXPECT_EQ(again.currentOID(), held.oid());
  EXPECT_TRUE(log_.errors->lines.empty());
}
