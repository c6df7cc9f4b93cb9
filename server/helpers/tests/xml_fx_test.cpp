// Particle classes, class sequences, cuboid sources and effect instances through JML: a textured effect packed
// with what it refers to and read back into an empty database, the word lists both ways, and the rules for
// what is already there or what the document gets wrong.
#include <cstdio>
#include <string>
#include <vector>

#include "jimage/format.h"
#include "jimage/pixmap.h"
#include "jkworld/fxclass.h"
#include "jserver/bitmap.h"
#include "jserver/clip.h"
#include "jserver/kinds.h"
#include "jserver/mesh.h"
#include "jserver/texture.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_unpacker.h"
#include "xml_test_support.h"

namespace {

using JServerHelpers::JXmlPacker;
using JServerHelpers::JXmlUnpacker;
using Vec3 = Maths::Vec3f;

// All three numbers go to snprintf whatever the pattern holds, and it ignores those without a
// conversion, so one helper serves one to three values. Everything arrives as a double: patterns
// may use floating conversions only, and flags, enums and counts are printed with %.0f. Text
// beyond 159 characters is cut off.
std::string format(const char* pattern, double a, double b = 0, double c = 0) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, a, b, c);
  return text;
}

// An invalid object becomes "-", so an empty reference can be compared as text like a named one.
std::string nameOf(const J::Object& object) { return object.valid() ? std::string(object.name()) : "-"; }
std::string vec(const Vec3& v) { return format("(%.3f %.3f %.3f)", v.x, v.y, v.z); }
std::string vec(const Maths::Vec2f& v) { return format("(%.3f %.3f)", v.x, v.y); }
// A double holds the packed 32-bit word exactly. Colours that round to the same bytes give the
// same text, which matters because JML carries bytes and 0.5 is not a whole number of 255ths.
std::string word(const Maths::Vec4<float>& colour) { return format("#%.0f", Maths::Color4b(colour).value()); }

// Split over two calls because format() takes three values. dimension(0.5f, 0.25f, -0.125f,
// kGaussian) gives "[0.500 0.250 1 -0.125 0.500 1]".
std::string rangeOf(const J::FxClass::Dimension<float>& range) {
  return format("[%.3f %.3f %.0f ", range.initial, range.initialRange, range.initialDistribution) +
         format("%.3f %.3f %.0f]", range.delta, range.deltaRange, range.deltaDistribution);
}

// Every getter of the class, the colours as the words JML carries.
std::string classOf(const J::FxClassParticle& c) {
  return word(c.startColor()) + word(c.endColor()) +
         format(" %.0f %.0f %.3f ", c.colorInterpType(), c.colorCountType(), c.colorLoop()) + nameOf(c.texture()) +
         vec(c.origin()) + vec(c.extent()) + format(" %.0f %.0f", c.rows(), c.columns()) +
         format(" %.0f %.0f", c.startFrame(), c.endFrame()) +
         format(" %.0f %.0f %.3f", c.frameInterpType(), c.frameCountType(), c.frameLoop()) +
         format(" %.3f %.3f", c.restitution(), c.mass()) + format(" %.0f%.0f", c.collide(), c.blend()) +
         format(" %.3f %.3f %.3f ", c.resist1(), c.resist2(), c.springStiffness()) + rangeOf(c.radius()) +
         rangeOf(c.orientation()) + format(" %.3f", c.aspectRatio());
}

std::string sequenceOf(const J::FxClassSequence& sequence) {
  std::string text;
  // Uses are written in sequence order, so the same uses in another order give another text.
  for (unsigned int i = 0; i < sequence.size(); ++i) {
    const J::FxClassUse use = sequence.at(i);
    text += nameOf(use.fxClass) + format(" %.3f %.3f %.0f; ", use.life, use.lifeRange, use.lifeDistribution);
  }
  return text;
}

std::string cuboidOf(const J::FxSourceCuboid& s) {
  std::string text = format("%.3f ", s.generationRate()) + vec(s.gravity()) + nameOf(s.fxClassSequence()) +
                     vec(s.locationRange()) + vec(s.velocity()) + vec(s.velocityRange());
  // One pair of digits per axis, location first, velocity second. For the jet of fountain() the
  // velocity digits read 1, 0, 1, as axes 0 and 2 are made Gaussian there.
  for (unsigned int axis = 0; axis < 3; ++axis) text += format(" %.0f%.0f", s.locationDist(axis), s.velocityDist(axis));
  return text + format(" %.0f%.0f ", s.worldVelocity(), s.addEmitterVelocity()) +
         format("%.0f%.0f%.0f", s.visible(), s.intersectable(), s.collidee()) +
         format("%.0f%.0f%.0f", s.collider(), s.boundsEvent(), s.disabled()) + format("%.0f", s.lightable());
}

