// Textures over the recording display driver: the renderer texture made from the lowest authored level with
// the levels below it reduced 2:1, the row budget of each step above it with another task running between
// steps, a read abandoned when the level count changes, the level-format check, levels of the wrong size,
// pixmaps written into a level; and the texture matrices of animated textures and of frame textures, and a
// camera texture's render target.
#include "jkworld/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "displayrecorder/recorder.h"
#include "image_clips.h"
#include "jdraw/renderer.h"
#include "jkworld/body.h"
#include "jkworld/camera_instance.h"
#include "jkworld/frame_texture.h"
#include "jkworld/media_assets.h"
#include "jkworld/world.h"
#include "jsys/config.h"
#include "jsys/coop.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using DisplayRecorder::Recorder;
using ImageClips::bitmapOf;
using ImageClips::imageClip;
using ImageClips::patternPixmap;
using ImageClips::pixelsOf;

// Each test gets a new renderer on the recording driver and an empty `fill_`. Tests take a
// `mark()`, run the texture code and compare the driver calls recorded since then, so the recorder
// is shared state whose order of use matters.
class TextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    JIF_PutConfigNumber("JDevices.LoadDriverLibraries", 0);
    // The recorder is a single object for the whole process, so calls left by an earlier test are
    // dropped before the renderer is made.
    Recorder::theRecorder().reset();
    renderer_ = Draw::Renderer::create(nullptr, "Test", Recorder::kDriverName, 640, 480, 32, false);
    ASSERT_TRUE(renderer_);
  }
  void TearDown() override {
    // The fill's texture, target and load state are released before the renderer that made them.
    fill_ = TextureFill();
    renderer_ = nullptr;
  }

  // A bitmap of a PNG image of the size.
  JtOIDRef<JtBitmap> pngBitmap(unsigned int width, unsigned int height,
                               Image::Format::Type type = Image::Format::Rgb888) {
    return bitmapOf(imageClip(patternPixmap(width, height, type).get(), "image/png"));
  }
  // A texture of `levels` levels whose given levels are square PNG images of their size.
  JtProtector<JtTexture> textureOf(unsigned int levels, std::vector<unsigned int> authored) {
    JtProtector<JtTexture> texture(new JtTexture(levels));
    // Level L gets an image 2^L pixels a side: {6, 7, 8} gives 64, 128 and 256. Levels not listed
    // stay without a bitmap, and the code under test has to derive or omit them.
    for (unsigned int level : authored) EXPECT_EQ(texture->mip(level, pngBitmap(1u << level, 1u << level)), 0u);
    return texture;
  }
  // The texture calls made since the mark.
  std::vector<std::string> textureCallsSince(size_t mark) const {
    std::vector<std::string> calls;
    for (const std::string& call : Recorder::theRecorder().callsSince(mark)) {
      // Only calls whose text starts with "texture" are kept, and everything up to the first dot
      // is cut, so the expectations need not know which texture was called. A call without a dot
      // is kept whole, because npos + 1 wraps to 0.
      if (call.rfind("texture", 0) == 0) calls.push_back(call.substr(call.find('.') + 1));
    }
    return calls;
  }
  // A mark is the number of calls recorded so far, so it stays valid until the recorder is reset.
  size_t mark() const { return Recorder::theRecorder().calls().size(); }
  // The pixels of a level of the renderer texture.
  std::string levelPixels(unsigned int level) {
    // This lock and unlock go through the same renderer texture, so tests collect the calls they
    // want to compare before reading any pixels. A level that cannot be locked gives a null
    // pixmap, which must not be unlocked.
    Image::Pixmap* pixels = fill_.texture->lockLevel(level);
    const std::string bytes = pixelsOf(pixels);
    if (pixels) fill_.texture->unlockLevel(level);
    return bytes;
  }
  // The image halved `times` times in memory, as the texture's levels are made.
  static Utils::Ref<Image::Pixmap> halved(Utils::Ref<Image::Pixmap> image, unsigned int times) {
    // Each pass copies into a pixmap of half the size, so four passes take 256 to 16. The steps
    // are not merged into one 16:1 reduction because rounding at each step can change the bytes,
    // and the tests compare them exactly.
    for (unsigned int i = 0; i < times; ++i) {
      Utils::Ref<Image::Pixmap> half(new Image::Pixmap(image->width() / 2, image->height() / 2, image->format()));
      image->copyTo(half.get());
      image = half;
    }
    return image;
  }

  StoreTest::LogCapture log_;
  Utils::Ref<Draw::Renderer> renderer_;
  TextureFill fill_;
};

