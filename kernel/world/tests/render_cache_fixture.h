// What the render-cache tests share: a renderer over the recording driver (or another one named) on a 640 x 480
// window, its render cache as the client's, the loader taking requests without running, a chain of cells in
// memory with every cell in scope, and the recorded calls since a mark.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "displayrecorder/recorder.h"
#include "jdraw/renderer.h"
#include "jkworld/client.h"
#include "jkworld/geom_cache.h"
#include "jkworld/scope.h"
#include "jkworld/world.h"
#include "jsys/config.h"
#include "world_chain.h"

namespace RenderTest {

using DisplayRecorder::Recorder;

class RenderCacheFixture : public ::testing::Test {
 protected:
  static constexpr unsigned int kWidth = 640;
  static constexpr unsigned int kHeight = 480;

  explicit RenderCacheFixture(unsigned int cells = 2, const char* driver = Recorder::kDriverName) : chain(cells) {
    // Any other driver than the recorder is loaded by name, as programs load it, on a headless window.
    const bool recording = std::string(driver) == Recorder::kDriverName;
    JIF_PutConfigNumber("JDevices.LoadDriverLibraries", recording ? 0 : 1);
    JIF_PutConfigNumber("JDevices.Win32.Headless", 1);
    Recorder::theRecorder().reset();
    renderer = Draw::Renderer::create(nullptr, "Test", driver, kWidth, kHeight, 32, false);
    cache = new JtGeomCache(renderer.get());
    client = new JtClient(cache, nullptr, "render");
    world->add(client);
    world->loadTask().started(true);
    centre = chain.moverIn(0);
    scope = (new JtScope(centre->self(), cells))->self();
    world->updateScopeCells();
    world->loadTask().flush();
  }
  ~RenderCacheFixture() override {
    world->loadTask().flush();
    world->loadTask().started(false);
    scope.invalidate();
    world->remove(client);
    delete client;
    delete cache;
    renderer = nullptr;
  }

  size_t mark() const { return Recorder::theRecorder().calls().size(); }
  // The calls since the mark, each cut after its closing parenthesis.
  std::vector<std::string> callsSince(size_t from) const {
    std::vector<std::string> calls;
    for (const std::string& call : Recorder::theRecorder().callsSince(from))
      calls.push_back(call.substr(0, call.find(')') + 1));
    return calls;
  }
  // The calls since the mark that contain the text.
  std::vector<std::string> callsWith(size_t from, const std::string& text) const {
    std::vector<std::string> found;
    for (const std::string& call : callsSince(from)) {
      if (call.find(text) != std::string::npos) found.push_back(call);
    }
    return found;
  }
  // Runs the queued load requests; the loader's letters.
  std::string runLoader() {
    for (unsigned int round = 0; round < 100 && world->loadTask().queued() > 0; ++round) world->loadTask().service();
    return world->loadTask().readTrace();
  }

  JtWorld* world = JtWorld::theWorld();
  Utils::Ref<Draw::Renderer> renderer;
  JtGeomCache* cache = nullptr;
  JtClient* client = nullptr;
  WorldTest::CellChain chain;
  JtProtector<JtMover> centre;
  JtOIDRef<JtScope> scope;
};

}  // namespace RenderTest