std::string instanceOf(const J::FxInstance& i) {
  // Source and group count by name only; what the source itself holds is compared through
  // cuboidOf().
  return nameOf(i.fxSource()) + " " + nameOf(i.group()) + format(" %.0f %.3f ", i.overrideGenRate(), i.generationRate()) +
         format("%.0f%.0f%.0f", i.visible(), i.intersectable(), i.collidee()) +
         format("%.0f%.0f%.0f", i.collider(), i.boundsEvent(), i.disabled()) + format("%.0f", i.lightable());
}

Utils::Ref<Image::Pixmap> square(unsigned int side, unsigned char shade) {
  Utils::Ref<Image::Pixmap> pixmap(new Image::Pixmap(side, side, Image::Format::create(Image::Format::Rgb888)));
  for (unsigned int y = 0; y < side; ++y) {
    for (unsigned int x = 0; x < side; ++x) {
      // Red carries the shade, green and blue the position, so the pixels of one square differ
      // from one another. x * 40 stays within a byte up to a side of 7, where the last column
      // gives 6 * 40 = 240.
      pixmap->format()->setPixel(x, y, Maths::Color4b(shade, x * 40, y * 40, 255), pixmap.get());
    }
  }
  return pixmap;
}

J::FxClass::Dimension<float> dimension(float initial, float range, float delta, J::FxClass::distribution spread) {
  J::FxClass::Dimension<float> value;
  value.initial = initial;
  value.initialRange = range;
  value.initialDistribution = spread;
  value.delta = delta;
  // Differs from initialRange whenever range is not 0, so an exchange of the two shows in
  // rangeOf(). The delta's distribution is Gaussian whatever spread is, which lets a test give the
  // initial one an odd value and still expect the delta's in the document.
  value.deltaRange = range * 2;
  value.deltaDistribution = J::FxClass::kGaussian;
  return value;
}

class XmlFxTest : public ::testing::Test {
 protected:
  XmlFxTest() { open("source.j"); }

  void open(const char* name) {
    // Drops the fixture's hold on the former database before the next one is opened. The find()
    // calls in the tests pass a name and no database, so they depend on which one is open.
    database_ = J::Database();
    database_ = J::Database::open(folder_.file(name).c_str(), J::Database::kReadModifyCreate);
  }

  // A fountain in the group "stage" of the zone "yard": a cuboid source of two uses, sparks then smoke,
  // sparks drawn from a two-level texture.
  J::FxInstance fountain() {
    J::Texture sparks = J::Texture::create("SPARKS", 2, database_);
    // The temporary from square() lives to the end of the whole statement, so the raw pointer from
    // get() stays valid while the bitmap is created.
    sparks.setLevel(0, J::Bitmap::create("SPARKS_1", square(1, 10).get(), database_));
    sparks.setLevel(1, J::Bitmap::create("SPARKS_2", square(2, 20).get(), database_));
    J::FxClassParticle spark = J::FxClassParticle::create("SPARK", database_);
    spark.setStartColor(Maths::Vec4<float>(1.0f, 0.5f, 0.25f, 0.5f));
    spark.setEndColor(Maths::Vec4<float>(0.0f, 0.0f, 1.0f, 0.0f));
    spark.setColorInterpType(J::FxClass::kTriangle);
    spark.setColorCountType(J::FxClass::kFrequency);
    spark.setColorLoop(2.5f);
    spark.setTexture(sparks);
    spark.setOrigin(Maths::Vec2f(0.25f, 0.5f));
    spark.setExtent(Maths::Vec2f(0.75f, 0.5f));
    // Neighbouring values differ, such as 4 rows and 8 columns or start frame 3 and end frame 30,
    // so exchanging two fields on the way out or in changes the text of classOf().
    spark.setRows(4);
    spark.setColumns(8);
    spark.setStartFrame(3);
    spark.setEndFrame(30);
    spark.setFrameInterpType(J::FxClass::kRandom);
    spark.setFrameCountType(J::FxClass::kFrequency);
    spark.setFrameLoop(3.5f);
    spark.setRestitution(0.75f);
    spark.setMass(2.0f);
    spark.setCollide(true);
    spark.setBlend(true);
    spark.setResist1(0.125f);
    spark.setResist2(0.0625f);
    spark.setSpringStiffness(4.0f);
    spark.setRadius(dimension(0.5f, 0.25f, -0.125f, J::FxClass::kGaussian));
    spark.setOrientation(dimension(1.5f, 0.5f, 2.0f, J::FxClass::kUniform));
    spark.setAspectRatio(2.0f);
    // No setter is called on smoke, so a class left at its defaults makes the same trip as spark.
    J::FxClassParticle smoke = J::FxClassParticle::create("SMOKE", database_);
    J::FxClassSequence burst = J::FxClassSequence::create("BURST", database_);
    burst.add(J::FxClassUse(spark, 1.5f, 0.5f, J::FxClass::kGaussian));
    burst.add(J::FxClassUse(smoke, 3.0f));
    J::FxSourceCuboid jet = J::FxSourceCuboid::create("JET", database_);
    jet.setGenerationRate(40.0f);
    jet.setGravity(Vec3(0.0f, -9.75f, 0.0f));
    jet.setFxClassSequence(burst);
    jet.setLocationRange(Vec3(1.0f, 2.0f, 3.0f));
    jet.setVelocity(Vec3(0.0f, 5.0f, 0.5f));
    jet.setVelocityRange(Vec3(0.25f, 0.5f, 0.75f));
    // Location and velocity get different axes, so a mix-up of axes or of the two lists shows in
    // cuboidOf().
    jet.setLocationDist(1, J::FxClass::kGaussian);
    jet.setVelocityDist(0, J::FxClass::kGaussian);
    jet.setVelocityDist(2, J::FxClass::kGaussian);
    jet.setAddEmitterVelocity(true);
    jet.setCollidee(true);
    J::Zone yard = J::Zone::create("yard", database_);
    J::FxInstance instance =
        J::FxInstance::create("FOUNTAIN", jet, J::Group::create("stage", yard.root(), database_), database_);
    // The instance's rate of 12 differs from the source's 40, so the text tells which of the two
    // was read.
    instance.setGenerationRate(12.0f);
    instance.setOverrideGenRate(true);
    instance.setLightable(true);
    return instance;
  }