// A texture of 9 levels whose only authored level is its top, loading down from level 4: the renderer
// texture gets 5 levels; level 8 is read whole into memory, reduced to 128, 64 and 32 in memory (levels 7 to
// 5 do not exist to be locked), and 16, 8, 4, 2 and 1 are written into levels 4 to 0.
TEST_F(TextureTest, OnlyTheTopLevelAuthoredFillsTheLoadedLevelsByReduction) {
  JtProtector<JtTexture> texture = textureOf(9, {8});
  texture->lowestLoadingLevel(4);
  EXPECT_EQ(texture->topDim(), 256u);
  EXPECT_EQ(texture->lowestAuthoredLevel(), 8u);
  EXPECT_EQ(texture->lowestLoadingLevel(), 4u);
  const size_t start = mark();
  ASSERT_TRUE(texture->createRenderable(renderer_.get(), Draw::kColorMap, fill_));
  ASSERT_TRUE(fill_.texture);
  EXPECT_EQ(fill_.texture->levels(), 5);
  // There are nine locks but five unlocks: the attempts on levels 8 to 5 fail, as the renderer
  // texture ends at level 4, and leave nothing to unlock. The unlocks come after all the locks, so
  // each level is still held while the ones below it are made from it.
  EXPECT_EQ(textureCallsSince(start),
            (std::vector<std::string>{"lockLevel(8)", "lockLevel(7)", "lockLevel(6)", "lockLevel(5)",
                                      "lockLevel(4)", "lockLevel(3)", "lockLevel(2)", "lockLevel(1)",
                                      "lockLevel(0)", "unlockLevel(4)", "unlockLevel(3)", "unlockLevel(2)",
                                      "unlockLevel(1)", "unlockLevel(0)"}));
  const Utils::Ref<Image::Pixmap> top = JtProtector<JtBitmap>(texture->mip(8).demand())->unpack();
  // Level 4 is the 256-pixel top halved 8 - 4 = 4 times to 16 pixels, and level 0 is the top
  // halved 8 times to a single pixel.
  for (unsigned int level = 0; level <= 4; ++level) {
    EXPECT_EQ(levelPixels(level), pixelsOf(halved(top, 8 - level).get())) << "level " << level;
  }
  // A finished load leaves no partial read behind in the fill.
  EXPECT_FALSE(fill_.state);
  EXPECT_FALSE(texture->changed());
  EXPECT_TRUE(log_.errors->lines.empty());
}

// With nothing to read or reduce from, the lowest authored level is the marker `kNoLevel`, and
// creation must report failure and leave the fill without a texture.
TEST_F(TextureTest, ATextureWithoutAuthoredLevelsMakesNoRendererTexture) {
  JtProtector<JtTexture> texture = textureOf(4, {});
  EXPECT_EQ(texture->lowestAuthoredLevel(), JtTextureEffect::kNoLevel);
  EXPECT_FALSE(texture->createRenderable(renderer_.get(), Draw::kColorMap, fill_));
  EXPECT_FALSE(fill_.texture);
}

// What another cooperative task sees of level 8 each time it runs: the rows read so far, -1 before the
// level's read began.
struct RowWatcher {
  static int askToSwitch(void*) { return 1; }
  // One entry is recorded each time the task gets to run, and then it yields, without which the
  // loading code would never continue. The tasks are cooperative, so the plain `stop` flag and the
  // vector need no lock. After `stop` is set the task leaves the loop without another entry.
  static int run(void* argument) {
    auto* watcher = static_cast<RowWatcher*>(argument);
    while (!watcher->stop) {
      watcher->seen.push_back(watcher->rowsOfLevel8());
      JIF_YieldCoop();
    }
    return 0;
  }
  // Progress is measured from outside the loader, by counting the rows of the locked level that
  // already equal the decoded image. The lock is tested before the target pixmap is touched, since
  // there are rows to compare only while level 8 is held.
  int rowsOfLevel8() const {
    const TextureLoadState* state = fill->state.get();
    if (!state || !state->locked || state->lockedLevel != 8) return -1;
    int rows = 0;
    // The bits of a row are rounded up to whole bytes: 24 bits by 256 pixels gives (6144 + 7) / 8
    // = 768. Only pixel bytes are compared, so padding at the end of a row cannot make it differ.
    const unsigned int rowBytes = (expected->depth() * expected->width() + 7) / 8;
    for (unsigned int y = 0; y < expected->height(); ++y) {
      const void* row = state->target->format()->row(y, state->target.get());
      if (memcmp(row, expected->format()->row(y, expected.get()), rowBytes) == 0) ++rows;
    }
    return rows;
  }

