// Terms: the code survives consolidation and the big-endian extra data of the class image, through streams,
// a volume, clones and copies; the prefix text; bound variables; filing under "isa"; term values compared.
#include "jkkb/kb_term.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "jkkb/concept.h"
#include "jkkb/kb.h"
#include "jkkb/kb_query.h"
#include "jkkb/kb_value.h"
#include "jkstore/constant_info.h"
#include "jkstore/dstream.h"
#include "jutils/result.h"
#include "kb_scope_test_support.h"

namespace {

using Code = std::vector<unsigned short>;

// Copies the words, so a result taken before a change can be compared with the term afterwards. A
// term without code has a null vector and gives an empty Code.
Code codeOf(const JtKBTerm& term) {
  const Utils::Vector<unsigned short>* words = term.terms();
  return words ? Code(words->data(), words->data() + words->count()) : Code();
}

std::string text(const String& value) { return static_cast<const char*>(value); }

// The bytes behind the class image's attributes: the term's extra data as it was stored.
std::vector<unsigned char> tailOf(const JtKBTerm& term, size_t n) {
  // Counts back from the end of the class image, so n must not be larger than dataSize(). The
  // callers work out n from the bytes they expect.
  const unsigned char* end = term.data() + term.dataSize();
  return std::vector<unsigned char>(end - n, end);
}

// The term written to a stream by class and built again from it, as the store does.
std::unique_ptr<JtKBTerm> throughStream(const JtKBTerm& term) {
  // A rebuilt object of another class is deleted here and null is returned. EXPECT does not end
  // the calling test, so the callers check the pointer with ASSERT_TRUE before they use it.
  DStream stream;
  EXPECT_EQ(stream.put(term), 0u);
  stream.restart();
  JtStreamable* made = nullptr;
  EXPECT_EQ(stream.get(made), 0u);
  JtKBTerm* rebuilt = dynamic_cast<JtKBTerm*>(made);
  EXPECT_NE(rebuilt, nullptr);
  if (!rebuilt) delete made;
  return std::unique_ptr<JtKBTerm>(rebuilt);
}

// The pool index named by the constant node at `position`.
unsigned short poolIndexAt(const JtKBTerm& term, unsigned int position) { return codeOf(term).at(position + 1); }

TEST(KBTermTest, ParsedCodeRoundTripsThroughTheBigEndianExtraData) {
  JtKBTerm term("x + 2 * y");
  ASSERT_FALSE(term.needConsolidate());
  // Positions count words of the code, not nodes. In the code below the words 14 and 15 are 3 and
  // p, the node of the constant 2.
  const CONSTANT_info* two = term.value(14);
  ASSERT_NE(two, nullptr);
  // The pool index depends on what else the class image holds, so it is read from the term and not
  // written into the expected code as a number.
  const unsigned short p = static_cast<unsigned short>(two->index());
  // The last six words show the two simple nodes: 3, p is a constant by its pool index, and 1, 2
  // is the variable y. The variable x, numbered first, is the pair 1, 1 at word 6.
  const Code expected{2, 2, 0, 2, 0, 2, 1, 1, 2, 1, 0, 2, 0, 2, 3, p, 1, 2};
  EXPECT_EQ(codeOf(term), expected);

  // The extra data begins with the word count in two bytes, high byte first: 18 words give 0, 18.
  // The words follow in the same byte order, 38 bytes in all. A single cast is enough for the
  // count while it stays below 256.
  std::vector<unsigned char> stored{0, static_cast<unsigned char>(expected.size())};
  for (unsigned short word : expected) {
    stored.push_back(static_cast<unsigned char>(word >> 8));
    stored.push_back(static_cast<unsigned char>(word & 0xFF));
  }
  EXPECT_EQ(tailOf(term, stored.size()), stored);

  std::unique_ptr<JtKBTerm> rebuilt = throughStream(term);
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(codeOf(*rebuilt), expected);
  EXPECT_EQ(text(rebuilt->asString()), "+(x, *(2, y))");
  EXPECT_EQ(rebuilt->valueAsInt(14), 2);
  EXPECT_EQ(text(rebuilt->className()), "JtKBTerm");
}

TEST(KBTermTest, AsStringWritesTheRootInPrefixForm) {
  // The cases fix more than the order of operators: a call without arguments loses its
  // parentheses, a minus before a number is an operator applied to it, floats are written with six
  // decimals, and a chain of arrows groups from the left.
  const struct {
    const char* source;
    const char* expected;
  } cases[] = {
      {"a + b * c", "+(a, *(b, c))"},
      {"(a + b) * c", "*(+(a, b), c)"},
      {"f(x, g(y))", "f(x, g(y))"},
      {"f(g(h(x)), y)", "f(g(h(x)), y)"},
      {"f()", "f"},
      {"-3", "-(3)"},
      {"x", "x"},
      {"\"some text\" = name", "=(\"some text\", name)"},
      {"1.5", "1.500000"},
      {"a -> b -> c", "->(->(a, b), c)"},
  };
  for (const auto& c : cases) {
    JtKBTerm term(c.source);
    EXPECT_EQ(text(term.asString()), c.expected) << c.source;
  }
}

TEST(KBTermTest, BlankTermHasNoCodeAndStoresAnEmptyCount) {
  JtKBTerm term;
  // A blank term answers null for its code and not an empty vector, so code that reads terms() has
  // to check the pointer.
  EXPECT_EQ(term.terms(), nullptr);
  EXPECT_EQ(term.value(0), nullptr);
  EXPECT_EQ(text(term.asString()), "");
  // Asked for explicitly, as a term made without text has no parsed code. The stored extra data is
  // then just the count, two zero bytes, and reading it back gives null again.
  ASSERT_EQ(term.consolidate(), 0u);
  EXPECT_EQ(tailOf(term, 2), (std::vector<unsigned char>{0, 0}));
  std::unique_ptr<JtKBTerm> rebuilt = throughStream(term);
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(rebuilt->terms(), nullptr);
}

TEST(KBTermTest, TextThatDoesNotParseLeavesTheTermUnconsolidated) {
  JtKBTerm blank;
  JtKBTerm term("a b");
  // The parser stops at the second name, so the code keeps the node of a alone. The image is as
  // long as a blank term's, which shows that this partial code was not stored.
  EXPECT_EQ(codeOf(term), (Code{1, 1}));
  EXPECT_EQ(term.dataSize(), blank.dataSize());
  // Clears the error state that the refused text may leave behind, so the tests that follow start
  // without it.
  Utils::clearError();
}

// Consolidation keeps only the pool entries that something holds, and the code names its constants by pool
// index alone: the term holds them, whether parsed, added or read back.
TEST(KBTermTest, ConstantsSurviveEveryLaterConsolidation) {
  JtKBTerm term("\"label\" + 7 * 2.5");
  const Code parsed = codeOf(term);
  // A second consolidation must leave the pool indexes as they are. If a constant were dropped or
  // moved, the unchanged words of the code would name something else.
  ASSERT_EQ(term.consolidate(), 0u);
  EXPECT_EQ(codeOf(term), parsed);
  EXPECT_EQ(text(term.asString()), "+(\"label\", *(7, 2.500000))");

  std::unique_ptr<JtKBTerm> rebuilt = throughStream(term);
  ASSERT_TRUE(rebuilt);
  // The expression has no variable, yet the 9 is still appended behind its code. It lies outside
  // the root, so the text stays the same and the value is found at the old length of the code.
  rebuilt->let(1, 9);
  EXPECT_EQ(text(rebuilt->asString()), "+(\"label\", *(7, 2.500000))");
  std::unique_ptr<JtKBTerm> again = throughStream(*rebuilt);
  ASSERT_TRUE(again);
  EXPECT_EQ(text(again->asString()), "+(\"label\", *(7, 2.500000))");
  EXPECT_EQ(again->valueAsInt(static_cast<unsigned int>(parsed.size())), 9);
}

TEST(KBTermTest, LetBindsAVariableToAnAppendedConstant) {
  JtKBTerm term("x + y");
  const unsigned int rootLength = static_cast<unsigned int>(codeOf(term).size());
  // The first argument is the variable's number by first appearance, so 2 means y. The 5 goes
  // behind the root as a node of two words, and varRef("y") gives the position of that node.
  term.let(2, 5);
  EXPECT_FALSE(term.needConsolidate());
  const Code code = codeOf(term);
  ASSERT_EQ(code.size(), rootLength + 2);
  EXPECT_EQ(code[rootLength], 3);
  EXPECT_EQ(term.varRef("y"), rootLength);
  // Zero means not bound, for a variable of the expression as for an unknown name. It cannot be
  // mistaken for a binding, because the root starts at position 0.
  EXPECT_EQ(term.varRef("x"), 0u);
  EXPECT_EQ(term.varRef("z"), 0u);
  EXPECT_EQ(term.valueAsInt(term.varRef("y")), 5);
  EXPECT_EQ(text(term.asString()), "+(x, y)");

  term.let(1, "text");
  EXPECT_EQ(text(term.value(term.varRef("x"))->asString()), "text");
  term.let(1, 0.25);
  EXPECT_EQ(term.valueAsDouble(term.varRef("x")), 0.25);
  // Variable 0 does not exist and adds nothing. The six extra words come from the three real
  // calls, which shows that binding x a second time appends a new node and leaves the old one in
  // place.
  term.let(0, 1);
  EXPECT_EQ(codeOf(term).size(), rootLength + 6);

  std::unique_ptr<JtKBTerm> rebuilt = throughStream(term);
  ASSERT_TRUE(rebuilt);
  // The link from the name to its binding is not stored with the term. The constant itself is, so
  // after the stream it can be reached by position but no longer by name.
  EXPECT_EQ(rebuilt->varRef("y"), 0u);
  EXPECT_EQ(rebuilt->valueAsInt(rootLength), 5);
}

TEST(KBTermTest, InternVariableAndValueReuseAndAppend) {
  JtKBTerm term("a * b");
  // internVariable gives variable numbers: b is already 2 and the new c becomes 3. internValue
  // below gives a position in the code instead, so the two results must not be mixed up.
  EXPECT_EQ(term.internVariable("b"), 2u);
  EXPECT_EQ(term.internVariable("c"), 3u);
  const unsigned int length = static_cast<unsigned int>(codeOf(term).size());
  EXPECT_EQ(term.internValue(0.1), length);
  // A double is kept as a float entry, so 0.1 comes back as 0.1f widened and not as the same
  // double.
  EXPECT_EQ(term.valueAsDouble(length), static_cast<double>(0.1f));
  EXPECT_EQ(term.value(length)->tag(), CONSTANT_info::kFloat);
  // The intern calls leave the class image out of date, while let brings it up to date itself.
  // After interning, the caller still has to consolidate.
  EXPECT_TRUE(term.needConsolidate());
}

TEST(KBTermTest, CodeNeverPassesItsWordLimit) {
  JtKBTerm term;
  unsigned int last = 0;
  // Each constant takes two words. With a limit of 7 the loop would run three times and place
  // nodes at 0, 2 and 4, filling six words; the last position is the limit minus 3. One more node
  // would pass the limit, so it is refused and the count stays as it was.
  for (unsigned int i = 0; i < (JtKBTerm::kMaxCodeWords - 1) / 2; ++i) last = term.internValue(static_cast<int>(i));
  EXPECT_EQ(last, JtKBTerm::kMaxCodeWords - 3);
  EXPECT_EQ(term.internValue(1), JtKBTerm::kNoPosition);
  EXPECT_EQ(term.terms()->count(), JtKBTerm::kMaxCodeWords - 1);
}

TEST(KBTermTest, CopiesAndClonesOwnTheirCode) {
  auto source = std::make_unique<JtKBTerm>("f(x, 3)");
  source->let(1, 4);
  const Code code = codeOf(*source);
  const unsigned int bound = source->varRef("x");

  JtKBTerm copy(*source);
  JtKBTerm assigned;
  assigned = *source;
  std::unique_ptr<JtKBTerm> clone(source->clone(nullptr));
  EXPECT_NE(copy.terms(), source->terms());
  // The source is destroyed before its copies are read, so a copy that shared its code or
  // constants would fail below.
  source.reset();

  for (const JtKBTerm* term : {&copy, &assigned, clone.get()}) {
    EXPECT_EQ(codeOf(*term), code);
    EXPECT_EQ(text(term->asString()), "f(x, 3)");
    EXPECT_EQ(term->valueAsInt(bound), 4);
  }
  // A copy also takes over which variable is bound where. A clone has the same code with the bound
  // 4 in it, but it has lost the binding, just like a term read from a stream.
  EXPECT_EQ(copy.varRef("x"), bound);
  EXPECT_EQ(clone->varRef("x"), 0u);
}

TEST(KBTermTest, ExtraDataThatEndsInsideTheCodeIsRefused) {
  JtKBTerm term("a + b");
  DStream stream;
  // Drops the last two bytes, which are one word of the code, while the count in front still
  // promises it. unpack must refuse this and leave the target without any code.
  stream.writeByteArray(reinterpret_cast<const char*>(term.data()), term.dataSize() - 2);
  stream.restart();
  JtKBTerm target;
  EXPECT_EQ(target.unpack(stream), JavaClass::kCorrupt);
  EXPECT_EQ(target.terms(), nullptr);
  Utils::clearError();
}

// The knowledge base files a term as a value of the "isa" concept under the concept of the term's class.
TEST(KBTermTest, AddTermFilesTheTermUnderIsa) {
  JtKB& kb = JtKB::theKB();
  JtProtector<JtKBScope> scope(kb.lightContext());
  const JtOIDRef<JtKBTerm> term = (new JtKBTerm("speed * 2"))->self();
  // A term value reports the class name JtKBTerm too, so both objects are filed under the same
  // class concept.
  const JtOIDRef<JtKBTerm> value = (new JtKBTermValue(4))->self();
  kb.addTerm(term, scope);
  kb.addTerm(value, scope);

  JtOIDRef<JtConcept> termClass;
  scope->findConcept("JtKBTerm", termClass);
  ASSERT_TRUE(termClass.valid());
  std::vector<std::string> filed;
  // The query runs the other way round from an isa connection: isa is the subject, the class is
  // the relation and the filed terms are the values.
  for (JtKBQuery query(scope->self(), scope->stdCon(JtKBScope::isaCon, false), termClass); query.valid();
       query.next()) {
    const JtKBValue found = query.current();
    EXPECT_TRUE(found.isTerm());
    // The light context may hold terms filed elsewhere, so the two made here are picked out by
    // reference. Their text as values has parentheses around the term's own prefix form.
    if (found.ref() == term || found.ref() == value) filed.push_back(text(found.asString()));
  }
  EXPECT_EQ(filed.size(), 2u);
  EXPECT_NE(std::find(filed.begin(), filed.end(), "(*(speed, 2))"), filed.end());
  EXPECT_NE(std::find(filed.begin(), filed.end(), "(4)"), filed.end());
}

class KBTermVolumeTest : public KBScopeTest::VolumeFixture {};

// A term filed in a volume's scope is written there, dropped from memory and read back from the volume.
TEST_F(KBTermVolumeTest, AStoredTermIsReadBackWithItsCode) {
  JtVolume* volume = attach("terms.j");
  ASSERT_NE(volume, nullptr);
  JtProtector<JtKBScope> scope = createScope(volume);
  ASSERT_TRUE(scope.valid());
  JtKBTerm* term = new JtKBTerm("max(speed, 2) -> \"fast\"");
  term->let(1, 40);
  const Code code = codeOf(*term);
  // From here the reference holds the term. After displace() the raw pointer above must not be
  // used any more; the code to compare with was copied before.
  const JtOIDRef<JtKBTerm> ref = term->self();
  scope->addTerm(ref);
  // Displacing makes sense once the term has its place in the volume, since demand() reads it back
  // from there.
  ASSERT_TRUE(ref.isInterned());
  ASSERT_TRUE(ref.displace());
  EXPECT_FALSE(ref.resident());

  JtProtector<JtKBTerm> loaded(ref.demand());
  ASSERT_TRUE(loaded.valid());
  EXPECT_EQ(codeOf(*loaded), code);
  EXPECT_EQ(text(loaded->asString()), "->(max(speed, 2), \"fast\")");
  // let appended the 40 as the last node, two words long, so it starts two words before the end of
  // the code.
  EXPECT_EQ(loaded->valueAsInt(static_cast<unsigned int>(code.size()) - 2), 40);
  EXPECT_EQ(loaded->varRef("speed"), 0u);
  EXPECT_TRUE(JtKBValue(ref).isTerm());
}

TEST(KBTermValueTest, ConstantsConvertByTheirTag) {
  // Integers are kept in 32 signed bits, so 4000000000 becomes 4000000000 - 4294967296 =
  // -294967296. Doubles are narrowed to float. Going to int cuts toward zero, 3.9 to 3 and -2.7 to
  // -2, and stops at the largest int for 1e20. Text converts to 0.
  const struct {
    JtKBTermValue value;
    int tag;
    int asInt;
    double asDouble;
    const char* text;
  } cases[] = {
      {JtKBTermValue(7), CONSTANT_info::kInteger, 7, 7.0, "7"},
      {JtKBTermValue(4000000000u), CONSTANT_info::kInteger, -294967296, -294967296.0, "-294967296"},
      {JtKBTermValue(2.5), CONSTANT_info::kFloat, 2, 2.5, "2.500000"},
      {JtKBTermValue(3.9f), CONSTANT_info::kFloat, 3, static_cast<double>(3.9f), nullptr},
      {JtKBTermValue(-2.7), CONSTANT_info::kFloat, -2, static_cast<double>(-2.7f), nullptr},
      {JtKBTermValue(0.1), CONSTANT_info::kFloat, 0, static_cast<double>(0.1f), nullptr},
      {JtKBTermValue(1e20f), CONSTANT_info::kFloat, std::numeric_limits<int>::max(), static_cast<double>(1e20f),
       nullptr},
      {JtKBTermValue("words"), CONSTANT_info::kUtf8, 0, 0.0, "words"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asDouble);
    EXPECT_EQ(codeOf(c.value), (Code{3, poolIndexAt(c.value, 0)}));
    ASSERT_NE(c.value.value(0), nullptr);
    EXPECT_EQ(c.value.value(0)->tag(), c.tag);
    EXPECT_EQ(c.value.valueAsInt(0), c.asInt);
    EXPECT_EQ(c.value.valueAsDouble(0), c.asDouble);
    EXPECT_EQ(c.value.valueAsFloat(0), static_cast<float>(c.asDouble));
    if (c.text) {
      EXPECT_EQ(text(c.value.asString()), c.text);
    }
    // Position 1 is the second word of the constant's node and position 2 lies behind the code.
    // Neither is a constant, so the answer is null or 0 and no error.
    EXPECT_EQ(c.value.value(1), nullptr);
    EXPECT_EQ(c.value.valueAsInt(2), 0);
    EXPECT_EQ(text(c.value.className()), "JtKBTerm");
  }
}

TEST(KBTermValueTest, EqualValueComparesEntriesOfOneTag) {
  JtKBTermValue three(3);
  JtKBTermValue otherThree(3);
  JtKBTermValue four(4);
  JtKBTermValue floatThree(3.0f);
  JtKBTermValue text("same");
  JtKBTermValue otherText("same");
  JtKBTermValue notANumber(std::nanf(""));
  JtKBTermValue otherNotANumber(std::nanf(""));
  EXPECT_TRUE(three.equalValue(&otherThree, 0, 0));
  EXPECT_TRUE(three.equalValue(&three, 0, 0));
  EXPECT_FALSE(three.equalValue(&four, 0, 0));
  // An integer 3 and a float 3 differ because their tags are compared before their values.
  EXPECT_FALSE(three.equalValue(&floatThree, 0, 0));
  EXPECT_TRUE(text.equalValue(&otherText, 0, 0));
  // By the floating-point rules NaN does not equal itself, so two NaN entries are unequal even
  // though their tags match.
  EXPECT_FALSE(notANumber.equalValue(&otherNotANumber, 0, 0));
  // Neither position holds a constant, and two missing values count as equal. In the next line
  // just one is missing, which makes them unequal.
  EXPECT_TRUE(three.equalValue(&four, 5, 7));
  EXPECT_FALSE(three.equalValue(&four, 0, 7));
  EXPECT_FALSE(three.equalValue(nullptr, 0, 0));

  JtKBTerm expression("x + 3");
  EXPECT_FALSE(expression.equalValue(&three, 0, 0));
  // In "x + 3" the operator takes the words 0 to 5 and x the words 6 and 7, so the constant 3
  // starts at 8. Position 0 is the operator and has no value to compare.
  EXPECT_TRUE(expression.equalValue(&three, 8, 0));
}

}  // namespace
