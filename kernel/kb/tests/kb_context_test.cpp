// In-memory contexts: concepts by label, the object map's convention (shared with volume scopes), naming and
// removing names from the context's own vectors and maps, the sorted value vector with duplicates, aliases
// of concepts of the host index and of other volumes.
#include "jkkb/kb_context.h"

#include <gtest/gtest.h>

#include <string>

#include "jkkb/concept.h"
#include "jkkb/kb_const_value.h"
#include "jkkb/kb_query.h"
#include "jkkb/kb_value.h"
#include "kb_naming_support.h"

namespace {

using KBNamingTest::inScope;
using KBNamingTest::labelOf;

// Turns the out parameter of internConcept into a return value. Calling it again with the same
// label gives the same concept, so tests also use it to look one up.
JtOIDRef<JtConcept> conceptOf(JtKBScope& scope, const char* label) {
  JtOIDRef<JtConcept> out;
  scope.internConcept(label, out);
  return out;
}

// The raw pointer is dropped at once; the returned reference is the test's only handle on the new
// object.
JtOIDRefBase newObject(int value) { return (new JtKBConstValue(value))->self(); }

class KBContextTest : public KBNamingTest::KBFixture {
 protected:
  KBContextTest() : context_(new JtKBContext) {}

  // Counts the connections that a query for the two given concepts runs through. Tests call it
  // with (naming, isa) and with (isa, type), as one naming connection is found from either pair.
  unsigned int entries(const JtOIDRef<JtConcept>& subject, const JtOIDRef<JtConcept>& relation) {
    unsigned int count = 0;
    for (JtKBQuery query(context_->self(), subject, relation); query.valid(); query.next()) ++count;
    return count;
  }