  // This points at the fixture's own fill, so the task must have ended before the fixture is torn
  // down.
  const TextureFill* fill = nullptr;
  Utils::Ref<Image::Pixmap> expected;
  bool stop = false;
  std::vector<int> seen;
};

// Levels 6, 7 and 8 authored: level 6 is read whole; level 7 in one step of 128 rows, level 8 in four steps
// of 64 rows; the tasks run before every step.
TEST_F(TextureTest, LevelsAboveSixAreReadSixteenThousandPixelsAStepWithTheTasksRunBetweenSteps) {
  // The budget is 16384 pixels divided by the side of the level: 16384 / 128 = 128 rows at level
  // 7, 16384 / 256 = 64 at level 8, and 1 row at level 14, whose side is 16384. A budget of 0
  // means that the level is read whole, without steps.
  EXPECT_EQ(JtTexture::rowBudget(6), 0u);
  EXPECT_EQ(JtTexture::rowBudget(7), 128u);
  EXPECT_EQ(JtTexture::rowBudget(8), 64u);
  EXPECT_EQ(JtTexture::rowBudget(9), 32u);
  EXPECT_EQ(JtTexture::rowBudget(14), 1u);
  JtProtector<JtTexture> texture = textureOf(9, {6, 7, 8});
  texture->lowestLoadingLevel(8);
  // The thread is made the host of cooperative tasks before a task is created on it.
  ASSERT_EQ(JIF_HostTasksCoop(nullptr), 0);
  RowWatcher watcher;
  watcher.fill = &fill_;
  // The reference is decoded before loading starts, so the watcher can compare from its first run.
  watcher.expected = JtProtector<JtBitmap>(texture->mip(8).demand())->unpack();
  int task = -1;
  ASSERT_EQ(JIF_CreateTaskCoop(&RowWatcher::run, &watcher, &task), 0);
  // A poll switches to the ready tasks when a poll callback asks it to.
  JIF_AddPollCallback(&RowWatcher::askToSwitch, nullptr);
  const size_t start = mark();
  ASSERT_TRUE(texture->createRenderable(renderer_.get(), Draw::kColorMap, fill_));
  // The callback is removed before the task is told to stop, so polls made later in the test no
  // longer switch tasks. The wait then lets the watcher run to its end, and `seen` can be read.
  JIF_RemovePollCallback(&RowWatcher::askToSwitch, nullptr);
  watcher.stop = true;
  EXPECT_EQ(JIF_WaitTaskCoop(task), 0);
  // The first -1 is taken before the single step of level 7 and the second before the first step
  // of level 8. The values 64, 128 and 192 come before its second, third and fourth steps. The
  // full 256 is not seen, as no step follows the last one.
  EXPECT_EQ(watcher.seen, (std::vector<int>{-1, -1, 64, 128, 192}));
  const std::vector<std::string> calls = textureCallsSince(start);
  // Loading begins with the lowest authored level and its reductions, so a small image is complete
  // first. Levels 7 and 8 follow, each unlocked before the next is locked. The calls in between
  // are left unchecked.
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
            (std::vector<std::string>{"lockLevel(6)", "lockLevel(5)", "lockLevel(4)"}));
  EXPECT_EQ(std::vector<std::string>(calls.end() - 4, calls.end()),
            (std::vector<std::string>{"lockLevel(7)", "unlockLevel(7)", "lockLevel(8)", "unlockLevel(8)"}));
  EXPECT_EQ(levelPixels(8), pixelsOf(watcher.expected.get()));
  EXPECT_EQ(levelPixels(7), pixelsOf(JtProtector<JtBitmap>(texture->mip(7).demand())->unpack().get()))
      << "level 7 comes from its own bitmap, not from level 8";
}

