// Bitmaps, textures, frame textures and camera textures saved in a volume and read by a fresh process: the
// stored fields come back, PNG and JPEG files kept in clips decode to the pixels the image library gives for
// the files themselves, and a texture's postLoad lists what the world may release once its levels are made.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "displayrecorder/recorder.h"
#include "image_clips.h"
#include "jdraw/renderer.h"
#include "jimage/source.h"
#include "jkit_testing/child_process.h"
#include "jkkb/kb.h"
#include "jkworld/camera_instance.h"
#include "jkworld/frame_texture.h"
#include "jsys/config.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

// The parent test passes the folder's path to its child process in this environment variable. The
// child test skips itself when the variable is unset.
const char* const kChildFolder = "JKWORLD_TEXTURE_STORE_FOLDER";

// The result of the query itself is dropped, so a name that is not found shows only in the
// returned reference: callers test `valid()` on it, or on the protector made from it, before use.
template <class T>
JtOIDRef<T> named(const char* name, const char* className) {
  JtOIDRef<T> found;
  JtKB::theKB().queryObject(name, className, found);
  return found;
}

// Binary mode keeps the bytes as they are on platforms that translate line ends. A file that
// cannot be opened gives an empty string, not an error.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class TextureStoreTest : public ImageClips::VolumeFixture {
 protected:
  // The image written as a file of the folder by the image library, then kept in a named clip of the volume
  // in packets of 64 bytes, with a named bitmap over it.
  JtOIDRef<JtBitmap> storedImage(JtVolume* volume, const char* file, const char* type, unsigned int side,
                                 const char* name) {
    // The expectations in this helper do not stop it, and a gtest ASSERT could not be used here
    // because the function returns a value.
    Utils::Ref<Image::Pixmap> image = ImageClips::patternPixmap(side, side);
    Utils::Ref<Image::Destination> writer(Image::Destination::create(folder_.file(file).c_str(), image.get()));
    EXPECT_TRUE(writer);
    writer->write();
    // The writer is let go before the file is read back, so that the bytes are taken from a
    // finished file.
    writer = nullptr;
    const std::string bytes = fileBytes(folder_.file(file));
    JtClip* clip = new JtClip;
    JtOIDRef<JtClip> clipRef(clip->self());
    EXPECT_TRUE(state_.intern(clipRef, volume));
    clip->type(String(type));
    // The packet size is set before the bytes are written. At 64 bytes a packet the PNG spans
    // several packets, which the child needs when it expects more than two entries from the clip's
    // `postload`.
    clip->idealPacketSize(64);
    EXPECT_TRUE(clip->writeAt(0, bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr));
    // The child finds the clip by this derived name: "store-png" gives "store-png-clip".
    EXPECT_TRUE(clip->name((std::string(name) + "-clip").c_str()));
    JtBitmap* bitmap = new JtBitmap(clipRef);
    EXPECT_TRUE(state_.intern(bitmap->self(), volume));
    EXPECT_TRUE(bitmap->name(name));
    return bitmap->self();
  }
};

TEST_F(TextureStoreTest, TheFourClassesComeBackInAFreshProcess) {
  JtVolume* volume = attach();
  const JtOIDRef<JtBitmap> png = storedImage(volume, "level.png", "image/png", 64, "store-png");
  storedImage(volume, "level.jpg", "image/jpeg", 32, "store-jpeg");

  // Seven levels are numbered 0 to 6, and level 6 is 2^6 = 64 pixels a side, the side of the PNG
  // stored above.
  JtTexture* texture = new JtTexture(7);
  ASSERT_TRUE(state_.intern(texture->self(), volume));
  ASSERT_EQ(texture->mip(6, png), 0u);
  // 3 differs from both the authored level 6 and the level count 7, so a mix-up of the stored
  // fields would show in the child.
  texture->lowestLoadingLevel(3);
  ASSERT_TRUE(texture->name("store-texture"));
  JtFrameTexture* frames = new JtFrameTexture;
  ASSERT_TRUE(state_.intern(frames->self(), volume));
  frames->texture(texture->self());
  // Rows and columns differ so that reading them back in the wrong order fails.
  frames->rows(2);
  frames->columns(3);
  ASSERT_TRUE(frames->name("store-frames"));
  JtCameraInstance* camera = new JtCameraInstance;
  ASSERT_TRUE(state_.intern(camera->JtStorableBase::self(), volume));
  JtCameraTexture* view = new JtCameraTexture(JtOIDRef<JtCameraInstance>(camera->JtStorableBase::self()), 8);
  ASSERT_TRUE(state_.intern(view->self(), volume));
  ASSERT_TRUE(view->name("store-camera"));
  // The volume is flushed and detached before the child starts, because the child attaches the
  // same volume file and must find everything there.
  state_.flush();
  ASSERT_TRUE(detach(volume));
  // The child appends file names such as "media.j" directly to this value, so it has to end in a
  // path separator.
  EXPECT_EQ(JkitTesting::runTestsInChild("TextureStoreChild.*", {std::string(kChildFolder) + "=" + folder_.file("")}),
            0);
  EXPECT_TRUE(log_.errors->lines.empty());
}

