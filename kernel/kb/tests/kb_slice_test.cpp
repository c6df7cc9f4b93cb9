// Slices: names, facts and values are recorded with merging and without preload markers, copies keep their
// source whole, the records survive a stream, and realizing installs concepts, connections, constants and
// object names into a context and into a volume's scope without duplicating equal constants.
#include "jkkb/kb_slice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jkkb/concept.h"
#include "jkkb/kb.h"
#include "jkkb/kb_const_value.h"
#include "jkkb/kb_context.h"
#include "jkkb/kb_query.h"
#include "jkkb/kb_term.h"
#include "jkkb/kb_value.h"
#include "jkstore/dstream.h"
#include "jkstore/store_state.h"
#include "kb_naming_support.h"

namespace {

using KBNamingTest::inScope;
using KBNamingTest::labelOf;

// The protected building steps, for the merging rules.
class ProbeSlice : public JtKBSlice {
 public:
  using JtKBSlice::add;
  using JtKBSlice::addConstValue;
};

// The returned reference is what keeps the constant alive. When it and its copies are gone the
// object leaves memory, which the test on objects not in memory relies on.
JtOIDRef<JtKBConstValue> newConstant(int value) { return (new JtKBConstValue(value))->self(); }

// Gives -1 both for a record without a constant and for a constant that is not an integer, so the
// tests put non-negative numbers into their constants to keep the two outcomes apart.
int intOf(const JtKBValueRec& record) {
  const JtKBConstValueBase* constant = record.constant();
  return constant && constant->type() == JtKBConstValueBase::kInt
             ? static_cast<const JtKBConstValueInt*>(constant)->valueAsInt()
             : -1;
}

// The constants a scope gives for a subject and relation, as integers.
std::vector<int> constantsOf(const JtProtector<JtKBScope>& scope, const JtOIDRef<JtConcept>& subject,
                             const JtOIDRef<JtConcept>& relation) {
  // Values that are not constants are passed over. Each constant is demanded and pinned by the
  // protector while its integer is read. Duplicates stay in the result, so comparing with a
  // one-element vector also proves that no second equal constant is there.
  std::vector<int> found;
  for (JtKBQuery query(scope->self(), subject, relation); query.valid(); query.next()) {
    JtProtector<JtKBConstValue> constant(query.current().ifConstant().demand());
    if (constant.valid()) found.push_back(constant->valueAsInt());
  }
  return found;
}

// The counterpart of constantsOf for concept values: constants are passed over and the labels come
// in query order. An unknown relation and a relation that leads to constants alone both give an
// empty vector.
std::vector<std::string> conceptsOf(const JtProtector<JtKBScope>& scope, const JtOIDRef<JtConcept>& subject,
                                    const JtOIDRef<JtConcept>& relation) {
  std::vector<std::string> found;
  for (JtKBQuery query(scope->self(), subject, relation); query.valid(); query.next()) {
    const JtOIDRef<JtConcept> value = query.current().ifConcept();
    if (value.valid()) found.push_back(labelOf(value));
  }
  return found;
}

// The tests write into the light context of the knowledge base, so concept() puts the test's name
// before each label and labelIn() takes it off again. Without that, concepts left by one test
// could turn up under the same label in another.
class KBSliceTest : public KBNamingTest::KBFixture {
 protected:
  KBSliceTest() : lightPin_(kb_.lightContext()) {}

  // A concept of the light context, with a label of this test's own.
  JtOIDRef<JtConcept> concept(const std::string& label) {
    JtOIDRef<JtConcept> out;
    const std::string text = prefix() + label;
    kb_.internConcept(text.c_str(), out, lightPin_);
    EXPECT_TRUE(out.valid()) << text;
    return out;
  }

  // For a label "door" in the test AddIsaRecordsTheAncestryOnceOverCycles this gives
  // "AddIsaRecordsTheAncestryOnceOverCycles.door". GoogleTest returns null for the current test
  // when none is running, so call it from a test or its fixture and not from static
  // initialization.
  static std::string prefix() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(test->name()) + ".";
  }

  // Cuts off as many characters as the prefix has, without comparing them. Use it for labels made
  // by concept(); a standard label such as "isa" is shorter than the prefix and substr would
  // throw, so such names are read with slice.name().
  std::string labelIn(const JtKBSlice& slice, unsigned int i) const {
    return std::string(slice.name(i)).substr(prefix().size());
  }

