#include "jserver/application.h"

#include "jkstore/store_manager.h"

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

}  // namespace J