TEST_F(TextureTest, AReadIsAbandonedWhenTheRendererTextureChangesItsLevelCount) {
  JtProtector<JtTexture> texture = textureOf(9, {6, 8});
  texture->lowestLoadingLevel(7);
  ASSERT_TRUE(texture->createRenderable(renderer_.get(), Draw::kColorMap, fill_));
  // With loading level 7 the renderer texture has levels 0 to 7. The level count is changed here
  // so that level 8 can be locked for the partial read.
  ASSERT_EQ(fill_.texture->requestLevels(1), 0);
  fill_.loading = true;
  // 64 of the 256 rows are read, so the call returns true for work remaining, and the fill's state
  // keeps level 8 locked between calls.
  EXPECT_TRUE(texture->fillLevelsPartly(fill_, 8, 8, 64, false));
  ASSERT_TRUE(fill_.state);
  EXPECT_EQ(fill_.state->lockedLevel, 8u);
  // The level count changes while level 8 is half read. The next call must notice it, unlock the
  // level, drop the state, clear `loading` and return false, without locking or reading anything
  // more.
  ASSERT_EQ(fill_.texture->requestLevels(1), 0);
  const size_t start = mark();
  EXPECT_FALSE(texture->fillLevelsPartly(fill_, 8, 8, 64, false));
  EXPECT_EQ(textureCallsSince(start), (std::vector<std::string>{"unlockLevel(8)"}));
  EXPECT_FALSE(fill_.state);
  EXPECT_FALSE(fill_.loading);

  // The read starts anew after being abandoned, and this time `cleanUpLoading` ends it. The lock
  // below succeeds only if that call gave the level back.
  EXPECT_TRUE(texture->fillLevelsPartly(fill_, 8, 8, 64, false));
  texture->cleanUpLoading(fill_);
  EXPECT_FALSE(fill_.state);
  EXPECT_NE(fill_.texture->lockLevel(8), nullptr) << "the abandoned read unlocked its level";
}

TEST_F(TextureTest, ALowerLevelOfAnotherFormatIsLoggedAndRefusedButStaysAssigned) {
  JtProtector<JtTexture> texture(new JtTexture(9));
  const JtOIDRef<JtBitmap> top = pngBitmap(256, 256, Image::Format::Rgba8888);
  const JtOIDRef<JtBitmap> grey = bitmapOf(imageClip(patternPixmap(8, 8).get(), "image/jpeg"));
  // The rest of the test means nothing unless the two images decode to different formats, so that
  // is asserted first.
  ASSERT_NE(JtProtector<JtBitmap>(top.demand())->source()->format()->type(),
            JtProtector<JtBitmap>(grey.demand())->source()->format()->type());
  // The comparison is made against the top level's format, and at this point the top, level 8, has
  // no bitmap.
  EXPECT_EQ(texture->mip(3, grey), 0u) << "a lower level before the top is not checked";
  EXPECT_EQ(texture->mip(8, top), 0u);
  EXPECT_TRUE(texture->hasAlpha());
  // The last error and the modified flag are cleared first, so that what is seen afterwards was
  // set by the refused call alone.
  Utils::clearError();
  texture->modified(false);
  // An error code here does not mean that nothing happened: the bitmap is still assigned and the
  // texture marked modified. Callers must not treat the failure as a rollback.
  EXPECT_EQ(texture->mip(3, grey), 0x80000003u);
  EXPECT_EQ(Utils::lastError(), 0x80000003u);
  EXPECT_TRUE(texture->mip(3) == grey);
  EXPECT_TRUE(texture->modified());
  EXPECT_TRUE(StoreTest::LogCapture::mentions(log_.errors->lines,
                                              "texture|Lower mip level does not match top mip level's format"));
  // Nine levels run from 0 to 8. Reading level 9 gives an invalid reference, and setting it is
  // refused with the same code as a format mismatch.
  EXPECT_FALSE(texture->mip(9).valid());
  EXPECT_EQ(texture->mip(9, top), 0x80000003u) << "beyond the level count";
}