  std::string pack(const J::Object& object) {
    JXmlPacker* packer = JXmlPacker::create();
    // With this on, what the object refers to is written too, so one call on the instance brings
    // along its source, sequence, classes, texture and bitmaps.
    packer->setPackReferenced(true);
    packer->pack(object);
    // The name is fixed: a second pack within a test replaces the file of the first.
    const std::string path = folder_.file("fx.jml");
    // An ASSERT would return without a value, which a function returning a string can't do. With
    // EXPECT the packer is also deleted after a failed write.
    EXPECT_TRUE(packer->writeFile(path.c_str()));
    delete packer;
    return path;
  }

  void unpack(const std::string& path) {
    JXmlUnpacker* unpacker = JXmlUnpacker::create(path.c_str());
    // On null the assertion ends this helper only; the calling test goes on with nothing unpacked.
    ASSERT_NE(unpacker, nullptr);
    unpacker->unpack();
    delete unpacker;
  }

  // A document whose root holds the text.
  std::string document(const std::string& objects) {
    // Each call writes the same file, so a document has to be unpacked before the next one is
    // made.
    const std::string path = folder_.file("written.jml");
    XmlTest::writeText(path, "<?xml version=\"1.0\"?>\n<JObjects majorVer=\"1\" minorVer=\"0\">" + objects +
                                 "</JObjects>\n");
    return path;
  }

  // An element of the particle class "SPARK" whose FxClass part, of that minor version, holds the text.
  std::string sparkWithClassPart(const char* minor, const std::string& part) {
    // The fixed name makes the text act on the SPARK already in the database, so a test can watch
    // the result through the handle it holds. Only the version of the inner part varies; the outer
    // element stays at 1.1.
    return document("<FxClassParticle name=\"SPARK\" majorVer=\"1\" minorVer=\"1\"><FxClass majorVer=\"1\" "
                    "minorVer=\"" + std::string(minor) + "\">" + part + "</FxClass></FxClassParticle>");
  }

  // Members are destroyed in reverse order, so the database handle goes first and the folder with
  // its files last.
  XmlTest::TempFolder folder_;
  XmlTest::LogCapture log_;
  J::Database database_;
};