  // Interned under the constant's own text, without the test prefix, because a prefixed label
  // would be an ordinary concept to the slice and would be recorded.
  JtOIDRef<JtConcept> marker() {
    JtOIDRef<JtConcept> out;
    kb_.internConcept(JtKBSlice::kPreloadAsset, out, lightPin_);
    return out;
  }

  // Keeps the light context pinned as long as the fixture lives. It is passed as the scope to
  // intern into, and its self() is the scope that the queries read.
  JtProtector<JtKBScope> lightPin_;
};

TEST_F(KBSliceTest, NamesAndFactsMergeAndNullConstantsAddNothing) {
  ProbeSlice slice;
  const JtOIDRef<JtConcept> door = concept("door");
  const JtOIDRef<JtConcept> handle = concept("handle");
  const JtOIDRefBase object = newConstant(1);
  // add gives back the index of the name record, here 0 for the door and 1 for the handle. Facts
  // refer to their subject and relation by these indexes.
  EXPECT_EQ(slice.add(door, JtOIDRefBase::nullRef(), false), 0u);
  EXPECT_EQ(slice.add(handle, JtOIDRefBase::nullRef(), false), 1u);
  // Adding the door again gives its old index 0 and fills in what the record lacked: the object
  // and the flag. The next call brings neither, and the checks below show that it does not wipe
  // them out.
  EXPECT_EQ(slice.add(door, object, true), 0u);
  EXPECT_EQ(slice.add(door, JtOIDRefBase::nullRef(), false), 0u);
  ASSERT_EQ(slice.nameCount(), 2u);
  EXPECT_EQ(slice.flags(0), 1u);
  EXPECT_EQ(slice.nameRec(0).object, object.oid());
  EXPECT_EQ(slice.nameRec(0).concept, door.oid());
  EXPECT_FALSE(slice.nameRec(1).object.valid());

  // A null constant also gives 0, the same number as the first real index, so the result alone
  // does not tell whether something was added. The value count does.
  EXPECT_EQ(slice.addConstValue(JtOIDRef<JtKBConstValue>()), 0u);
  EXPECT_EQ(slice.valueCount(), 0u);
  // Equal constants are not merged while the slice is being built: the two eights get the indexes
  // 0 and 1. Merging them is left to realize, as the test with the volume's scope shows.
  EXPECT_EQ(slice.addConstValue(newConstant(8)), 0u);
  EXPECT_EQ(slice.addConstValue(newConstant(8)), 1u);
  EXPECT_EQ(intOf(slice.value(1)), 8);

  // The fact reads door, handle, handle by name index. Without kValueObject in the flags its
  // object is an index into the names, not into the values.
  JtKBFactRec fact;
  fact.subject = 0;
  fact.relation = 1;
  fact.object = 1;
  slice.add(fact);
  // The flags are not part of what makes two facts equal. The same 0, 1, 1 with kInverse joins the
  // first record and leaves its flag there, while object 0 instead of 1 makes a second record.
  fact.flags = JtKBFactRec::kInverse;
  slice.add(fact);
  fact.object = 0;
  slice.add(fact);
  ASSERT_EQ(slice.factCount(), 2u);
  EXPECT_EQ(slice.fact(0).flags, JtKBFactRec::kInverse);
  EXPECT_EQ(slice.fact(1).object, 0u);
}

