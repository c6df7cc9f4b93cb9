// Textures from map names over image files that the tests write: single files, mip chains, chains with a gap,
// files whose image is not the level their name says, maps without folder or extension, indexed folders and
// the default texture; what the listeners hear and what the level bitmaps decode to.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "jimage/destination.h"
#include "jimage/format.h"
#include "jimage/pixmap.h"
#include "jimage/source.h"
#include "jnet/stream.h"
#include "jserver/bitmap.h"
#include "jserver/clip.h"
#include "jserver/texture.h"
#include "jserverhelpers/import.h"
#include "jserverhelpers/texture_creator.h"
#include "xml_test_support.h"

namespace {

using JServerHelpers::TextureCreator;
using XmlTest::LogCapture;

// An image whose pixels tell the seed apart; square unless a height is given.
Utils::Ref<Image::Pixmap> pattern(unsigned int side, unsigned int seed, unsigned int height = 0) {
  // A height of 0 stands for "same as the side", so an image with no rows cannot be asked for.
  const unsigned int rows = height ? height : side;
  Utils::Ref<Image::Pixmap> pixmap(new Image::Pixmap(side, rows, Image::Format::create(Image::Format::Rgb888)));
  for (unsigned int y = 0; y < rows; ++y) {
    for (unsigned int x = 0; x < side; ++x) {
      // The seed shifts red and green, while blue depends on the position alone. With seed 4, the
      // pixel at x 3 and y 2 has red 25, green 22 and blue 1. The masks wrap larger values into a
      // byte: at x 40 red is 284, which becomes 28.
      const Maths::Color4b colour((x * 7 + seed) & 0xFF, (y * 5 + seed * 3) & 0xFF, (x ^ y) & 0xFF, 255);
      pixmap->format()->setPixel(x, y, colour, pixmap.get());
    }
  }
  return pixmap;
}

// Lists the pixels row by row as the pixmap's own format returns them. Nothing is converted, so
// two lists are equal only if the formats give equal values too. The size does not show in the
// list except as the number of pixels.
std::vector<unsigned int> pixelsOf(Image::Pixmap* pixmap) {
  std::vector<unsigned int> pixels;
  for (unsigned int y = 0; y < pixmap->height(); ++y) {
    for (unsigned int x = 0; x < pixmap->width(); ++x) pixels.push_back(pixmap->format()->getPixel(x, y, pixmap));
  }
  return pixels;
}

// What the bitmap's clip decodes to.
std::vector<unsigned int> decodedPixels(const J::Bitmap& bitmap) {
  // Goes from the bitmap to its clip by name, so this also checks that the name stored in the
  // bitmap leads to an image clip.
  const J::Clip clip = J::Clip::find(bitmap.clipName(), "image");
  Net::ReadStream* data = clip.data();
  // An empty list stands for a clip that cannot be read. The tests compare it with a list that has
  // pixels, so they fail there without a crash.
  if (!data) return {};
  Utils::Ref<Image::Source> reader(Image::Source::create(data));
  // Gives back the reference that data() handed out. It has to happen before the check of the
  // reader, or the early return would leak the stream.
  data->release();
  if (!reader) return {};
  Utils::Ref<Image::Pixmap> decoded(new Image::Pixmap(reader->width(), reader->height(), reader->format()));
  reader->read(decoded.get(), 0);
  return pixelsOf(decoded.get());
}

// Hears each object as "clip NAME" or "texture NAME".
class Recorder : public JServerHelpers::TextureCreatorListener {
 public:
  void objectCreated(const J::Object& object) override {
    // Tells the kind by trying the casts in turn. An object that is neither texture nor clip is
    // recorded as "? ", so an unexpected report, for example of a bitmap, makes the comparison of
    // the lists fail.
    const char* kind = J::Texture::cast(object).valid() ? "texture " : J::Clip::cast(object).valid() ? "clip " : "? ";
    heard.push_back(kind + std::string(object.name()));
  }

  std::vector<std::string> heard;
};

// Gives each test an empty database, a creator that works in it and a recorder listening from the
// start, along with an empty "maps" folder. The recorder therefore hears the whole test, and clips
// that a test makes directly do not show up in its list.
class TextureCreatorTest : public ::testing::Test {
 protected:
  TextureCreatorTest() {
    database_ = J::Database::open(folder_.file("media.j").c_str(), J::Database::kReadModifyCreate);
    creator_->setDatabase(database_);
    creator_->addListener(&recorder_);
    mkdir(folder_.file("maps").c_str(), 0700);
  }

