// The viewer program: reads its command line, opens the databases it names read only, makes the screen
// window "JView" with the navigator's camera layer, its listener and the statistics display, runs the engine
// loop until the quit key or the window's close, and lets everything go again in order.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jmaths/vec.h"
#include "jserver/bounds_reactor.h"
#include "jserver/camera.h"
#include "jserver/camera_layer.h"
#include "jserver/database.h"
#include "jserver/screen.h"

namespace GameDev {
class Schema;
}

namespace JServerHelpers {

class EntityFactoryRegistration;
class MyListener;
class Navigator;

// What the command line chose.
struct StartOptions {
  bool fullscreen = false;
  const char* startCamera = nullptr;
  const char* startZone = nullptr;
  bool cameraLight = false;
  Maths::Vec2<float> screenSize{800.0f, 600.0f};
  float targetFramesPerSecond = 60.0f;
  bool showStatistics = true;
};

// Logs the usage text.
void printUsage();

class Viewer {
 public:
  Viewer();
  // Lets go of what the run made: the engine objects it made stay.
  ~Viewer();
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;

  // Hands the arguments to the run time first, which takes its own out, then reads the options and opens the
  // databases in their order. The exit code when the program ends here.
  std::optional<int> readCommandLine(int& argc, char** argv);
  // Wires the screen, the navigator, the listener and the managers together. The exit code when it fails.
  std::optional<int> startUp();
  // The engine loop, until the application shuts down.
  void run();

  const StartOptions& options() const { return options_; }
  const std::vector<J::Database>& databases() const { return databases_; }
  Navigator* navigator() const { return navigator_; }
  MyListener* listener() const { return listener_.get(); }

 private:
  std::optional<int> readOption(int& at, int argc, char** argv);
  std::optional<int> readSchemaFile(const char* path);
  std::optional<int> chooseStartCamera();
  void makeStatisticsLayer();
  void watchCameraSurroundings();

  StartOptions options_;
  GameDev::Schema* schema_ = nullptr;
  std::vector<J::Database> databases_;
  J::Screen screen_;
  J::Camera startCamera_;
  std::unique_ptr<MyListener> listener_;
  Navigator* navigator_ = nullptr;
  J::Instance regionInstance_;
  J::BoundsReactor reactor_;
  J::CameraLayer cameraLayer_;
  std::unique_ptr<EntityFactoryRegistration> entityFactory_;
};

// The program: its exit code.
int runViewer(int argc, char** argv);

}  // namespace JServerHelpers