// The image library reads only into a pixmap of the image's size: a level whose image is not 2^L square is
// not read, and a pixmap of another size or format is not written.
TEST_F(TextureTest, LevelsAndPixmapsOfTheWrongSizeOrFormatAreNotRead) {
  JtProtector<JtTexture> texture(new JtTexture(9));
  // Assigning a bitmap of the wrong shape succeeds, because the size is tested only when the level
  // is loaded.
  ASSERT_EQ(texture->mip(8, pngBitmap(256, 128)), 0u);
  const size_t start = mark();
  // Creation still returns true. The level that cannot be used is logged and left out, and no
  // level is locked.
  ASSERT_TRUE(texture->createRenderable(renderer_.get(), Draw::kColorMap, fill_));
  EXPECT_EQ(textureCallsSince(start), std::vector<std::string>{});
  EXPECT_TRUE(StoreTest::LogCapture::mentions(
      log_.errors->lines, "texture|Level 8 of a texture is 256 x 128, not 256 x 256: the level is not read"));

  // The pixmap takes the texture's own format, so in the calls below only the size or the format
  // is wrong, one at a time.
  const Utils::Ref<Image::Pixmap> image = patternPixmap(256, 256, texture->type());
  EXPECT_EQ(texture->fillLevels(fill_, 8, patternPixmap(16, 16, texture->type()).get()), 0x80000003u);
  EXPECT_EQ(texture->fillLevels(fill_, 8, patternPixmap(256, 256, Image::Format::Grey).get()), 0x80000003u);
  // The mark dates from before the creation, so this also shows that both refusals came before any
  // lock.
  EXPECT_EQ(textureCallsSince(start), std::vector<std::string>{});
  // A fill without a renderer texture gives a different code, 0x80000000, even though the pixmap
  // itself fits.
  TextureFill none;
  EXPECT_EQ(texture->fillLevels(none, 8, image.get()), 0x80000000u);

  const size_t write = mark();
  EXPECT_EQ(texture->fillLevels(fill_, 8, image.get()), 0u);
  EXPECT_EQ(textureCallsSince(write).front(), "lockLevel(8)");
  EXPECT_EQ(levelPixels(8), pixelsOf(image.get()));
  // Writing the top level also remakes the levels below it: level 5 is the image halved three
  // times, 256 to 32.
  EXPECT_EQ(levelPixels(5), pixelsOf(halved(image, 3).get()));
}

// An animation whose track 0 moves (2t, 0, 0), track 1 holds a quarter turn about z, track 2 scales by 2.
JtProtector<JtAnimation> textureAnimation() {
  JtProtector<JtAnimation> animation(new JtAnimation);
  animation->open();
  animation->addKey(0, JtTrackData::kLinear, 0.0f, Maths::Vec4<float>(0, 0, 0, 0));
  // A linear key of 4 at time 2 after 0 at time 0 gives x = 2t, so 0.5 seconds in the translation
  // is 1.
  animation->addKey(0, JtTrackData::kLinear, 2.0f, Maths::Vec4<float>(4, 0, 0, 0));
  // Equal z and w put the half angle at 45 degrees, hence the quarter turn. The quaternion has
  // length √8, not 1, so the test also needs the length to be divided out: otherwise the matrix
  // would carry an extra scale.
  animation->addKey(1, JtTrackData::kLinear, 0.0f, Maths::Vec4<float>(0, 0, 2, 2));
  animation->addKey(2, JtTrackData::kLinear, 0.0f, Maths::Vec4<float>(2, 2, 2, 1));
  animation->close();
  return animation;
}

Maths::Matrix4f textureMatrixOf(Draw::Renderer* renderer) {
  Maths::Matrix4f matrix;
  renderer->getMatrix(Draw::kTextureMatrix, matrix);
  return matrix;
}

// Each expected row must have four values, since all sixteen cells are indexed. The small
// tolerance absorbs rounding from the rotation.
void expectRows(const Maths::Matrix4f& m, const std::vector<std::vector<float>>& rows) {
  for (unsigned int r = 0; r < 4; ++r) {
    for (unsigned int c = 0; c < 4; ++c) EXPECT_NEAR(m[r][c], rows[r][c], 1e-6f) << r << ", " << c;
  }
}

