#include "jserver/application.h"

#include "clump_world.h"
#include "database_record.h"
#include "jkstore/store_manager.h"
#include "jkstore/store_state.h"
#include "jkworld/clump.h"
#include "jkworld/mastering.h"
#include "jkworld/world.h"

namespace J {

Application& Application::app() {
  static Application theApplication;
  return theApplication;
}

unsigned int Application::init(int argc, char** argv) {
  (void)argc;
  (void)argv;
  initialised_ = true;
  return 0;
}

unsigned int Application::start(bool loop) {
  (void)loop;
  running_ = true;
  return 0;
}

void Application::shutdown() { running_ = false; }

void Application::activateBackgroundLoader(bool on) { backgroundLoader_ = on; }

void Application::activateBackgroundSwapper(bool on) { JtStoreManager::theStoreManager().swappingOn(on); }

unsigned int Application::createMasteringLayout() {
  {
    const ClumpWorld world;
    const unsigned int analysed = JtClump::performClumpAnalysis();
    if (analysed != 0) return analysed;
  }
  JtStoreState& state = JtStoreState::theStoreState();
  for (unsigned int number = 1; number <= state.nVols(); ++number) {
    JtVolume* volume = state.findVolume(number);
    const Database::Impl* database = Database::Impl::ofVolume(volume);
    if (!database || !database->writable()) continue;
    JtMastering::masterClumps(volume);
    JtWorld::theWorld()->addVolumeClumpTree(volume);
  }
  return 0;
}

}  // namespace J