// The effect is turned into text, packed, read into a second database and turned into text again.
// The strings are taken before open("target.j"), because they outlast the switch and can be
// compared with what the new objects give.
TEST_F(XmlFxTest, AnEffectComesBackGetterByGetterInAnEmptyDatabase) {
  const J::FxInstance instance = fountain();
  const std::string spark = classOf(J::FxClassParticle::find("SPARK"));
  const std::string smoke = classOf(J::FxClassParticle::find("SMOKE"));
  const std::string burst = sequenceOf(J::FxClassSequence::find("BURST"));
  const std::string jet = cuboidOf(J::FxSourceCuboid::find("JET"));
  const std::string placed = instanceOf(instance);
  const std::string path = pack(instance);
  // What an element refers to comes before it.
  const std::string text = XmlTest::textOf(path);
  // Positions of the elements in the text. Comparing neighbours is enough to prove the whole
  // order, and a missing element gives npos and is reported by name.
  std::vector<size_t> places;
  for (const char* element : {"<Clip name=\"SPARKS_1\"", "<Clip name=\"SPARKS_2\"", "<Texture name=\"SPARKS\"",
                              "<FxClassParticle name=\"SPARK\"", "<FxClassParticle name=\"SMOKE\"",
                              "<FxClassSequence name=\"BURST\"", "<FxSourceCuboid name=\"JET\"",
                              "<FxInstance name=\"FOUNTAIN\""}) {
    places.push_back(text.find(element));
    EXPECT_NE(places.back(), std::string::npos) << element;
  }
  for (size_t i = 1; i < places.size(); ++i) EXPECT_LT(places[i - 1], places[i]) << i;

  open("target.j");
  // The group has to exist before reading, since an instance can't be created without a valid one.
  // Zone and group are therefore made by hand, under the names fountain() uses.
  J::Zone yard = J::Zone::create("yard", database_);
  J::Group::create("stage", yard.root(), database_);
  unpack(path);
  // The message is evaluated only when the check fails, which means there is at least one line, so
  // front() is not called on an empty list.
  EXPECT_TRUE(log_.errors->lines.empty()) << log_.errors->lines.front();
  EXPECT_TRUE(log_.warnings->lines.empty()) << log_.warnings->lines.front();
  EXPECT_EQ(classOf(J::FxClassParticle::find("SPARK")), spark);
  EXPECT_EQ(classOf(J::FxClassParticle::find("SMOKE")), smoke);
  EXPECT_EQ(sequenceOf(J::FxClassSequence::find("BURST")), burst);
  EXPECT_EQ(cuboidOf(J::FxSourceCuboid::find("JET")), jet);
  const J::FxInstance copy = J::FxInstance::find("FOUNTAIN");
  ASSERT_TRUE(copy.valid());
  EXPECT_EQ(instanceOf(copy), placed);
  // classOf() gives only the texture's name, so the arrival of both levels is checked here.
  EXPECT_EQ(J::Texture::find("SPARKS").levels(), 2u);

  // Read again, the same objects are kept.
  unpack(path);
  EXPECT_TRUE(log_.errors->lines.empty()) << log_.errors->lines.front();
  // Compares handles, not contents: the name still leads to the object of the first reading and
  // not to a new one.
  EXPECT_TRUE(J::FxInstance::find("FOUNTAIN") == copy);
  EXPECT_EQ(instanceOf(copy), placed);
}

// One word of JML: the element it stands in, the text, and the number of the enumerator it must
// give when read and come from when written.
struct WordCase {
  const char* child;
  const char* word;
  unsigned int value;
};

// Interpolation and count words are listed for both the colour and the frame element, as these are
// separate fields of the same enum type. Distribution words belong to the dimension elements and
// are tested after the loop.
const WordCase kWords[] = {
    {"colorInterpType", "sawtooth", 0}, {"colorInterpType", "triangle", 1}, {"colorInterpType", "random", 2},
    {"frameInterpType", "sawtooth", 0}, {"frameInterpType", "triangle", 1}, {"frameInterpType", "random", 2},
    {"colorCountType", "count", 0},     {"colorCountType", "frequency", 1}, {"frameCountType", "count", 0},
    {"frameCountType", "frequency", 1},
};

// A name other than the first three is answered with the frame count type, so child must be one of
// the four in kWords.
unsigned int wordValue(const J::FxClass& c, const std::string& child) {
  if (child == "colorInterpType") return c.colorInterpType();
  if (child == "frameInterpType") return c.frameInterpType();
  if (child == "colorCountType") return c.colorCountType();
  return c.frameCountType();
}

// A name outside kWords changes nothing here. The casts turn the table's plain number into the
// enum the setter wants.
void setWordValue(J::FxClass& c, const std::string& child, unsigned int value) {
  if (child == "colorInterpType") c.setColorInterpType(static_cast<J::FxClass::loopInterpType>(value));
  if (child == "frameInterpType") c.setFrameInterpType(static_cast<J::FxClass::loopInterpType>(value));
  if (child == "colorCountType") c.setColorCountType(static_cast<J::FxClass::loopCountType>(value));
  if (child == "frameCountType") c.setFrameCountType(static_cast<J::FxClass::loopCountType>(value));
}