TEST_F(TextureTest, APlaybackBoundTwiceRegistersOnceAndDrivesTheMatrixPushedWhileDrawing) {
  JtProtector<JtTexture> texture = textureOf(2, {1});
  JtProtector<JtBody> body(new JtBody(JtOIDRef<JtGeom>()));
  JtProtector<JtSurface> surface(new JtSurface);
  JtProtector<JtPlayback> playback(new JtPlayback);
  JtProtector<JtAnimation> animation = textureAnimation();
  EXPECT_FALSE(texture->animated(body->self(), surface->self()));
  EXPECT_EQ(texture->setPlayback(body->self(), surface->self(), playback->self()), 0u);
  // The same binding is repeated on purpose. The three tracks must not be registered again, so the
  // use count of track 0 stays at 1.
  EXPECT_EQ(texture->setPlayback(body->self(), surface->self(), playback->self()), 0u);
  EXPECT_EQ(playback->trackCount(), 3u);
  EXPECT_EQ(playback->track(0)->useCount, 1u);
  EXPECT_TRUE(texture->animated(body->self(), surface->self()));
  // A binding belongs to the pair of body and surface: the same body without the surface is not
  // animated.
  EXPECT_FALSE(texture->animated(body->self(), JtOIDRef<JtSurface>()));

  ASSERT_EQ(playback->playAnimation(JtPlayback::kPlayNow, animation->self(), 1.0f, 0.0f, 0.0f, 2.0f), 0u);
  playback->update(0.5f);
  // The expected matrix works on row vectors, so the translation stands in the last row. It stays
  // 1, not 2, because the scale is applied to the 3 x 3 part only.
  texture->startRendering(renderer_.get(), body->self(), surface->self());
  // A quarter turn about z, then translation (1, 0, 0), then scale 2 of the 3 x 3 part.
  expectRows(textureMatrixOf(renderer_.get()), {{0, 2, 0, 0}, {-2, 0, 0, 0}, {0, 0, 2, 0}, {1, 0, 0, 1}});
  // The texture matrix has to return to identity, or the next thing drawn would inherit this
  // animation.
  texture->endRendering(renderer_.get());
  expectRows(textureMatrixOf(renderer_.get()), {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});

  JtProtector<JtPlayback> other(new JtPlayback);
  EXPECT_EQ(texture->setPlayback(body->self(), surface->self(), other->self()), 0u);
  EXPECT_EQ(playback->trackCount(), 0u) << "rebinding unregisters the old playback's tracks";
  EXPECT_EQ(other->trackCount(), 3u);
  // A null playback removes the binding: its tracks are unregistered, and the pair counts as not
  // animated again.
  EXPECT_EQ(texture->setPlayback(body->self(), surface->self(), JtOIDRef<JtPlayback>()), 0u);
  EXPECT_EQ(other->trackCount(), 0u);
  EXPECT_FALSE(texture->animated(body->self(), surface->self()));
  EXPECT_FALSE(texture->playback(body->self(), surface->self()).valid());
  // The first playback was set playing earlier in the test. Playing a null animation replaces the
  // local one before the protectors go out of scope.
  playback->playAnimation(JtPlayback::kPlayNow, JtOIDRef<JtAnimation>(), 1.0f, 0.0f, 0.0f, 0.0f);
}

