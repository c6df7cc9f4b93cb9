// The knowledge base as a whole: the light context and the finder of resident concepts, the write scope as
// scopes come and go (a stored scope is restored, never written over), contexts in front of the light one,
// lookups of objects and types over every scope, descendants over "isa" cycles, renaming rules, connection
// removal results, the stop at a complete subject, and relocation between volumes.
#include "jkkb/kb.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "jkkb/concept.h"
#include "jkkb/kb_const_value.h"
#include "jkkb/kb_context.h"
#include "jkkb/kb_query.h"
#include "jkkb/kb_value.h"
#include "jkstore/store_state.h"
#include "kb_naming_support.h"

namespace {

using KBNamingTest::inScope;
using KBNamingTest::labelOf;

// A set, because the order in which a query gives its values is not what these tests check. It
// also swallows duplicates, so use something else where a value found twice has to show.
typedef std::set<std::string> LabelSet;

class KBTest : public KBNamingTest::KBFixture {
 protected:
  KBTest() : lightPin_(kb_.lightContext()), isa_(light().stdCon(JtKBScope::isaCon, true)) {}

  // The label is used as it stands, and interning a known label gives the concept that already has
  // it. Each test therefore starts its labels with a word of its own, such as "desc" or "rem".
  JtOIDRef<JtConcept> lightConcept(const char* label) {
    JtOIDRef<JtConcept> out;
    kb_.internConcept(label, out, lightPin_);
    EXPECT_TRUE(out.valid()) << label;
    return out;
  }

  // Unlike lightConcept this adds the concept to the scope it is given, which the tests of
  // renaming and relocation use to place concepts on a volume.
  JtOIDRef<JtConcept> conceptIn(JtProtector<JtKBScope>& scope, const char* label) {
    JtOIDRef<JtConcept> out;
    kb_.addConcept(label, out, scope);
    EXPECT_TRUE(out.valid()) << label;
    return out;
  }

  // `instance` isa `type`, with the inverse entry.
  void connectIsa(const JtOIDRef<JtConcept>& instance, const JtOIDRef<JtConcept>& type) {
    EXPECT_TRUE(kb_.addConnection(instance, isa_, JtKBValue(type), true));
  }

  LabelSet labelsOf(JtKBQuery query) {
    LabelSet found;
    for (; query.valid(); query.next()) found.insert(labelOf(query.current().ifConcept()));
    return found;
  }

