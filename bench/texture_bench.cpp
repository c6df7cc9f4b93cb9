// A 2048 x 2048 PNG texture of 12 levels filled from its clip in a volume, step by step with the texture's
// row budget (8 rows, 16384 pixels, a step at level 11) and the 2:1 reductions down to level 0 in the last
// step, into a renderer texture over the recording display driver; against libpng decoding the same file
// straight from disk and a plain 2:1 box filter down to 1 x 1, in the same run. Both report the whole fill
// and the slowest step ("slowest_ms"; the peer's only step is the whole fill).
//
// The volume is opened read only, so the clip's packets are read from the file through the clip stream and
// never loaded; the file is in the system's cache after the first iteration on both sides.
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "displayrecorder/recorder.h"
#include "jdraw/renderer.h"
#include "jimage/destination.h"
#include "jkkb/kb.h"
#include "jkstore/store_state.h"
#include "jkworld/texture.h"
#include "jsys/config.h"
#include "scratch_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr unsigned int kSide = 2048;
constexpr unsigned int kLevels = 12;

// Smooth gradients crossed by fine noise, as a painted texture would be.
Utils::Ref<Image::Pixmap> picture() {
  Utils::Ref<Image::Pixmap> pixmap(new Image::Pixmap(kSide, kSide, Image::Format::create(Image::Format::Rgb888)));
  std::mt19937 random(11);
  for (unsigned int y = 0; y < kSide; ++y) {
    auto* row = static_cast<uint8_t*>(pixmap->format()->row(y, pixmap.get()));
    for (unsigned int x = 0; x < kSide; ++x) {
      const unsigned int noise = random() % 8;
      row[x * 3] = static_cast<uint8_t>(x / 8 + noise);
      row[x * 3 + 1] = static_cast<uint8_t>(y / 8 + noise);
      row[x * 3 + 2] = static_cast<uint8_t>((x + y) / 16 + noise);
    }
  }
  return pixmap;
}

// The PNG file, the volume holding it as a clip with a texture over it, and a renderer texture to fill.
class Scene {
 public:
  Scene() : folder_("texture-bench") {
    pngPath_ = folder_.file("picture.png");
    Utils::Ref<Image::Pixmap> image = picture();
    Utils::Ref<Image::Destination>(Image::Destination::create(pngPath_.c_str(), image.get()))->write();
    std::ifstream in(pngPath_, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    JtStoreState& state = JtStoreState::theStoreState();
    const std::string volumePath = folder_.file("textures.j");
    JtVolume* volume = nullptr;
    state.attachVol(volumePath.c_str(), 4, 1, 4, &volume);
    JtClip* clip = new JtClip;
    state.intern(clip->self(), volume);
    clip->type(String("image/png"));
    clip->writeAt(0, bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    // The bitmap finds its clip by name once the volume is opened again.
    clip->name("texture-bench-picture");
    JtBitmap* bitmap = new JtBitmap(clip->self());
    state.intern(bitmap->self(), volume);
    JtTexture* texture = new JtTexture(kLevels);
    state.intern(texture->self(), volume);
    texture->mip(kLevels - 1, bitmap->self());
    const OID oid = texture->oid();
    state.flush();
    JtKB::theKB().removeScope(volume);
    state.detatchVol(volume);
    state.attachVol(volumePath.c_str(), 0, 1, 0, &volume);
    JtKB::theKB().addScope(volume);
    texture_ = JtOIDRef<JtTexture>(JtOIDRefBase(oid, volume->index())).demand();

    JIF_PutConfigNumber("JDevices.LoadDriverLibraries", 0);
    DisplayRecorder::Recorder::theRecorder();
    renderer_ = Draw::Renderer::create(nullptr, "Bench", DisplayRecorder::Recorder::kDriverName, 64, 64, 32, false);
    fill_.texture = renderer_->createTexture(kLevels, Image::Format::create(texture_->type()), Draw::kColorMap);
  }

  JtProtector<JtTexture>& texture() { return texture_; }
  TextureFill& fill() { return fill_; }
  const std::string& pngPath() const { return pngPath_; }

 private:
  ScratchFolder folder_;
  std::string pngPath_;
  JtProtector<JtTexture> texture_;
  Utils::Ref<Draw::Renderer> renderer_;
  TextureFill fill_;
};

Scene& scene() {
  static Scene* made = new Scene;
  return *made;
}

void BM_TextureFill_Ours(benchmark::State& state) {
  Scene& s = scene();
  const unsigned int top = kLevels - 1;
  const unsigned int rows = JtTexture::rowBudget(top);
  double slowest = 0;
  size_t steps = 0;
  for (auto _ : state) {
    bool more = true;
    while (more) {
      const Clock::time_point start = Clock::now();
      more = s.texture()->fillLevelsPartly(s.fill(), top, 0, rows, false);
      slowest = std::max(slowest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      ++steps;
    }
  }
  if (!s.fill().texture) state.SkipWithError("no renderer texture");
  state.counters["slowest_ms"] = slowest;
  state.counters["steps"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
}

// libpng reading the file row by row into a buffer, then a plain 2:1 box filter down to 1 x 1.
void BM_TextureFill_LibpngAndBoxFilter(benchmark::State& state) {
  Scene& s = scene();
  std::vector<std::vector<uint8_t>> levels(kLevels);
  for (unsigned int level = 0; level < kLevels; ++level) levels[level].resize(size_t{3} << (2 * level));
  double slowest = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    FILE* file = fopen(s.pngPath().c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_read_info(png, info);
    uint8_t* top = levels[kLevels - 1].data();
    for (unsigned int y = 0; y < kSide; ++y) png_read_row(png, top + size_t{y} * kSide * 3, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(file);
    for (unsigned int level = kLevels - 1; level > 0; --level) {
      const unsigned int side = 1u << level;
      const uint8_t* from = levels[level].data();
      uint8_t* to = levels[level - 1].data();
      for (unsigned int y = 0; y < side / 2; ++y) {
        const uint8_t* upper = from + size_t{2 * y} * side * 3;
        const uint8_t* lower = upper + size_t{side} * 3;
        for (unsigned int x = 0; x < side / 2; ++x) {
          for (unsigned int c = 0; c < 3; ++c) {
            const unsigned int sum = upper[6 * x + c] + upper[6 * x + 3 + c] + lower[6 * x + c] + lower[6 * x + 3 + c];
            to[(size_t{y} * (side / 2) + x) * 3 + c] = static_cast<uint8_t>((sum + 2) / 4);
          }
        }
      }
    }
    benchmark::DoNotOptimize(levels[0].data());
    slowest = std::max(slowest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  state.counters["slowest_ms"] = slowest;
}

BENCHMARK(BM_TextureFill_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureFill_LibpngAndBoxFilter)->Unit(benchmark::kMillisecond);

}  // namespace