TEST_F(TextureTest, EachBodyShowsItsFrameCellOfTheGrid) {
  JtProtector<JtFrameTexture> frames(new JtFrameTexture);
  JtProtector<JtTexture> atlas = textureOf(3, {2});
  JtProtector<JtBody> sixth(new JtBody(JtOIDRef<JtGeom>()));
  JtProtector<JtBody> first(new JtBody(JtOIDRef<JtGeom>()));
  JtProtector<JtBody> unset(new JtBody(JtOIDRef<JtGeom>()));
  EXPECT_EQ(frames->texture(atlas->self()), 0u);
  EXPECT_EQ(frames->rows(4), 0u);
  EXPECT_EQ(frames->columns(4), 0u);
  // The setters above mark the texture modified, so the flag is cleared before the frame numbers
  // are set.
  frames->modified(false);
  EXPECT_EQ(frames->frame(sixth->self(), 6), 0u);
  EXPECT_EQ(frames->frame(first->self(), 0), 0u);
  EXPECT_FALSE(frames->modified()) << "frame numbers live in memory only";
  // A body that was given no frame reports 0 and still counts as animated, because it too must be
  // drawn with the matrix of one cell.
  EXPECT_EQ(frames->frame(unset->self()), 0u);
  EXPECT_TRUE(frames->animated(unset->self(), JtOIDRef<JtSurface>()));

  frames->startRendering(renderer_.get(), sixth->self(), JtOIDRef<JtSurface>());
  const Maths::Matrix4f cell = textureMatrixOf(renderer_.get());
  // Frame 6 in a grid of 4 columns lies in column 6 % 4 = 2 and row 6 / 4 = 1. The offset is
  // therefore 2/4 = 0.5 and 1/4 = 0.25, with a scale of 1/4 on both axes.
  expectRows(cell, {{0.25f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 1, 0}, {0.5f, 0.25f, 0, 1}});
  frames->endRendering(renderer_.get());
  const Maths::Matrix4f corner = frames->frameMatrix(first->self());
  expectRows(corner, {{0.25f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
  // Frame 0 has no offset, so the flags must name a scale and nothing more. A body without a frame
  // gets the same flags.
  EXPECT_EQ(corner.getflags(), static_cast<uint32_t>(Maths::kNonUniformlyScaled)) << "a pure scale";
  EXPECT_EQ(frames->frameMatrix(unset->self()).getflags(), corner.getflags());

  Utils::clearError();
  // Zero would leave no cell to divide the image into, and 65536 does not fit the unsigned short
  // in which the counts are stored. A refused value leaves the earlier 4 in place.
  EXPECT_EQ(frames->rows(0), 0x80000003u);
  EXPECT_EQ(frames->columns(65536), 0x80000003u);
  EXPECT_EQ(Utils::lastError(), 0x80000003u);
  EXPECT_EQ(frames->rows(), 4u);
  EXPECT_EQ(frames->columns(), 4u);

  // The frame texture's levels are the atlas's, filled into the frame texture's renderer texture.
  EXPECT_EQ(frames->mipCount(), 3u);
  EXPECT_EQ(frames->lowestAuthoredLevel(), 2u);
  ASSERT_TRUE(frames->createRenderable(renderer_.get(), Draw::kColorMap, fill_));
  EXPECT_EQ(fill_.texture->levels(), 3);
  EXPECT_FALSE(frames->readTopLevel(renderer_.get()));
}

TEST_F(TextureTest, AStoredGridOfZeroRowsOrColumnsDrawsAsOne) {
  // The setters refuse zero, but a stored record can still hold it. The stream is built by hand in
  // the order that `unpack` reads: the texture reference, then the two counts. It is then rewound
  // to the start.
  DStream stored;
  stored.put(JtOIDRefBase());
  stored.put(static_cast<unsigned short>(0));
  stored.put(static_cast<unsigned short>(0));
  stored.pos(0);
  JtProtector<JtFrameTexture> frames(new JtFrameTexture);
  ASSERT_EQ(frames->unpack(stored), 0u);
  // The accessor returns the stored 0 unchanged. Only the matrix replaces it with 1.
  EXPECT_EQ(frames->rows(), 0u);
  JtProtector<JtBody> body(new JtBody(JtOIDRef<JtGeom>()));
  frames->frame(body->self(), 5);
  // With one column, frame 5 lies in column 5 % 1 = 0 and row 5 / 1 = 5, which gives the offset
  // (0, 5) at full scale. Dividing by the raw zeros would be undefined.
  expectRows(frames->frameMatrix(body->self()), {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 5, 0, 1}});
}

TEST_F(TextureTest, ACameraTextureRendersIntoASquareTargetOfItsExponent) {
  JtProtector<JtCameraInstance> camera(new JtCameraInstance);
  JtProtector<JtCameraTexture> texture(new JtCameraTexture(camera->self(), 8));
  // The side is two to the exponent: 2^8 = 256.
  EXPECT_EQ(texture->targetSide(), 256u);
  const size_t start = mark();
  ASSERT_TRUE(texture->createRenderable(renderer_.get(), Draw::kColorMap, fill_));
  ASSERT_TRUE(fill_.target);
  EXPECT_EQ(fill_.target->size().x, 256.0f);
  EXPECT_EQ(fill_.target->size().y, 256.0f);
  ASSERT_TRUE(fill_.texture);
  const std::vector<std::string> calls = Recorder::theRecorder().callsSince(start);
  // The position of the priority call among the others is left open; it only has to occur during
  // creation.
  EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                         [](const std::string& call) { return call.find("setPriority(2)") != std::string::npos; }),
            calls.end());
  EXPECT_EQ(texture->mipCount(), 1u);
  EXPECT_FALSE(texture->hasAlpha());
  // The image comes from rendering the camera's view, so there are no levels to read, and the
  // partial fill reports at once that nothing remains.
  EXPECT_FALSE(texture->fillLevelsPartly(fill_, 0, 0, 0, true));
  EXPECT_FALSE(texture->readTopLevel(nullptr));
}

}  // namespace
