// A program's resident size over a long headless run: a small lit, fogged and textured scene drawn through
// jdraw's renderer and the Direct3D 8 driver, measured after 10^3 and after 10^4 frames. The two figures (and
// their difference) are the counters; a run whose memory grows with the frames shows it as a difference of more
// than a few MB. Presents are not paced to the refresh rate here (the driver's clock never sleeps), so the run
// takes the frames' own time.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "jdisplaydx8/frame_clock.h"
#include "jdraw/buffer.h"
#include "jdraw/dynamic_model.h"
#include "jdraw/light.h"
#include "jdraw/model.h"
#include "jdraw/renderer.h"
#include "jdraw/shader.h"
#include "jdraw/texture.h"
#include "jdraw/vertex_array.h"
#include "jimage/format.h"
#include "jimage/pixmap.h"
#include "jmaths/matrix4f.h"
#include "jsys/config.h"

namespace {

constexpr unsigned int kLitFormat = 0x541;       // position, normal, primary colour, one texture pair
constexpr unsigned int kParticleFormat = 0x909;  // position, size, angle, colour, two texture pairs
constexpr unsigned int kParticles = 64;

struct LitVertex {
  float x, y, z, nx, ny, nz;
  uint32_t color;
  float u, v;
};
struct ParticleVertex {
  float x, y, z, size, angle;
  uint32_t color;
  float ua, va, ub, vb;
};

// The driver's clock while it lives: presents never wait for the refresh.
class UnpacedClock final : public Draw::DX8FrameClock {
 public:
  UnpacedClock() { set(this); }
  ~UnpacedClock() override { set(nullptr); }
  void suspendFor(float) override {}
};

// Resident size of this process, from /proc/self/statm; 0 when it cannot be read.
double residentMegabytes() {
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  unsigned long size = 0, resident = 0;
  const int read = std::fscanf(statm, "%lu %lu", &size, &resident);
  std::fclose(statm);
  if (read != 2) return 0;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Ground, a model without a colour map, one with a class-2 texture and one with a specular map, lit by a
// directional and a spot light, fogged, and particles refilled every frame.
class Scene {
 public:
  Scene() {
    unsetenv("JDRAW_DISPLAY_DRIVER");
    renderer_ = Draw::Renderer::create(nullptr, "DX8 long run", nullptr, 160, 120, 32, false);
    if (!renderer_) return;
    sun_ = renderer_->createLight(Draw::kDirectionalLight);
    sun_->setColor({0.9f, 0.8f, 0.7f});
    sun_->setDirection({0.5f, 0, 1});
    sun_->setEnabled(true);
    spot_ = renderer_->createLight(Draw::kSpotLight);
    spot_->setColor({0.3f, 0.25f, 0.2f});
    spot_->setPosition({-4, 0, 0});
    spot_->setDirection({0, 0, 1});
    spot_->setInnerCone(0.6f);
    spot_->setOuterCone(1.2f);
    spot_->setRange(50);
    spot_->setEnabled(true);
    lights_ = renderer_->createLightList();
    lights_->add(sun_.get());
    lights_->add(spot_.get());
    ground_ = texture(0xFF80FF40, Draw::kColorMap, 4);
    pinned_ = texture(0xFF3060F0, Draw::kColorMap, 3);
    pinned_->setPriority(2);
    gloss_ = texture(0xFF808080, Draw::kSpecularMap, 3);
    shaders_ = {shader(ground_.get(), nullptr), shader(nullptr, nullptr), shader(pinned_.get(), nullptr),
                shader(ground_.get(), gloss_.get())};
    for (float x : {-6.0f, -2.0f, 2.0f, 6.0f}) models_.push_back(quad(x));
    particles_ = renderer_->createDynamicModel(Draw::kParticles, kParticleFormat);
  }

  bool ready() const { return renderer_ && particles_ && models_.size() == shaders_.size(); }

  void drawFrames(unsigned int frames) {
    for (unsigned int frame = 0; frame < frames; ++frame) drawFrame(frame);
  }

 private:
  Utils::Ref<Draw::Texture> texture(unsigned int color, Draw::TexturePurpose purpose, unsigned int levels) {
    Utils::Ref<Draw::Texture> made =
        renderer_->createTexture(levels, Image::Format::create(Image::Format::Bgra8888), purpose);
    if (!made) return made;
    const unsigned int side = 1u << (levels - 1);
    Utils::Ref<Image::Pixmap> top = new Image::Pixmap(side, side, Image::Format::create(Image::Format::Bgra8888));
    for (unsigned int y = 0; y < side; ++y) {
      for (unsigned int x = 0; x < side; ++x) top->format()->setPixel(x, y, Maths::Color4b(color ^ (x * 0x10101u)), top.get());
    }
    made->setLevels(levels - 1, top.get());
    return made;
  }

  Utils::Ref<Draw::Shader> shader(Draw::Texture* colour, Draw::Texture* specular) {
    Utils::Ref<Draw::Shader> made = renderer_->createShader();
    made->setStage(0, Draw::ShaderStage(static_cast<Draw::ShaderStage::State>(0), colour, 1, 0));
    if (specular) made->setStage(1, Draw::ShaderStage(static_cast<Draw::ShaderStage::State>(1), specular, 1, 1));
    return made;
  }

  Utils::Ref<Draw::Model> quad(float x) {
    std::vector<LitVertex> vertices;
    for (auto [sx, sy] : {std::pair{-1.0f, 1.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}}) {
      vertices.push_back({x + 1.8f * sx, 2 * sy, 10, 0, 0, -1, 0xFFE0C0A0, (sx + 1) / 2, (1 - sy) / 2});
    }
    Utils::Ref<Draw::VertexArray> array = renderer_->createVertexArray(kLitFormat, 4);
    std::memcpy(array->lock(Draw::VertexArray::kRewrite), vertices.data(), sizeof(LitVertex) * 4);
    array->unlock();
    Utils::Ref<Draw::Model> model = renderer_->createModel(array.get(), Draw::kTriangleStrip, 2);
    unsigned short* indices = model->lock(0, 0);
    for (unsigned short i = 0; i < 4; ++i) indices[i] = i;
    model->unlock();
    return model;
  }

  void drawFrame(unsigned int frame) {
    Maths::Matrix4f identity;
    identity.setIdentity();
    renderer_->setMatrix(Draw::kViewMatrix, identity);
    renderer_->setMatrix(Draw::kModelMatrix, identity);
    renderer_->setPerspective(Maths::Box2<float>(-1, -0.75f, 1, 0.75f), 1, 100);
    renderer_->windowBuffer()->setClearColor(0xFF000000);
    renderer_->clear(Draw::kClearTarget | Draw::kClearDepth);
    renderer_->setLightingOptions(Draw::kDiffuseFromVertex | Draw::kFogOn);
    renderer_->setAmbient(Maths::Vec3<float>(0.1f, 0.1f, 0.1f));
    renderer_->setFogColor(Maths::Color4b(0xFF204060u));
    renderer_->setFogStart(5);
    renderer_->setFogEnd(25);
    for (std::size_t i = 0; i < models_.size(); ++i) {
      renderer_->drawModel(models_[i].get(), shaders_[i].get(), nullptr, lights_.get(), nullptr);
    }
    ParticleVertex particles[kParticles];
    for (unsigned int k = 0; k < kParticles; ++k) {
      const float phase = static_cast<float>((frame + k) % 360) * 0.0174533f;
      particles[k] = {-6 + 0.2f * k, 3, 9, 0.3f, phase, 0xFF00FFFF, 0, 0, 1, 1};
    }
    particles_->clear();
    particles_->add(particles, kParticles);
    renderer_->drawDynamicModel(particles_.get(), shaders_[1].get(), nullptr, nullptr, nullptr);
    renderer_->flush();
    renderer_->swap();
  }

  Utils::Ref<Draw::Renderer> renderer_;
  Utils::Ref<Draw::Light> sun_, spot_;
  Utils::Ref<Draw::LightList> lights_;
  Utils::Ref<Draw::Texture> ground_, pinned_, gloss_;
  std::vector<Utils::Ref<Draw::Shader>> shaders_;
  std::vector<Utils::Ref<Draw::Model>> models_;
  Utils::Ref<Draw::DynamicModel> particles_;
};

void BM_ResidentSizeAfterLongHeadlessRun(benchmark::State& state) {
  JIF_PutConfigNumber("JDevices.Win32.Headless", 1);
  JIF_PutConfigNumber("JDevices.LoadDriverLibraries", 1);
  UnpacedClock clock;
  Scene scene;
  if (!scene.ready()) {
    state.SkipWithError("the DX8 renderer does not open headless");
    return;
  }
  double afterThousand = 0, afterTenThousand = 0;
  for (auto _ : state) {
    scene.drawFrames(1000);
    afterThousand = residentMegabytes();
    scene.drawFrames(9000);
    afterTenThousand = residentMegabytes();
  }
  state.counters["rss_1e3_frames_MB"] = afterThousand;
  state.counters["rss_1e4_frames_MB"] = afterTenThousand;
  state.counters["growth_MB"] = afterTenThousand - afterThousand;
  state.counters["frames_per_s"] = benchmark::Counter(10000, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ResidentSizeAfterLongHeadlessRun)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
