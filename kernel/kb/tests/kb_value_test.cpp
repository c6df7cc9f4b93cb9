// Values of connections and constants: the kind of a value, the conversions and comparisons of constants,
// their texts, copies that own their value objects, and the is-a test over the light context.
#include "jkkb/kb_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "../../store/tests/store_test_support.h"
#include "jkkb/concept.h"
#include "jkkb/kb.h"
#include "jkkb/kb_const_value.h"
#include "jkkb/kb_term.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

// One value is built for each case: a concept, a constant, a connection tree, a term and nothing
// at all. The reference variables stay in scope to the end of the test, so the objects behind the
// values stay alive through the comparisons.
TEST(KBValue, TheKindFollowsTheReferencedObject) {
  // Heap objects: the store frees each with the last reference to it.
  const JtOIDRefBase concept = (new JtConcept("thing"))->JtStorableBase::self();
  const JtOIDRefBase constant = (new JtKBConstValue(3))->JtStorableBase::self();
  const JtOIDRefBase other = (new JtConnectionTree)->JtStorableBase::self();
  JtKBTerm* termObject = new JtKBTerm("a + 1");
  const JtOIDRefBase term = termObject->JtStorableBase::self();
  // The raw pointer is used while the reference above holds the term, and its text is copied into
  // a string for the comparison at the end.
  const std::string termText(termObject->asString());
  const JtKBValue ofConcept(concept);
  const JtKBValue ofConstant(constant);
  const JtKBValue ofOther(other);
  const JtKBValue ofTerm(term);
  const JtKBValue none;

  EXPECT_TRUE(ofConcept.ifConcept() == concept);
  EXPECT_FALSE(ofConcept.ifConstant().valid());
  EXPECT_FALSE(ofConcept.ifTerm().valid());
  EXPECT_TRUE(ofConstant.ifConstant() == constant);
  EXPECT_FALSE(ofConstant.ifConcept().valid());
  // Any stored object that is neither a concept nor a term counts as a constant.
  EXPECT_TRUE(ofOther.isConstant());
  EXPECT_TRUE(ofTerm.ifTerm() == term);
  EXPECT_FALSE(ofTerm.isConstant());
  EXPECT_FALSE(none.valid());
  // An empty value must not fall into the constant case, although a constant is what remains when
  // an object is neither concept nor term.
  EXPECT_FALSE(none.ifConcept().valid() || none.ifTerm().valid() || none.ifConstant().valid());
  // The views do no kind test.
  EXPECT_TRUE(ofConstant.concept() == constant);

  // Equality goes by the referenced object: a second value made from the same reference is equal,
  // and two empty values are equal too.
  EXPECT_TRUE(ofConcept == JtKBValue(concept));
  EXPECT_FALSE(ofConcept == ofConstant);
  EXPECT_TRUE(none == JtKBValue());
  // For two different objects exactly one direction of <= may hold. The test leaves open which one
  // comes first.
  EXPECT_NE(ofConcept <= ofConstant, ofConstant <= ofConcept);

  EXPECT_STREQ(none.asString(), "NULL reference");
  EXPECT_STREQ(ofConstant.asString(), "3");
  EXPECT_STREQ(ofConcept.asString(), JtKB::labelOf(ofConcept.concept()));
  // A term's text gets parentheses when read through a value. The inner part is compared with the
  // term's own text, so the test does not depend on how a term prints "a + 1".
  EXPECT_EQ(std::string(ofTerm.asString()), "(" + termText + ")");
}

TEST(KBConstValue, ConversionsByKind) {
  struct Case {
    JtKBConstValue* constant;
    JtKBConstValueBase::Type type;
    int asInt;
    float asFloat;
    double asDouble;
  };
  // Conversion to int cuts toward zero: 3.9f gives 3 and -2.7 gives -2, not -3. A string is not
  // parsed, so "12" converts to 0 like the empty constant. The double expected for 3.9f is the
  // widened float, which differs from the literal 3.9.
  const Case cases[] = {
      {new JtKBConstValue(-7), JtKBConstValueBase::kInt, -7, -7.0f, -7.0},
      {new JtKBConstValue(3.9f), JtKBConstValueBase::kFloat, 3, 3.9f, static_cast<double>(3.9f)},
      {new JtKBConstValue(-2.7), JtKBConstValueBase::kDouble, -2, static_cast<float>(-2.7), -2.7},
      {new JtKBConstValue("12"), JtKBConstValueBase::kString, 0, 0.0f, 0.0},
      {new JtKBConstValue(), JtKBConstValueBase::kNone, 0, 0.0f, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.constant->type(), c.type);
    // The floating comparisons below are exact, which works because the expected values come from
    // the same casts between float and double.
    EXPECT_EQ(c.constant->valueAsInt(), c.asInt) << c.type;
    EXPECT_EQ(c.constant->valueAsFloat(), c.asFloat) << c.type;
    EXPECT_EQ(c.constant->valueAsDouble(), c.asDouble) << c.type;
    delete c.constant;
  }
  // Beyond the integers a conversion saturates; NaN gives 0.
  EXPECT_EQ(JtKBConstValue(1e20).valueAsInt(), INT32_MAX);
  EXPECT_EQ(JtKBConstValue(-1e20f).valueAsInt(), INT32_MIN);
  EXPECT_EQ(JtKBConstValue(std::nan("")).valueAsInt(), 0);
  EXPECT_STREQ(JtKBConstValue().asString(), "");
  EXPECT_STREQ(JtKBConstValue("text").asString(), "text");
  EXPECT_STREQ(JtKBConstValue(-42).asString(), "-42");
  // The expected text is built by String itself, so this checks that a constant prints a double
  // just as String appends one.
  EXPECT_STREQ(JtKBConstValue(0.5).asString(), String() += 0.5);
  // 0.25 has an exact binary form, so the float constant and the double literal must give the same
  // text.
  EXPECT_STREQ(JtKBConstValue(0.25f).asString(), String() += 0.25);
}

