// Property bags: the text form of every typed value and how the getters read texts back, absent keys and the
// other kind of item, the key order, nested bags shared until cloned, and iterators that outlive their bag
// or see it cleared.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "jemanager/property_bag.h"

namespace {

using JEditor::PropertyBag;
using JEditor::PropertyBagIterator;
using JEditor::PropertyItem;
using JEditor::PropertyString;
using Utils::Ref;

// Values enter a PropertyBag through typed setters and leave through typed getters or an iterator,
// with text as the form in between, so a value set as one type can be read as another. A getter
// answers twice: its bool tells whether a text item stands under the key, and its out parameter
// carries the parsed value. Bags are reference counted and can nest, so several tests compare
// references to see whether two bags are the same object. The helpers reduce a bag to plain
// strings, and "<absent>" keeps a missing key apart from an empty text.
std::string text(const Ref<PropertyBag>& bag, const char* key) {
  QString value;
  return bag->getString(key, value) ? value.toStdString() : std::string("<absent>");
}

// Collects the keys in the iterator's own order, without sorting, so that callers can check that
// order. An empty bag gives an empty list, because its iterator is invalid from the start.
std::vector<std::string> keys(const Ref<PropertyBag>& bag) {
  std::vector<std::string> found;
  for (Ref<PropertyBagIterator> entry = bag->iterator(); entry->valid(); entry->next()) {
    found.push_back(entry->key().toStdString());
  }
  return found;
}

TEST(PropertyBag, EachSetterStoresItsTextForm) {
  struct Case {
    // A plain function pointer is enough because the lambdas capture nothing; a case that needs a
    // capture would not convert.
    void (*set)(PropertyBag& bag);
    const char* stored;
  };
  // Floating-point numbers keep six significant digits and turn to exponent form when they need
  // more: 999999 stays as it is, while 1000000 becomes "1e+06". Colours are stored as one unsigned
  // decimal with alpha in the top byte, so opaque red is 0xFFFF0000, or 4294901760. A null string
  // is stored as empty text.
  const Case cases[] = {
      {[](PropertyBag& b) { b.setBool("k", true); }, "yes"},
      {[](PropertyBag& b) { b.setBool("k", false); }, "no"},
      {[](PropertyBag& b) { b.setInt("k", -5); }, "-5"},
      {[](PropertyBag& b) { b.setInt("k", INT_MIN); }, "-2147483648"},
      {[](PropertyBag& b) { b.setUInt("k", 4294967295u); }, "4294967295"},
      {[](PropertyBag& b) { b.setDouble("k", 0.1234567); }, "0.123457"},
      {[](PropertyBag& b) { b.setDouble("k", 3.14159265); }, "3.14159"},
      {[](PropertyBag& b) { b.setDouble("k", 100); }, "100"},
      {[](PropertyBag& b) { b.setDouble("k", -2.5); }, "-2.5"},
      {[](PropertyBag& b) { b.setDouble("k", 999999); }, "999999"},
      {[](PropertyBag& b) { b.setDouble("k", 1000000); }, "1e+06"},
      {[](PropertyBag& b) { b.setDouble("k", 1234567); }, "1.23457e+06"},
      {[](PropertyBag& b) { b.setDouble("k", 0.0001); }, "0.0001"},
      {[](PropertyBag& b) { b.setDouble("k", 0.00001234); }, "1.234e-05"},
      {[](PropertyBag& b) { b.setDouble("k", 0); }, "0"},
      {[](PropertyBag& b) { b.setFloat("k", 100.0f); }, "100"},
      {[](PropertyBag& b) { b.setFloat("k", 0.1f); }, "0.1"},
      {[](PropertyBag& b) { b.setFloat("k", 3.14159265f); }, "3.14159"},
      {[](PropertyBag& b) { b.setFloat("k", 2.5e-7f); }, "2.5e-07"},
      {[](PropertyBag& b) { b.setColour("k", Maths::Color4b(255, 0, 0)); }, "4294901760"},
      {[](PropertyBag& b) { b.setColour("k", Maths::Color4b(0, 0, 0)); }, "4278190080"},
      {[](PropertyBag& b) { b.setColour("k", Maths::Color4b(255, 255, 255)); }, "4294967295"},
      {[](PropertyBag& b) { b.setColour("k", Maths::Color4b(0u)); }, "0"},
      {[](PropertyBag& b) { b.setString("k", "caf\xc3\xa9 & <b>"); }, "caf\xc3\xa9 & <b>"},
      {[](PropertyBag& b) { b.setString("k", nullptr); }, ""},
  };
  for (const Case& c : cases) {
    Ref<PropertyBag> bag = PropertyBag::create();
    c.set(*bag);
    QString stored;
    ASSERT_TRUE(bag->getString("k", stored));
    EXPECT_EQ(stored.toUtf8().toStdString(), c.stored);
  }
}

TEST(PropertyBag, GettersParseTheTextAndAnUnparsableTextGivesZeroWithSuccess) {
  Ref<PropertyBag> bag = PropertyBag::create();
  struct BoolCase {
    const char* text;
    bool value;
  };
  // Only "yes", "true", "1" and "-1" count as true here, the words in either case. Other numbers
  // such as "2" are false, and a leading blank is not trimmed, so " yes" is false too.
  for (const BoolCase& c : {BoolCase{"YES", true}, BoolCase{"True", true}, BoolCase{"1", true},
                            BoolCase{"-1", true}, BoolCase{"yes", true}, BoolCase{"on", false},
                            BoolCase{"no", false}, BoolCase{"2", false}, BoolCase{"", false},
                            BoolCase{" yes", false}}) {
    bag->setString("b", c.text);
    // Starting from the opposite value exposes a getter that reports success without writing.
    bool value = !c.value;
    EXPECT_TRUE(bag->getBool("b", value)) << c.text;
    EXPECT_EQ(value, c.value) << "'" << c.text << "'";
  }
  struct NumberCase {
    const char* text;
    int asInt;
    unsigned int asUInt;
    double asDouble;
    float asFloat;
  };
  // The whole text has to parse and fit the type asked for, otherwise the result is 0; nothing is
  // truncated, wrapped or clamped. So "2.5" read as an integer is 0 and not 2, "-5" read as
  // unsigned is 0, and "12abc" is 0 for all four types.
  for (const NumberCase& c : {
           NumberCase{"-5", -5, 0, -5, -5},
           NumberCase{"42", 42, 42, 42, 42},
           NumberCase{"4294967295", 0, 4294967295u, 4294967295.0, 4294967295.0f},
           NumberCase{"4294967296", 0, 0, 4294967296.0, 4294967296.0f},
           NumberCase{"2.5", 0, 0, 2.5, 2.5f},
           NumberCase{"1e+06", 0, 0, 1e6, 1e6f},
           NumberCase{"1e39", 0, 0, 1e39, 0},
           NumberCase{"1e999", 0, 0, 0, 0},
           NumberCase{"abc", 0, 0, 0, 0},
           NumberCase{"12abc", 0, 0, 0, 0},
           NumberCase{"", 0, 0, 0, 0},
       }) {
    bag->setString("n", c.text);
    // No row expects 7, so a variable that was left untouched shows up as a mismatch.
    int asInt = 7;
    unsigned int asUInt = 7;
    double asDouble = 7;
    float asFloat = 7;
    EXPECT_TRUE(bag->getInt("n", asInt) && bag->getUInt("n", asUInt) && bag->getDouble("n", asDouble) &&
                bag->getFloat("n", asFloat));
    EXPECT_EQ(asInt, c.asInt) << c.text;
    EXPECT_EQ(asUInt, c.asUInt) << c.text;
    EXPECT_DOUBLE_EQ(asDouble, c.asDouble) << c.text;
    EXPECT_FLOAT_EQ(asFloat, c.asFloat) << c.text;
  }
  bag->setString("c", "junk");
  // A colour other than zero to begin with, so that the 0 below must have been written by the
  // getter.
  Maths::Color4b colour(0xFF00FF00u);
  EXPECT_TRUE(bag->getColour("c", colour));
  EXPECT_EQ(colour.value(), 0u) << "transparent black";
  // A colour is read back from the same unsigned decimal text that setUInt stores, and its alpha
  // byte, 0x80 here, survives.
  bag->setUInt("c", 0x80102030u);
  EXPECT_TRUE(bag->getColour("c", colour));
  EXPECT_EQ(colour.value(), 0x80102030u);
}

TEST(PropertyBag, ADoubleComesBackAtSixSignificantDigits) {
  Ref<PropertyBag> bag = PropertyBag::create();
  bag->setDouble("d", 0.1234567);
  double value = 0;
  ASSERT_TRUE(bag->getDouble("d", value));
  // Exact comparison works because the getter parses the stored text "0.123457", which gives the
  // same double as this literal. The digits beyond the sixth were lost when the value was set.
  EXPECT_EQ(value, 0.123457);
  bag->setFloat("f", 1.0f / 3.0f);
  float single = 0;
  ASSERT_TRUE(bag->getFloat("f", single));
  EXPECT_EQ(single, 0.333333f);
}

// Absent keys and the other kind of item leave the caller's value alone.
TEST(PropertyBag, AGetterOfAnAbsentKeyOrTheOtherKindReportsFalseAndLeavesTheValue) {
  Ref<PropertyBag> bag = PropertyBag::create();
  bag->setBag("nested", PropertyBag::create());
  bag->setString("text", "5");
  // The second key exists but holds a bag, and the text getters must treat it just like a missing
  // one.
  for (const char* key : {"absent", "nested"}) {
    int asInt = 11;
    unsigned int asUInt = 12;
    double asDouble = 13;
    float asFloat = 14;
    // Starts as true because a getter that wrongly reset it would leave false.
    bool asBool = true;
    QString asString = QStringLiteral("kept");
    QString asValue = QStringLiteral("kept");
    Maths::Color4b colour(99u);
    EXPECT_FALSE(bag->getInt(key, asInt));
    EXPECT_FALSE(bag->getUInt(key, asUInt));
    EXPECT_FALSE(bag->getDouble(key, asDouble));
    EXPECT_FALSE(bag->getFloat(key, asFloat));
    EXPECT_FALSE(bag->getBool(key, asBool));
    EXPECT_FALSE(bag->getString(key, asString));
    EXPECT_FALSE(bag->getValue(key, asValue));
    EXPECT_FALSE(bag->getColour(key, colour));
    EXPECT_EQ(asInt, 11);
    EXPECT_EQ(asUInt, 12u);
    EXPECT_EQ(asDouble, 13);
    EXPECT_EQ(asFloat, 14);
    EXPECT_TRUE(asBool);
    EXPECT_EQ(asString, QStringLiteral("kept"));
    EXPECT_EQ(asValue, QStringLiteral("kept"));
    EXPECT_EQ(colour.value(), 99u);
  }
  Ref<PropertyBag> kept = PropertyBag::create();
  Ref<PropertyBag> asBag = kept;
  // The reverse case: a text item is not handed out as a bag, and the caller's reference still
  // points to the bag it had.
  EXPECT_FALSE(bag->getBag("text", asBag));
  EXPECT_FALSE(bag->getBag("absent", asBag));
  EXPECT_EQ(asBag, kept);
  Ref<PropertyItem> item;
  EXPECT_FALSE(bag->getItem("absent", item));
  // getItem hands out either kind of item, so the caller has to ask isBag() before treating it as
  // one.
  ASSERT_TRUE(bag->getItem("text", item));
  EXPECT_FALSE(item->isBag());
  ASSERT_TRUE(bag->getItem("nested", item));
  EXPECT_TRUE(item->isBag());
  QString value;
  EXPECT_TRUE(bag->getValue("text", value));
  EXPECT_EQ(value, QStringLiteral("5"));
}

TEST(PropertyBag, KeysComeInCaseSensitiveCodeOrderAndASecondSetReplaces) {
  Ref<PropertyBag> bag = PropertyBag::create();
  // The keys are added out of order and include an empty one, which is allowed. Upper case sorts
  // before the underscore and lower case after it, "a" comes before the longer "a0", and the
  // accented letter comes last.
  for (const char* key : {"b", "B", "a", "_", "Z", "a0", "\xc3\xa9", ""}) bag->setString(key, key);
  EXPECT_EQ(keys(bag), (std::vector<std::string>{"", "B", "Z", "_", "a", "a0", "b", "\xc3\xa9"}));
  bag->setInt("a", 1);
  bag->setInt("a", 2);
  // A set also replaces across kinds: the text under "B" becomes a bag and then a text again, and
  // the number of keys stays at eight.
  bag->setBag("B", PropertyBag::create());
  bag->setString("B", "text again");
  EXPECT_EQ(keys(bag).size(), 8u);
  EXPECT_EQ(text(bag, "a"), "2");
  EXPECT_EQ(text(bag, "B"), "text again");
  // Enough keys for the tree to rebalance many times over.
  Ref<PropertyBag> many = PropertyBag::create();
  // 7919 shares no factor with 1000, so the product modulo 1000 gives each of 0 to 999 exactly
  // once, in scattered order: i = 999 gives key "81" and i = 998 gives "162".
  for (int i = 999; i >= 0; --i) many->setInt(QString::number(i * 7919 % 1000).toUtf8().constData(), i);
  std::vector<std::string> found = keys(many);
  ASSERT_EQ(found.size(), 1000u);
  // Keys compare as text and not as numbers, so "10" comes before "9". The strict comparison rules
  // out duplicates as well.
  for (size_t i = 1; i < found.size(); ++i) EXPECT_LT(QString::fromStdString(found[i - 1]), QString::fromStdString(found[i]));
}

TEST(PropertyBag, NestedBagsAreSharedUntilCloned) {
  Ref<PropertyBag> parent = PropertyBag::create();
  Ref<PropertyBag> child = PropertyBag::create();
  parent->setBag("child", child);
  parent->setString("name", "first");
  // The child is changed after it was put into the parent, and the change is still seen through
  // the fetched reference because the parent holds the same object.
  child->setInt("x", 1);
  Ref<PropertyBag> fetched;
  ASSERT_TRUE(parent->getBag("child", fetched));
  EXPECT_EQ(fetched, child);
  EXPECT_EQ(text(fetched, "x"), "1");

  Ref<PropertyItem> copyItem = parent->clone();
  ASSERT_TRUE(copyItem->isBag());
  // clone() returns the general item type, so the cast is valid only after the isBag() check
  // above.
  Ref<PropertyBag> copy(static_cast<PropertyBag*>(copyItem.get()));
  // These changes to the originals come after the clone. The copy must still show x as 1, no y and
  // the name "first", which proves that nested bags are cloned too and not shared.
  child->setInt("x", 2);
  child->setInt("y", 3);
  parent->setString("name", "second");
  Ref<PropertyBag> copiedChild;
  ASSERT_TRUE(copy->getBag("child", copiedChild));
  EXPECT_NE(copiedChild, child);
  EXPECT_EQ(text(copiedChild, "x"), "1");
  EXPECT_EQ(text(copiedChild, "y"), "<absent>");
  EXPECT_EQ(text(copy, "name"), "first");

  Ref<PropertyString> original = PropertyString::create("t");
  Ref<PropertyItem> copiedText = original->clone();
  EXPECT_NE(copiedText.get(), original.get());
  EXPECT_FALSE(copiedText->isBag());
  EXPECT_EQ(static_cast<PropertyString*>(copiedText.get())->value(), QStringLiteral("t"));
  EXPECT_EQ(PropertyString::create(nullptr)->value(), QString());
}

TEST(PropertyBag, ABagThatHoldsTheTargetIsRefusedAndAnEmptyReferenceStoresAnEmptyBag) {
  Ref<PropertyBag> outer = PropertyBag::create();
  Ref<PropertyBag> inner = PropertyBag::create();
  outer->setBag("inner", inner);
  // A bag may hold neither itself nor a bag that already contains it. With reference counting,
  // such a ring would keep its own members alive for ever. The refused calls leave the keys as
  // they were.
  outer->setBag("self", outer);
  inner->setBag("outer", outer);
  EXPECT_EQ(keys(outer), std::vector<std::string>{"inner"});
  EXPECT_TRUE(keys(inner).empty());
  outer->setBag("none", Ref<PropertyBag>());
  Ref<PropertyBag> none;
  ASSERT_TRUE(outer->getBag("none", none));
  // The reference is checked before keys() follows it; what was stored is a real empty bag and not
  // a null one.
  ASSERT_TRUE(none);
  EXPECT_TRUE(keys(none).empty());
  // The same bag may stand under two keys of one parent.
  outer->setBag("again", inner);
  EXPECT_EQ(keys(outer), (std::vector<std::string>{"again", "inner", "none"}));
}

TEST(PropertyBagIterator, ValuesParseAsTheGettersDoAndTheKindsStayApart) {
  // The keys are set in alphabetical order, so the steps below meet them in the same order as
  // these lines. A new key in between would shift each check after it.
  Ref<PropertyBag> bag = PropertyBag::create();
  bag->setColour("colour", Maths::Color4b(1, 2, 3));
  bag->setString("flag", "TRUE");
  bag->setDouble("number", -0.5);
  bag->setBag("sub", PropertyBag::create());
  bag->setString("word", "x");
  Ref<PropertyBagIterator> entry = bag->iterator();
  ASSERT_TRUE(entry->valid());
  EXPECT_EQ(entry->colourValue().value(), Maths::Color4b(1, 2, 3).value());
  entry->next();
  EXPECT_TRUE(entry->boolValue());
  entry->next();
  EXPECT_EQ(entry->doubleValue(), -0.5);
  EXPECT_EQ(entry->floatValue(), -0.5f);
  // "-0.5" does not parse as an integer, so this 0 means unparsable text and not rounding.
  EXPECT_EQ(entry->intValue(), 0);
  EXPECT_EQ(entry->uintValue(), 0u);
  entry->next();
  EXPECT_EQ(entry->key(), QStringLiteral("sub"));
  EXPECT_TRUE(entry->item()->isBag());
  EXPECT_TRUE(entry->bag());
  // A bag has no text, so the iterator gives an empty string here; in the same way bag() is empty
  // on the text item that follows.
  EXPECT_EQ(entry->stringValue(), QString());
  entry->next();
  EXPECT_FALSE(entry->bag());
  EXPECT_EQ(entry->stringValue(), QStringLiteral("x"));
  EXPECT_FALSE(entry->boolValue());
  entry->next();
  EXPECT_FALSE(entry->valid());
  // Stepping past the end is allowed: the iterator stays invalid, and its key and item are empty.
  entry->next();
  EXPECT_FALSE(entry->valid());
  EXPECT_EQ(entry->key(), QString());
  EXPECT_FALSE(entry->item());
}

TEST(PropertyBagIterator, KeepsItsBagAliveAndTurnsInvalidWhenTheBagIsCleared) {
  // Declared outside the block so that it outlives the only other reference to the bag, which ends
  // with the block.
  Ref<PropertyBagIterator> entry;
  {
    Ref<PropertyBag> bag = PropertyBag::create();
    bag->setString("a", "1");
    bag->setString("b", "2");
    entry = bag->iterator();
  }
  ASSERT_TRUE(entry->valid());
  EXPECT_EQ(entry->stringValue(), QStringLiteral("1"));
  entry->next();
  EXPECT_EQ(entry->key(), QStringLiteral("b"));

  Ref<PropertyBag> bag = PropertyBag::create();
  bag->clear();
  EXPECT_FALSE(bag->iterator()->valid());
  bag->setString("a", "1");
  bag->setString("b", "2");
  Ref<PropertyBagIterator> stale = bag->iterator();
  // The iterator stands on "a" when its entry disappears, so it must turn invalid at once, without
  // a call to next().
  bag->clear();
  EXPECT_FALSE(stale->valid());
  EXPECT_EQ(stale->key(), QString());
  // Filling the bag again does not revive the old iterator; a new one is needed to see "c".
  bag->setString("c", "3");
  EXPECT_FALSE(stale->valid());
  EXPECT_EQ(keys(bag), std::vector<std::string>{"c"});
}

}  // namespace