  // Writes the PNG file of an image of that side (square unless a height is given) into the folder.
  std::string image(const std::string& name, unsigned int side, unsigned int seed = 1, unsigned int height = 0) {
    const std::string path = folder_.file(name);
    Utils::Ref<Image::Pixmap> pixmap = pattern(side, seed, height);
    Utils::Ref<Image::Destination> writer(Image::Destination::create(path.c_str(), pixmap.get()));
    EXPECT_TRUE(writer);
    // EXPECT_TRUE does not end the function, so the pointer is tested again before it is used.
    if (writer) writer->write();
    return path;
  }

  // The map name as a Windows package writes it.
  std::string windowsPath(const std::string& name) const {
    std::string path = folder_.file(name);
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    return path;
  }

  // The levels that hold a bitmap.
  static std::vector<unsigned int> setLevels(const J::Texture& texture) {
    // levels() counts from level 0 up to the top one, whether or not a bitmap is there. A texture
    // with a single 256 x 256 image has nine levels, of which this returns just 8.
    std::vector<unsigned int> levels;
    for (unsigned int level = 0; level < texture.levels(); ++level) {
      if (texture.level(level).valid()) levels.push_back(level);
    }
    return levels;
  }

  // Declared first, so it exists before the database file is opened in it and is destroyed after
  // the members that use it.
  XmlTest::TempFolder folder_;
  LogCapture log_;
  J::Database database_;
  Utils::Ref<TextureCreator> creator_ = TextureCreator::create();
  Recorder recorder_;
};

TEST_F(TextureCreatorTest, ASingleSuffixedFileIsTheTopLevelOfTheTexture) {
  image("maps/wall_256.png", 256, 4);
  // The backslashes must be understood as folder separators for the file to be found at all.
  const J::Texture texture = creator_->textureForMap(windowsPath("maps/wall_256.png").c_str(), false);
  ASSERT_TRUE(texture.valid());
  // The name is the file's base name in capitals, without the size suffix. The clip below keeps
  // the suffix, so that the levels of one texture can have clips of different names.
  EXPECT_EQ(std::string(texture.name()), "WALL");
  // A side of 256 is 2 to the power of 8, so the image is level 8, and levels 0 to 8 make nine.
  EXPECT_EQ(texture.levels(), 9u);
  EXPECT_EQ(setLevels(texture), std::vector<unsigned int>{8});
  EXPECT_EQ(std::string(texture.level(8).clipName()), "WALL_256");
  EXPECT_EQ(decodedPixels(texture.level(8)), pixelsOf(pattern(256, 4).get()));
  EXPECT_EQ(recorder_.heard, (std::vector<std::string>{"clip WALL_256", "texture WALL"}));
  EXPECT_TRUE(log_.errors->lines.empty());

  // The same map written with forward slashes gives the existing texture. The list still has two
  // entries, so neither a clip nor a texture was made again.
  EXPECT_EQ(creator_->textureForMap(folder_.file("maps/wall_256.png").c_str(), false), texture);
  EXPECT_EQ(recorder_.heard.size(), 2u);
}

TEST_F(TextureCreatorTest, AMipChainFillsItsLevelsAndALongOneLoadsFromLevelSix) {
  // Sides run from 1 to 64. The level serves as the seed too, so an image put on the wrong level
  // would show in its pixels as well as in its size.
  for (unsigned int level = 0; level <= 6; ++level) {
    image("maps/wall_" + std::to_string(1u << level) + ".png", 1u << level, level);
  }
  // There is no file called "wall.png": the name without a suffix is enough to find the files with
  // one.
  const J::Texture wall = creator_->textureForMap(folder_.file("maps/wall.png").c_str(), false);
  ASSERT_TRUE(wall.valid());
  EXPECT_EQ(wall.levels(), 7u);
  EXPECT_EQ(setLevels(wall), (std::vector<unsigned int>{0, 1, 2, 3, 4, 5, 6}));
  // The top level here is 6, and loading starts at 0. The longer chain below has top level 9 and
  // starts at 6, so its smaller levels are set but lie under the load limit.
  EXPECT_EQ(wall.lowestLoadLevel(), 0u);
  for (unsigned int level = 0; level <= 6; ++level) {
    EXPECT_EQ(decodedPixels(wall.level(level)), pixelsOf(pattern(1u << level, level).get())) << level;
  }
  EXPECT_EQ(recorder_.heard, (std::vector<std::string>{"clip WALL_1", "clip WALL_2", "clip WALL_4", "clip WALL_8",
                                                       "clip WALL_16", "clip WALL_32", "clip WALL_64",
                                                       "texture WALL"}));

  for (unsigned int level = 2; level <= 9; ++level) {
    image("maps/rock_" + std::to_string(1u << level) + ".png", 1u << level);
  }
  // The map names the smallest file of the chain, with side 4, and the larger ones up to 512 must
  // still be found. Levels 0 and 1 have no file and stay empty, though they count towards the ten.
  const J::Texture rock = creator_->textureForMap(folder_.file("maps/rock_4.png").c_str(), false);
  ASSERT_TRUE(rock.valid());
  EXPECT_EQ(rock.levels(), 10u);
  EXPECT_EQ(setLevels(rock), (std::vector<unsigned int>{2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(rock.lowestLoadLevel(), 6u);
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(TextureCreatorTest, AGapEndsTheChain) {
  image("maps/wall_4.png", 4);
  image("maps/wall_8.png", 8);
  image("maps/wall_32.png", 32);
  // The map names the 8, from which the chain reaches down to 4 and up to the missing 16. The 32
  // beyond the gap is left out, so the top is level 3 and the count is four.
  const J::Texture texture = creator_->textureForMap(folder_.file("maps/wall_8.png").c_str(), true);
  ASSERT_TRUE(texture.valid());
  EXPECT_EQ(texture.levels(), 4u);
  EXPECT_EQ(setLevels(texture), (std::vector<unsigned int>{2, 3}));
  // The file after the gap is not even made into a clip, so no unused data ends up in the
  // database.
  EXPECT_FALSE(J::Clip::find("WALL_32", "image").valid());
}

TEST_F(TextureCreatorTest, AFileWhoseImageIsNotItsSuffixedLevelBecomesATextureOfItsOwn) {
  // The suffix 64 promises level 6, but a side of 128 is level 7.
  image("maps/wall_64.png", 128);
  const J::Texture texture = creator_->textureForMap(folder_.file("maps/wall_64.png").c_str(), false);
  EXPECT_TRUE(log_.warningMentions("Problem creating mip-Clip 'WALL_64', expected level 6, clip is level 7"));
  ASSERT_TRUE(texture.valid());
  // The suffix is no longer taken as a size but as part of the name, so the texture is WALL_64 and
  // its one bitmap is placed by the real size of the image, on level 7 of eight.
  EXPECT_EQ(std::string(texture.name()), "WALL_64");
  EXPECT_EQ(texture.levels(), 8u);
  EXPECT_EQ(setLevels(texture), std::vector<unsigned int>{7});
  EXPECT_FALSE(J::Texture::find("WALL").valid());
  EXPECT_EQ(recorder_.heard, (std::vector<std::string>{"clip WALL_64", "texture WALL_64"}));
}

TEST_F(TextureCreatorTest, AFileThatIsNoTextureLevelIsRefusedWithItsSizeAndTheClipOfItsNameStays) {
  struct Case {
    const char* file;
    const char* clip;
    unsigned int width, height;
    const char* reason;
  };
  // One case for each way to fail: 48 is not a power of two, 4096 x 2304 is not square, and 4096 x
  // 4096 is a square power of two but above the limit of 2048, which is level 11.
  const Case cases[] = {
      {"maps/photo.png", "PHOTO", 48, 48, "(48 x 48: a level is a square whose side is a power of two)"},
      {"maps/poster.png", "POSTER", 4096, 2304, "(4096 x 2304: a level is a square whose side is a power of two)"},
      {"maps/mural.png", "MURAL", 4096, 4096, "(4096 x 4096: a level is at most 2048 x 2048)"}};
  for (const Case& c : cases) {
    // The user's own clip of the file, as "import" makes it.
    Net::ReadStream* stream = nullptr;
    ASSERT_EQ(Import::read(image(c.file, c.width, 2, c.height).c_str(), &stream), 0);
    const J::Clip clip = J::Clip::create(c.clip, stream, database_);
    stream->release();
    ASSERT_TRUE(clip.valid()) << c.clip;
    // Noted before the call, so that the check afterwards can tell a clip that was left alone from
    // one whose data was replaced under the same name.
    const unsigned int size = clip.size();

    EXPECT_FALSE(creator_->textureForMap(folder_.file(c.file).c_str(), false).valid()) << c.clip;
    const std::string refusal = std::string("Image '") + c.clip + " (" + folder_.file(c.file) +
                                ")' is not a valid mip level " + c.reason;
    EXPECT_TRUE(log_.warningMentions(refusal.c_str())) << refusal;
    const J::Clip kept = J::Clip::find(c.clip, "image");
    ASSERT_TRUE(kept.valid()) << c.clip << " is still there";
    EXPECT_EQ(kept, clip);
    EXPECT_EQ(kept.size(), size);
    // The refused image must not remain under the name with "(incoming)" either, and no bitmap may
    // have been made from it.
    EXPECT_FALSE(J::Clip::find((std::string(c.clip) + " (incoming)").c_str(), "image").valid());
    EXPECT_FALSE(J::Bitmap::find(c.clip).valid());
  }
  // Listeners hear nothing of a refused image, so they cannot end up holding an object that has
  // been taken away again.
  EXPECT_TRUE(recorder_.heard.empty());
}

TEST_F(TextureCreatorTest, AGoodFileReplacesAnImageClipOfItsNameThatIsNoLevel) {
  Net::ReadStream* stream = nullptr;
  ASSERT_EQ(Import::read(image("old.png", 48, 3).c_str(), &stream), 0);
  // A side of 48 fits no level, so this clip cannot serve the texture although it has the right
  // name.
  const J::Clip old = J::Clip::create("STONE", stream, database_);
  stream->release();
  image("maps/stone.png", 32, 5);
  const J::Texture stone = creator_->textureForMap(folder_.file("maps/stone.png").c_str(), false);
  ASSERT_TRUE(stone.valid());
  EXPECT_EQ(setLevels(stone), std::vector<unsigned int>{5});
  // The old handle is invalid while a clip called STONE exists: the clip was exchanged for a new
  // one, not filled with other data. Handles to the old clip do not carry over.
  EXPECT_FALSE(old.valid());
  EXPECT_TRUE(J::Clip::find("STONE", "image").valid());
  EXPECT_FALSE(J::Clip::find("STONE (incoming)", "image").valid());
  EXPECT_EQ(decodedPixels(stone.level(5)), pixelsOf(pattern(32, 5).get()));
  EXPECT_EQ(recorder_.heard, (std::vector<std::string>{"clip STONE", "texture STONE"}));
}

TEST_F(TextureCreatorTest, AMapWithoutFolderOrExtensionIsLookedForHereAndThenInTheIndex) {
  char previous[4096];
  // The working folder belongs to the whole process, so it is saved here and restored right after
  // the call, before the texture is checked. A failed ASSERT leaves the test at once and would
  // otherwise skip the way back.
  ASSERT_TRUE(getcwd(previous, sizeof previous));
  ASSERT_EQ(chdir(folder_.path().c_str()), 0);
  image("stone.png", 8);
  const J::Texture stone = creator_->textureForMap("stone", false);
  ASSERT_EQ(chdir(previous), 0);
  ASSERT_TRUE(stone.valid());
  EXPECT_EQ(stone.levels(), 4u);

  mkdir(folder_.file("first").c_str(), 0700);
  mkdir(folder_.file("second").c_str(), 0700);
  image("first/Brick.png", 4);
  // The two names differ only in case and so compete for "brick". The folder added first wins:
  // side 4 gives three levels, while side 16 would give five.
  image("second/brick.png", 16);
  // The ".bmp" sits in the middle of the name, and the real extension is ".txt", so this file must
  // not be found as "floor".
  XmlTest::writeText(folder_.file("second/floor.bmp.txt"), "not an image");
  creator_->addSearchDirectory(folder_.file("first").c_str());
  creator_->addSearchDirectory(folder_.file("second").c_str());
  const J::Texture brick = creator_->textureForMap("brick", false);
  ASSERT_TRUE(brick.valid());
  EXPECT_EQ(brick.levels(), 3u);
  EXPECT_FALSE(creator_->textureForMap("floor", false).valid());
}

// With resampling on, an image that is no level becomes the square power of two that holds its larger side
// (2048 at most), with the warning naming the file, and its resampled clip takes the file's name.
TEST_F(TextureCreatorTest, ResampledImagesBecomeTheLevelThatHoldsThem) {
  // Has to come before the first map, since without it images of these sizes are refused.
  creator_->resampleImagesToLevels();
  struct Case {
    const char* file;
    const char* name;
    unsigned int width, height, side, level;
  };
  // The larger side is rounded up to a power of two: 211 gives 256, and 96 x 48 gives 128 from its
  // width. For 4096 x 8 the limit applies and gives 2048, so this image is made smaller in width
  // and larger in height.
  const Case cases[] = {{"maps/logo.png", "LOGO", 211, 211, 256, 8},
                        {"maps/earth.png", "EARTH", 96, 48, 128, 7},
                        {"maps/huge.png", "HUGE", 4096, 8, 2048, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = image(c.file, c.width, 3, c.height);
    const J::Texture texture = creator_->textureForMap(path.c_str(), false);
    ASSERT_TRUE(texture.valid());
    EXPECT_EQ(setLevels(texture), std::vector<unsigned int>{c.level});
    const std::string warning = std::string("Image '") + c.name + " (" + path + ")' is " + std::to_string(c.width) +
                                " x " + std::to_string(c.height) + ", no texture level: resampled to " +
                                std::to_string(c.side) + " x " + std::to_string(c.side);
    EXPECT_TRUE(log_.warningMentions(warning.c_str())) << warning;
    // Only the number of pixels is compared, because resampling changes their values. For the
    // first case that is 256 x 256, or 65536.
    EXPECT_EQ(decodedPixels(texture.level(c.level)).size(), c.side * c.side);
    // The name with "(resampled)" must be gone in the end, as the texture uses the clip under the
    // plain name.
    EXPECT_FALSE(J::Clip::find((std::string(c.name) + " (resampled)").c_str(), "image").valid());
  }
}

TEST_F(TextureCreatorTest, ABareFolderNameHasNoBaseName) {
  // The default texture is asked for, yet the result is invalid: a map without a base name is an
  // error and not a texture that could not be found.
  EXPECT_FALSE(creator_->textureForMap("maps/", true).valid());
  EXPECT_TRUE(log_.errorMentions("Failed to read base name from filename 'maps/'"));
  EXPECT_TRUE(recorder_.heard.empty());
}

TEST_F(TextureCreatorTest, NothingFoundGivesTheDefaultOnlyWhenItIsWanted) {
  EXPECT_FALSE(creator_->textureForMap(folder_.file("maps/absent.png").c_str(), false).valid());
  EXPECT_FALSE(J::Texture::find("DEFAULT").valid());
  // A caller that does not want the default is expected to deal with the miss, so the log stays
  // quiet.
  EXPECT_TRUE(log_.warnings->lines.empty());

  // The database has no DEFAULT clip yet, so the internal texture steps in, and two warnings tell
  // of the missing map and of the missing default.
  EXPECT_EQ(creator_->textureForMap(folder_.file("maps/absent.png").c_str(), true), J::Texture::defaultTexture());
  EXPECT_TRUE(log_.warningMentions(("Cannot locate or use texture 'absent' (map name '" +
                                    folder_.file("maps/absent.png") + "') - using default").c_str()));
  EXPECT_TRUE(log_.warningMentions("Database Default clip is not a valid mipLevel - using internal default texture"));

  Net::ReadStream* stream = nullptr;
  ASSERT_EQ(Import::read(image("default.png", 32).c_str(), &stream), 0);
  // This clip is made by the test and not by the creator, so the recorder does not hear of it.
  // That is why the list below holds the texture alone.
  ASSERT_TRUE(J::Clip::create("DEFAULT", stream, database_).valid());
  stream->release();
  // The same map now gives a texture built from the database's clip, so the earlier use of the
  // internal default was not remembered. Side 32 is level 5, hence six levels.
  const J::Texture fallback = creator_->textureForMap(folder_.file("maps/absent.png").c_str(), true);
  ASSERT_TRUE(fallback.valid());
  EXPECT_EQ(std::string(fallback.name()), "DEFAULT");
  EXPECT_EQ(fallback.levels(), 6u);
  EXPECT_EQ(setLevels(fallback), std::vector<unsigned int>{5});
  EXPECT_EQ(recorder_.heard, std::vector<std::string>{"texture DEFAULT"});
  // Asking for the default directly must give the texture that was just made, not a second one.
  EXPECT_EQ(creator_->databaseDefaultTexture(), fallback);
}

}  // namespace