  JtProtector<JtKBContext> context_;
};

TEST_F(KBContextTest, ConceptsAreFoundByLabelAndInternedOnce) {
  JtOIDRef<JtConcept> none;
  context_->findConcept("ctxAny", none);
  EXPECT_FALSE(none.valid());
  const JtOIDRef<JtConcept> b = conceptOf(*context_, "b");
  const JtOIDRef<JtConcept> a = conceptOf(*context_, "a");
  // Labels go in out of order, and this one begins with a byte above 0x7F, so lookup may depend
  // neither on insertion order nor on whether char is signed.
  const JtOIDRef<JtConcept> upper = conceptOf(*context_, "\xC3\xA9");
  EXPECT_EQ(conceptOf(*context_, "a"), a);
  EXPECT_EQ(inScope(*context_, "b"), b);
  EXPECT_EQ(inScope(*context_, "\xC3\xA9"), upper);
  EXPECT_FALSE(inScope(*context_, "c").valid());
  // Three labels were interned; interning "a" again and the failed lookups of "ctxAny" and "c"
  // must add nothing.
  EXPECT_EQ(context_->conceptCount(), 3u);
  EXPECT_EQ(context_->findValue(a.oid()).ref(), a);

  // In a context, removing a concept directly has no effect and renaming is refused: "a" is still
  // found under its old label.
  context_->removeConcept(a);
  EXPECT_EQ(inScope(*context_, "a"), a);
  EXPECT_FALSE(context_->renameConcept(a, "z"));
  EXPECT_EQ(labelOf(a), "a");
  context_->finish();
  EXPECT_EQ(inScope(*context_, "b"), b);
}

TEST_F(KBContextTest, TheObjectMapFollowsTheScopesConvention) {
  const JtOIDRefBase object = newObject(1);
  const JtOIDRefBase second = newObject(2);
  const JtOIDRef<JtConcept> naming = conceptOf(*context_, "ctxNaming");
  const JtOIDRef<JtConcept> another = conceptOf(*context_, "ctxAnother");
  EXPECT_TRUE(context_->addToObjectMap(object, naming));
  // The map is one to one. This call fails because the concept already names an object, the next
  // because the object already has a concept.
  EXPECT_FALSE(context_->addToObjectMap(second, naming));
  EXPECT_FALSE(context_->addToObjectMap(object, another));
  JtOIDRefBase found;
  context_->queryObject(naming, found);
  EXPECT_EQ(found, object);
  JtOIDRef<JtConcept> back;
  context_->findConcept(object, back);
  EXPECT_EQ(back, naming);
  // `found` still holds the object from the query above, so a failed query must clear it and not
  // merely leave it alone.
  context_->queryObject(another, found);
  EXPECT_FALSE(found.valid());

  EXPECT_TRUE(context_->removeFromObjectMap(object, naming));
  EXPECT_FALSE(context_->removeFromObjectMap(object, naming));
  context_->findConcept(object, back);
  EXPECT_FALSE(back.valid());
  EXPECT_TRUE(context_->addToObjectMap(second, naming));
}

TEST_F(KBContextTest, NamingAndRemovingANameUseTheContextsOwnStructures) {
  const JtOIDRefBase object = newObject(3);
  const JtOIDRefBase twin = newObject(4);
  // Naming creates the concept "CtxLamp$lamp", type and name joined by a dollar sign, and connects
  // it through "isa" to the type's concept. The two refusals below are a name already taken within
  // the type and an object that already has a name.
  ASSERT_TRUE(context_->addObject(object, "lamp", "CtxLamp"));
  EXPECT_FALSE(context_->addObject(twin, "lamp", "CtxLamp"));
  EXPECT_FALSE(context_->addObject(object, "other", "CtxLamp"));
  const JtOIDRef<JtConcept> naming = inScope(*context_, "CtxLamp$lamp");
  const JtOIDRef<JtConcept> type = inScope(*context_, "CtxLamp");
  const JtOIDRef<JtConcept> isa = inScope(*context_, "isa");
  ASSERT_TRUE(naming.valid() && type.valid() && isa.valid());
  EXPECT_EQ(entries(naming, isa), 1u);
  EXPECT_EQ(entries(isa, type), 1u);
  EXPECT_EQ(std::string(context_->queryType(naming)), "CtxLamp");
  // Taken after naming, so that the removal can be measured: exactly one concept and one value go,
  // those of the naming concept, while "CtxLamp" and "isa" stay.
  const unsigned int concepts = context_->conceptCount();
  const unsigned int values = context_->valueCount();

  context_->removeObject(object);
  EXPECT_FALSE(inScope(*context_, "CtxLamp$lamp").valid());
  EXPECT_FALSE(context_->findValue(naming.oid()).valid());
  EXPECT_EQ(context_->conceptCount(), concepts - 1);
  EXPECT_EQ(context_->valueCount(), values - 1);
  EXPECT_EQ(entries(isa, type), 0u);
  JtOIDRef<JtConcept> back;
  context_->findConcept(object, back);
  EXPECT_FALSE(back.valid());
  JtOIDRefBase found;
  context_->queryObject(naming, found);
  EXPECT_FALSE(found.valid());
  EXPECT_TRUE(context_->addObject(twin, "lamp", "CtxLamp"));
  // An object that was never named is ignored. The count is back at `concepts` because one concept
  // was removed and naming the twin added one.
  context_->removeObject(newObject(5));
  EXPECT_EQ(context_->conceptCount(), concepts);
}

TEST_F(KBContextTest, ValuesStaySortedAndMayRepeat) {
  EXPECT_FALSE(context_->internValue(JtKBValue()));
  const JtOIDRefBase first = newObject(6);
  const JtOIDRefBase second = newObject(7);
  EXPECT_TRUE(context_->internValue(JtKBValue(second)));
  EXPECT_TRUE(context_->internValue(JtKBValue(first)));
  EXPECT_TRUE(context_->internValue(JtKBValue(first)));
  EXPECT_EQ(context_->valueCount(), 3u);
  EXPECT_EQ(context_->findValue(first.oid()).ref(), first);
  // Each call removes one copy: of the two entries for `first`, one is left after this call and
  // none after the next, so the third call returns false.
  EXPECT_TRUE(context_->removeValue(first.oid()));
  EXPECT_EQ(context_->findValue(first.oid()).ref(), first);
  EXPECT_TRUE(context_->removeValue(first.oid()));
  EXPECT_FALSE(context_->removeValue(first.oid()));
  EXPECT_EQ(context_->findValue(second.oid()).ref(), second);
  // Unlike internValue, this adds the value only when it is absent: the count goes from 1 to 2
  // here and stays at 2 on the repeat.
  EXPECT_EQ(context_->internAliasValue(JtKBValue(first)).ref(), first);
  EXPECT_EQ(context_->valueCount(), 2u);
  EXPECT_EQ(context_->internAliasValue(JtKBValue(first)).ref(), first);
  EXPECT_EQ(context_->valueCount(), 2u);
}

TEST_F(KBContextTest, AliasesMapOtherVolumesByLabelAndTheHostIndexByOID) {
  JtVolume* volume = attach("alias.j");
  JtProtector<JtKBScope> stored = createScope(volume);
  const JtOIDRef<JtConcept> foreign = concept(*stored, "ctxShared");
  // alias() only looks up, so it finds nothing until internAlias() has created a concept with the
  // same label in the context.
  EXPECT_FALSE(context_->alias(foreign).valid());
  const JtOIDRef<JtConcept> mine = context_->internAlias(foreign);
  ASSERT_TRUE(mine.valid());
  EXPECT_NE(mine, foreign);
  EXPECT_EQ(labelOf(mine), "ctxShared");
  EXPECT_EQ(context_->alias(foreign), mine);
  EXPECT_EQ(context_->internAlias(foreign), mine);
  EXPECT_FALSE(context_->alias(JtOIDRef<JtConcept>()).valid());

  // From here on the foreign concept belongs to the host index and is matched by its own OID. The
  // concept made earlier under the same label no longer counts, and the alias is found only once
  // the concept itself is among the context's values.
  context_->hostIndex(volume->index());
  EXPECT_FALSE(context_->alias(foreign).valid());
  EXPECT_TRUE(context_->internValue(JtKBValue(foreign)));
  EXPECT_EQ(context_->alias(foreign), foreign);
}

}  // namespace