TEST_F(XmlFxTest, EachWordReadsAndWritesItsValueAndAnUnknownOneReadsAsZero) {
  J::FxClassParticle spark = J::FxClassParticle::create("SPARK", database_);
  for (const WordCase& entry : kWords) {
    SCOPED_TRACE(std::string(entry.child) + " " + entry.word);
    // Starts from another value, so reading has to change it: "sawtooth" (0) starts from 1,
    // "random" (2) from 0. Without this an element that was ignored could still pass.
    setWordValue(spark, entry.child, entry.value == 0 ? 1 : 0);
    unpack(sparkWithClassPart("2", "<" + std::string(entry.child) + ">" + entry.word + "</" + entry.child + ">"));
    EXPECT_EQ(wordValue(spark, entry.child), entry.value);
    const std::string text = XmlTest::textOf(pack(spark));
    // The final "<" belongs to the end tag, so the word must be the element's whole text, not just
    // its beginning.
    EXPECT_NE(text.find("<" + std::string(entry.child) + ">" + entry.word + "<"), std::string::npos);
  }
  // Dimensions are children of the FxClassParticle element itself, not of its FxClass part, hence
  // document() below. The two distributions differ, so an exchange would be noticed.
  const std::string radius = "<radius><initialDistribution>gaussian</initialDistribution>"
                             "<deltaDistribution>uniform</deltaDistribution></radius>";
  unpack(document("<FxClassParticle name=\"SPARK\" majorVer=\"1\" minorVer=\"1\">" + radius + "</FxClassParticle>"));
  EXPECT_EQ(spark.radius().initialDistribution, J::FxClass::kGaussian);
  EXPECT_EQ(spark.radius().deltaDistribution, J::FxClass::kUniform);
  EXPECT_TRUE(log_.errors->lines.empty()) << log_.errors->lines.front();

  // Words are matched with their case: "Triangle" is not "triangle".
  const std::string unknown = "<colorInterpType>Triangle</colorInterpType><colorCountType>often</colorCountType>";
  // Both fields are made non-zero first, so the zeros found afterwards come from reading the
  // unknown words.
  setWordValue(spark, "colorInterpType", 2);
  setWordValue(spark, "colorCountType", 1);
  unpack(sparkWithClassPart("2", unknown));
  EXPECT_EQ(spark.colorInterpType(), J::FxClass::kSawtooth);
  EXPECT_EQ(spark.colorCountType(), J::FxClass::kCount);
  EXPECT_TRUE(log_.errorMentions("Unrecognised loopInterpType string 'Triangle'"));
  EXPECT_TRUE(log_.errorMentions("Unrecognised loopCountType string 'often'"));
  unpack(document("<FxClassParticle name=\"SPARK\" majorVer=\"1\" minorVer=\"1\"><orientation>"
                  "<deltaDistribution>Gaussian</deltaDistribution></orientation></FxClassParticle>"));
  EXPECT_TRUE(log_.errorMentions("Unrecognised distribution string 'Gaussian'"));
  EXPECT_EQ(spark.orientation().deltaDistribution, J::FxClass::kUniform);

  // A value outside its list writes no element.
  spark.setColorInterpType(static_cast<J::FxClass::loopInterpType>(3));
  spark.setFrameCountType(static_cast<J::FxClass::loopCountType>(7));
  // dimension() gives the odd value 2 to the initial distribution only, so the radius element must
  // lose that child and keep the Gaussian one of the delta.
  spark.setRadius(dimension(1.0f, 0.0f, 0.0f, static_cast<J::FxClass::distribution>(2)));
  const std::string text = XmlTest::textOf(pack(spark));
  EXPECT_EQ(text.find("<colorInterpType"), std::string::npos);
  EXPECT_EQ(text.find("<frameCountType"), std::string::npos);
  const size_t radiusAt = text.find("<radius>");
  // Cut out because the orientation has children of the same names, which a search of the whole
  // text could hit instead.
  const std::string radiusText = text.substr(radiusAt, text.find("</radius>") - radiusAt);
  EXPECT_EQ(radiusText.find("<initialDistribution"), std::string::npos);
  EXPECT_NE(radiusText.find("<deltaDistribution>gaussian<"), std::string::npos);
  EXPECT_NE(text.find("<frameInterpType"), std::string::npos);
}

