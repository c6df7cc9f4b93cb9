// Fonts: glyph and kerning tables kept in order with the first entry of a code winning, texts measured with
// kerning and line feeds; and the stored forms of fonts and of the particle classes, sequences, sources and
// instances read back by a fresh process.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "jkit_testing/child_process.h"
#include "jkstore/store_state.h"
#include "jkworld/font.h"
#include "jkworld/fx_source.h"
#include "jkworld/mover.h"
#include "store_files_support.h"
#include "store_test_support.h"
#include "stored_world_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using StoreTest::LogCapture;
using Metrics = JtFont::Metrics;
using Vec3 = Maths::Vec3<float>;

// Carries the volume's path to the child process. Its absence tells the child test that it was
// started in an ordinary run.
const char* const kVolumeVariable = "JKWORLD_TEST_FONT_VOLUME";

// The box starts 2 units below the baseline, so y1 is height - 2 and the box is exactly height
// tall. A width smaller than the advance lets a test tell the right edge of a text from its
// advance.
Metrics glyphMetrics(float width, float height, float advance) {
  Metrics m;
  m.x0 = 0.0f;
  m.y0 = -2.0f;
  m.x1 = width;
  m.y1 = height - 2.0f;
  m.advance = advance;
  m.height = height;
  return m;
}

// A font of the letters A and V, 10 units wide and 12 high, with a kerning pair (A, V) of (-2, 0).
JtProtector<JtFont> letters() {
  JtProtector<JtFont> font(new JtFont);
  font->setHeight(15.0f);
  font->setAscender(11.0f);
  font->setDescender(-4.0f);
  // V goes in before A on purpose, so the table is in code order only if addGlyph sorts.
  font->addGlyph('V', glyphMetrics(9, 12, 10), Maths::Box2<float>(0.5f, 0, 1, 0.5f));
  font->addGlyph('A', glyphMetrics(9, 12, 10), Maths::Box2<float>(0, 0, 0.5f, 0.5f));
  font->addKernPair('A', 'V', Maths::Vec2<float>(-2.0f, 0.0f));
  return font;
}

// Flattens the metrics so that a single comparison covers all six fields.
std::vector<float> values(const Metrics& m) { return {m.x0, m.y0, m.x1, m.y1, m.advance, m.height}; }

// One Metrics object is used for all the texts, so each call must overwrite what the last one left
// and not add to it.
TEST(Font, MeasuresTextsWithKerningThatEndsAtALineFeed) {
  JtProtector<JtFont> font = letters();
  Metrics m;
  font->measureText("", m);
  EXPECT_EQ(values(m), std::vector<float>(6, 0.0f)) << "an empty text";
  font->measureText("AV", m);
  // A advances 10, the pair pulls V back to 8, and V advances 10 more: 18. The right edge is V's
  // start plus its width, 8 + 9 = 17.
  EXPECT_EQ(m.advance, 18.0f) << "two advances less the pair's 2";
  EXPECT_EQ(m.x1, 17.0f);
  font->measureText("VA", m);
  EXPECT_EQ(m.advance, 20.0f) << "the pair is ordered";
  font->measureText("A\nV", m);
  EXPECT_EQ(m.advance, 10.0f) << "no pair across a line feed";
  // V's lower edge is -2 and the line feed moves it down by the font height of 15, giving -17. The
  // total height is the glyph's 12 plus 15, or 27.
  EXPECT_EQ(m.y0, -17.0f) << "the second line one height lower";
  EXPECT_EQ(m.height, 27.0f) << "grown by the height for a glyph as tall";
  font->measureText("A?", m);
  EXPECT_EQ(m.advance, 10.0f) << "an unknown character advances nothing";
  font->measureText("A?V", m);
  // The unknown character now stands between A and V, so the pair (A, V) is not applied and the
  // sum is 10 + 0 + 10. Were it skipped altogether, the result would be 18.
  EXPECT_EQ(m.advance, 20.0f) << "but takes part in kerning as the previous character";
}

