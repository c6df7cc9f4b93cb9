// One frame of an animated cluster instance: a 64-item skeleton whose every transform follows three tracks of
// a playback, carrying a skin of 64 joints. A frame moves the tracks, raises the world's generation, brings the
// 64 transforms up to date (tracks read, matrix rows written, each multiplied by its parent's) and computes the
// 64 palette matrices (rest inverse times transform), through the SSE maths engine and through the plain one,
// each made here and made the process's engine while its scene lives. The palette computation is also measured
// alone, and so is the world's update, which is part of every frame of both.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "displayrecorder/recorder.h"
#include "jdraw/renderer.h"
#include "jkworld/cache_cluster.h"
#include "jkworld/cluster.h"
#include "jkworld/geom_cache.h"
#include "jkworld/mover.h"
#include "jkworld/playback.h"
#include "jkworld/skin.h"
#include "jkworld/surface.h"
#include "jkworld/world.h"
#include "jmaths/maths_manager.h"
#include "jsys/config.h"

namespace {

using Vec3 = Maths::Vec3<float>;

const unsigned int kItems = 64;

// The scene of one engine, made and freed while that engine is the process's: members go in reverse order, the
// render cache (with the palettes' stored matrices) after the instance.
class Scene {
 public:
  Scene() {
    JIF_PutConfigNumber("JDevices.LoadDriverLibraries", 0);
    DisplayRecorder::Recorder::theRecorder();
    renderer_ = Draw::Renderer::create(nullptr, "Bench", DisplayRecorder::Recorder::kDriverName, 64, 64, 32, false);
    cache_.reset(new JtGeomCache(renderer_.get()));
    // A skeleton of two branches per item, each item a little along and turned from its parent.
    for (unsigned int i = 0; i < kItems; ++i) {
      const Maths::Quat4f turn(Vec3(0.3f, 0.2f, 1.0f).normalize(), 0.05f * static_cast<float>(i % 7));
      cluster_->addItem(Vec3(0.5f, 0.1f, 0.0f), Vec3(1, 1, 1), turn,
                        i == 0 ? 0xFFFF : static_cast<unsigned short>((i - 1) / 2));
    }
    JtProtector<JtSurface> surface(new JtSurface);
    skin_->addBox(Maths::Box3f(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f), surface->self());
    for (unsigned int i = 0; i < skin_->wedgeCount(); ++i) {
      skin_->weight(i, i % kItems, 0.75f);
      skin_->weight(i, kItems - 1, 0.25f);
    }
    cluster_->add(0, JtOIDRef<JtGeom>(skin_->JtStorableBase::self()));
    instance_ = JtProtector<JtClusterInstance>(new JtClusterInstance(mover_->self(), cluster_->self()));
    instance_->setPlayback(playback_->self());
    renderable_ = static_cast<CacheCluster*>(cache_->internGeom(JtOIDRef<JtGeom>(cluster_->self())));
  }
  // The tracks turn every item about its own z by an angle that grows with the frame.
  void moveTracks(unsigned int frame) {
    const float angle = 0.01f * static_cast<float>(frame % 628);
    const Maths::Vec4<float> turn(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
    for (unsigned int i = 0; i < kItems; ++i) playback_->track(3 * i + 1)->value = turn;
  }
  void frame() {
    JtWorld::theWorld()->update(0.0f);
    instance_->upToDate();
    palettes();
  }
  void palettes() { renderable_->computePalettes(&*instance_); }
  bool ready() const { return renderable_ && renderable_->jointSlots().count() == kItems; }
  // The translation's x of the last palette matrix.
  float sample() const {
    const uint16_t last = renderable_->jointSlots()[kItems - 1].palette;
    return JFastMaths::MathsManager::theMathsManager()->matrixAt(last)[12];
  }

 private:
  Utils::Ref<Draw::Renderer> renderer_;
  std::unique_ptr<JtGeomCache> cache_;
  JtProtector<JtCluster> cluster_{new JtCluster};
  JtProtector<JtSkin> skin_{new JtSkin(2)};
  JtProtector<JtMover> mover_{new JtMover};
  JtProtector<JtPlayback> playback_{new JtPlayback};
  JtProtector<JtClusterInstance> instance_;
  CacheCluster* renderable_ = nullptr;
};

// The engines live as long as the process: a stored matrix freed late still finds its pool.
template <class Engine>
JFastMaths::MathsManager& engine() {
  static Engine* made = new Engine;
  return *made;
}

// Whole frames, or (with `palettesOnly`) the palette computation alone over the frame already posed.
void run(benchmark::State& state, JFastMaths::MathsManager& maths, bool palettesOnly) {
  JtWorld::theWorld();
  JFastMaths::MathsManager* former = JFastMaths::MathsManager::exchange(&maths);
  {
    Scene scene;
    if (!scene.ready()) state.SkipWithError("the skin did not take 64 joints");
    unsigned int frame = 0;
    scene.frame();
    for (auto _ : state) {
      if (palettesOnly) {
        scene.palettes();
      } else {
        scene.moveTracks(++frame);
        scene.frame();
      }
      benchmark::DoNotOptimize(scene.sample());
    }
  }
  JFastMaths::MathsManager::exchange(former);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kItems);
}

JFastMaths::MathsManager& sse() { return engine<JFastMaths::IntelSSEMathsManager>(); }
JFastMaths::MathsManager& plain() { return engine<JFastMaths::GenericMathsManager>(); }

void BM_ClusterFrame_SSE(benchmark::State& state) { run(state, sse(), false); }
void BM_ClusterFrame_Plain(benchmark::State& state) { run(state, plain(), false); }
void BM_ClusterPalette_SSE(benchmark::State& state) { run(state, sse(), true); }
void BM_ClusterPalette_Plain(benchmark::State& state) { run(state, plain(), true); }
void BM_WorldUpdateAlone(benchmark::State& state) {
  for (auto _ : state) JtWorld::theWorld()->update(0.0f);
}

BENCHMARK(BM_ClusterFrame_SSE);
BENCHMARK(BM_ClusterFrame_Plain);
BENCHMARK(BM_ClusterPalette_SSE);
BENCHMARK(BM_ClusterPalette_Plain);
BENCHMARK(BM_WorldUpdateAlone);

}  // namespace