TEST(KBConstValue, EqualValueNeedsTheSameKind) {
  const float nan = std::nanf("");
  struct Case {
    JtKBConstValue a;
    JtKBConstValue b;
    bool equal;
  };
  // The kind is compared as well as the number: int 1 and float 1.0f differ. A NaN is unequal even
  // to itself, and two constants without a value are not equal either.
  const Case cases[] = {
      {JtKBConstValue(1), JtKBConstValue(1), true},      {JtKBConstValue(1), JtKBConstValue(1.0f), false},
      {JtKBConstValue(1.0f), JtKBConstValue(1.0f), true}, {JtKBConstValue(nan), JtKBConstValue(nan), false},
      {JtKBConstValue(2.5), JtKBConstValue(2.5), true},  {JtKBConstValue(2.5), JtKBConstValue(2.25), false},
      {JtKBConstValue("a"), JtKBConstValue("a"), true},  {JtKBConstValue("a"), JtKBConstValue("b"), false},
      {JtKBConstValue(), JtKBConstValue(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.a.equalValue(&c.b), c.equal) << c.a.asString() << " " << c.b.asString();
  // A null argument is answered with false.
  EXPECT_FALSE(JtKBConstValue(1).equalValue(nullptr));
}

// A copy keeps the OID of its source but has a value object of its own, while a clone gets both a
// new OID and a new value object.
TEST(KBConstValue, CopiesAndClonesOwnTheirValues) {
  JtKBConstValue* original = new JtKBConstValue("shared?");
  JtKBConstValue* copy = new JtKBConstValue(*original);
  EXPECT_NE(copy->value(), original->value());
  EXPECT_TRUE(copy->oid() == original->oid());
  // It starts as an int, so the assignment has to replace the kind along with the value.
  JtKBConstValue assigned(5);
  assigned = *original;
  EXPECT_EQ(assigned.type(), JtKBConstValueBase::kString);
  // The alias makes the next line a self-assignment. An operator that freed its old value before
  // copying would lose the text here.
  JtKBConstValue& same = assigned;
  assigned = same;
  EXPECT_STREQ(assigned.asString(), "shared?");
  JtKBConstValue* clone = original->clone();
  ASSERT_NE(clone, nullptr);
  EXPECT_FALSE(clone->oid() == original->oid());
  EXPECT_TRUE(clone->equalValue(original));
  // The original goes first and the texts are read afterwards: a value object shared with the copy
  // or the assigned constant would be gone by then.
  delete original;
  EXPECT_STREQ(copy->asString(), "shared?");
  delete copy;
  EXPECT_STREQ(assigned.asString(), "shared?");
  delete clone;
  // With no value to copy, clone returns null, so callers must check the result.
  EXPECT_EQ(JtKBConstValue().clone(), nullptr);
}

// The connections form the chain door, portal, thing, plus a loop from one concept to itself. The
// test follows the chain over several steps, but a concept is not its own kind by default: door
// fails against itself, while loop passes through its explicit connection.
TEST(ConceptIsa, FollowsIsaConnectionsOfTheLightContext) {
  JtKB& kb = JtKB::theKB();
  JtProtector<JtKBScope> light = kb.lightContext();
  JtOIDRef<JtConcept> door;
  JtOIDRef<JtConcept> portal;
  JtOIDRef<JtConcept> thing;
  JtOIDRef<JtConcept> loop;
  kb.internConcept("IsaDoor", door, light);
  kb.internConcept("IsaPortal", portal, light);
  kb.internConcept("IsaThing", thing, light);
  kb.internConcept("IsaLoop", loop, light);
  // Without a volume no scope makes the standard concepts: the light context is given "isa" here.
  JtOIDRef<JtConcept> isaConcept;
  kb.internConcept("isa", isaConcept, light);
  // The standard concept is asked for after "isa" has been interned, since the connections below
  // need a valid one.
  const JtOIDRef<JtConcept> isa = kb.stdCon(JtKBScope::isaCon);
  ASSERT_TRUE(isa.valid());
  ASSERT_TRUE(kb.addConnection(door, isa, JtKBValue(portal), false));
  ASSERT_TRUE(kb.addConnection(portal, isa, JtKBValue(thing), false));
  ASSERT_TRUE(kb.addConnection(loop, isa, JtKBValue(loop), false));
  EXPECT_TRUE(JtConcept::isa(door, portal));
  EXPECT_TRUE(JtConcept::isa(door, thing));
  EXPECT_FALSE(JtConcept::isa(thing, door));
  EXPECT_FALSE(JtConcept::isa(door, door));
  EXPECT_TRUE(JtConcept::isa(loop, loop));
  EXPECT_FALSE(JtConcept::isa(door, JtOIDRef<JtConcept>()));
}

}  // namespace