  // Holds the light context for the whole test and serves as the scope that lightConcept interns
  // into.
  JtProtector<JtKBScope> lightPin_;
  JtOIDRef<JtConcept> isa_;
};

TEST_F(KBTest, TheLightContextComesFirstAndTheFinderGivesItsCompleteConcepts) {
  ASSERT_GE(kb_.scopeCount(), 1u);
  EXPECT_EQ(kb_.scope(0), kb_.lightContext());
  EXPECT_EQ(std::string(static_cast<JtKBContext&>(light()).signature()), "lightKB");
  JtStoreState& state = JtStoreState::theStoreState();
  ASSERT_NE(state.oidFinder(), nullptr);

  const JtOIDRef<JtConcept> complete = lightConcept("finderComplete");
  const JtOIDRef<JtConcept> partial = lightConcept("finderPartial");
  complete->complete(true);
  JtOIDRefBase found;
  state.queryResidentObject(complete.oid(), found);
  EXPECT_EQ(found, complete);
  // found still holds the complete concept from the query before, so the null afterwards also
  // shows that a failed query clears its output.
  state.queryResidentObject(partial.oid(), found);
  EXPECT_FALSE(found.valid());
  // The finder looks for concepts. The context is in memory too, but asking for its OID gives
  // nothing.
  EXPECT_FALSE(state.oidFinder()(kb_.lightContext()->oid()).valid());
}

TEST_F(KBTest, TheWriteScopeFollowsTheScopesAndAStoredScopeIsRestored) {
  JtVolume* a = attach("a.j");
  JtVolume* b = attach("b.j");
  JtKBScopeLoader loaderA, loaderB;
  // Both scopes are created on their volumes first; the knowledge base takes them in with addScope
  // afterwards, so the count still starts from scopesBefore_.
  ASSERT_TRUE(loaderA.create(a));
  ASSERT_TRUE(loaderB.create(b));
  const OID scopeA = loaderA.kbRef().oid();
  ASSERT_EQ(kb_.addScope(a), 0u);
  EXPECT_EQ(kb_.scopeCount(), scopesBefore_ + 1);
  EXPECT_EQ(kb_.defaultWriteScope()->oid(), scopeA);
  ASSERT_EQ(kb_.addScope(b), 0u);
  // Adding a scope that is already there does not list it twice, but it makes it the write scope
  // again: after a, b, a the count has grown by two and a is the default.
  ASSERT_EQ(kb_.addScope(a), 0u);
  EXPECT_EQ(kb_.scopeCount(), scopesBefore_ + 2);
  EXPECT_EQ(kb_.defaultWriteScope()->oid(), scopeA);

  JtOIDRef<JtConcept> marker;
  // With an empty scope the concept goes to the default write scope, which is a at this point. The
  // marker later leads the way back to that volume.
  JtProtector<JtKBScope> none;
  kb_.addConcept("writtenToA", marker, none);
  ASSERT_TRUE(marker.valid());
  EXPECT_EQ(state_.findVolume(marker), a);

  // Removing the write scope as an object picks another one, as removing it by its volume does.
  JtProtector<JtKBScope> pinA(a->scope().demand());
  EXPECT_EQ(kb_.removeScope(pinA), 0u);
  EXPECT_EQ(kb_.defaultWriteScope()->oid(), loaderB.kbRef().oid());
  EXPECT_EQ(kb_.removeScope(pinA), JtKB::kFailure);
  // Lets go of the pin before the scope is removed by its volume. That call still succeeds
  // although the object was already taken off the list, because the volume still had its scope;
  // after it the volume has none.
  pinA.invalidate();
  EXPECT_EQ(kb_.removeScope(a), 0u);
  EXPECT_FALSE(a->scope().valid());
  EXPECT_EQ(kb_.removeScope(a), JtKB::kFailure);

  // Removed stored scopes do not come back on their own; a write to a restores a's scope, never a new one.
  EXPECT_EQ(kb_.removeScope(b), 0u);
  // With no stored scope left, the light context takes over as the place to write.
  EXPECT_EQ(kb_.defaultWriteScope(), kb_.lightContext());
  EXPECT_EQ(kb_.scopeCount(), scopesBefore_);
  JtProtector<JtKBScope> restored = kb_.writeScope(&marker);
  ASSERT_TRUE(restored.valid());
  // The same OID and the marker found by its label prove that the stored scope was read back. A
  // newly created one would have neither.
  EXPECT_EQ(restored->oid(), scopeA);
  EXPECT_EQ(restored->vol(), a);
  EXPECT_EQ(inScope(*restored, "writtenToA"), marker);
  EXPECT_EQ(kb_.scopeCount(), scopesBefore_ + 1);
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(KBTest, AContextInFrontDoesNotTakeTheLightContextsPlace) {
  JtProtector<JtKBScope> front(new JtKBContext);
  ASSERT_EQ(kb_.addScope(front), 0u);
  EXPECT_EQ(kb_.addScope(front), JtKB::kFailure);
  // A context is added in front of the others, so the light context moves to index 1. Code that
  // wants it should ask lightContext() and not take scope(0).
  EXPECT_EQ(kb_.scope(0), front);
  EXPECT_EQ(kb_.writeScope(nullptr), kb_.lightContext());
  EXPECT_EQ(kb_.lightContext(), kb_.scope(1));

  JtOIDRef<JtKBConstValue> lamp = (new JtKBConstValue(1))->self();
  ASSERT_TRUE(kb_.addObject(lamp, "frontLamp", "TestLamp"));
  // addObject names the object with a concept labelled by type, a dollar sign and name. It goes
  // into the light context although the front context comes earlier in the order.
  EXPECT_TRUE(inScope(light(), "TestLamp$frontLamp").valid());
  EXPECT_FALSE(inScope(*front, "TestLamp$frontLamp").valid());
  const JtOIDRef<JtConcept> s = lightConcept("frontSubject");
  const JtOIDRef<JtConcept> r = lightConcept("frontRelation");
  EXPECT_TRUE(kb_.addConnection(s, r, JtKBValue(r), false));
  EXPECT_TRUE(kb_.queryConnection(s, r, JtKBValue(r)));

  // The front context knows the subject itself: once it is complete, the light context is not asked.
  EXPECT_TRUE(front->internValue(JtKBValue(s)));
  // Knowing the subject is not enough to end the search: while it is incomplete the light context
  // is still asked and has the connection. The front context holds none, so the answer turns to
  // false once the subject is complete.
  EXPECT_TRUE(kb_.queryConnection(s, r, JtKBValue(r)));
  s->complete(true);
  EXPECT_FALSE(kb_.queryConnection(s, r, JtKBValue(r)));
  s->complete(false);

  JtProtector<JtKBScope> lightScope = kb_.lightContext();
  // The light context cannot be removed, even while another context stands before it.
  EXPECT_EQ(kb_.removeScope(lightScope), JtKB::kFailure);
  EXPECT_EQ(kb_.removeScope(front), 0u);
  EXPECT_EQ(kb_.removeScope(front), JtKB::kFailure);
  EXPECT_EQ(kb_.scope(0), kb_.lightContext());
  kb_.removeObject(lamp);
}

TEST_F(KBTest, ObjectsAndTypesAreFoundOverTheWholeKnowledgeBase) {
  JtOIDRef<JtKBConstValue> lamp = (new JtKBConstValue(2))->self();
  JtOIDRef<JtKBConstValue> other = (new JtKBConstValue(3))->self();
  ASSERT_TRUE(kb_.addObject(lamp, "lookupLamp", "LookupLamp"));
  ASSERT_TRUE(kb_.addObject(other, "lookupOther", "LookupLamp"));
  JtOIDRefBase found;
  kb_.queryObject("lookupLamp", "LookupLamp", found);
  EXPECT_EQ(found, lamp);
  // found held the lamp from the call before; a name that is not known sets it to null.
  kb_.queryObject("lookupNone", "LookupLamp", found);
  EXPECT_FALSE(found.valid());
  EXPECT_EQ(std::string(kb_.queryObjectName(lamp)), "lookupLamp");

  JtOIDRef<JtConcept> naming;
  // Goes from the object to the concept that names it, and the next call goes back from that
  // concept to the object.
  kb_.findConcept(lamp, naming);
  kb_.queryObject(naming, found);
  EXPECT_EQ(found, lamp);
  kb_.queryObject(JtOIDRef<JtConcept>(), found);
  EXPECT_FALSE(found.valid());
  EXPECT_EQ(std::string(kb_.queryType(naming)), "LookupLamp");
  // A concept without a type gives empty text and not a null pointer, so a std::string can be made
  // from the result directly.
  EXPECT_EQ(std::string(kb_.queryType(lightConcept("lookupUntyped"))), "");
  EXPECT_EQ(labelsOf(kb_.queryType("LookupLamp")), LabelSet({"LookupLamp$lookupLamp", "LookupLamp$lookupOther"}));
  EXPECT_FALSE(kb_.queryType("LookupMissingClass").valid());
  // Removing the objects also takes them out of their type, which the last query checks, and it
  // leaves nothing of them for later tests in the shared light context.
  kb_.removeObject(lamp);
  kb_.removeObject(other);
  EXPECT_FALSE(kb_.queryType("LookupLamp").valid());
}

TEST_F(KBTest, DescendantsComeBreadthFirstAndOnceOverCycles) {
  const JtOIDRef<JtConcept> animal = lightConcept("descAnimal");
  const JtOIDRef<JtConcept> dog = lightConcept("descDog");
  const JtOIDRef<JtConcept> cat = lightConcept("descCat");
  const JtOIDRef<JtConcept> puppy = lightConcept("descPuppy");
  const JtOIDRef<JtConcept> alone = lightConcept("descAlone");
  connectIsa(dog, animal);
  connectIsa(cat, animal);
  connectIsa(puppy, dog);
  EXPECT_TRUE(JtConcept::isa(puppy, animal));
  EXPECT_FALSE(JtConcept::isa(cat, dog));
  EXPECT_FALSE(JtConcept::isa(dog, JtOIDRef<JtConcept>()));

  // Makes a ring: puppy isa dog, dog isa animal, animal isa puppy. The walk down from animal comes
  // round to animal again and must not list it twice.
  connectIsa(animal, puppy);
  Utils::Vector<JtOIDRef<JtConcept>> below;
  kb_.descendants(animal, below);
  ASSERT_EQ(below.count(), 4u);
  EXPECT_EQ(below[0], animal);
  // Dog and cat are both one step below animal and may come in either order. Puppy is two steps
  // below, so it has to be last.
  EXPECT_EQ(LabelSet({labelOf(below[1]), labelOf(below[2])}), LabelSet({"descDog", "descCat"}));
  EXPECT_EQ(below[3], puppy);

  Utils::Vector<JtOIDRef<JtConcept>> single;
  kb_.descendants(alone, single);
  // The starting concept is part of its own result, so a concept with nothing below it gives one
  // entry and not none.
  ASSERT_EQ(single.count(), 1u);
  EXPECT_EQ(single[0], alone);
}

TEST_F(KBTest, RenamingFollowsTheLabelsOfEveryScope) {
  JtVolume* volume = attach("rename.j");
  JtProtector<JtKBScope> scope = kb_.scopeForVolume(volume);
  ASSERT_TRUE(scope.valid());
  const JtOIDRef<JtConcept> a = conceptIn(scope, "renA");
  conceptIn(scope, "renB");
  const JtOIDRef<JtConcept> inMemory = lightConcept("renLight");

  // Refused before any scope is changed: an empty label, a null label and a null concept. Renaming
  // to the label the concept already has counts as done.
  EXPECT_FALSE(kb_.renameConcept(a, ""));
  EXPECT_FALSE(kb_.renameConcept(a, nullptr));
  EXPECT_FALSE(kb_.renameConcept(JtOIDRef<JtConcept>(), "renX"));
  EXPECT_TRUE(kb_.renameConcept(a, "renA"));
  EXPECT_FALSE(kb_.renameConcept(a, "renB"));
  // The label is taken in the light context while the concept lives on the volume. A label has to
  // be free in the other scopes as well, not just in the concept's own.
  EXPECT_FALSE(kb_.renameConcept(a, "renLight"));
  EXPECT_TRUE(kb_.renameConcept(a, "renC"));
  EXPECT_EQ(labelOf(a), "renC");
  // The scope's lookup has to follow the new label: the old one must find nothing and the new one
  // the same concept.
  EXPECT_FALSE(inScope(*scope, "renA").valid());
  EXPECT_EQ(inScope(*scope, "renC"), a);
  // The light context does not relabel.
  EXPECT_FALSE(kb_.renameConcept(inMemory, "renFresh"));
  EXPECT_EQ(labelOf(inMemory), "renLight");
}

TEST_F(KBTest, RemovingAConnectionTellsWhetherOneWasRemoved) {
  const JtOIDRef<JtConcept> s = lightConcept("remSubject");
  const JtOIDRef<JtConcept> r = lightConcept("remRelation");
  const JtOIDRef<JtConcept> v = lightConcept("remValue");
  EXPECT_FALSE(kb_.removeConnection(s, r, JtKBValue(v), true));
  ASSERT_TRUE(kb_.addConnection(s, r, JtKBValue(v), true));
  EXPECT_TRUE(kb_.queryConnection(s, r, JtKBValue(v)));
  EXPECT_TRUE(kb_.removeConnection(s, r, JtKBValue(v), true));
  EXPECT_FALSE(kb_.queryConnection(s, r, JtKBValue(v)));
  // The inverse entry, stored under the relation and the value with the subject as its value, has
  // to go together with the forward one.
  EXPECT_FALSE(kb_.queryConnection(r, v, JtKBValue(s)));
  EXPECT_FALSE(kb_.removeConnection(s, r, JtKBValue(v), true));
}

TEST_F(KBTest, RelocationCopiesAConceptWithItsConnectionsIntoAnotherVolume) {
  JtVolume* source = attach("source.j");
  JtVolume* target = attach("target.j");
  JtProtector<JtKBScope> from = kb_.scopeForVolume(source);
  ASSERT_TRUE(from.valid());
  const JtOIDRef<JtConcept> chair = conceptIn(from, "relocChair");
  const JtOIDRef<JtConcept> colour = conceptIn(from, "relocColour");
  const JtOIDRef<JtConcept> red = conceptIn(from, "relocRed");
  const JtOIDRef<JtConcept> fixed = conceptIn(from, "relocFixed");
  ASSERT_TRUE(from->addConnection(chair, colour, JtKBValue(red), true));
  JtOIDRef<JtConcept> fixedRef = fixed;
  // The mark is set through a second reference and read through the first. It belongs to the
  // concept, so both see it, and so does a value made from the concept.
  kb_.relocatable(fixedRef, false);
  EXPECT_FALSE(kb_.relocatable(fixed));
  EXPECT_FALSE(kb_.relocatable(JtKBValue(fixed)));

  // A concept that may not move and one that lives in memory both give a null reference. Moving to
  // the volume where the concept already is gives the concept itself.
  EXPECT_FALSE(kb_.relocateConcept(fixed, target, false).valid());
  EXPECT_FALSE(kb_.relocateConcept(lightConcept("relocInMemory"), target, false).valid());
  EXPECT_EQ(kb_.relocateConcept(chair, source, false), chair);

  // With true as the last argument the chair also leaves its old scope, as the lookup in the
  // source near the end shows. The result is a different concept on the target volume, so callers
  // must go on with it and not with the old reference.
  const JtOIDRef<JtConcept> moved = kb_.relocateConcept(chair, target, true);
  ASSERT_TRUE(moved.valid());
  EXPECT_EQ(state_.findVolume(moved), target);
  JtProtector<JtKBScope> to(target->scope().demand());
  ASSERT_TRUE(to.valid());
  EXPECT_EQ(inScope(*to, "relocChair"), moved);
  // The colour and red were not moved by name. They turn up in the target because the chair's
  // connection needs its relation and its value there.
  const JtOIDRef<JtConcept> colourThere = inScope(*to, "relocColour");
  ASSERT_TRUE(colourThere.valid());
  EXPECT_EQ(labelsOf(JtKBQuery(to->self(), moved, colourThere)), LabelSet({"relocRed"}));
  EXPECT_FALSE(inScope(*from, "relocChair").valid());
  EXPECT_TRUE(log_.errors->lines.empty());
}

}  // namespace
