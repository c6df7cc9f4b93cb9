/*
 * Checks how a vertex format word becomes byte offsets and a stride, how the accessors apply those
 * offsets, and how a vertex is converted from one format to another. The layout tests compare a
 * compiled record with hand-written rows through expectLayout. The conversion tests fill vertices
 * with a pattern or with random values, then look at what was copied, defaulted, dropped or left
 * untouched.
 */
#include "jdraw/compiled_fvf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using Draw::CompiledFVF;

// Marks a missing component; 0 would not do, since it is the offset of the first component
// present.
constexpr int32_t kNo = CompiledFVF::kAbsent;

// The offsets stand in the order in which components lie in a vertex, so a row reads in ascending
// order. The lengths of the two lists are the expected counts.
struct Layout {
  unsigned int format;
  unsigned int stride;
  int32_t coord;
  int32_t rhw;
  std::vector<int32_t> blends;
  int32_t blendIndices;
  int32_t normal;
  int32_t materialColor;
  int32_t primaryColor;
  int32_t secondaryColor;
  std::vector<int32_t> texCoords;
};

void expectLayout(const CompiledFVF& compiled, const Layout& expected) {
  EXPECT_EQ(compiled.format(), expected.format);
  EXPECT_EQ(compiled.stride(), expected.stride);
  EXPECT_EQ(compiled.coordOffset(), expected.coord);
  EXPECT_EQ(compiled.rhwOffset(), expected.rhw);
  ASSERT_EQ(compiled.blendCount(), expected.blends.size());
  // Runs over all the slots and not just those in use, so that the ones past the count are checked
  // to be absent.
  for (unsigned int i = 0; i < CompiledFVF::kMaximumSlots; ++i) {
    EXPECT_EQ(compiled.blendOffset(i), i < expected.blends.size() ? expected.blends[i] : kNo) << "blend " << i;
  }
  EXPECT_EQ(compiled.blendIndicesOffset(), expected.blendIndices);
  EXPECT_EQ(compiled.normalOffset(), expected.normal);
  EXPECT_EQ(compiled.materialColorOffset(), expected.materialColor);
  EXPECT_EQ(compiled.primaryColorOffset(), expected.primaryColor);
  EXPECT_EQ(compiled.secondaryColorOffset(), expected.secondaryColor);
  ASSERT_EQ(compiled.texCoordCount(), expected.texCoords.size());
  for (unsigned int i = 0; i < CompiledFVF::kMaximumSlots; ++i) {
    EXPECT_EQ(compiled.texCoordOffset(i), i < expected.texCoords.size() ? expected.texCoords[i] : kNo)
        << "texture pair " << i;
  }
}

TEST(CompiledFVFTest, LaysComponentsOutBackToBackInTableOrder) {
  // In 0x745 the position takes bytes 0 to 11, one blend weight 12, the normal 16 to 27, two
  // colours 28 and 32, and a texture pair 36 to 43: a stride of 44.
  const Layout layouts[] = {
      {0x703, 32, 0, 12, {}, kNo, kNo, kNo, 16, 20, {24}},
      {0x501, 24, 0, kNo, {}, kNo, kNo, kNo, 12, kNo, {16}},
      {0x745, 44, 0, kNo, {12}, kNo, 16, kNo, 28, 32, {36}},
      {0x909, 40, 0, kNo, {12, 16}, kNo, kNo, kNo, 20, kNo, {24, 32}},
      // Without a position the first component present starts the vertex.
      {0x142, 20, kNo, 0, {}, kNo, 4, kNo, 16, kNo, {}},
      {0, 0, kNo, kNo, {}, kNo, kNo, kNo, kNo, kNo, {}},
      // Every component, seven blend weights and seven texture pairs: slot 7 of each stays absent.
      {0x1FFF, 128, 0, 12, {16, 20, 24, 28, 32, 36, 40}, 44, 48, 60, 64, 68, {72, 80, 88, 96, 104, 112, 120}},
      // Bits above the texture count lay nothing out but stay in the word.
      {0x12000 | 0x41, 24, 0, kNo, {}, kNo, 12, kNo, kNo, kNo, {}},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(::testing::Message() << std::hex << "format 0x" << layout.format);
    expectLayout(CompiledFVF(layout.format), layout);
    // Starts with every component present, so an offset that compile failed to clear would show up
    // in the smaller formats.
    CompiledFVF recompiled(0x1FFF);
    recompiled.compile(layout.format);
    expectLayout(recompiled, layout);
  }
}