// Run by the test above in a child process.
TEST(TextureStoreChild, ReadsTheStoredTexturesAndDecodesTheirImages) {
  const char* folder = getenv(kChildFolder);
  if (!folder) GTEST_SKIP() << "run by the parent test only";
  StoreTest::LogCapture log;
  StoreTest::StoreResolverInstalled resolver;
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = nullptr;
  ASSERT_EQ(state.attachVol((std::string(folder) + "media.j").c_str(), 0, 1, 0, &volume), 0u);
  // The lookups by name go through the knowledge base, so the volume is made a scope of it first.
  // The scope is removed again before the volume is detached.
  ASSERT_EQ(JtKB::theKB().addScope(volume), 0u);
  {
    for (const char* name : {"png", "jpg"}) {
      const std::string file = std::string(folder) + "level." + name;
      // The files are named by extension and the bitmaps by format: "level.jpg" belongs to
      // "store-jpeg".
      const std::string bitmapName = std::string("store-") + (name == std::string("png") ? "png" : "jpeg");
      const JtOIDRef<JtBitmap> bitmap = named<JtBitmap>(bitmapName.c_str(), "JtBitmap");
      ASSERT_TRUE(bitmap.valid()) << name;
      // The reference is the file decoded again, not the pattern it was written from, because JPEG
      // is lossy and would not give the pattern back exactly.
      Utils::Ref<Image::Source> fromFile(Image::Source::create(file.c_str()));
      ASSERT_TRUE(fromFile) << file;
      // The pixmap takes the source's own size and format, so no conversion comes between the file
      // and the comparison.
      Utils::Ref<Image::Pixmap> expected(new Image::Pixmap(fromFile->width(), fromFile->height(), fromFile->format()));
      fromFile->read(expected.get(), 0);
      const Utils::Ref<Image::Pixmap> decoded = JtProtector<JtBitmap>(bitmap.demand())->unpack();
      EXPECT_EQ(ImageClips::pixelsOf(decoded.get()), ImageClips::pixelsOf(expected.get())) << name;
    }

    const JtOIDRef<JtTexture> textureRef = named<JtTexture>("store-texture", "JtTexture");
    JtProtector<JtTexture> texture(textureRef.demand());
    ASSERT_TRUE(texture.valid());
    EXPECT_EQ(texture->mipCount(), 7u);
    EXPECT_EQ(texture->lowestLoadingLevel(), 3u);
    EXPECT_EQ(texture->lowestAuthoredLevel(), 6u);
    EXPECT_TRUE(texture->mip(6) == named<JtBitmap>("store-png", "JtBitmap"));
    // Loading the fields must not count as an edit of the texture.
    EXPECT_FALSE(texture->changed());
    const Utils::Ref<Image::Source> reader = JtProtector<JtBitmap>(texture->mip(6).demand())->source();
    EXPECT_EQ(texture->type(), reader->format()->type());

    JtProtector<JtFrameTexture> frames(named<JtFrameTexture>("store-frames", "JtFrameTexture").demand());
    ASSERT_TRUE(frames.valid());
    EXPECT_TRUE(frames->texture() == textureRef);
    EXPECT_EQ(frames->rows(), 2u);
    EXPECT_EQ(frames->columns(), 3u);
    JtProtector<JtCameraTexture> view(named<JtCameraTexture>("store-camera", "JtCameraTexture").demand());
    ASSERT_TRUE(view.valid());
    EXPECT_TRUE(view->camera().valid());
    EXPECT_EQ(view->exponent(), 8u);

    // Once the levels are made, the world may release each resident level's packets, its clip and its
    // bitmap, then the texture.
    JIF_PutConfigNumber("JDevices.LoadDriverLibraries", 0);
    Utils::Ref<Draw::Renderer> renderer =
        Draw::Renderer::create(nullptr, "Test", DisplayRecorder::Recorder::kDriverName, 64, 64, 32, false);
    ASSERT_TRUE(renderer);
    // Loading now reaches the authored level 6, where the stored value 3 would have stopped at an
    // 8 x 8 level.
    texture->lowestLoadingLevel(6);
    TextureFill fill;
    ASSERT_TRUE(texture->createRenderable(renderer.get(), Draw::kColorMap, fill));
    Utils::Vector<JtOIDRefBase> release;
    texture->postLoad(fill, release);
    // The expected order is built by hand: first what the clip lists for itself, then the bitmap
    // of level 6, then the texture.
    std::vector<JtOIDRefBase> expected;
    {
      JtOIDRef<JtClip> clip;
      JtClip::findByName("store-png-clip", clip);
      ASSERT_TRUE(clip.valid());
      Utils::Vector<JtOIDRefBase> ofClip;
      JtProtector<JtClip>(clip.demand())->postload(ofClip);
      EXPECT_GT(ofClip.count(), 2u) << "the clip has several packets";
      for (unsigned int i = 0; i < ofClip.count(); ++i) expected.push_back(ofClip[i]);
    }
    expected.push_back(texture->mip(6));
    expected.push_back(textureRef);
    // The sizes are asserted first, since the loop below indexes both lists by the same counter.
    ASSERT_EQ(release.count(), expected.size());
    for (unsigned int i = 0; i < release.count(); ++i) EXPECT_TRUE(release[i] == expected[i]) << i;
    // The fill holds a texture made by the renderer, so it is emptied before the renderer is
    // released.
    fill = TextureFill();
    renderer = nullptr;
  }
  EXPECT_TRUE(log.errors->lines.empty());
  // The protectors and references of the block above are gone by now, so nothing here still holds
  // an object of the volume when it is detached.
  EXPECT_EQ(JtKB::theKB().removeScope(volume), 0u);
  state.detatchVol(volume);
}

}  // namespace
