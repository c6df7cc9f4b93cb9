// What the media ask the loader for before they are used: a texture its levels from the lowest authored one
// to the lowest loading one, a frame texture its texture, a camera texture its camera, a bitmap its clip.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "jkfs/clip.h"
#include "jkworld/bitmap.h"
#include "jkworld/camera_instance.h"
#include "jkworld/frame_texture.h"
#include "jkworld/load_object.h"
#include "jkworld/texture.h"
#include "jkworld/world.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

// The loader takes requests without running them; each case counts what the preload posted.
class MediaPreLoad : public ::testing::Test {
 protected:
  // A loader that is not started drops what is posted to it, and each count would be 0.
  void SetUp() override { loader().started(true); }
  void TearDown() override {
    // The loader belongs to the shared world, so nothing may stay queued for the next test.
    loader().flush();
    loader().started(false);
  }
  static JtLoadTask& loader() { return JtWorld::theWorld()->loadTask(); }

  // The number of requests posted and the target of the first.
  unsigned int asked(const std::function<void(JtSimpleLoadObject*)>& preLoad, JtOIDRefBase* first = nullptr) {
    // Emptying the queue first makes its length the number of requests from this preload alone.
    loader().flush();
    // This request is only the argument that preLoad expects. It has no target and is not posted
    // here, so it adds nothing to the count.
    Utils::Ref<JtSimpleLoadObject> request(
        JtLoadObject::create(1, JtLoadObject::kScopeCell, nullptr, JtOIDRefBase(), nullptr, 0));
    preLoad(request.get());
    const JtSimpleLoadObject* next = dynamic_cast<const JtSimpleLoadObject*>(loader().first());
    // If the queue has no simple request at its head, *first keeps its earlier value. A test that
    // reuses one reference must therefore check the count as well.
    if (first && next) *first = next->target();
    return loader().queued();
  }
};

TEST_F(MediaPreLoad, ATextureAsksForItsLevelsFromTheLowestAuthoredToTheLowestLoading) {
  JtProtector<JtTexture> texture(new JtTexture(5));
  EXPECT_EQ(asked([&](JtSimpleLoadObject* r) { texture->preLoad(r); }), 0u) << "no level authored";
  std::vector<JtProtector<JtBitmap>> bitmaps;
  // Levels 0 and 1 of the five stay empty, so the lowest authored level is 2 and bitmaps[0]
  // belongs to it. The vector keeps the bitmaps held for the rest of the test.
  for (unsigned int level = 2; level < 5; ++level) {
    bitmaps.push_back(JtProtector<JtBitmap>(new JtBitmap));
    ASSERT_EQ(texture->mip(level, JtOIDRef<JtBitmap>(bitmaps.back()->self())), 0u);
  }
  // The range runs from 2 to 3 with both ends included, which makes two requests, level 2 first.
  // With a loading level of 1 the range from 2 to 1 is empty and nothing is asked for.
  texture->lowestLoadingLevel(3);
  JtOIDRefBase first;
  EXPECT_EQ(asked([&](JtSimpleLoadObject* r) { texture->preLoad(r); }, &first), 2u) << "levels 2 and 3";
  EXPECT_TRUE(first == bitmaps[0]->self());
  texture->lowestLoadingLevel(1);
  EXPECT_EQ(asked([&](JtSimpleLoadObject* r) { texture->preLoad(r); }), 0u) << "the loading level is below";
  // Zero means that no loading level is set, not level 0. Taken as a level it would give an empty
  // range, as 1 does; instead the lowest authored level alone is asked for.
  texture->lowestLoadingLevel(0);
  EXPECT_EQ(asked([&](JtSimpleLoadObject* r) { texture->preLoad(r); }), 1u) << "unset: the lowest authored";
}

TEST_F(MediaPreLoad, FrameAndCameraTexturesAskForWhatTheyShowAndABitmapForItsClip) {
  JtProtector<JtTexture> texture(new JtTexture(1));
  JtProtector<JtFrameTexture> frames(new JtFrameTexture);
  // A frame texture with no texture set posts nothing, rather than a request with an empty target.
  EXPECT_EQ(asked([&](JtSimpleLoadObject* r) { frames->preLoad(r); }), 0u);
  ASSERT_EQ(frames->texture(JtOIDRef<JtTexture>(texture->self())), 0u);
  JtOIDRefBase first;
  EXPECT_EQ(asked([&](JtSimpleLoadObject* r) { frames->preLoad(r); }, &first), 1u);
  EXPECT_TRUE(first == texture->self());

  JtProtector<JtCameraInstance> camera(new JtCameraInstance);
  // The camera is given in the constructor, and the preload asks for the camera itself.
  JtProtector<JtCameraTexture> view(new JtCameraTexture(JtOIDRef<JtCameraInstance>(camera->self()), 6));
  EXPECT_EQ(asked([&](JtSimpleLoadObject* r) { view->preLoad(r); }, &first), 1u);
  EXPECT_TRUE(first == camera->self());

  JtProtector<JtClip> clip(new JtClip);
  JtProtector<JtBitmap> bitmap(new JtBitmap(JtOIDRef<JtClip>(clip->self())));
  EXPECT_EQ(asked([&](JtSimpleLoadObject* r) { bitmap->preLoad(r); }, &first), 1u);
  EXPECT_TRUE(first == clip->self());
  JtProtector<JtBitmap> orphan(new JtBitmap);
  EXPECT_EQ(asked([&](JtSimpleLoadObject* r) { orphan->preLoad(r); }), 0u) << "no clip found";
}

}  // namespace