TEST_F(KBSliceTest, AQueryRecordsConceptsAndConstantsAndSkipsPreloadMarkers) {
  const JtOIDRef<JtConcept> door = concept("door");
  const JtOIDRef<JtConcept> colour = concept("colour");
  const JtOIDRef<JtConcept> red = concept("red");
  const JtOIDRef<JtConcept> size = concept("size");
  const JtOIDRef<JtConcept> hinge = concept("hinge");
  ASSERT_TRUE(kb_.addConnection(door, colour, JtKBValue(red), true));
  ASSERT_TRUE(kb_.addConnection(door, size, JtKBValue(newConstant(5)), false));
  // The marker stands as the relation here, so the whole connection is left out: neither the
  // marker nor the hinge may appear among the names below.
  ASSERT_TRUE(kb_.addConnection(door, marker(), JtKBValue(hinge), false));
  const JtOIDRefBase object = newConstant(0);

  JtKBSlice slice;
  // An empty relation makes the query run over every relation of the door.
  JtKBQuery query(lightPin_->self(), door, JtOIDRef<JtConcept>());
  EXPECT_TRUE(slice.add(query, object));
  // add reads the query to its end, so the caller cannot use it again for a second pass.
  EXPECT_FALSE(query.valid());
  std::vector<std::string> names;
  for (unsigned int i = 0; i < slice.nameCount(); ++i) names.push_back(labelIn(slice, i));
  // Names are numbered as they are first met: the door 0, its colour relation 1, red 2, size 3.
  // The constant 5 takes no name and goes to the value table instead.
  EXPECT_EQ(names, (std::vector<std::string>{"door", "colour", "red", "size"}));
  EXPECT_EQ(slice.flags(0), 1u);
  EXPECT_EQ(slice.nameRec(0).object, object.oid());
  ASSERT_EQ(slice.factCount(), 2u);
  ASSERT_EQ(slice.valueCount(), 1u);
  EXPECT_EQ(intOf(slice.value(0)), 5);
  // The facts are told apart by relation index 1, the colour, so the checks hold in whichever
  // order the two records stand.
  const JtKBFactRec& colourFact = slice.fact(slice.fact(0).relation == 1 ? 0 : 1);
  const JtKBFactRec& sizeFact = slice.fact(slice.fact(0).relation == 1 ? 1 : 0);
  EXPECT_EQ(colourFact.object, 2u);
  EXPECT_EQ(colourFact.flags, JtKBFactRec::kInverse);
  EXPECT_EQ(sizeFact.relation, 3u);
  // With kValueObject the object indexes the value table, so this 0 means the constant 5 and not
  // the door, which is name 0.
  EXPECT_EQ(sizeFact.object, 0u);
  EXPECT_EQ(sizeFact.flags, JtKBFactRec::kValueObject);
}

// The lamp gets one value of each troublesome kind and one good one: a marker to be passed over, a
// term that a slice cannot hold, and the shade.
TEST_F(KBSliceTest, AValueThatIsNeitherAConceptNorAConstantFailsTheQuery) {
  const JtOIDRef<JtConcept> lamp = concept("lamp");
  const JtOIDRef<JtConcept> loads = concept("loads");
  const JtOIDRef<JtConcept> rule = concept("rule");
  const JtOIDRef<JtConcept> shade = concept("shade");
  const JtOIDRef<JtKBTerm> term = (new JtKBTerm("a + 1"))->self();
  // Here the marker is the value and not the relation. It is skipped in this place too, and the
  // single fact counted below is the one with the shade.
  ASSERT_TRUE(kb_.addConnection(lamp, loads, JtKBValue(marker()), false));
  ASSERT_TRUE(kb_.addConnection(lamp, rule, JtKBValue(term), false));
  ASSERT_TRUE(kb_.addConnection(lamp, loads, JtKBValue(shade), false));

  JtKBSlice slice;
  JtKBQuery query(lightPin_->self(), lamp, JtOIDRef<JtConcept>());
  // A false result does not mean an empty slice. What could be recorded stays in it, so a caller
  // that needs all or nothing has to drop the slice itself.
  EXPECT_FALSE(slice.add(query, JtOIDRefBase::nullRef()));
  ASSERT_EQ(slice.factCount(), 1u);
  EXPECT_EQ(labelIn(slice, slice.fact(0).object), "shade");
  EXPECT_EQ(slice.valueCount(), 0u);
}