TEST_F(XmlFxTest, TheClassPartReadsColoursByItsVersionAndTexturesByNameOrReference) {
  J::FxClassParticle spark = J::FxClassParticle::create("SPARK", database_);
  const J::Texture sparks = J::Texture::create("SPARKS", 1, database_);
  // The colour word has alpha in its top byte and red below it. For the alpha of 0 in this text,
  // minor version 1 gives 0xFFFF0000, fully opaque, while minor version 2 keeps the 0 and gives
  // 0x00FF0000.
  const std::string clear = "<startColor><red>255</red><green>0</green><blue>0</blue><alpha>0</alpha></startColor>";
  unpack(sparkWithClassPart("1", clear));
  EXPECT_EQ(Maths::Color4b(spark.startColor()).value(), 0xFFFF0000u);
  unpack(sparkWithClassPart("2", clear));
  EXPECT_EQ(Maths::Color4b(spark.startColor()).value(), 0x00FF0000u);

  unpack(sparkWithClassPart("2", "<texture>SPARKS</texture>"));
  EXPECT_TRUE(spark.texture() == sparks);
  EXPECT_TRUE(log_.warnings->lines.empty()) << log_.warnings->lines.front();
  // A texture name that isn't found is a warning, not an error, and it clears the texture set just
  // before instead of keeping it.
  unpack(sparkWithClassPart("2", "<texture>MISSING</texture>"));
  EXPECT_TRUE(log_.warningMentions("Can't locate FxClass texture 'MISSING'"));
  EXPECT_FALSE(spark.texture().valid());
  // Sets the texture again, so the null reference that follows has something to clear.
  unpack(sparkWithClassPart("2", "<textureRef><name>SPARKS</name><type>Texture</type></textureRef>"));
  EXPECT_TRUE(spark.texture() == sparks);
  unpack(sparkWithClassPart("2", "<textureRef><null/></textureRef>"));
  EXPECT_FALSE(spark.texture().valid());

  // Minor version 3 is still read, whereas major version 2 is refused below. The mass of 4 set
  // here then shows that the refused part's 8 was not applied.
  unpack(sparkWithClassPart("3", "<mass>4</mass>"));
  EXPECT_EQ(spark.mass(), 4.0f);
  unpack(document("<FxClassParticle name=\"SPARK\" majorVer=\"1\" minorVer=\"1\"><FxClass majorVer=\"2\" "
                  "minorVer=\"0\"><mass>8</mass></FxClass></FxClassParticle>"));
  EXPECT_TRUE(log_.errorMentions("Bad FxClassBase version"));
  // A failing part fails the element that holds it, so one bad version gives two messages.
  EXPECT_TRUE(log_.errorMentions("Failed to unpack object 'FxClassParticle:SPARK'"));
  EXPECT_EQ(spark.mass(), 4.0f);
}

// Whether the stored sequence has changed since the database was last saved.
bool modifiedSinceSave(const char* name) {
  // Goes beneath the J:: handles to the stored object, which carries the modified mark. A name
  // that isn't found also gives false, so only a true result proves that the sequence exists.
  JtOIDRef<JtFxClassSequence> sequence;
  JtKnowable<JtFxClassSequence>::findByName(name, sequence);
  return sequence.valid() && sequence.demand()->modified();
}

TEST_F(XmlFxTest, ASequenceEqualUseByUseIsLeftAsItIsAndAnyDifferenceRebuildsIt) {
  J::FxClassParticle spark = J::FxClassParticle::create("SPARK", database_);
  J::FxClassSequence burst = J::FxClassSequence::create("BURST", database_);
  burst.add(J::FxClassUse(spark, 1.5f, 0.5f, J::FxClass::kGaussian));
  // A use without a class still takes its place in the sequence and in the comparison.
  burst.add(J::FxClassUse(J::FxClass(), 2.0f));
  // The two adds count as changes, so the sequence is saved first; after that the mark tells only
  // what unpacking does.
  ASSERT_EQ(database_.save(), 0u);
  ASSERT_FALSE(modifiedSinceSave("BURST"));
  const std::string sparkUse = "<fxClassUse><fxClassRef><name>SPARK</name><type>FxClassParticle</type></fxClassRef>"
                               "<life>1.5</life><lifeRange>0.5</lifeRange>"
                               "<lifeDistribution>gaussian</lifeDistribution></fxClassUse>";
  // Range and distribution are left out. The text still equals the stored second use, because
  // missing children read as the defaults, 0 for both.
  const std::string emptyUse = "<fxClassUse><fxClassRef><null/></fxClassRef><life>2</life></fxClassUse>";
  const auto burstOf = [&](const std::string& uses) {
    return document("<FxClassSequence name=\"BURST\" majorVer=\"1\" minorVer=\"0\">" + uses + "</FxClassSequence>");
  };
  unpack(burstOf(sparkUse + emptyUse));
  EXPECT_FALSE(modifiedSinceSave("BURST"));
  unpack(burstOf(sparkUse + emptyUse + sparkUse));
  EXPECT_TRUE(modifiedSinceSave("BURST"));
  // The repeated SPARK use is kept as a third entry; equal uses are not merged.
  EXPECT_EQ(sequenceOf(burst), "SPARK 1.500 0.500 1; - 2.000 0.000 0; SPARK 1.500 0.500 1; ");

  // A class found by name; one that is not found ends its use, which keeps what was read before.
  unpack(burstOf("<fxClassUse><fxClassParticle>SPARK</fxClassParticle><life>4</life></fxClassUse>"
                 "<fxClassUse><lifeRange>0.25</lifeRange><fxClassParticle>NOWHERE</fxClassParticle><life>5</life>"
                 "<fxClassStrip>anything</fxClassStrip></fxClassUse>"));
  EXPECT_TRUE(log_.errorMentions("Failed to locate FxClassParticle 'NOWHERE' for FxClassUse"));
  // In the second use the 0.25 stands before the failing name and stays, while the life of 5 after
  // it is not read and remains 0. The use is still added, without a class, and the first one is
  // unaffected.
  EXPECT_EQ(sequenceOf(burst), "SPARK 4.000 0.000 0; - 0.000 0.250 0; ");
}

