// The value forms of JML and the update rule with its tolerance.
#include <math.h>

#include "jserverhelpers/xml_document.h"
#include "jserverhelpers/xml_values.h"
#include "xml_test_support.h"

namespace {

using namespace JServerHelpers;
using XmlWrap::XmlJObjectsDocument;
using XmlWrap::XmlNode;

// GoogleTest builds a new fixture for each test, so elements added under root_ in one test are not
// there in the next. The document's content is released explicitly in the destructor.
class XmlValuesTest : public ::testing::Test {
 protected:
  XmlValuesTest() : document_(XmlJObjectsDocument::create()), root_(document_.docRoot()) {}
  ~XmlValuesTest() override { document_.deleteContent(); }

  // Must stay declared before root_: members are initialised in declaration order, and root_ is
  // taken from this document.
  XmlJObjectsDocument document_;
  XmlNode root_;
};

TEST_F(XmlValuesTest, VectorsQuaternionsAndBoxesComeBackAsWritten) {
  // The targets start at zero, so each non-zero component expected below can only have come from
  // the read.
  Maths::Vec2f vec2(0, 0);
  Maths::Vec3f vec3(0, 0, 0);
  Maths::Vec4<float> vec4(0.0f);
  Maths::Quat4f quat(0.0f);
  Maths::Box2<float> box2(0, 0, 0, 0);
  Maths::Box3f box3(0, 0, 0, 0, 0, 0);
  readVec2(addVec2(root_, "v2", Maths::Vec2f(1.5f, -2)), vec2);
  readVec3(addVec3(root_, "v3", Maths::Vec3f(1, 2, 3)), vec3);
  readVec4(addVec4(root_, "v4", Maths::Vec4<float>(1, 2, 3, 4)), vec4);
  readQuat(addQuat(root_, "q", Maths::Quat4f(0, 0.6f, 0, 0.8f)), quat);
  readBox2(addBox2(root_, "b2", Maths::Box2<float>(-1, -2, 3, 4)), box2);
  readBox3(addBox3(root_, "b3", Maths::Box3f(-1, -2, -3, 4, 5, 6)), box3);
  // The comparisons are exact on purpose. 1.5 and the whole numbers have exact binary forms, but
  // 0.6f and 0.8f do not, so the quaternion also shows that the written form reads back to the
  // same float.
  EXPECT_TRUE(vec2.x == 1.5f && vec2.y == -2);
  EXPECT_TRUE(vec3.x == 1 && vec3.y == 2 && vec3.z == 3);
  EXPECT_TRUE(vec4.x == 1 && vec4.y == 2 && vec4.z == 3 && vec4.w == 4);
  EXPECT_TRUE(quat.x == 0 && quat.y == 0.6f && quat.z == 0 && quat.w == 0.8f);
  EXPECT_TRUE(box2.x0 == -1 && box2.y0 == -2 && box2.x1 == 3 && box2.y1 == 4);
  EXPECT_TRUE(box3 == Maths::Box3f(-1, -2, -3, 4, 5, 6));
  Utils::String text;
  // Pins the stored layout as well as the round trip: a box is nested as max, then z, and the
  // float 6 is held as text with six decimals.
  root_.findChildElement("b3").findChildElement("max").findChildElement("z").getElement(text);
  EXPECT_EQ(std::string(text), "6.000000");
}

TEST_F(XmlValuesTest, AComponentThatIsMissingIsLeftAsItWas) {
  XmlNode partial = root_.addElement("position");
  partial.addElement("y", 5.0f);
  // A three-component vector has no w; the extra child must not disturb the components that are
  // read.
  partial.addElement("w", 9.0f);
  Maths::Vec3f vec3(1, 2, 3);
  readVec3(partial, vec3);
  // Only y was present, so x and z keep the 1 and 3 they held before the call.
  EXPECT_TRUE(vec3.x == 1 && vec3.y == 5 && vec3.z == 3);
  XmlNode box = root_.addElement("box");
  addVec2(box, "max", Maths::Vec2f(7, 8));
  Maths::Box2<float> box2(1, 2, 3, 4);
  readBox2(box, box2);
  // With no min element the first corner stays at 1, 2, while max replaces 3, 4 with 7, 8.
  EXPECT_TRUE(box2.x0 == 1 && box2.y0 == 2 && box2.x1 == 7 && box2.y1 == 8);
}

TEST_F(XmlValuesTest, ColoursAreChannelsOfTheWordAndAMissingChannelReadsAsZero) {
  // Red is bits 16 to 23 of the word, here 0xFF, and blue is the lowest byte, here 0x20.
  const Maths::Color4b colour(0x80FF4020u);
  XmlNode written = addColour(root_, "fogColor", colour);
  unsigned int red = 0;
  written.findChildElement("red").getElement(red);
  EXPECT_EQ(red, 0xFFu);
  EXPECT_EQ(readColour(written).value(), 0x80FF4020u);
  XmlNode redOnly = root_.addElement("fogColor");
  redOnly.addElement("red", 255u);
  // Unlike a vector, a colour is built afresh: the channels without an element become zero instead
  // of keeping an earlier value.
  EXPECT_EQ(readColour(redOnly).value(), 0x00FF0000u);
  XmlNode wide = root_.addElement("fogColor");
  wide.addElement("blue", 300u);
  wide.addElement("alpha", "many");
  // 300 is 0x12C, so blue keeps the low byte 0x2C (44) and the excess does not spill into the next
  // channel. The alpha text is not a number and counts as zero.
  EXPECT_EQ(readColour(wide).value(), 300u & 0xFF);
  EXPECT_EQ(readColour(XmlNode()).value(), 0u);
}

TEST_F(XmlValuesTest, ReferencesNameAnObjectOrHoldNull) {
  XmlNode named = addReferenceElement(root_, "groupRef", "hall & stairs", "Group");
  Utils::String name, type;
  EXPECT_TRUE(readReferenceElement(named, name, type));
  // The ampersand must come back as a plain character, not as an escaped entity.
  EXPECT_EQ(std::string(name), "hall & stairs");
  EXPECT_EQ(std::string(type), "Group");

  XmlNode null = addNullReferenceElement(root_, "geomRef");
  EXPECT_TRUE(null.findChildElement("null").valid());
  // The name is added behind the null element. The untouched string below shows that reading ends
  // at null and does not reach it.
  null.addElement("name", "after");
  Utils::String untouched("kept");
  EXPECT_FALSE(readReferenceElement(null, untouched, type));
  EXPECT_EQ(std::string(untouched), "kept");

  XmlNode nullLast = root_.addElement("groupRef");
  nullLast.addElement("name", "first");
  nullLast.addElement("null");
  EXPECT_FALSE(readReferenceElement(nullLast, name, type));
  // Children are taken in document order, so the name in front of null has already replaced the
  // earlier "hall & stairs" when the read returns false. Callers must go by the result, not by
  // whether the name changed.
  EXPECT_EQ(std::string(name), "first");
}

TEST_F(XmlValuesTest, EnumerationsAreWordsOfTheirList) {
  const JmlWord distributions[] = {{"uniform", 0}, {"gaussian", 1}};
  XmlNode written = addWord(root_, "distribution", 1, distributions, 2);
  Utils::String text;
  written.getElement(text);
  EXPECT_EQ(std::string(text), "gaussian");
  // 7 has no word in the list, so an invalid node is returned and, as the next check shows, no
  // element is left behind.
  EXPECT_FALSE(addWord(root_, "outside", 7, distributions, 2).valid());
  EXPECT_FALSE(root_.findChildElement("outside").valid());
  unsigned int value = 9;
  EXPECT_TRUE(readWord(written, distributions, 2, value));
  EXPECT_EQ(value, 1u);
  value = 9;
  // Matching is case-sensitive. A word outside the list and an invalid node both return false and
  // leave value at 9, so a caller can preset a default.
  EXPECT_FALSE(readWord(root_.addElement("distribution", "Gaussian"), distributions, 2, value));
  EXPECT_FALSE(readWord(XmlNode(), distributions, 2, value));
  EXPECT_EQ(value, 9u);
}

TEST(JmlUpdateRule, ValuesDifferOnlyBeyondTheTolerance) {
  EXPECT_FALSE(differs(1.0f, 1.0005f));
  EXPECT_TRUE(differs(1.0f, 1.002f));
  // The tolerance itself still counts as equal: a difference of 0.001f is no change, 0.0011f is,
  // and the sign of the difference does not matter.
  EXPECT_FALSE(differs(0.0f, 0.001f));
  EXPECT_TRUE(differs(0.0f, 0.0011f));
  EXPECT_TRUE(differs(0.0f, -0.0011f));

  // Each component is held to the tolerance separately. This vector is about 0.0014 long, which
  // would exceed 0.001 if the length were compared.
  EXPECT_FALSE(differs(Maths::Vec2f(0, 0), Maths::Vec2f(0.001f, -0.001f)));
  EXPECT_TRUE(differs(Maths::Vec2f(0, 0), Maths::Vec2f(0, 0.0011f)));
  EXPECT_FALSE(differs(Maths::Vec3f(0, 0, 0), Maths::Vec3f(0.001f, 0.001f, -0.001f)));
  EXPECT_TRUE(differs(Maths::Vec3f(0, 0, 0), Maths::Vec3f(0, 0, 0.0011f)));

  // Deviations in several components do not add up: two of 0.0005 are still no change.
  EXPECT_FALSE(differs(Maths::Vec4<float>(1, 1, 1, 1), Maths::Vec4<float>(1.0005f, 1, 1, 0.9995f)));
  EXPECT_TRUE(differs(Maths::Vec4<float>(1, 1, 1, 1), Maths::Vec4<float>(1, 1, 1.002f, 1)));

  EXPECT_FALSE(differs(Maths::Box2<float>(0, 0, 1, 1), Maths::Box2<float>(0.001f, 0, 1, 1)));
  EXPECT_TRUE(differs(Maths::Box2<float>(0, 0, 1, 1), Maths::Box2<float>(0, 0, 1, 1.0011f)));
  EXPECT_FALSE(differs(Maths::Box3f(0, 0, 0, 1, 1, 1), Maths::Box3f(0.001f, 0, 0, 1, 1, 1)));
  EXPECT_TRUE(differs(Maths::Box3f(0, 0, 0, 1, 1, 1), Maths::Box3f(0, 0, 0, 1, 1.0011f, 1)));

  const Maths::Quat4f identity(0, 0, 0, 1);
  const Maths::Vec3f xAxis(1, 0, 0);
  EXPECT_FALSE(differs(identity, Maths::Quat4f(xAxis, 0.01f)));
  EXPECT_TRUE(differs(identity, Maths::Quat4f(xAxis, 0.1f)));
  // A quaternion and its negation are the same rotation, so they must not differ, although w alone
  // is 2 apart.
  EXPECT_FALSE(differs(identity, Maths::Quat4f(0, 0, 0, -1)));
}

}  // namespace
