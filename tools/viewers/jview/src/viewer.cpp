/*
 * Runs the scene viewer from the command line to the exit code. readCommandLine opens the
 * databases and gathers the options, startUp builds the screen, navigator, listener and camera
 * region from them, and run enters the application loop. The first two return an empty optional to
 * go on, or an exit code that runViewer passes out at once. The order in startUp matters, since
 * later steps use the start camera, the listener and the camera layer made by earlier ones. The
 * destructor unhooks the listener and lets the objects go, also after a start that stopped half
 * way.
 */
#include "jview/viewer.h"

#include <stdio.h>
#include <stdlib.h>
#include <cstring>

#include "jgamedev/schema.h"
#include "jserver/application.h"
#include "jserver/font.h"
#include "jserver/group.h"
#include "jserver/region.h"
#include "jserver/stats_layer.h"
#include "jserver/zone.h"
#include "jsys/root_dir.h"
#include "jutils/version.h"
#include "jview/animation_manager.h"
#include "jview/doors.h"
#include "jview/entity_marker.h"
#include "jview/entity_types.h"
#include "jview/my_listener.h"
#include "jview/navigator.h"
#include "jview/screen_manager.h"
#include "jview/viewer_log.h"
#include "loaded_components.h"

namespace JServerHelpers {

namespace {

using Vec2 = Maths::Vec2<float>;

constexpr int kSuccess = 0;
constexpr int kFailure = 1;

const char* const kUsage[] = {
    "Usage: jview [-f] [-c <camera>|-z <zone>] [-l] [-?|-h] ",
    "       [-g <width> <height>] [-d <jgs filename>]",
    "       [-t <fps>] [-s] <j filename>",
    "View 3D scene in a J database (.j) file.",
    "",
    "-f       Fullscreen",
    "-c       Specify name of start camera",
    "-z       Specify name of start zone",
    "-l       Add a light to the camera",
    "-g       Specify the initial resolution of the screen (default:800 600)",
    "-t       Set the target Frames Per Second (default:60)",
    "-r       Set the root directory $ROOT$",
    "-s       Hide the statistics HUD on startup",
    "-d       Specify schema file to visualise entities",
    "-h -?    Print this text",
    "",
    "Run-time options:",
    "-jheadless          Draw headless, never into a window, and stay silent",
    "-jstep <seconds>    Advance every tick by a fixed step",
    "-jticks <count>     End the run after that many ticks",
    "-jkeys <script>     Play keys: <tick>+<key> presses and <tick>-<key> releases, comma-separated,",
    "                    keys as X keysyms, ticks from 1 (e.g. 2+0x71,4-0x71)",
    "-jscreenshot <file> Write the last frame drawn as a PNG file when the run ends",
    "",
};

// The window: its size in pixels is the command line's, the layers are placed in this extent.
const Vec2 kVirtualExtent(1280.0f, 1024.0f);
constexpr unsigned int kColourDepth = 32;
// The statistics display: white on black, at the top left.
constexpr unsigned int kStatisticsPointSize = 32;
// In the virtual extent, 100 from the left and 1024 - 924 = 100 below the top, whatever the
// window's size in pixels.
const Vec2 kStatisticsPosition(100.0f, 924.0f);
const Vec2 kStatisticsAnchor(0.0f, 1.0f);
constexpr unsigned int kWhite = 0xFFFFFFFFu;
constexpr unsigned int kBlack = 0xFF000000u;
constexpr int kCameraLayerDepth = 10;
// How far around the viewer camera other instances count as near.
constexpr float kSurroundings = 3.0f;

const Maths::Quat4f kIdentity(0.0f, 0.0f, 0.0f, 1.0f);

// The window sizes that the screen-size key steps through.
const Vec2 kScreenSizes[] = {{320.0f, 200.0f}, {640.0f, 480.0f}, {800.0f, 600.0f}, {1024.0f, 768.0f}};

// The letters of the options that take values.
constexpr char kValueLetters[] = "cdgrtz";

// "-x" and "/x" are options; "//..." is a path.
bool isOption(const char* argument) {
  // A path with a single leading slash is taken for an option: /home/a.j reads as the option h,
  // //home/a.j as a file. The second character is read only after a slash, so an empty argument is
  // no problem.
  return argument[0] == '-' || (argument[0] == '/' && argument[1] != '/');
}

// Gives back the reference held, if there is one, and clears the pointer, so that a second call
// does nothing.
template <class Component>
void release(Component*& component) {
  if (component) component->release();
  component = nullptr;
}

// One of the viewer's own components, registered in this process.
template <class Interface>
Interface* viewerComponent() {
  return createComponent<Interface>(Interface::clsid, nullptr);
}

// The sizes outlast the release at the end, because each request for the screen manager gets the
// same object. The animation list made by scanAnimations stays in the same way.
void fillScreenSizes() {
  ScreenManager* screens = viewerComponent<ScreenManager>();
  if (!screens) return;
  for (const Vec2& size : kScreenSizes) screens->addSize(size);
  screens->release();
}

void scanAnimations() {
  AnimationManager* animations = viewerComponent<AnimationManager>();
  if (!animations) return;
  animations->scan();
  animations->release();
}

// A camera in a new group at the middle of the zone.
J::Camera cameraInMiddleOf(const J::Zone& zone) {
  J::Group group = J::Group::create(nullptr, zone.root());
  group.setPosition(zone.box().centre());
  group.setOrientation(kIdentity);
  return J::Camera::create(nullptr, group);
}

}  // namespace

void printUsage() {
  JVIEW_INFO("%s", "");
  JVIEW_INFO("JView Version %s", static_cast<const char*>(Utils::Version::theVersion()->asText()));
  for (const char* line : kUsage) JVIEW_INFO("%s", line);
}

Viewer::Viewer() = default;

Viewer::~Viewer() {
  // Withdrawing the factory takes the markers out of the scene, so it comes before the entity
  // types they are built from are freed.
  entityFactory_.reset();
  freeEntityTypes();
  // The listener comes off everything startUp added it to before it is destroyed. A start that
  // stopped early may have made only some of these, hence the separate checks.
  if (listener_) {
    J::Application::app().removeListener(listener_.get());
    if (cameraLayer_.valid()) cameraLayer_.removeListener(listener_.get());
    if (reactor_.valid()) reactor_.removeListener(listener_.get());
    if (navigator_) navigator_->removeListener(listener_.get());
  }
  cameraLayer_ = J::CameraLayer();
  reactor_ = J::BoundsReactor();
  regionInstance_ = J::Instance();
  release(navigator_);
  listener_.reset();
  startCamera_ = J::Camera();
  screen_ = J::Screen();
  databases_.clear();
  release(schema_);
}

std::optional<int> Viewer::readCommandLine(int& argc, char** argv) {
  // Comes before the loop because the run-time options must be gone by then: readOption has no
  // letter j and would end the program with the usage text.
  J::Application::app().init(argc, argv);
  for (int at = 1; at < argc; ++at) {
    const char* argument = argv[at];
    if (isOption(argument)) {
      // readOption leaves the index on the last value it took, and the loop then steps past that.
      if (const std::optional<int> code = readOption(at, argc, argv)) return code;
      continue;
    }
    J::Database database = J::Database::open(argument, J::Database::kRead);
    if (!database.valid()) {
      JVIEW_ERROR("Cannot open database %s", argument);
      return kFailure;
    }
    databases_.push_back(database);
  }
  return std::nullopt;
}

// The option at `at`, which moves on past the values it takes.
std::optional<int> Viewer::readOption(int& at, int argc, char** argv) {
  const char* argument = argv[at];
  // Moves on to the next argument and returns it whatever it looks like: in "-c -l" the camera's
  // name is -l. At the end of the arguments it returns null and stays where it is.
  const auto value = [&]() -> const char* { return at + 1 < argc ? argv[++at] : nullptr; };
  // A lone dash or slash has no letter. strchr below would match its terminator with the one of
  // kValueLetters and take a value for it.
  if (argument[1] == '\0') {
    printUsage();
    return kFailure;
  }
  // Only the first letter counts, so -fast is read as -f.
  switch (argument[1]) {
    case '?': case 'h': printUsage(); return kSuccess;
    case 'f': options_.fullscreen = true; return std::nullopt;
    case 'l': options_.cameraLight = true; return std::nullopt;
    case 's': options_.showStatistics = false; return std::nullopt;
    default: break;
  }
  // Null stands both for an unknown letter and for a missing value; either ends with the usage
  // text and a failure.
  const char* first = std::strchr(kValueLetters, argument[1]) ? value() : nullptr;
  if (!first) {
    printUsage();
    return kFailure;
  }
  switch (argument[1]) {
    case 'c': options_.startCamera = first; return std::nullopt;
    case 'z': options_.startZone = first; return std::nullopt;
    case 'd': return readSchemaFile(first);
    // Takes effect at this point of the command line, when the databases named before it have
    // already been opened.
    case 'r': JIF_SetRootDir(first); return std::nullopt;
    // Text that does not start with a number leaves the target as it was.
    case 't': sscanf(first, "%f", &options_.targetFramesPerSecond); return std::nullopt;
    case 'g': {
      const char* second = value();
      // With only the width given, this leaves the switch for the usage text and the failure
      // below.
      if (!second) break;
      options_.screenSize = Vec2(static_cast<float>(atoi(first)), static_cast<float>(atoi(second)));
      return std::nullopt;
    }
    default: break;
  }
  printUsage();
  return kFailure;
}

// Reads a game-schema file into the schema object, made on the first file; without jgamedev the file is
// passed over.
std::optional<int> Viewer::readSchemaFile(const char* path) {
  if (Com::failed(JServerHelpers::readSchemaFile(path, schema_))) {
    JVIEW_ERROR("cannot open file %s", path);
    return kFailure;
  }
  return std::nullopt;
}

std::optional<int> Viewer::startUp() {
  if (databases_.empty()) {
    printUsage();
    return kFailure;
  }
  J::Application& application = J::Application::app();
  application.activateBackgroundLoader(true);
  application.activateBackgroundSwapper(true);
  application.setTargetFPS(options_.targetFramesPerSecond);
  screen_ = J::Screen::create("JView", J::Text(), J::Text(), options_.screenSize, kVirtualExtent, kColourDepth,
                              options_.fullscreen);
  if (!screen_.valid()) {
    JVIEW_ERROR("Failed to initialise screen");
    return kFailure;
  }
  navigator_ = viewerComponent<Navigator>();
  if (!navigator_) return kFailure;
  // Has to follow the navigator's creation, as the default camera comes from it.
  if (const std::optional<int> code = chooseStartCamera()) return code;
  navigator_->setCamera(startCamera_);
  if (options_.showStatistics) makeStatisticsLayer();
  listener_ = std::make_unique<MyListener>(*navigator_);
  navigator_->addListener(listener_.get());
  navigator_->scanCameras();
  listener_->bindViewerKeys();
  cameraLayer_ = navigator_->cameraLayer();
  cameraLayer_.setDepth(kCameraLayerDepth);
  fillScreenSizes();
  navigator_->setCameraLight(options_.cameraLight);
  reopenPortals();
  setPortalsLoadThrough();
  watchCameraSurroundings();
  cameraLayer_.addListener(listener_.get());
  screen_.setKeyboardFocus(cameraLayer_);
  application.addListener(listener_.get());
  scanAnimations();
  // The types are mapped before the factory is registered, because registration shows markers at
  // once for the objects already in the scene, and the factory refuses objects without a type.
  if (schema_) {
    visualiseSchema(*schema_);
    entityFactory_ = std::make_unique<EntityFactoryRegistration>();
  }
  return std::nullopt;
}

// The named zone (a camera at its middle), else the named camera, else the navigator's default camera.
std::optional<int> Viewer::chooseStartCamera() {
  // A zone wins when both names are given. A name that is not found ends the start; it does not
  // fall back to the next choice.
  if (options_.startZone) {
    const J::Zone zone = J::Zone::find(options_.startZone);
    if (!zone.valid()) {
      JVIEW_ERROR("Start Zone %s not found", options_.startZone);
      return kFailure;
    }
    startCamera_ = cameraInMiddleOf(zone);
  } else if (options_.startCamera) {
    startCamera_ = J::Camera::find(options_.startCamera);
    if (!startCamera_.valid()) {
      JVIEW_ERROR("Start camera %s not found", options_.startCamera);
      return kFailure;
    }
  } else {
    startCamera_ = navigator_->defaultCamera();
    if (!startCamera_.valid()) {
      JVIEW_ERROR("Can't find a camera or a zone.");
      return kFailure;
    }
  }
  return std::nullopt;
}

// Draws on the screen and is handed to the navigator, so both must exist before the call.
void Viewer::makeStatisticsLayer() {
  navigator_->setStatsLayer(J::StatsLayer::create(screen_, J::Font::find("ARIAL"), kStatisticsPointSize, 0.0f,
                                                  kStatisticsPosition, kStatisticsAnchor, kWhite, kBlack, false));
}

// A region around the viewer camera that tells the listener which instances come near.
void Viewer::watchCameraSurroundings() {
  const J::Camera camera = cameraLayer_.camera();
  const J::Region region = J::Region::create(nullptr, camera.box().expandBy(kSurroundings));
  // Standing in the camera's own group, the region moves along with the camera.
  regionInstance_ = J::Instance::create(nullptr, region, camera.group());
  reactor_ = J::BoundsReactor::create(regionInstance_);
  reactor_.addListener(listener_.get());
  // The reactor is handed to the application last, with the listener already in place.
  J::Application::app().add(reactor_);
}

// Returns when the application loop ends, which is when runViewer reports success.
void Viewer::run() { J::Application::app().start(true); }

int runViewer(int argc, char** argv) {
  Viewer viewer;
  if (const std::optional<int> code = viewer.readCommandLine(argc, argv)) return *code;
  if (const std::optional<int> code = viewer.startUp()) return *code;
  viewer.run();
  return kSuccess;
}

}  // namespace JServerHelpers