TEST(CompiledFVFTest, ARecordWithoutAFormatHoldsTheEmptyLayoutUntilCompiled) {
  const Layout empty{CompiledFVF::kNoFormat, 0, kNo, kNo, {}, kNo, kNo, kNo, kNo, kNo, {}};
  expectLayout(CompiledFVF(), empty);
  expectLayout(CompiledFVF(CompiledFVF::kNoFormat), empty);
  CompiledFVF none;
  none.compile(CompiledFVF::kNoFormat);
  expectLayout(none, empty);
  none.compile(0x501);
  // The position, a colour and a texture pair: 12 + 4 + 8.
  EXPECT_EQ(none.stride(), 24u);
}

TEST(CompiledFVFTest, CompilingTheSameWordAgainChangesNothing) {
  CompiledFVF compiled(0x745);
  const CompiledFVF before = compiled;
  compiled.compile(0x745);
  // Compares the raw bytes, which also covers slots that the format does not use.
  EXPECT_EQ(std::memcmp(&compiled, &before, sizeof compiled), 0);
  // Passing through a format with other components shows that compile leaves no trace of the
  // previous layout.
  compiled.compile(0x142);
  compiled.compile(0x745);
  EXPECT_EQ(std::memcmp(&compiled, &before, sizeof compiled), 0);
}

TEST(CompiledFVFTest, AccessorsAddTheOffsetToTheVertexAddress) {
  const CompiledFVF layout(0x745);
  // Three vertices of 44 bytes make 33 words, and a vector of words keeps the float and colour
  // accesses aligned.
  std::vector<uint32_t> words(3 * layout.stride() / 4);
  char* vertices = reinterpret_cast<char*>(words.data());
  char* second = static_cast<char*>(layout.index(vertices, 1));
  EXPECT_EQ(second - vertices, 44);
  EXPECT_EQ(reinterpret_cast<char*>(&layout.getNormal(second)) - second, 16);
  EXPECT_EQ(reinterpret_cast<char*>(&layout.getTexCoord(second, 0)) - second, 36);
  layout.getPrimaryColor(second) = 0x11223344u;
  const void* constVertex = second;
  EXPECT_EQ(layout.getPrimaryColor(constVertex), 0x11223344u);
  // The second vertex starts at byte 44 and its primary colour 28 further on, at byte 72 or word
  // 18.
  EXPECT_EQ(words[(44 + 28) / 4], 0x11223344u);
}

// A vertex of the format with every byte set to the pattern.
std::vector<uint32_t> filledVertex(const CompiledFVF& layout, uint32_t pattern) {
  // The extra word is a guard behind the vertex: still holding the pattern, it shows that nothing
  // was written past the stride.
  return std::vector<uint32_t>(layout.stride() / 4 + 1, pattern);
}

TEST(CompiledFVFTest, ConvertingGivesMissingComponentsTheirDefaults) {
  const CompiledFVF everything(0x1FFF);
  // Neither source has a component to copy, so every value found in the target is a default.
  for (const CompiledFVF& source : {CompiledFVF(0), CompiledFVF()}) {
    // As large as any vertex: nothing of it may be read.
    std::vector<uint32_t> from(everything.stride() / 4, 0x5A5A5A5Au);
    std::vector<uint32_t> to = filledVertex(everything, 0xABABABABu);
    CompiledFVF::convertVertex(source, from.data(), everything, to.data());
    const void* v = to.data();
    EXPECT_EQ(everything.getCoord(v).x, 0.0f);
    EXPECT_EQ(everything.getCoord(v).z, 0.0f);
    EXPECT_EQ(everything.getRHW(v), 0.0f);
    EXPECT_EQ(everything.getNormal(v).y, 0.0f);
    EXPECT_EQ(everything.getMaterialColor(v), 0xFFFFFFFFu);
    EXPECT_EQ(everything.getPrimaryColor(v), 0xFFFFFFFFu);
    EXPECT_EQ(everything.getSecondaryColor(v), 0u);
    for (unsigned int i = 0; i < 7; ++i) {
      EXPECT_EQ(everything.getTexCoord(v, i).x, 0.0f);
      EXPECT_EQ(everything.getTexCoord(v, i).y, 0.0f);
      EXPECT_EQ(everything.getBlend(v, i), 0.0f);
    }
    // Blend indices are the one component that gets no default: the target's old bytes remain.
    EXPECT_EQ(static_cast<uint32_t>(everything.getBlendIndices(v)), 0xABABABABu) << "left as it was";
    EXPECT_EQ(to.back(), 0xABABABABu) << "nothing written past the stride";
  }
}

