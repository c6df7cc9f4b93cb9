/*
 * Checks how a texture cache keeps its textures within a byte budget: which gives way first, how
 * far each shrinks and what the cache reports as in use. ResidencyTest feeds the cache fake
 * textures that only count levels and log the calls made on them, so a test can compare the exact
 * sequence of reduce, allocate, grow and release. DriverResidencyTest then runs the same rules
 * with the device's real textures. Sizes follow from the level count at four bytes a pixel: 4, 20,
 * 84 and 340 bytes for one to four levels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dx8_fixture.h"
#include "jdisplaydx8/texture.h"
#include "jdisplaydx8/texture_cache.h"
#include "jdraw/managed_texture.h"

namespace DX8Testing {
namespace {

// A texture of the residency set's interface only: four bytes a pixel, device memory that can be refused,
// and a log of what the set asked of it.
class FakeTexture final : public Draw::ManagedTexture {
 public:
  // The log is borrowed and shared by all textures of a test, so its entries show the order of
  // calls across them; it must outlive the texture.
  FakeTexture(std::string name, unsigned int priority, unsigned int levels, unsigned int initial,
              std::vector<std::string>* log)
      : name_(std::move(name)), priority_(priority), levels_(levels), initial_(initial), log_(log) {}

  unsigned int levelCount() override { return levels_; }
  unsigned int mipLevelCount() override { return levels_; }
  void setPriority(unsigned int priority) override { priority_ = priority; }
  Image::Pixmap* lockLevel(unsigned int) override { return nullptr; }
  unsigned int unlockLevel(unsigned int) override { return Draw::kDriverFailure; }
  unsigned int addLevels(unsigned int) override { return Draw::DisplayTexture::kRefused; }
  void readTopLevel(Utils::Ref<Image::Pixmap>& out) override { out = nullptr; }

  // Only a texture of priority 2 loses its levels here; the others keep their count, as if they
  // could be allocated again later.
  void release() override {
    log_->push_back(name_ + " release");
    if (priority_ == 2) levels_ = 0;
  }
  bool allocate() override {
    log_->push_back(name_ + " allocate");
    return allocates;
  }
  // The level count stays as it was even on success, so byteSize does not grow after this call;
  // tests look for the log entry instead.
  bool allocateGrown(unsigned int extra) override {
    log_->push_back(name_ + " grow " + std::to_string(extra));
    return allocates;
  }
  // Returns false only when the texture is gone whole, which happens at priority 2 with two or
  // more levels. Otherwise it gives up one level and returns true. At a single level it returns
  // true without any change, so a caller cannot take the result as proof that memory was freed.
  bool reduce() override {
    log_->push_back(name_ + " reduce");
    if (levels_ < 2) return true;
    if (priority_ == 2) {
      levels_ = 0;
      return false;
    }
    --levels_;
    return true;
  }
  unsigned int byteSize() override { return size ? size : 4 * Draw::DX8Texture::chainPixels(levels_); }
  unsigned int priority() override { return priority_; }
  void activate(unsigned int, unsigned int) override {}
  void deactivate(unsigned int) override {}
  unsigned int initialLevelCount() override { return initial_; }

  bool allocates = true;
  // When not 0, the size reported whatever the levels.
  unsigned int size = 0;

 private:
  std::string name_;
  unsigned int priority_;
  unsigned int levels_;
  unsigned int initial_;
  std::vector<std::string>* log_;
};

class ResidencyTest : public ::testing::Test {
 protected:
  // The fixture owns the texture; the returned pointer is valid until the test ends, even after
  // the cache has dropped it.
  FakeTexture* make(const char* name, unsigned int priority, unsigned int levels, unsigned int initial) {
    textures_.emplace_back(new FakeTexture(name, priority, levels, initial, &log_));
    return textures_.back().get();
  }

  // Members are destroyed in reverse order: the cache first, then the textures it points to, and
  // last the log they write to.
  std::vector<std::string> log_;
  std::vector<std::unique_ptr<FakeTexture>> textures_;
  Draw::DX8TextureCache cache_;
};

TEST_F(ResidencyTest, TheOrderPutsGrownThenImportantThenUngrownThenPinnedTextures) {
  FakeTexture* grown = make("grown", 0, 3, 1);
  FakeTexture* important = make("important", 1, 3, 3);
  FakeTexture* ungrown = make("ungrown", 0, 3, 3);
  FakeTexture* pinned = make("pinned", 2, 1, 1);
  // Inserted in the reverse of the expected order, so that first() cannot be right by order of
  // insertion.
  for (FakeTexture* t : {pinned, ungrown, important, grown}) cache_.insert(t);
  EXPECT_EQ(cache_.first(), grown);
  EXPECT_TRUE(Draw::DX8TextureCache::ranksBelow(grown, important));
  EXPECT_TRUE(Draw::DX8TextureCache::ranksBelow(important, ungrown)) << "same size, class 1 before class 0";
  EXPECT_TRUE(Draw::DX8TextureCache::ranksBelow(ungrown, pinned));
  EXPECT_FALSE(Draw::DX8TextureCache::ranksBelow(pinned, grown));
  // Class 1 of equal size: more levels first, then the higher address.
  FakeTexture* more = make("more", 1, 4, 4);
  FakeTexture* fewer = make("fewer", 1, 2, 2);
  // Equal fixed sizes take size out of the comparison and leave the level count to decide.
  more->size = fewer->size = 100;
  EXPECT_TRUE(Draw::DX8TextureCache::ranksBelow(more, fewer));
  EXPECT_FALSE(Draw::DX8TextureCache::ranksBelow(fewer, more));
  FakeTexture* twin = make("twin", 1, 4, 4);
  twin->size = 100;
  // The twin matches in priority, size and levels, leaving only the address, which differs from
  // run to run; the pair is therefore sorted before it is checked.
  FakeTexture* higher = twin > more ? twin : more;
  FakeTexture* lower = twin > more ? more : twin;
  EXPECT_TRUE(Draw::DX8TextureCache::ranksBelow(higher, lower));
  EXPECT_FALSE(Draw::DX8TextureCache::ranksBelow(lower, higher));
  // Larger first among equal keys.
  EXPECT_TRUE(Draw::DX8TextureCache::ranksBelow(important, make("small", 1, 2, 2)));
  // Only the four inserted textures count, three of 84 bytes and one of 4; those made just for
  // comparing were never inserted.
  EXPECT_EQ(cache_.bytesInUse(), 84u * 3 + 4);
  cache_.remove(important);
  EXPECT_EQ(cache_.bytesInUse(), 84u * 2 + 4);
  EXPECT_FALSE(cache_.contains(important));
}

TEST_F(ResidencyTest, ATextureFitsByShrinkingWhatRanksBelowItLowestFirst) {
  FakeTexture* grown = make("grown", 0, 3, 1);
  FakeTexture* pinned = make("pinned", 2, 2, 2);
  cache_.insert(grown);
  cache_.insert(pinned);
  // The budget is 116 with 104 in use, and 84 more are asked for. After one reduce the total would
  // be 20 + 20 + 84 = 124, still too much; after the second it is 4 + 20 + 84 = 108, so the pinned
  // texture is spared.
  cache_.setBudget(84 + 20 + 4 + 8);
  FakeTexture* asking = make("asking", 1, 3, 3);
  ASSERT_TRUE(cache_.makeResident(asking, true));
  // 84 bytes fit once the grown texture gave two levels: 20, then 4 bytes.
  EXPECT_EQ(log_, (std::vector<std::string>{"grown reduce", "grown reduce", "asking allocate"}));
  EXPECT_EQ(grown->levelCount(), 1u);
  EXPECT_EQ(asking->levelCount(), 3u);
  EXPECT_EQ(cache_.bytesInUse(), 84u + 20 + 4);
  EXPECT_TRUE(cache_.contains(asking));
}

TEST_F(ResidencyTest, ABudgetOfNothingShrinksTheAskingTextureToOneLevelThenEvictsTheRest) {
  FakeTexture* grown = make("grown", 0, 3, 1);
  FakeTexture* pinned = make("pinned", 2, 2, 2);
  cache_.insert(grown);
  cache_.insert(pinned);
  FakeTexture* asking = make("asking", 1, 3, 3);
  // No budget was set, and the expected results are those of a budget with no room at all. Forced,
  // the cache takes every texture as low as it goes before it gives up.
  EXPECT_FALSE(cache_.makeResident(asking, true));
  EXPECT_EQ(asking->levelCount(), 1u);
  EXPECT_EQ(grown->levelCount(), 1u);
  EXPECT_FALSE(cache_.contains(pinned)) << "the pinned texture went whole";
  EXPECT_FALSE(cache_.contains(asking));
  // These are the grown texture's last 4 bytes: reduce leaves a single level in place, so it stays
  // in the set.
  EXPECT_EQ(cache_.bytesInUse(), 4u);
  // Unforced, nothing that ranks above it is touched.
  log_.clear();
  // At its initial size and in class 0, this one ranks above the class 1 texture that asks next.
  // Without force neither of them loses a level.
  FakeTexture* modest = make("modest", 0, 2, 2);
  cache_.insert(modest);
  FakeTexture* polite = make("polite", 1, 2, 2);
  EXPECT_FALSE(cache_.makeResident(polite, false));
  EXPECT_EQ(polite->levelCount(), 2u);
  EXPECT_EQ(modest->levelCount(), 2u);
}

TEST_F(ResidencyTest, MakingRoomShrinksAtMostOneTextureAndNeverAPinnedOne) {
  FakeTexture* growing = make("growing", 1, 2, 2);
  EXPECT_TRUE(cache_.makeRoomFor(growing, 1, 84)) << "an empty set grows directly";
  EXPECT_EQ(log_, std::vector<std::string>{"growing grow 1"});
  cache_.insert(growing);
  FakeTexture* first = make("first", 0, 4, 1);
  FakeTexture* second = make("second", 0, 4, 1);
  cache_.insert(first);
  cache_.insert(second);
  // In use are 20 + 340 + 340 = 700 bytes, so the budget is 710 and the 10 free bytes cannot take
  // the 64 asked for. One reduce brings the total to 444, and 508 after growing fits.
  cache_.setBudget(cache_.bytesInUse() + 10);
  log_.clear();
  // Growing 20 to 84 bytes needs 64 more: one texture of 340 bytes gives 255, and that is all it may take.
  EXPECT_TRUE(cache_.makeRoomFor(growing, 1, 64));
  EXPECT_EQ(log_.size(), 2u);
  EXPECT_EQ(log_.back(), "growing grow 1");
  log_.clear();
  // 5000 bytes exceed the whole budget, so no single reduce can make the room. The one already
  // made is not undone, and no grow is logged.
  EXPECT_FALSE(cache_.makeRoomFor(growing, 3, 5000));
  EXPECT_EQ(log_.size(), 1u) << "one reduce, then no second";
  // The two candidates were made alike, so the test does not fix which of them is reduced and
  // looks only for the kind of call.
  EXPECT_EQ(log_[0].find("reduce") != std::string::npos, true);
  // A pinned texture first in the set stops the search.
  Draw::DX8TextureCache pinnedOnly;
  FakeTexture* pinned = make("pinned", 2, 3, 3);
  pinnedOnly.insert(pinned);
  log_.clear();
  EXPECT_FALSE(pinnedOnly.makeRoomFor(growing, 1, 1000));
  EXPECT_EQ(pinned->levelCount(), 3u);
  EXPECT_TRUE(log_.empty());
}

TEST_F(ResidencyTest, ReleasingAllLeavesNothingInUseAndEvictingOneShrinksTheFirst) {
  EXPECT_FALSE(cache_.evictOne()) << "an empty set does nothing";
  FakeTexture* a = make("a", 0, 3, 1);
  FakeTexture* b = make("b", 1, 2, 2);
  cache_.insert(a);
  cache_.insert(b);
  // The grown texture goes from 84 to 20 bytes. With two levels against an initial one it still
  // counts as grown, so it also comes first in the release order below.
  EXPECT_TRUE(cache_.evictOne());
  EXPECT_EQ(a->levelCount(), 2u);
  EXPECT_EQ(cache_.bytesInUse(), 20u + 20u);
  cache_.releaseAll();
  EXPECT_EQ(cache_.bytesInUse(), 0u);
  EXPECT_EQ(cache_.size(), 0u);
  EXPECT_EQ(log_, (std::vector<std::string>{"a reduce", "a release", "b release"}));
}

// The device's own textures in the same set, under a budget of a few textures.
class DriverResidencyTest : public DX8Test {};

TEST_F(DriverResidencyTest, DriverTexturesShrinkUnderTheBudgetAndLeaveTheSetOnRelease) {
  ASSERT_NE(openWithBuffer(), nullptr);
  Draw::DX8TextureCache& cache = device_->textureCache();
  cache.setBudget(0);
  Utils::Ref<Draw::DisplayTexture> starved;
  // The call still hands out a texture object when the budget has no room; it just has no video
  // texture and is not in the set.
  device_->createTexture(3, Image::Format::create(Image::Format::Bgra8888), Draw::kColorMap, starved);
  ASSERT_TRUE(starved);
  EXPECT_TRUE(errorLogged("Couldn't create texture"));
  EXPECT_EQ(static_cast<Draw::DX8Texture*>(starved.get())->videoTexture(), nullptr);
  EXPECT_EQ(cache.size(), 0u);
  cache.setBudget(1000);
  Utils::Ref<Draw::DisplayTexture> first, second;
  device_->createTexture(4, Image::Format::create(Image::Format::Bgra8888), Draw::kColorMap, first);
  ASSERT_EQ(cache.bytesInUse(), 340u);
  device_->createTexture(4, Image::Format::create(Image::Format::Bgra8888), Draw::kColorMap, second);
  ASSERT_TRUE(first && second);
  // 340 + 340 fit in 1000. The second becomes class 1, which ranks below class 0 textures at their first
  // size: a third texture of 340 bytes takes a level from it.
  static_cast<Draw::DX8Texture*>(second.get())->setPriority(1);
  EXPECT_EQ(cache.first(), second.get());
  Utils::Ref<Draw::DisplayTexture> third;
  // 680 bytes are in use and 340 more make 1020, which is 20 over the budget. One level from the
  // second texture, 340 down to 84, is enough and leaves 764.
  device_->createTexture(4, Image::Format::create(Image::Format::Bgra8888), Draw::kColorMap, third);
  EXPECT_EQ(first->levelCount(), 4u);
  EXPECT_EQ(second->levelCount(), 3u);
  EXPECT_EQ(third->levelCount(), 4u);
  EXPECT_EQ(cache.bytesInUse(), 340u + 84u + 340u);
  cache.releaseAll();
  EXPECT_EQ(cache.bytesInUse(), 0u);
  EXPECT_EQ(static_cast<Draw::DX8Texture*>(first.get())->videoTexture(), nullptr);
  // Releasing already emptied the set, so destroying a texture afterwards must leave its count at
  // 0.
  third = nullptr;
  EXPECT_EQ(cache.size(), 0u);
}

}  // namespace
}  // namespace DX8Testing
