// The sample lists of sounds and simple sounds as a document reader rewrites them, and the parameters that
// each audio effect has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jserver/clip.h"
#include "jserver/kinds.h"
#include "jserver_test_support.h"

namespace {

using J::Database;

// Lists the clip names in position order. An emptied position is still visited and gives an empty
// string, so the list's size is the count of positions and not of samples.
std::vector<std::string> positionsOf(const J::Sound& sound) {
  std::vector<std::string> names;
  for (J::SampleIterator at = sound.samples(); at.valid(); at.next())
    names.push_back(std::string(at.sample().clipName()));
  return names;
}

class SoundTest : public JServerTest::DatabaseFixture {
 protected:
  void SetUp() override {
    database_ = open("sound.j", Database::kReadModifyCreate);
    for (const char* name : {"bang.wav", "crash.wav", "thud.wav"}) {
      ASSERT_TRUE(J::Clip::create(name, "audio/wav", database_).valid());
    }
  }

  // The clips made in SetUp are looked up by name and by the media part of their type, "audio" for
  // "audio/wav". A wrong name would give a sample over an invalid clip, which add refuses.
  J::Sample sampleOf(const char* clip) { return J::Sample(J::Clip::find(clip, "audio")); }

  Database database_;
};

TEST_F(SoundTest, EmptiedPositionsLeaveNoneBehindAndSamplesAreAddedAgain) {
  J::Sound sound = J::Sound::create("buzz", database_);
  J::SampleIterator adding = sound.samples();
  // The result of add is the new sample's position, counted from 0, so a refusal needs the
  // separate value kRefused.
  ASSERT_EQ(adding.add(sampleOf("bang.wav")), 0u);
  ASSERT_EQ(adding.add(sampleOf("crash.wav")), 1u);
  EXPECT_EQ(adding.add(J::Sample()), J::SampleIterator::kRefused);
  EXPECT_EQ(adding.add(J::Sample(J::Clip())), J::SampleIterator::kRefused);

  // Every position emptied, as a reader does before it adds the samples it reads.
  unsigned int visited = 0;
  // Emptying position 0 must not end or shorten the walk while position 1 still holds a sample;
  // otherwise the loop would visit one position and leave crash.wav behind. Once both are empty,
  // no position is left.
  for (J::SampleIterator at = sound.samples(); at.valid(); at.next()) {
    EXPECT_EQ(at.setSample(J::Sample()), 0u);
    ++visited;
  }
  EXPECT_EQ(visited, 2u);
  EXPECT_TRUE(positionsOf(sound).empty());

  // Positions count from 0 again, which shows that the two emptied ones are gone and not merely
  // blank.
  J::SampleIterator again = sound.samples();
  EXPECT_EQ(again.add(sampleOf("thud.wav")), 0u);
  EXPECT_EQ(again.add(sampleOf("bang.wav")), 1u);
  EXPECT_EQ(positionsOf(sound), (std::vector<std::string>{"thud.wav", "bang.wav"}));

  // A position emptied in the middle stays, empty, so that the later samples keep their positions.
  J::SampleIterator first = sound.samples();
  EXPECT_EQ(first.setSample(J::Sample()), 0u);
  EXPECT_FALSE(first.sample().valid());
  EXPECT_EQ(positionsOf(sound), (std::vector<std::string>{"", "bang.wav"}));
  EXPECT_EQ(first.setSample(sampleOf("crash.wav")), 0u);
  EXPECT_EQ(positionsOf(sound), (std::vector<std::string>{"crash.wav", "bang.wav"}));

  // Two steps over two positions put the iterator just past the end, where setSample fails and
  // does not append: the size stays 2.
  J::SampleIterator past = sound.samples();
  past.next();
  past.next();
  EXPECT_FALSE(past.valid());
  EXPECT_FALSE(past.sample().valid());
  EXPECT_NE(past.setSample(sampleOf("thud.wav")), 0u);
  EXPECT_EQ(positionsOf(sound).size(), 2u);
}

TEST_F(SoundTest, ASimpleSoundsSampleFindsItsClipByName) {
  J::SimpleSound hum = J::SimpleSound::create("hum", database_);
  EXPECT_FALSE(hum.sample().valid());
  ASSERT_EQ(hum.setSample(sampleOf("crash.wav")), 0u);
  const J::Sample sample = hum.sample();
  ASSERT_TRUE(sample.valid());
  // A sample leads back to its clip through the name, and the media type takes part in the search,
  // so the same name under "image" finds nothing.
  EXPECT_TRUE(J::Clip::find(sample.clipName(), "audio") == J::Clip::find("crash.wav", "audio"));
  EXPECT_FALSE(J::Clip::find(sample.clipName(), "image").valid());

  ASSERT_EQ(hum.setSample(J::Sample()), 0u);
  EXPECT_FALSE(hum.sample().valid());
  // A negative fade is refused, and the fade in stays at 0.
  EXPECT_NE(hum.setFade(-1.0f, 0.0f), 0u);
  EXPECT_EQ(hum.fadeIn(), 0.0f);
  log_.errors->lines.clear();
}

TEST_F(SoundTest, AParameterThatTheEffectDoesNotHaveIsRefusedAndChangesNothing) {
  J::AudioEffect effect = J::AudioEffect::create("echo", database_);
  struct Case {
    unsigned int effect;
    unsigned int parameter;
    bool isFloat;
    bool has;
  };
  // Parameters belong to an effect and to a type. Effect 1 has parameter 0 as a float and no
  // parameter 1 of either type, while effect 3 has the integers 1 and 123 but no integer 0.
  const Case cases[] = {
      {1, 0, true, true},      {1, 1, true, false},    {1, 1, false, false},    {0, 0, true, false},
      {3, 1, false, true},     {3, 0, false, false},   {3, 123, false, true},   {103, 117, true, true},
      {103, 101, true, false}, {107, 137, true, true}, {108, 142, true, false}, {42, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "effect " << c.effect << ", parameter " << c.parameter);
    // One object serves all the cases, so the effect has to be chosen before its parameter is set.
    effect.setEffect(c.effect);
    const unsigned int result = c.isFloat ? effect.setFloatEffectParameter(c.parameter, 0, 0.25f)
                                          : effect.setIntEffectParameter(c.parameter, 0, 5);
    EXPECT_EQ(result == 0, c.has);
  }
  // Back on effect 1, the float 1.5 in parameter 0 must survive the refused integer write to
  // parameter 1, and reading that absent parameter gives 0, not the 9 that was offered.
  ASSERT_EQ(effect.setEffect(1), 0u);
  ASSERT_EQ(effect.setFloatEffectParameter(0, 0, 1.5f), 0u);
  EXPECT_NE(effect.setIntEffectParameter(1, 0, 9), 0u);
  EXPECT_EQ(effect.floatEffectParameter(0, 0), 1.5f);
  EXPECT_EQ(effect.intEffectParameter(1, 0), 0) << "the pitch has no parameter 1";
}

}  // namespace