TEST_F(XmlFxTest, ACuboidReadsItsPartsAndDistributionsAxisByAxis) {
  J::FxClassSequence burst = J::FxClassSequence::create("BURST", database_);
  J::FxSourceCuboid jet = J::FxSourceCuboid::create("JET", database_);
  // Set beforehand so that the axes the text leaves out have a value to keep: only y of the
  // velocity and x of its distribution are given below.
  jet.setVelocityDist(2, J::FxClass::kGaussian);
  jet.setVelocity(Vec3(1.0f, 2.0f, 3.0f));
  const auto jetOf = [&](const std::string& content) {
    return document("<FxSourceCuboid name=\"JET\" majorVer=\"1\" minorVer=\"1\">" + content + "</FxSourceCuboid>");
  };
  // The part is spelled fxSource here and FxSource further down, and both spellings are read.
  unpack(jetOf("<fxSource majorVer=\"1\" minorVer=\"0\"><Geom majorVer=\"1\" minorVer=\"1\"><visible>false</visible>"
               "</Geom><fxClassSequence>BURST</fxClassSequence><generationRate>7</generationRate></fxSource>"
               "<velocity><y>-2</y></velocity>"
               "<velocityDistribution><x>gaussian</x></velocityDistribution>"
               "<worldVelocity>true</worldVelocity>"));
  EXPECT_TRUE(log_.errors->lines.empty()) << log_.errors->lines.front();
  EXPECT_TRUE(jet.fxClassSequence() == burst);
  EXPECT_EQ(jet.generationRate(), 7.0f);
  EXPECT_FALSE(jet.visible());
  EXPECT_EQ(vec(jet.velocity()), "(1.000 -2.000 3.000)");
  EXPECT_EQ(jet.velocityDist(0), J::FxClass::kGaussian);
  EXPECT_EQ(jet.velocityDist(1), J::FxClass::kUniform);
  EXPECT_EQ(jet.velocityDist(2), J::FxClass::kGaussian);
  EXPECT_TRUE(jet.worldVelocity());

  // The cuboid has worldVelocity true from the step before and the text asks for false after the
  // failing part, so an unchanged true shows that this element was not reached.
  unpack(jetOf("<FxSource majorVer=\"1\" minorVer=\"0\"><fxClassSequence>NONE</fxClassSequence></FxSource>"
               "<worldVelocity>false</worldVelocity>"));
  EXPECT_TRUE(log_.errorMentions("Invalid FxClassSequence 'NONE'"));
  EXPECT_TRUE(jet.worldVelocity()) << "the walk ends at the failing part";
  unpack(jetOf("<FxSource majorVer=\"2\" minorVer=\"0\"/>"));
  EXPECT_TRUE(log_.errorMentions("Bad FxSourceBase version"));
}