TEST(Font, TablesStayInOrderAndTheFirstGlyphOfACodeIsKept) {
  JtProtector<JtFont> font = letters();
  // Clears the mark left by building the font, so the check after the next add sees only what that
  // add did.
  font->modified(false);
  // A second glyph for a code is not an error: the call still gives 0, but the advance stays 10
  // and does not become 99.
  EXPECT_EQ(font->addGlyph('A', glyphMetrics(1, 1, 99), Maths::Box2<float>(0, 0, 1, 1)), 0u);
  EXPECT_TRUE(font->modified()) << "marked even when the glyph stays";
  ASSERT_NE(font->findGlyph('A'), nullptr);
  EXPECT_EQ(font->findGlyph('A')->metrics.advance, 10.0f);
  font->addGlyph('0', glyphMetrics(5, 10, 6), Maths::Box2<float>(0, 0, 1, 1));
  font->addGlyph(0x20AC, glyphMetrics(5, 10, 6), Maths::Box2<float>(0, 0, 1, 1));
  // The duplicate A added no entry, so there are four: '0', 'A', 'V' and 0x20AC. One new code
  // belongs before the letters and one after them, which tests insertion at both ends.
  ASSERT_EQ(font->glyphs().count(), 4u);
  EXPECT_EQ(font->glyphs()[0].code, static_cast<uint32_t>('0'));
  EXPECT_EQ(font->glyphs()[3].code, 0x20ACu);
  EXPECT_EQ(font->findGlyph('B'), nullptr);
  // Kerning pairs follow the same rule as glyphs: the first offset, -2, stays. The reversed pair
  // is a different key and is not found.
  font->addKernPair('A', 'V', Maths::Vec2<float>(-5.0f, 0.0f));
  ASSERT_NE(font->findKernPair('A', 'V'), nullptr);
  EXPECT_EQ(font->findKernPair('A', 'V')->offset.x, -2.0f);
  EXPECT_EQ(font->findKernPair('V', 'A'), nullptr);
  Metrics m;
  // Measuring an unknown glyph clears the metrics to zero, so values from an earlier call cannot
  // remain.
  font->measureGlyph('Q', m);
  EXPECT_EQ(values(m), std::vector<float>(6, 0.0f));
}

// Turns a font into text so that two processes can compare it through a file. std::to_string
// writes six decimals, so smaller differences go unnoticed.
std::string describe(const JtFont& font) {
  std::string text = std::string(font.familyName()) + "|" + std::string(font.styleName()) + "|";
  for (float v : {font.ascender(), font.descender(), font.height()}) text += std::to_string(v) + " ";
  for (uint32_t i = 0; i < font.glyphs().count(); ++i) {
    const JtFont::Glyph& g = font.glyphs()[i];
    text += std::to_string(g.code) + ":" + std::to_string(g.metrics.advance) + "," + std::to_string(g.imageBox.x1) + " ";
  }
  // A key holds the first character in its upper 16 bits and the second in the lower 16: for A
  // (65) and V (86) that is 65 * 65536 + 86 = 4259926.
  for (uint32_t i = 0; i < font.kernPairs().count(); ++i)
    text += std::to_string(font.kernPairs()[i].key) + "=" + std::to_string(font.kernPairs()[i].offset.x) + " ";
  return text;
}

std::string describe(const JtFxClassParticle& c, const JtFxClassSequence& s, const JtFxSourceCuboid& source,
                     const JtFxInstance& instance) {
  std::string text;
  // The second use is read, so the sequence must have at least two. That is the use given a range
  // and a distribution of its own.
  for (float v : {c.mass(), c.invMass(), c.uScale(), c.vScale(), c.resist2(), c.startColor().y, c.radiusDelta(),
                  c.oriDeltaRange(), c.aspectRatio(), source.generationRate(), source.gravity().y,
                  source.velocityRange().z, s.at(1).life, s.at(1).lifeRange, instance.generationRate()})
    text += std::to_string(v) + " ";
  text += std::to_string(c.endFrame()) + " " + std::to_string(c.frameInterpType()) + " " +
          std::to_string(c.blend()) + " " + std::to_string(source.velocityDist(1)) + " " +
          std::to_string(source.addEmitterVelocity()) + " " + std::to_string(s.size()) + " " +
          std::to_string(s.at(1).lifeDist) + " " + std::to_string(instance.overrideGenRate());
  return text;
}