TEST_F(KBSliceTest, AddIsaRecordsTheAncestryOnceOverCycles) {
  const JtOIDRef<JtConcept> a = concept("a");
  const JtOIDRef<JtConcept> b = concept("b");
  const JtOIDRef<JtConcept> c = concept("c");
  const JtOIDRef<JtConcept> isa = lightPin_->stdCon(JtKBScope::isaCon, true);
  ASSERT_TRUE(kb_.addConnection(a, isa, JtKBValue(b), true));
  ASSERT_TRUE(kb_.addConnection(b, isa, JtKBValue(c), true));

  JtKBSlice chain;
  chain.addISA(a);
  // The walk from a gives the names a 0, isa 1, b 2 and c 3. The facts are then 0, 1, 2 for a isa
  // b, and 2, 1, 3 for b isa c, each relation pointing at the one isa record.
  ASSERT_EQ(chain.nameCount(), 4u);
  EXPECT_EQ(labelIn(chain, 0), "a");
  EXPECT_EQ(std::string(chain.name(1)), "isa");
  EXPECT_EQ(labelIn(chain, 2), "b");
  EXPECT_EQ(labelIn(chain, 3), "c");
  ASSERT_EQ(chain.factCount(), 2u);
  EXPECT_EQ(chain.fact(0).subject, 0u);
  EXPECT_EQ(chain.fact(0).object, 2u);
  EXPECT_EQ(chain.fact(1).subject, 2u);
  EXPECT_EQ(chain.fact(1).object, 3u);
  EXPECT_EQ(chain.fact(1).flags, JtKBFactRec::kInverse);

  // Closing the ring adds the fact c isa a but no name, since a is already recorded. The walk has
  // to stop on concepts it has visited, or it would not end here.
  ASSERT_TRUE(kb_.addConnection(c, isa, JtKBValue(a), true));
  JtKBSlice cycle;
  cycle.addISA(a);
  EXPECT_EQ(cycle.nameCount(), 4u);
  EXPECT_EQ(cycle.factCount(), 3u);

  JtKBSlice none;
  // A concept without ancestors leaves the slice empty: not even its own name is recorded.
  none.addISA(concept("alone"));
  EXPECT_EQ(none.nameCount(), 0u);
}

TEST_F(KBSliceTest, CopiesKeepTheSourceWholeAndRecordsSurviveAStream) {
  const JtOIDRef<JtConcept> door = concept("door");
  const JtOIDRef<JtConcept> size = concept("size");
  ASSERT_TRUE(kb_.addConnection(door, size, JtKBValue(newConstant(12)), false));
  JtKBQuery query(lightPin_->self(), door, JtOIDRef<JtConcept>());
  // Made on the heap and held by sourceRef for the whole test, since copies are made from it and
  // one of them is deleted while the source is still read.
  auto source = new JtKBSlice;
  const JtOIDRef<JtKBSlice> sourceRef = source->self();
  ASSERT_TRUE(source->add(query, JtOIDRefBase::nullRef()));

  JtKBSlice* copy = new JtKBSlice(*source);
  // The copy answers self() with the source's reference, so that reference does not tell the two
  // apart; the address does.
  EXPECT_EQ(copy->self(), sourceRef);
  ASSERT_EQ(source->valueCount(), 1u);
  EXPECT_EQ(intOf(source->value(0)), 12);
  EXPECT_EQ(intOf(copy->value(0)), 12);
  // Equal numbers behind different addresses: each slice has a constant of its own. That is why
  // deleting the copy further down leaves the source's 12 readable.
  EXPECT_NE(copy->value(0).constant(), source->value(0).constant());
  JtKBSlice assigned;
  assigned = *source;
  EXPECT_EQ(intOf(source->value(0)), 12);
  EXPECT_EQ(intOf(assigned.value(0)), 12);
  delete copy;
  EXPECT_EQ(intOf(source->value(0)), 12);

  DStream stream;
  ASSERT_EQ(stream.put(*source), 0u);
  // Puts the stream back to its start. Without it, get would read on from behind the bytes just
  // written.
  stream.restart();
  JtStreamable* made = nullptr;
  ASSERT_EQ(stream.get(made), 0u);
  JtKBSlice* rebuilt = dynamic_cast<JtKBSlice*>(made);
  ASSERT_NE(rebuilt, nullptr);
  ASSERT_EQ(rebuilt->nameCount(), source->nameCount());
  for (unsigned int i = 0; i < source->nameCount(); ++i) {
    EXPECT_EQ(std::string(rebuilt->name(i)), std::string(source->name(i)));
    // The stream carries the concept's OID beside its label, so a rebuilt name still points to the
    // same concept.
    EXPECT_EQ(rebuilt->nameRec(i).concept, source->nameRec(i).concept);
    EXPECT_EQ(rebuilt->flags(i), source->flags(i));
  }
  ASSERT_EQ(rebuilt->factCount(), 1u);
  EXPECT_EQ(rebuilt->fact(0).flags, source->fact(0).flags);
  EXPECT_EQ(intOf(rebuilt->value(0)), 12);
  EXPECT_EQ(std::string(rebuilt->className()), "JtKBSlice");
  EXPECT_EQ(rebuilt->brand(), 1565u);
  delete rebuilt;

  DStream cut;
  // Half of the bytes end inside the records. unpack has to report an error and leave the target
  // without names, not with those it had read up to the break.
  cut.writeByteArray(stream.data(), stream.size() / 2);
  cut.restart();
  JtKBSlice target;
  EXPECT_NE(target.unpack(cut), 0u);
  EXPECT_EQ(target.nameCount(), 0u);
}

