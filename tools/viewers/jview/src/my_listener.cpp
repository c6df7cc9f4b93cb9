/*
 * Answers the viewer's keys and reports on screen what each command did. A key press goes to the
 * animation prompt while inputMode_ is 1, otherwise to the listener's own keys, and only then to
 * the navigator. The navigator carries out the bound command and calls back into onCommand, which
 * reads the new state from it and queues a message. Messages collect in messages_ and reach the
 * text layer on the next tick, when messagesChanged_ is set. Help, animation lists and the prompt
 * go to the log instead.
 */
#include "jview/my_listener.h"

#include <stdarg.h>
#include <stdio.h>

#include "jcom/factory_manager.h"
#include "jserver/animation.h"
#include "jserver/application.h"
#include "jserver/camera.h"
#include "jserver/font.h"
#include "jserver/group.h"
#include "jserver/screen.h"
#include "jserver/shader.h"
#include "jserver/texture.h"
#include "jserver/zone.h"
#include "jview/animation_manager.h"
#include "jview/viewer_log.h"

namespace JServerHelpers {

namespace {

using Vec2 = Maths::Vec2<float>;

// Key codes are X keysyms: printable keys are their characters.
constexpr unsigned int kBackspace = 0xFF08;
constexpr unsigned int kReturn = 0xFF0D;
constexpr unsigned int kF1 = 0xFFBE;
// Codes below this are characters and fit the cast to char in typeChoice; Backspace, Return and
// the function keys lie above it.
constexpr unsigned int kFirstSpecialKey = 256;

// Several keys may share one command; the navigator then treats them as one control.
struct KeyBinding {
  unsigned int key;
  unsigned int command;
};

// handleOwnKey sees a key before the navigator does, so a key it consumes, such as 'c' or 'x',
// would have no effect if it were added to this table.
constexpr KeyBinding kViewerKeys[] = {
    {0xFFB6, Navigator::kStrafeRight},  {0xFF98, Navigator::kStrafeRight},  // keypad 6, keypad right
    {0xFFB4, Navigator::kStrafeLeft},   {0xFF96, Navigator::kStrafeLeft},   // keypad 4, keypad left
    {0xFF55, Navigator::kUp},                                               // page up
    {0xFF56, Navigator::kDown},                                             // page down
    {0xFF52, Navigator::kForward},                                          // up
    {0xFF54, Navigator::kBackward},                                         // down
    {0xFFB1, Navigator::kPitchUp},      {0xFF9C, Navigator::kPitchUp},      // keypad 1, keypad end
    {0xFFB2, Navigator::kLevelPitch},   {0xFF99, Navigator::kLevelPitch},   // keypad 2, keypad down
    {0xFFB3, Navigator::kPitchDown},    {0xFF9B, Navigator::kPitchDown},    // keypad 3, keypad page down
    {0xFF53, Navigator::kYawLeft},                                          // right
    {0xFF51, Navigator::kYawRight},                                         // left
    {0xFFB7, Navigator::kRollLeft},     {0xFF95, Navigator::kRollLeft},     // keypad 7, keypad home
    {0xFFB8, Navigator::kLevelRoll},    {0xFF97, Navigator::kLevelRoll},    // keypad 8, keypad up
    {0xFFB9, Navigator::kRollRight},    {0xFF9A, Navigator::kRollRight},    // keypad 9, keypad page up
    {0xFFAB, Navigator::kFaster},                                           // keypad +
    {0xFFAD, Navigator::kSlower},                                           // keypad -
    {'a', Navigator::kAnimateTextures},
    {'t', Navigator::kNextFarClip},
    {'z', Navigator::kNextZone},
    {'v', Navigator::kNextCamera},
    {'u', Navigator::kNextScreenSize},
    {0xFFBF, Navigator::kResetCamera},                                      // F2
    {'q', Navigator::kQuit},
    {'w', Navigator::kNextView},
    {'e', Navigator::kPlayAnimations},
    {'l', Navigator::kToggleLight},
    {'s', Navigator::kToggleStats},
};

const char* const kHelp[] = {
    "",
    "Camera controls",
    "--------------",
    "Cursor-Up      Forwards            NumPad 7       Roll left",
    "Cursor-Down    Backwards           NumPad 9       Roll right",
    "Cursor-Left    Rotate left         NumPad 8       Cancel roll",
    "Cursor-Right   Rotate right        NumPad 4       Strafe left",
    "Page-Up        Move up             NumPad 6       Strafe right",
    "Page-Down      Move down           NumPad 1       Look down",
    "NumPad +       Speed up            NumPad 3       Look up",
    "NumPad -       Slow down           NumPad 2       Cancel look up/down",
    "v              Cycle through cameras",
    "",
    "Screen size                        Animation",
    "-----------                        ---------",
    "u              320x200             m              List anims",
    "i              640x480             c              Choose/play an anim",
    "o              800x600             e              Play all anims",
    "p              1024x768            a              Animate textures",
    "",
    "Miscellaneous",
    "-------------",
    "t              Cycle far clipping plane 10, 25, 50, 100, 250, 500, 1000m",
    "w              Cycle view through widescreen, normal, camera, cameraPath",
    "l              Toggle camera light on/off",
    "x              Display position",
    "z              Cycle Zone for camera",
    "",
    "q              QUIT",
    "? h F1         Print this screen",
    "r              Roving Mode.",
    "s              Toggle the Statistics HUD.",
    "               Closes portals and displays list of nearby animations.",
    "<spacebar>     Play nearby animations when roving.",
    "f              Toggle fogging.",
    "",
};

// Indexed by the navigator's view mode, so the order must stay 0 normal, 1 camera, 2 camera path,
// 3 wide.
const char* const kViewModeMessages[] = {"Changing to normal view", "Changing to camera view",
                                         "Changing to camera path view", "Changing to wide view"};

// Formatted messages are cut to this many characters.
constexpr size_t kMessageCharacters = 99;

// The message layer: green text in the console font, from the left of the screen's lower part.
constexpr unsigned int kMessagePointSize = 30;
constexpr float kMessageMargin = 5.0f;
const Vec2 kMessagePosition(100.0f, 240.0f);
const Vec2 kMessageAnchor(0.0f, 1.0f);
constexpr unsigned int kMessageColour = 0xFF00FF00u;

// Looks at the refusal bit alone, so other bits in a result do not make it a failure.
bool failed(unsigned int result) { return (result & Navigator::kRefused) != 0; }

// The viewer's animation manager, with a reference of the caller's; null when it is not registered.
AnimationManager* animationManager() {
  void* out = nullptr;
  Com::FactoryManager::createInstance(AnimationManager::clsid, nullptr, AnimationManager::iid, &out, nullptr);
  return static_cast<AnimationManager*>(out);
}

}  // namespace

// The body binds no keys: until bindViewerKeys is called, only the keys in handleOwnKey are given
// a meaning here.
MyListener::MyListener(Navigator& navigator) : navigator_(navigator) {}

MyListener::~MyListener() = default;

void MyListener::bindViewerKeys() {
  for (const KeyBinding& binding : kViewerKeys) navigator_.bindKey(binding.key, binding.command);
}

// While a choice is being typed every press is text, so 'q' adds a letter to the input instead of
// quitting.
unsigned int MyListener::onKeyPress(const J::Layer&, unsigned int key) {
  if (inputMode_ == 1) {
    typeChoice(key);
  } else if (!handleOwnKey(key)) {
    navigator_.keyPressed(key);
  }
  return 0;
}

// Releases go to the navigator even during typing. A movement key held down when the prompt opened
// therefore still stops its movement, and the release of a key whose press the navigator never saw
// finds no held entry and is ignored.
unsigned int MyListener::onKeyRelease(const J::Layer&, unsigned int key) {
  navigator_.keyReleased(key);
  return 0;
}

// Collects the text one key at a time and checks nothing; playChoice decides whether it names an
// animation. Special keys other than Backspace and Return are ignored.
void MyListener::typeChoice(unsigned int key) {
  if (key < kFirstSpecialKey) {
    input_ += static_cast<char>(key);
    JVIEW_INFO("%c", static_cast<int>(key));
  } else if (key == kBackspace) {
    // The check matters because pop_back on an empty string is undefined. The log cannot take a
    // character back, so the prompt and the remaining input are written again.
    if (!input_.empty()) input_.pop_back();
    JVIEW_INFO("%s%s", prompt_.c_str(), input_.c_str());
  } else if (key == kReturn) {
    JVIEW_INFO("chosen %s", input_.c_str());
    // Return leaves the prompt whatever was typed, so an empty or unreadable input simply ends the
    // choice without playing.
    inputMode_ = 0;
    playChoice();
  }
}

// Returns true when the key was consumed; false passes it on to the navigator's bindings.
bool MyListener::handleOwnKey(unsigned int key) {
  switch (key) {
    case '/': case 'h': case kF1: printHelp(); return true;
    case 'c': startChoice(); return true;
    case 'm': listAnimations(); return true;
    case 'x': showPosition(); return true;
    case ' ': roving_.playPending(); return true;
    case 'r': roving_.switchMode(); return true;
    default: return false;
  }
}

// From here until Return, onKeyPress sends every press to typeChoice. The old input is cleared so
// that a second choice does not continue the first.
void MyListener::startChoice() {
  inputMode_ = 1;
  prompt_ = "Choose Animation: ";
  input_.clear();
  JVIEW_INFO("%s", prompt_.c_str());
}

// "3" plays entry 3 whole, "3.1" its segment 1; other numbers play nothing.
void MyListener::playChoice() const {
  int index = -1;
  int segment = -1;
  // sscanf returns how many numbers it read: "3.1" gives 2, with index 3 and segment 1. "3" gives
  // 1 and falls through to the whole animation, and "abc" gives 0 and returns before a manager
  // reference is taken.
  if (sscanf(input_.c_str(), "%d.%d", &index, &segment) != 2) {
    segment = -1;
    if (sscanf(input_.c_str(), "%d", &index) != 1) return;
  }
  AnimationManager* animations = animationManager();
  if (!animations) return;
  J::Object animation, target;
  // The sign is tested before the cast, as -1 would turn into a huge unsigned index. The bounds
  // test comes before get, which fills in both the animation and the target it plays on.
  if (index >= 0 && static_cast<unsigned int>(index) < animations->count() &&
      animations->get(static_cast<unsigned int>(index), animation, target) == Com::kOk) {
    const J::Animation played = J::Animation::cast(animation);
    J::Text name;
    // The range starts as the whole animation; for a segment, getSegment replaces both ends, and
    // nothing is played if it reports an error.
    float start = played.startTime();
    float end = played.endTime();
    if (segment == -1) {
      animations->play(target, played, 1.0f, start, end);
    } else if (segment >= 0 && static_cast<unsigned int>(segment) < played.segmentCount() &&
               played.getSegment(static_cast<unsigned int>(segment), name, start, end) == 0) {
      animations->play(target, played, 1.0f, start, end);
    }
  }
  // Gives back the reference from animationManager. Once the manager is found, every path must
  // reach this line, so an early return added above would leak it.
  animations->release();
}

// Prints the numbers that playChoice accepts: segment 1 of entry 3 is listed as "3.1" and can be
// typed in that form.
void MyListener::listAnimations() const {
  JVIEW_INFO("Animations:");
  AnimationManager* animations = animationManager();
  if (!animations) return;
  for (unsigned long i = 0; i < animations->count(); ++i) {
    J::Object entry, target;
    animations->get(static_cast<unsigned int>(i), entry, target);
    const J::Animation animation = J::Animation::cast(entry);
    JVIEW_INFO("%lu %s", i, static_cast<const char*>(animation.name()));
    for (unsigned int j = 0; j < animation.segmentCount(); ++j) {
      J::Text name;
      float start = 0.0f, end = 0.0f;
      animation.getSegment(j, name, start, end);
      JVIEW_INFO("  %lu.%u %s", i, j, static_cast<const char*>(name));
    }
  }
  animations->release();
}

// Position and orientation are taken relative to the root of the camera's zone, not to the parent
// group, so they stay comparable while the rig's groups turn. Without a valid zone there is no
// such frame and only the notice is shown.
void MyListener::showPosition() {
  const J::Group group = navigator_.cameraLayer().camera().group();
  const J::Zone zone = group.zone();
  if (!zone.valid()) {
    addMessage("No valid zone");
    return;
  }
  const Maths::Vec3<float> p = group.position(zone.root());
  const Maths::Quat4f o = group.orientation(zone.root());
  const Maths::Vec3<float> d = o.direction();
  const Maths::Vec3<float> u = o.up();
  addFormatted("Zone: %s", static_cast<const char*>(zone.name()));
  addFormatted("Position: %g;%g;%g", p.x, p.y, p.z);
  addFormatted("Orientation: %g;%g;%g;%g", o.x, o.y, o.z, o.w);
  addFormatted("Direction: %g;%g;%g", d.x, d.y, d.z);
  addFormatted("Up: %g;%g;%g", u.x, u.y, u.z);
}

// Messages are drawn first, so one added later in the same tick appears on the next.
void MyListener::onTick(double time) {
  showMessages();
  roving_.onTick(time);
}

// Rebuilds the whole text only after a change, oldest message first and one per line. The layer is
// created with the first message, so a run without messages has none.
void MyListener::showMessages() {
  if (!messagesChanged_) return;
  if (!messageLayer_.valid()) {
    messageLayer_ = J::TextLayer::create(J::Application::app().screen(), "", J::Font::find("LUCON"),
                                         kMessagePointSize, kMessageMargin, J::TextLayer::kLeft, kMessagePosition,
                                         kMessageAnchor, kMessageColour, true);
  }
  std::string text;
  for (const std::string& message : messages_) text += message + "\n";
  messageLayer_.setText(text.c_str());
  messagesChanged_ = false;
}

void MyListener::onClose() { J::Application::app().shutdown(); }

// A command arrives here on press and again on release; only the press is reported. The navigator
// has already carried it out, so the getters below return the new speed, view, clip distance or
// camera.
Com::Result MyListener::onCommand(unsigned int command, bool pressed, unsigned int result) {
  if (!pressed) return Com::kOk;
  switch (command) {
    case Navigator::kLevelPitch: addMessage("Centered pitch rotation"); break;
    case Navigator::kLevelRoll: addMessage("Centered roll rotation"); break;
    case Navigator::kFaster: case Navigator::kSlower:
      addFormatted("Camera speed now set to %g, camera turn rate now set to %g", navigator_.speed(),
                   navigator_.turnRate());
      break;
    case Navigator::kAnimateTextures: addMessage("Animating textures"); break;
    case Navigator::kToggleLight:
      addMessage(navigator_.cameraLight() ? "Camera-light switched on." : "Camera-light switched off.");
      break;
    case Navigator::kNextView:
      // The test keeps a mode outside the table from reading past its end.
      if (navigator_.viewMode() < sizeof kViewModeMessages / sizeof kViewModeMessages[0]) {
        addMessage(kViewModeMessages[navigator_.viewMode()]);
      }
      break;
    case Navigator::kNextFarClip:
      addFormatted("Setting clip distance to %g", navigator_.cameraLayer().camera().farClip());
      break;
    case Navigator::kNextZone: {
      const J::Zone zone = navigator_.cameraLayer().camera().group().zone();
      // The navigator may accept the command without having a zone to go to, so the zone is
      // checked as well as the result.
      if (!failed(result) && zone.valid()) addFormatted("Jumping to valid zone %s", static_cast<const char*>(zone.name()));
      break;
    }
    case Navigator::kNextCamera:
      // Refusal here means that the navigator's camera iterator has nothing to step through.
      if (failed(result)) {
        addMessage("No cameras in database.");
      } else if (navigator_.authoredCamera().valid()) {
        addFormatted("Switching to camera'%s'", static_cast<const char*>(navigator_.authoredCamera().name()));
      }
      break;
    case Navigator::kResetCamera:
      addMessage(failed(result) ? "failed to reset path camera location" : "reset path camera location");
      break;
    default: break;
  }
  return Com::kOk;
}

// The navigator calls this with false when a camera view is chosen while no authored camera is
// set; the view mode has changed by then.
Com::Result MyListener::onAuthoredCamera(bool found, unsigned int) {
  if (!found) addMessage("Can't set camera to authored camera parameters - no authored camera set.");
  return Com::kOk;
}

Com::Result MyListener::onTextureAnimated(const J::Texture& texture, const J::Instance& instance,
                                          const J::Shader& shader, const J::Animation&) {
  addFormatted("Animating texture %s on instance %s and shader %s", static_cast<const char*>(texture.name()),
               static_cast<const char*>(instance.name()), static_cast<const char*>(shader.name()));
  return Com::kOk;
}

// The listener only relays bounds events; roving_ keeps whatever state follows from them, and its
// playPending and switchMode are reached through the space and 'r' keys.
void MyListener::onEnter(const J::BoundsReactor&, const J::Instance& other) { roving_.onEnter(other); }

void MyListener::onLeave(const J::BoundsReactor&, const J::Instance& other) { roving_.onLeave(other); }

// Messages come in one at a time, so dropping a single oldest entry is enough to hold the list at
// kMostMessages.
void MyListener::addMessage(const std::string& text) {
  messages_.push_back(text);
  if (messages_.size() > kMostMessages) messages_.erase(messages_.begin());
  messagesChanged_ = true;
}

// Variable arguments get no conversion to the type the format expects, so callers must cast a
// J::Text to const char* themselves. The buffer has one byte more than the character limit for the
// terminating zero, which vsnprintf writes even when it cuts the text.
void MyListener::addFormatted(const char* format, ...) {
  char text[kMessageCharacters + 1];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  addMessage(text);
}

void MyListener::printHelp() const {
  // The line is passed as an argument, not as the format, so a percent sign in the help text would
  // print as it stands.
  for (const char* line : kHelp) JVIEW_INFO("%s", line);
}

}  // namespace JServerHelpers