TEST_F(XmlFxTest, AnInstanceFollowsItsRateAndVersionAndRefusesAnotherGeometry) {
  const J::FxInstance made = fountain();
  // A second, non-const handle to the same object: setters go through it, while made serves the
  // identity checks.
  J::FxInstance instance = made;
  instance.setGenerationRate(3.0f);
  // The Instance element is left open here; element() appends the flags and then closes it. The
  // minor version passed to element() is that of the FxInstance around it.
  const std::string part = "<Instance majorVer=\"1\" minorVer=\"2\"><groupRef><name>stage</name><type>Group</type>"
                           "</groupRef><geomRef><name>JET</name><type>FxSourceCuboid</type></geomRef>";
  const auto element = [&](const char* minor, const std::string& flags, const std::string& rest) {
    return document("<FxInstance name=\"FOUNTAIN\" majorVer=\"1\" minorVer=\"" + std::string(minor) + "\">" + part +
                    flags + "</Instance>" + rest + "</FxInstance>");
  };
  unpack(element("1", "", "<overrideGenRate>true</overrideGenRate>"));
  // Without a generationRate the override comes out off, although the text says true and
  // fountain() had turned it on. The rate has gone from 3 back to 1, which is read once the flag
  // is on again.
  EXPECT_FALSE(instance.overrideGenRate());
  instance.setOverrideGenRate(true);
  EXPECT_EQ(instance.generationRate(), 1.0f);
  unpack(element("1", "", "<generationRate>6</generationRate>"));
  EXPECT_TRUE(instance.overrideGenRate());
  EXPECT_EQ(instance.generationRate(), 6.0f);
  EXPECT_TRUE(J::FxInstance::find("FOUNTAIN") == made);

  // Version 1.0: "visible" true leaves a visible instance enabled and hides it, a hidden one disabled; false
  // changes no flag. An effect instance that is disabled is hidden, and shown when enabled.
  const auto flags = [&] { return format("%.0f%.0f%.0f", instance.visible(), instance.disabled(), instance.lightable()); };
  instance.setVisible(true);
  instance.setDisabled(false);
  unpack(element("0", "<visible>false</visible><lightable>false</lightable>", ""));
  // The digits are visible, disabled, lightable. Two false values in a 1.0 element leave the
  // starting "101" as it was.
  EXPECT_EQ(flags(), "101");
  unpack(element("0", "<visible>true</visible><disabled>true</disabled>", ""));
  // "visible" true meets a visible instance and hides it, from "101" to "001"; the disabled
  // element beside it has no effect.
  EXPECT_EQ(flags(), "001");
  unpack(element("0", "<visible>true</visible>", ""));
  // The same word now meets a hidden instance and disables it, from "001" to "011". These readings
  // depend on their order, as each starts from the state the last one left.
  EXPECT_EQ(flags(), "011");
  unpack(element("1", "<visible>true</visible><disabled>false</disabled><lightable>false</lightable>", ""));
  // From version 1.1 on the three flags are taken as written.
  EXPECT_EQ(flags(), "100");

  // An Instance part of a version it cannot read fails the element as the part does.
  log_.clear();
  unpack(document("<FxInstance name=\"FOUNTAIN\" majorVer=\"1\" minorVer=\"1\"><Instance majorVer=\"2\" "
                  "minorVer=\"0\"><groupRef><name>stage</name><type>Group</type></groupRef><geomRef><name>JET"
                  "</name><type>FxSourceCuboid</type></geomRef></Instance></FxInstance>"));
  EXPECT_TRUE(log_.errorMentions("Bad InstanceBase version"));
  // Has to stand before the mesh document below, which logs this very message. The log was cleared
  // above for the same reason, so only this reading counts.
  EXPECT_FALSE(log_.errorMentions("Invalid geomRef for FxInstance"));
  EXPECT_TRUE(J::FxInstance::find("FOUNTAIN") == made);

  // The mesh exists, so the reference resolves and is refused for its kind, not for being missing.
  J::Mesh::create("CRATE", database_);
  unpack(document("<FxInstance name=\"FOUNTAIN\" majorVer=\"1\" minorVer=\"1\"><Instance majorVer=\"1\" "
                  "minorVer=\"2\"><groupRef><name>stage</name><type>Group</type></groupRef><geomRef><name>CRATE"
                  "</name><type>Mesh</type></geomRef></Instance></FxInstance>"));
  EXPECT_TRUE(log_.errorMentions("Invalid geomRef for FxInstance 'FOUNTAIN'"));
  EXPECT_TRUE(J::FxInstance::find("FOUNTAIN") == made);
  // No LOST exists yet, so it would have to be created, and without a groupRef there is no group
  // to create it in.
  unpack(document("<FxInstance name=\"LOST\" majorVer=\"1\" minorVer=\"1\"><Instance majorVer=\"1\" minorVer=\"2\">"
                  "<geomRef><name>JET</name><type>FxSourceCuboid</type></geomRef></Instance></FxInstance>"));
  EXPECT_TRUE(log_.errorMentions("Can't create FxInstance - invalid Group"));
  EXPECT_FALSE(J::FxInstance::find("LOST").valid());
}

TEST_F(XmlFxTest, ThePartsHaveNoElementsOfTheirOwn) {
  // Both names are known as parts inside other elements; directly under the root they give an
  // error instead of an object.
  unpack(document("<FxClass name=\"A\" majorVer=\"1\" minorVer=\"2\"/><FxSource name=\"B\" majorVer=\"1\" "
                  "minorVer=\"0\"/>"));
  EXPECT_TRUE(log_.errorMentions("Can't unpack FxClass"));
  EXPECT_TRUE(log_.errorMentions("Can't unpack FxSource"));
}

}  // namespace