TEST_F(KBSliceTest, RealizingIntoAContextInstallsNamesFactsValuesAndObjectNames) {
  JtProtector<JtKBScope> source(new JtKBContext);
  JtOIDRef<JtConcept> door, colour, red, size;
  source->addConcept("ctx.door", door);
  source->addConcept("ctx.colour", colour);
  source->addConcept("ctx.red", red);
  source->addConcept("ctx.size", size);
  ASSERT_TRUE(source->addConnection(door, colour, JtKBValue(red), true));
  ASSERT_TRUE(source->addConnection(door, size, JtKBValue(newConstant(5)), false));
  // This reference must stay alive until the lookup at the end, because realizing names an object
  // just when it is in memory.
  const JtOIDRefBase object = newConstant(0);
  JtKBSlice slice;
  JtKBQuery query(source->self(), door, JtOIDRef<JtConcept>());
  ASSERT_TRUE(slice.add(query, object));

  JtProtector<JtKBScope> target(new JtKBContext);
  slice.realize(target);
  const JtOIDRef<JtConcept> realizedDoor = inScope(*target, "ctx.door");
  ASSERT_TRUE(realizedDoor.valid());
  // The concept in the target keeps the OID it had in the source context, and it is marked
  // complete, since the slice was made from a query over all its relations.
  EXPECT_EQ(realizedDoor.oid(), door.oid());
  EXPECT_TRUE(realizedDoor->complete());
  const JtOIDRef<JtConcept> realizedColour = inScope(*target, "ctx.colour");
  const JtOIDRef<JtConcept> realizedSize = inScope(*target, "ctx.size");
  EXPECT_EQ(conceptsOf(target, realizedDoor, realizedColour), std::vector<std::string>{"ctx.red"});
  // The connection door, colour, red was made with its inverse entry, which is stored under colour
  // and red and has the door as its value. Realizing has to bring back both directions.
  EXPECT_EQ(conceptsOf(target, realizedColour, inScope(*target, "ctx.red")),
            std::vector<std::string>{"ctx.door"});
  EXPECT_EQ(constantsOf(target, realizedDoor, realizedSize), std::vector<int>{5});
  JtOIDRef<JtConcept> naming;
  target->findConcept(object, naming);
  EXPECT_EQ(naming, realizedDoor);
  // Realizing reads the slice and does not use it up: names and values are still there afterwards,
  // so one slice can go into several scopes.
  EXPECT_EQ(slice.nameCount(), 4u);
  EXPECT_EQ(intOf(slice.value(0)), 5);
}

TEST_F(KBSliceTest, RealizingSkipsEmptyValuesAndObjectsNotInMemory) {
  ProbeSlice slice;
  const JtOIDRef<JtConcept> door = concept("door");
  const JtOIDRef<JtConcept> size = concept("size");
  OID goneObject;
  {
    // The constant's one reference ends with this block. The slice keeps the OID and no hold on
    // the object, and the query below makes sure that it has really left memory before the test
    // goes on.
    const JtOIDRefBase gone = newConstant(3);
    goneObject = gone.oid();
    slice.add(door, gone, false);
  }
  JtOIDRefBase stillThere;
  JtStoreState::theStoreState().queryResidentObject(goneObject, stillThere);
  ASSERT_FALSE(stillThere.valid());
  JtKBFactRec fact;
  fact.relation = slice.add(size, JtOIDRefBase::nullRef(), false);
  // A default-made constant holds no value. Unlike a null reference it does get a value record,
  // but one whose constant is null, and the fact refers to that record.
  fact.object = slice.addConstValue((new JtKBConstValue())->self());
  fact.flags = JtKBFactRec::kValueObject;
  slice.add(fact);
  ASSERT_EQ(slice.value(0).constant(), nullptr);

  JtProtector<JtKBScope> target(new JtKBContext);
  slice.realize(target);
  const JtOIDRef<JtConcept> realizedDoor = inScope(*target, (prefix() + "door").c_str());
  ASSERT_TRUE(realizedDoor.valid());
  // The door itself is installed, yet without any connection: a fact whose value is empty is left
  // out and does not stop the rest.
  EXPECT_FALSE(JtKBQuery(target->self(), realizedDoor, JtOIDRef<JtConcept>()).valid());
  JtOIDRef<JtConcept> naming;
  // The lookup is made from the bare OID with a null object pointer, since nothing is in memory to
  // refer to.
  target->findConcept(JtOIDRefBase(goneObject, nullptr), naming);
  EXPECT_FALSE(naming.valid());
}