TEST(CompiledFVFTest, ConvertingFillsExtraPairsWithZeroAndDropsWhatTheTargetLacks) {
  const CompiledFVF onePair(0x501);
  const CompiledFVF twoPairs(0x841);
  std::vector<uint32_t> from = filledVertex(onePair, 0);
  onePair.getCoord(from.data()) = Maths::Vec3<float>(1.0f, 2.0f, 3.0f);
  onePair.getPrimaryColor(from.data()) = 0x80FF0000u;
  onePair.getTexCoord(from.data(), 0) = Maths::Vec2<float>(0.25f, 0.75f);
  std::vector<uint32_t> to = filledVertex(twoPairs, 0xABABABABu);
  // The position and the first pair are copied. The target has no colour, so that is dropped, and
  // the normal and second pair, which the source lacks, become zero.
  CompiledFVF::convertVertex(onePair, from.data(), twoPairs, to.data());
  EXPECT_EQ(twoPairs.getCoord(to.data()).y, 2.0f);
  EXPECT_EQ(twoPairs.getNormal(to.data()).x, 0.0f);
  EXPECT_EQ(twoPairs.getTexCoord(to.data(), 0).y, 0.75f);
  EXPECT_EQ(twoPairs.getTexCoord(to.data(), 1).x, 0.0f);
  EXPECT_EQ(twoPairs.getTexCoord(to.data(), 1).y, 0.0f);
  EXPECT_EQ(to.back(), 0xABABABABu);

  const CompiledFVF positionOnly(0x1);
  // A stride of 12 makes three words, so the last of the four is the guard.
  std::vector<uint32_t> bare = filledVertex(positionOnly, 0xABABABABu);
  CompiledFVF::convertVertex(onePair, from.data(), positionOnly, bare.data());
  EXPECT_EQ(positionOnly.getCoord(bare.data()).z, 3.0f);
  EXPECT_EQ(bare.back(), 0xABABABABu) << "the colour and the pair are dropped";
}

// The byte ranges of the components that a layout holds, keyed by component (0 position, 1 rhw, 2-8 blend
// weights, 9 blend indices, 10 normal, 11-13 colours, 14-20 texture pairs).
struct Component {
  int32_t offset;
  int32_t size;
};

std::vector<Component> componentsOf(const CompiledFVF& layout) {
  // Entry 9 stays absent, which leaves the blend indices out of the round trip. The gaps fit the
  // most that a format holds: seven weights in 2 to 8 and seven pairs in 14 to 20.
  std::vector<Component> parts(21, Component{kNo, 0});
  parts[0] = {layout.coordOffset(), 12};
  parts[1] = {layout.rhwOffset(), 4};
  for (unsigned int i = 0; i < layout.blendCount(); ++i) parts[2 + i] = {layout.blendOffset(i), 4};
  parts[10] = {layout.normalOffset(), 12};
  parts[11] = {layout.materialColorOffset(), 4};
  parts[12] = {layout.primaryColorOffset(), 4};
  parts[13] = {layout.secondaryColorOffset(), 4};
  for (unsigned int i = 0; i < layout.texCoordCount(); ++i) parts[14 + i] = {layout.texCoordOffset(i), 8};
  return parts;
}

TEST(CompiledFVFTest, ConvertingToAnotherFormatAndBackKeepsWhatBothFormatsHave) {
  // The fixed seed gives the same pairs of formats on each run, and the trace names the pair that
  // failed.
  std::mt19937 random(20261215);
  std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
  for (int round = 0; round < 3000; ++round) {
    const CompiledFVF a(random() & 0x3FFF);
    const CompiledFVF b(random() & 0x3FFF);
    SCOPED_TRACE(::testing::Message() << std::hex << "0x" << a.format() << " to 0x" << b.format());
    std::vector<float> original(a.stride() / 4 + 1);
    // The colour words get float bits too; converting has to carry them over unchanged, whatever
    // they hold.
    for (float& word : original) word = value(random);
    std::vector<float> middle(b.stride() / 4 + 1, 0.0f);
    std::vector<float> back(original);
    CompiledFVF::convertVertex(a, original.data(), b, middle.data());
    CompiledFVF::convertVertex(b, middle.data(), a, back.data());
    const std::vector<Component> inA = componentsOf(a);
    const std::vector<Component> inB = componentsOf(b);
    for (size_t c = 0; c < inA.size(); ++c) {
      // A component missing from either format cannot survive the trip and is not compared.
      if (inA[c].offset == kNo || inB[c].offset == kNo) continue;
      const char* kept = reinterpret_cast<const char*>(original.data()) + inA[c].offset;
      // The vertex is back in the first format, so both sides use its offsets, whatever the offset
      // in the second.
      const char* returned = reinterpret_cast<const char*>(back.data()) + inA[c].offset;
      // Compared as bytes, because the colour words are not floats to the layout and the round
      // trip must be exact.
      EXPECT_EQ(std::memcmp(kept, returned, inA[c].size), 0) << "component " << c;
    }
  }
}

}  // namespace
