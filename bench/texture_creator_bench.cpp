// Textures made from PNG mip chains by the texture creator (one map name a chain, into an empty database),
// against decoding the same files with libpng alone and against storing their bytes as clips (the import
// stream and a clip made from it), in the same run. Counters: wall and processor seconds and peak resident
// growth (MB) of each, and the ratios of the creator's processor time to the other two.
#include <benchmark/benchmark.h>
#include <png.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "jimage/destination.h"
#include "jimage/format.h"
#include "jimage/pixmap.h"
#include "jnet/stream.h"
#include "jserver/clip.h"
#include "jserver/database.h"
#include "jserver/texture.h"
#include "jserverhelpers/import.h"
#include "jserverhelpers/texture_creator.h"
#include "phase_meter.h"
#include "scratch_folder.h"

namespace {

// Writes 500 chains of eight PNG files into a scratch folder, then times three passes over them
// within one iteration: building textures by map name, decoding to RGBA, and storing the raw bytes
// as clips. writeChains fills the two lists that drive the passes, so each pass covers the same
// 4,000 files. A failure in any pass clears one shared flag, which is turned into a benchmark
// error after the loop.
constexpr unsigned int kChains = 500;
constexpr unsigned int kTopLevel = 7;  // levels of 1 to 128 pixels a side

struct MipFile {
  std::string path;
  std::string clipName;
};

bool writePng(const std::string& path, unsigned int side, unsigned int seed) {
  Utils::Ref<Image::Pixmap> pixmap(new Image::Pixmap(side, side, Image::Format::create(Image::Format::Rgb888)));
  for (unsigned int y = 0; y < side; ++y) {
    for (unsigned int x = 0; x < side; ++x) {
      // The masks wrap each channel into a byte: x = 40 with seed 3 gives red 283, stored as 27.
      const Maths::Color4b colour((x * 7 + seed) & 0xFF, (y * 5 + seed * 3) & 0xFF, (x ^ y ^ seed) & 0xFF, 255);
      pixmap->format()->setPixel(x, y, colour, pixmap.get());
    }
  }
  Utils::Ref<Image::Destination> writer(Image::Destination::create(path.c_str(), pixmap.get()));
  if (!writer) return false;
  writer->write();
  return true;
}

// The chains "maps/tNNN_1.png" to "maps/tNNN_128.png"; their map names are "maps/tNNN.png".
bool writeChains(const std::string& folder, std::vector<std::string>& maps, std::vector<MipFile>& files) {
  mkdir(folder.c_str(), 0700);
  for (unsigned int chain = 0; chain < kChains; ++chain) {
    const std::string base = "t" + std::to_string(chain);
    maps.push_back(folder + "/" + base + ".png");
    for (unsigned int level = 0; level <= kTopLevel; ++level) {
      const std::string side = std::to_string(1u << level);
      // Level 3 of chain 12 gives the file t12_8.png and the clip name T12_8, so no two clips
      // share a name.
      files.push_back({folder + "/" + base + "_" + side + ".png", "T" + std::to_string(chain) + "_" + side});
      if (!writePng(files.back().path, 1u << level, chain + level)) return false;
    }
  }
  return true;
}

bool decodeWithLibpng(const std::string& path, std::vector<unsigned char>& pixels) {
  png_image image{};
  // libpng's simplified API needs a zeroed structure with its version set before reading begins.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // The format must be chosen before PNG_IMAGE_SIZE is used, because the size depends on it: 128 x
  // 128 pixels of RGBA take 65,536 bytes.
  image.format = PNG_FORMAT_RGBA;
  pixels.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

bool storeAsClip(const MipFile& file, const J::Database& database) {
  Net::ReadStream* stream = nullptr;
  // A negative result or a null stream counts as a failure; otherwise this function releases the
  // stream, after the clip has been made from it.
  if (Import::read(file.path.c_str(), &stream) < 0 || !stream) return false;
  const J::Clip clip = J::Clip::create(file.clipName.c_str(), stream, database);
  stream->release();
  return clip.valid();
}

void BM_TextureCreatorAgainstLibpngAndClips(benchmark::State& state) {
  const ScratchFolder folder("texture-creator-bench");
  std::vector<std::string> maps;
  std::vector<MipFile> files;
  if (!writeChains(folder.file("maps"), maps, files)) {
    state.SkipWithError("the image files could not be written");
    return;
  }
  Phase created, decoded, stored;
  bool complete = true;
  for (auto _ : state) {
    // Opened outside the measured phase, so the cost of creating the database is not charged to
    // the creator.
    J::Database textures = J::Database::open(folder.file("textures.j").c_str(), J::Database::kReadModifyCreate);
    created = measure([&] {
      Utils::Ref<JServerHelpers::TextureCreator> creator = JServerHelpers::TextureCreator::create();
      creator->setDatabase(textures);
      for (const std::string& map : maps) {
        const J::Texture texture = creator->textureForMap(map.c_str(), false);
        // A texture counts only if it has all eight levels, so a chain that was found in part
        // fails the run.
        complete = complete && texture.valid() && texture.levels() == kTopLevel + 1;
      }
    });
    textures = J::Database();

    decoded = measure([&] {
      std::vector<unsigned char> pixels;
      // The decode stands before the && so that it still runs after an earlier failure and the
      // phase keeps its full amount of work.
      for (const MipFile& file : files) complete = decodeWithLibpng(file.path, pixels) && complete;
    });

    J::Database clips = J::Database::open(folder.file("clips.j").c_str(), J::Database::kReadModifyCreate);
    stored = measure([&] {
      for (const MipFile& file : files) complete = storeAsClip(file, clips) && complete;
    });
    clips = J::Database();
    // Both database handles have been replaced by empty ones before their files are deleted, and a
    // further iteration would start with new databases.
    remove(folder.file("textures.j").c_str());
    remove(folder.file("clips.j").c_str());
  }
  if (!complete) state.SkipWithError("a chain or a file was not read whole");
  report(state, "creator", created);
  report(state, "libpng", decoded);
  report(state, "clips", stored);
  state.counters["creator_vs_libpng"] = created.cpuSeconds / decoded.cpuSeconds;
  state.counters["creator_vs_clips"] = created.cpuSeconds / stored.cpuSeconds;
}
// One iteration, since each pass overwrites its phase and the counters describe the last one
// alone.
BENCHMARK(BM_TextureCreatorAgainstLibpngAndClips)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