// The slice was built for the door, which the knowledge base holds complete and in memory with an equal
// constant: realizing connects that one and makes no new constant.
TEST_F(KBSliceTest, RealizingAResidentSubjectReusesItsEqualConstant) {
  const JtOIDRef<JtConcept> door = concept("door");
  const JtOIDRef<JtConcept> size = concept("size");
  const JtOIDRef<JtKBConstValue> five = newConstant(5);
  ASSERT_TRUE(lightPin_->addConnection(door, size, JtKBValue(five), false));
  ASSERT_EQ(constantsOf(lightPin_, door, size), std::vector<int>{5});
  JtKBSlice slice;
  JtKBQuery query(lightPin_->self(), door, JtOIDRef<JtConcept>());
  ASSERT_TRUE(slice.add(query, JtOIDRefBase::nullRef()));
  // The finder of resident concepts gives complete ones alone, so without this mark realize would
  // not meet the door as the concept already in memory.
  door->complete(true);

  JtProtector<JtKBScope> target(new JtKBContext);
  slice.realize(target);
  EXPECT_EQ(inScope(*target, (prefix() + "door").c_str()), door);
  unsigned int constants = 0;
  for (JtKBQuery reading(target->self(), door, size); reading.valid(); reading.next()) {
    // Compares OIDs and not numbers, as a newly made 5 would look the same by value.
    EXPECT_EQ(reading.currentOID(), five.oid());
    ++constants;
  }
  EXPECT_EQ(constants, 1u);
  // The door lives on in the light context, so its mark is taken back. The checks since it was set
  // are EXPECTs, which do not leave the test; an ASSERT among them could skip this line.
  door->complete(false);
}

// Two connections of the source lead to equal constants: the volume's scope ends up with one.
TEST_F(KBSliceTest, RealizingIntoAVolumeScopeNeverDuplicatesAnEqualConstant) {
  JtProtector<JtKBScope> source(new JtKBContext);
  JtOIDRef<JtConcept> door, size, colour, red;
  source->addConcept("vol.door", door);
  source->addConcept("vol.size", size);
  source->addConcept("vol.colour", colour);
  source->addConcept("vol.red", red);
  ASSERT_TRUE(source->addConnection(door, size, JtKBValue(newConstant(7)), false));
  ASSERT_TRUE(source->addConnection(door, size, JtKBValue(newConstant(7)), false));
  ASSERT_TRUE(source->addConnection(door, colour, JtKBValue(red), true));
  JtKBSlice slice;
  JtKBQuery query(source->self(), door, JtOIDRef<JtConcept>());
  ASSERT_TRUE(slice.add(query, JtOIDRefBase::nullRef()));
  // The slice still holds both sevens, so the single 7 found in the volume's scope below is the
  // work of realize and not of the recording.
  ASSERT_EQ(slice.valueCount(), 2u);

  JtVolume* volume = attach("slices.j");
  ASSERT_NE(volume, nullptr);
  JtProtector<JtKBScope> scope = createScope(volume);
  ASSERT_TRUE(scope.valid());
  slice.realize(scope);
  const JtOIDRef<JtConcept> realizedDoor = inScope(*scope, "vol.door");
  const JtOIDRef<JtConcept> realizedColour = inScope(*scope, "vol.colour");
  ASSERT_TRUE(realizedDoor.valid());
  // In a volume's scope the concept has to be interned in the store, beyond being known by its
  // label.
  EXPECT_TRUE(realizedDoor.isInterned());
  EXPECT_EQ(constantsOf(scope, realizedDoor, inScope(*scope, "vol.size")), std::vector<int>{7});
  EXPECT_EQ(conceptsOf(scope, realizedDoor, realizedColour), std::vector<std::string>{"vol.red"});
  EXPECT_EQ(conceptsOf(scope, realizedColour, inScope(*scope, "vol.red")), std::vector<std::string>{"vol.door"});
  EXPECT_EQ(slice.valueCount(), 2u);
}

}  // namespace