// A file that cannot be opened reads as an empty string, which then fails the comparison with the
// description.
std::string contents(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The parent writes the objects, detaches the volume and only then starts the child, so what the
// child sees must come from the file and not from objects still in memory.
TEST(StoredMedia, FontsAndParticleEffectsComeBackInAFreshProcess) {
  LogCapture log;
  StoreTest::TempFolder folder;
  const std::string path = folder.file("media.j");
  {
    JtStoreState& state = JtStoreState::theStoreState();
    JtVolume* volume = attach(path, 4, JtVolume::kCreatable);
    ASSERT_NE(volume, nullptr);
    JtProtector<JtFont> font = letters();
    font->setFamilyName("Serif");
    font->setStyleName("Bold");
    JtProtector<JtFxClassParticle> particle(new JtFxClassParticle);
    particle->mass(4.0f);
    particle->columns(4);
    particle->rows(2);
    particle->resist2(0.125f);
    particle->startColor(Maths::Vec4<float>(1, 0.5f, 0, 1));
    particle->endFrame(7);
    particle->frameInterpType(JtFxClass::kTriangle);
    particle->blend(true);
    particle->radiusDelta(-0.5f);
    particle->oriDeltaRange(2.0f);
    particle->aspectRatio(1.5f);
    JtProtector<JtFxClassSequence> sequence(new JtFxClassSequence);
    // Both uses name the same particle, so the reference is stored twice. Only the second has a
    // life range and a distribution, which makes a mix-up of the two visible.
    sequence->add(JtFxClassUse(particle->JtStorableBase::self(), 1.0f));
    sequence->add(JtFxClassUse(particle->JtStorableBase::self(), 2.5f, 0.5f, JtFxClass::kGaussian));
    JtProtector<JtFxSourceCuboid> source(new JtFxSourceCuboid(sequence->JtStorableBase::self()));
    source->generationRate(25.0f);
    source->gravity(Vec3(0, -9.8f, 0));
    source->velocityRange(Vec3(0, 0, 3));
    source->velocityDist(1, JtFxClass::kGaussian);
    source->addEmitterVelocity(true);
    JtProtector<JtMover> mover(new JtMover);
    JtProtector<JtFxInstance> instance(new JtFxInstance(mover->self(), source->JtStorableBase::self()));
    // The rate differs from the source's 25, so the description shows if one is read in place of
    // the other.
    instance->generationRate(7.0f);
    instance->overrideGenRate(true);
    // The mover is stored too because the instance refers to it, but its id is not written out
    // below, which is why the child expects five ids and not six.
    for (const JtOIDRefBase& object :
         {font->JtStorableBase::self(), particle->JtStorableBase::self(), sequence->JtStorableBase::self(),
          source->JtStorableBase::self(), mover->JtStorableBase::self(), instance->JtStorableBase::self()}) {
      ASSERT_TRUE(state.intern(object, volume));
    }
    state.flush();
    // The order of these lines is an agreement with the child, which picks the objects by
    // position. The unnamed stream closes at the end of the statement, so the file is complete
    // before the child starts.
    std::ofstream(path + ".oids") << font->JtStorableBase::self().oid().asText() << "\n"
                                  << particle->JtStorableBase::self().oid().asText() << "\n"
                                  << sequence->JtStorableBase::self().oid().asText() << "\n"
                                  << source->JtStorableBase::self().oid().asText() << "\n"
                                  << instance->JtStorableBase::self().oid().asText() << "\n";
    // No line feed follows the last description, because the child compares the whole file with
    // the two descriptions joined by a single one.
    std::ofstream(path + ".answers") << describe(*font) << "\n" << describe(*particle, *sequence, *source, *instance);
    ASSERT_TRUE(state.detatchVol(volume));
  }
  EXPECT_EQ(JkitTesting::runTestsInChild("StoredMediaChild.*", {std::string(kVolumeVariable) + "=" + path}), 0);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
}

// Run by the test above in a child process.
TEST(StoredMediaChild, ReadsTheFontAndTheEffectWithTheSameValues) {
  const char* path = getenv(kVolumeVariable);
  // Without the variable there is no volume to read, so an ordinary run of all tests skips this
  // one.
  if (!path) GTEST_SKIP() << "run by the parent test only";
  LogCapture log;
  JtVolume* volume = attach(path, 0, 0);
  ASSERT_NE(volume, nullptr);
  const std::vector<std::string> oids = words(std::string(path) + ".oids");
  // Must stop the test here, as the entries 0 to 4 are used without further checks.
  ASSERT_EQ(oids.size(), 5u);
  {
    JtProtector<JtFont> font(found(oids[0]).demand());
    JtProtector<JtFxClassParticle> particle(found(oids[1]).demand());
    JtProtector<JtFxClassSequence> sequence(found(oids[2]).demand());
    JtProtector<JtFxSourceCuboid> source(found(oids[3]).demand());
    JtProtector<JtFxInstance> instance(found(oids[4]).demand());
    // An object that was not found or is of another class must end the test before the
    // descriptions dereference it.
    ASSERT_TRUE(font.valid() && particle.valid() && sequence.valid() && source.valid() && instance.valid());
    EXPECT_EQ(describe(*font) + "\n" + describe(*particle, *sequence, *source, *instance),
              contents(std::string(path) + ".answers"));
    Metrics m;
    // The description only lists the stored pairs; measuring shows that lookup works on the loaded
    // table as well, again giving 10 - 2 + 10.
    font->measureText("AV", m);
    EXPECT_EQ(m.advance, 18.0f) << "the kerning pair is found again";
  }
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
  // The volume is detached after the inner block has ended, when the protectors of its objects are
  // gone.
  JtStoreState::theStoreState().detatchVol(volume);
}

}  // namespace
