/*
 * Flies a camera rig through the zones of a scene and carries out the viewer's commands. Keys map
 * to command codes; command() performs each one and then tells the listeners. Movement commands
 * only set axis values, which onTick turns into steps scaled by the elapsed time. The rig is a
 * chain of root, yaw, pitch and roll groups with the camera at its end, so each angle can be
 * changed alone. The view mode, aspect factor and authored camera together decide the camera's
 * window, clips and parent. scanCameras must run before zones or cameras can be cycled.
 */
#include "jview/navigator_impl.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "jcom/factory_manager.h"
#include "jmaths/matrix3f.h"
#include "jserver/animation.h"
#include "jserver/application.h"
#include "jserver/font.h"
#include "jserver/mesh.h"
#include "jserver/playback.h"
#include "jserver/screen.h"
#include "jserver/shader.h"
#include "jserver/texture.h"
#include "jview/animation_manager.h"
#include "jview/screen_manager.h"

namespace JServerHelpers {

namespace {

using Vec2 = Maths::Vec2<float>;
using Vec3 = Maths::Vec3<float>;

const Maths::Quat4f kIdentity(0.0f, 0.0f, 0.0f, 1.0f);
constexpr float kFarClips[] = {10.0f, 25.0f, 50.0f, 100.0f, 250.0f, 500.0f, 1000.0f};
constexpr unsigned int kFarClipCount = sizeof kFarClips / sizeof kFarClips[0];
constexpr unsigned int kViewModeCount = 4;
// Added to or taken from the speed, not multiplied, so equal numbers of faster and slower presses
// cancel out unless the speed reached zero.
constexpr float kSpeedStep = 0.7f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kStraightTolerance = 0.001f;
// The physical aspect's width over the height, scaled to the frustum of a 4:3 screen.
constexpr float kAspectScale = 0.7501876f;
// Caps the dots after "Loading": 3 remaining items show three dots, 50 show twenty.
constexpr unsigned int kMostLoadingDots = 20;

// Four views: normal, camera, camera path, wide.
constexpr unsigned int kNormal = 0, kCameraView = 1, kCameraPath = 2, kWide = 3;
const Vec2 kLayerExtent(1280.0f, 1024.0f);
constexpr float kNormalHalfWindow = 0.101f;
constexpr float kWideHalfWindow = 0.17675f;
constexpr float kWideLayerHeight = 548.0f;

// Scales both axes alike, so the window keeps its shape and only the field of view changes.
Maths::Box2<float> scaled(const Maths::Box2<float>& box, float factor) {
  return Maths::Box2<float>(box.x0 * factor, box.y0 * factor, box.x1 * factor, box.y1 * factor);
}

// The component's shared object through the factory manager, with a reference of the caller's; null when its
// class is not registered.
template <class Interface>
Interface* component() {
  void* out = nullptr;
  Com::FactoryManager::createInstance(Interface::clsid, nullptr, Interface::iid, &out, nullptr);
  return static_cast<Interface*>(out);
}

Maths::Quat4f rotation(const Vec3& axis, float angle) {
  Maths::Quat4f q;
  q.setRotation(axis, angle);
  return q;
}

}  // namespace

// Splits an orientation into the three angles that the pitch, yaw and roll groups hold separately,
// in that order. Away from the poles, a direction of (1, 0, 0) gives pitch 0 and yaw atan2(1, 0),
// a quarter turn.
RigAngles splitOrientation(const Maths::Quat4f& orientation) {
  const Maths::Matrix3f m(orientation);
  const Vec3& s = m.xvec3();
  const Vec3& u = m.yvec3();
  const Vec3& d = m.zvec3();
  // A pitch of +pi/2 looks straight down and -pi/2 straight up. There the direction has no yaw left and the
  // side row gives it, its sign following the pitch's.
  const float pitch = std::asin(-d.y);
  // Either value is negative when the pitch is within 0.001 of a pole, that is beyond about 1.5698
  // or -1.5698. Yaw and roll then turn about the same line, so the whole turn is given to yaw and
  // roll is set to 0.
  const float nearDown = kHalfPi - pitch - kStraightTolerance;
  const float nearUp = pitch + kHalfPi - kStraightTolerance;
  if (nearDown < 0.0f) return {pitch, -std::atan2(-u.x, s.x), 0.0f};
  if (nearUp < 0.0f) return {pitch, std::atan2(-u.x, s.x), 0.0f};
  return {pitch, std::atan2(d.x, d.z), std::atan2(s.y, u.y)};
}

// Each group is created with the one before it as parent. C++ initialises members in the order of
// their declaration, not of this list, so the class must declare rootGroup_, yawGroup_,
// pitchGroup_, rollGroup_ and rigCamera_ in that order.
NavigatorImpl::NavigatorImpl()
    : rootGroup_(J::Group::create(nullptr)),
      yawGroup_(J::Group::create(nullptr, rootGroup_)),
      pitchGroup_(J::Group::create(nullptr, yawGroup_)),
      rollGroup_(J::Group::create(nullptr, pitchGroup_)),
      rigCamera_(J::Camera::create(nullptr, rollGroup_)),
      light_(J::Light::create(nullptr)),
      scope_(J::Scope::create(rollGroup_, 2)) {
  light_.setRadius(50.0f);
  setViewMode(kWide);
  // Registered last, when the rig is complete, because onTick uses all of it.
  J::Application::app().addListener(this);
}

// The application must not keep a pointer to a destroyed listener.
NavigatorImpl::~NavigatorImpl() { J::Application::app().removeListener(this); }

// Creates the layers on first use. The result is still invalid when the application has no valid
// screen yet, and a later call tries again.
J::CameraLayer NavigatorImpl::cameraLayer() {
  if (!cameraLayer_.valid()) createLayers();
  return cameraLayer_;
}

// Remembers the camera and moves the rig to its pose in its zone. An invalid camera clears the
// remembered one and leaves the rig where it is.
Com::Result NavigatorImpl::setCamera(const J::Camera& camera) {
  authoredCamera_ = camera;
  if (!camera.valid()) return Com::kOk;
  const J::Group group = camera.group();
  const J::Zone zone = group.zone();
  if (group.valid() && zone.valid()) {
    placeAt(zone, group.position(zone.root()), group.orientation(zone.root()));
  }
  // Normal and wide view keep their own window and clips; only the two camera views take over
  // those of the authored camera.
  if (viewMode_ == kCameraView || viewMode_ == kCameraPath) {
    rigCamera_.setFrustumScreen(scaled(camera.frustumScreen(), aspectFactor_));
    rigCamera_.setFrontClip(camera.frontClip());
    rigCamera_.setFarClip(camera.farClip());
    // In camera path view the rig camera hangs on the authored camera's own group, so it follows
    // whatever moves that group, and the axes no longer steer it.
    if (viewMode_ == kCameraPath) rigCamera_.setGroup(group);
  }
  return Com::kOk;
}

Com::Result NavigatorImpl::setSpeed(float speed) {
  speed_ = speed;
  return Com::kOk;
}

Com::Result NavigatorImpl::setTurnRate(float rate) {
  turnRate_ = rate;
  return Com::kOk;
}

// Applies layer size, window, clips and parent for a view. It is also called again for the current
// mode when the aspect changes, so it must stay repeatable.
Com::Result NavigatorImpl::setViewMode(unsigned int mode) {
  viewMode_ = mode;
  if (mode >= kViewModeCount) return static_cast<Com::Result>(kRefused);
  const bool wide = mode == kWide;
  // Wide view puts the aspect into the layer's height, normal view into the window below. For a
  // 16:9 screen the factor is about 1.334: the wide layer becomes about 731 high, centred at about
  // 146.6, while the normal half window grows from 0.101 to about 0.135.
  const float wideHeight = aspectFactor_ * kWideLayerHeight;
  if (cameraLayer_.valid()) {
    cameraLayer_.setExtent(wide ? Vec2(kLayerExtent.x, wideHeight) : kLayerExtent);
    cameraLayer_.setCentre(wide ? Vec2(0.0f, (kLayerExtent.y - wideHeight) * 0.5f) : Vec2(0.0f, 0.0f));
  }
  if (mode == kNormal || wide) {
    const float h = wide ? kWideHalfWindow : aspectFactor_ * kNormalHalfWindow;
    rigCamera_.setFrustumScreen(Maths::Box2<float>(-h, -h, h, h));
    rigCamera_.setFrontClip(frontClip_);
    rigCamera_.setFarClip(farClip_);
    // Brings the camera back to the rig after camera path view, which had attached it to another
    // group.
    if (wide) rigCamera_.setGroup(rollGroup_);
    return Com::kOk;
  }
  const J::Camera authored = J::Camera::cast(authoredCamera_);
  if (!authored.valid()) {
    // Without an authored camera the rig camera keeps its settings; the listeners are told and the
    // call still succeeds.
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) (*it)->onAuthoredCamera(false, 0);
    return Com::kOk;
  }
  rigCamera_.setFrustumScreen(scaled(authored.frustumScreen(), aspectFactor_));
  rigCamera_.setFrontClip(authored.frontClip());
  rigCamera_.setFarClip(authored.farClip());
  rigCamera_.setGroup(mode == kCameraPath ? authored.group() : rollGroup_);
  return Com::kOk;
}

// The light hangs on the root group, so it travels with the rig. Asking for the state it already
// has does nothing.
Com::Result NavigatorImpl::setCameraLight(bool on) {
  if (on && !lightInstance_.valid()) {
    lightInstance_ = J::Instance::create(nullptr, light_, rootGroup_);
  } else if (!on && lightInstance_.valid()) {
    lightInstance_.destroy();
    // The empty handle makes the next switch-on create a new instance.
    lightInstance_ = J::Instance();
  }
  return Com::kOk;
}

Com::Result NavigatorImpl::setStatsLayer(const J::StatsLayer& layer) {
  statsLayer_ = layer;
  return Com::kOk;
}

// Records where each camera stands now, which is the pose resetCamera returns to, so it should run
// before anything moves the cameras. Running it again overwrites the poses and starts both cycles
// from the beginning.
Com::Result NavigatorImpl::scanCameras() {
  cameras_ = J::ObjectIterator::create(J::Camera::classType());
  for (; cameras_.valid(); cameras_.next()) {
    const J::Object camera = cameras_.current();
    const J::Group group = J::Camera::cast(camera).group();
    startPoses_[camera] = CameraStart{group.zone(), group.position(), group.orientation()};
  }
  // The loop left the iterator past its end; without the reset, nextCamera and resetCamera would
  // find it invalid and refuse.
  cameras_.reset();
  zones_ = J::Database().zones();
  return Com::kOk;
}

// A key has one command; binding it again replaces the earlier one.
void NavigatorImpl::bindKey(unsigned int key, unsigned int command) { keyBindings_[key] = command; }

bool NavigatorImpl::unbindKey(unsigned int key) { return keyBindings_.erase(key) != 0; }

// Keys bound to the same command act as one control: the command starts with the first key held,
// and a second key only joins the list.
void NavigatorImpl::keyPressed(unsigned int key) {
  const auto binding = keyBindings_.find(key);
  if (binding == keyBindings_.end()) return;
  std::vector<unsigned int>& held = heldKeys_[binding->second];
  const bool first = held.empty();
  held.push_back(key);
  if (first) command(binding->second, true);
}

// The command ends when the last of its keys is let go. With keypad 6 and keypad right both held,
// releasing one keeps the strafe going.
void NavigatorImpl::keyReleased(unsigned int key) {
  const auto binding = keyBindings_.find(key);
  if (binding == keyBindings_.end()) return;
  const auto held = heldKeys_.find(binding->second);
  if (held == heldKeys_.end()) return;
  std::vector<unsigned int>& keys = held->second;
  const auto position = std::find(keys.begin(), keys.end(), key);
  if (position != keys.end()) keys.erase(position);
  if (!keys.empty()) return;
  // The code is copied because erasing the entry destroys the key that held->first refers to.
  const unsigned int code = held->first;
  heldKeys_.erase(held);
  command(code, false);
}

// Refuses a listener that is already present, so none is called twice for one event. The list
// holds plain pointers: a listener has to be removed before it is destroyed.
bool NavigatorImpl::addListener(NavigatorListener* listener) {
  if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return false;
  listeners_.push_back(listener);
  return true;
}

bool NavigatorImpl::removeListener(NavigatorListener* listener) {
  const auto position = std::find(listeners_.begin(), listeners_.end(), listener);
  if (position == listeners_.end()) return false;
  listeners_.erase(position);
  return true;
}

// Carries the command out first, so listeners see the new state along with the result, the latest
// added being called first. They must not add or remove listeners from the callback, as that
// changes the vector being walked.
unsigned int NavigatorImpl::command(unsigned int code, bool pressed) {
  const unsigned int result = carryOut(code, pressed);
  for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) (*it)->onCommand(code, pressed, result);
  return result;
}

// A release clears the axis only if it still holds that key's value. Press forward (1), then
// backward (-1), then release forward: the axis stays at -1 and the rig keeps moving back.
void NavigatorImpl::setAxis(float& axis, float value, bool pressed) {
  if (pressed) {
    axis = value;
  } else if (axis == value) {
    axis = 0.0f;
  }
}

// Movement commands need both press and release and are handled first; the rest act on the press
// alone, and their release returns 0.
unsigned int NavigatorImpl::carryOut(unsigned int code, bool pressed) {
  if (code >= kCommandCount) return kRefused;
  switch (code) {
    case kStrafeRight: case kStrafeLeft: setAxis(strafeAxis_, code == kStrafeRight ? 1.0f : -1.0f, pressed); return 0;
    case kUp: case kDown: setAxis(verticalAxis_, code == kUp ? 1.0f : -1.0f, pressed); return 0;
    case kForward: case kBackward: setAxis(forwardAxis_, code == kForward ? 1.0f : -1.0f, pressed); return 0;
    case kPitchUp: case kPitchDown: setAxis(pitchAxis_, code == kPitchUp ? 1.0f : -1.0f, pressed); return 0;
    case kYawLeft: case kYawRight: setAxis(yawAxis_, code == kYawLeft ? 1.0f : -1.0f, pressed); return 0;
    case kRollLeft: case kRollRight: setAxis(rollAxis_, code == kRollLeft ? 1.0f : -1.0f, pressed); return 0;
    default: break;
  }
  if (!pressed) return 0;
  switch (code) {
    case kLevelPitch: pitchGroup_.setOrientation(kIdentity); return 0;
    case kLevelRoll: rollGroup_.setOrientation(kIdentity); return 0;
    case kFaster: case kSlower:
      // The speed stops at zero, so repeated slowing cannot reverse the controls: 0.5 less 0.7
      // becomes 0, not -0.2.
      speed_ = std::max(speed_ + (code == kFaster ? kSpeedStep : -kSpeedStep), 0.0f);
      turnRate_ = std::max(turnRate_, 0.0f);
      return 0;
    case kAnimateTextures: return animateTextures();
    case kQuit: J::Application::app().shutdown(); return 0;
    case kToggleLight: setCameraLight(!cameraLight()); return 0;
    case kToggleStats:
      if (statsLayer_.valid()) statsLayer_.setVisible(!statsLayer_.visible());
      return 0;
    case kNextView:
      if (++viewCycle_ == kViewModeCount) viewCycle_ = 0;
      setViewMode(viewCycle_);
      return 0;
    case kNextFarClip:
      if (++farClipIndex_ == kFarClipCount) farClipIndex_ = 0;
      rigCamera_.setFarClip(kFarClips[farClipIndex_]);
      return 0;
    case kNextZone: return nextZone();
    case kNextCamera: return nextCamera();
    case kResetCamera: return resetCamera();
    case kPlayAnimations: return playAnimations();
    case kNextScreenSize: return nextScreenSize();
    default: return 0;
  }
}

// A shader is animated if an animation with the same name exists. Instances whose geometry is not
// a mesh are skipped, since only a mesh has triangles to read shaders from.
unsigned int NavigatorImpl::animateTextures() {
  for (J::ObjectIterator it = J::ObjectIterator::create(J::Instance::classType()); it.valid(); it.next()) {
    const J::Instance instance = J::Instance::cast(it.current());
    if (!instance.valid() || instance.geom().type() != J::Mesh::classType()) continue;
    std::vector<J::Shader> shaders;
    for (J::TriangleIterator triangle = J::Mesh::cast(instance.geom()).triangles(); triangle.valid(); triangle.next()) {
      const J::Shader shader = triangle.shader();
      // Many triangles share a shader; keeping each one once gives a single playback per instance
      // and shader.
      if (std::find(shaders.begin(), shaders.end(), shader) == shaders.end()) shaders.push_back(shader);
    }
    for (const J::Shader& shader : shaders) {
      const J::Animation animation = J::Animation::find(shader.name());
      if (!animation.valid()) continue;
      J::Texture texture = J::Texture::cast(shader.diffuseMap());
      // Each pair of instance and shader gets a playback of its own, started at once over the
      // animation's full range.
      J::Playback playback = J::Playback::create();
      if (playback.valid()) {
        texture.setPlayback(instance, shader, playback);
        playback.playAnimation(J::Playback::kPlayNow, animation, 1.0f, 0.0f, animation.startTime(),
                               animation.endTime());
      }
      for (auto l = listeners_.rbegin(); l != listeners_.rend(); ++l) {
        (*l)->onTextureAnimated(texture, instance, shader, animation);
      }
    }
  }
  return 0;
}

// Starts every registered animation on its own target over its full range. Refused when there is
// no animation manager; an entry that is not a valid animation is passed over.
unsigned int NavigatorImpl::playAnimations() {
  AnimationManager* animations = component<AnimationManager>();
  if (!animations) return kRefused;
  for (unsigned int i = 0; i < animations->count(); ++i) {
    J::Object animation, target;
    animations->get(i, animation, target);
    const J::Animation played = J::Animation::cast(animation);
    if (played.valid()) animations->play(target, played, 1.0f, played.startTime(), played.endTime());
  }
  // Returns the reference that component() handed over.
  animations->release();
  return 0;
}

// The index goes round the sizes, also when some were removed meanwhile; with none, nothing changes.
unsigned int NavigatorImpl::nextScreenSize() {
  ScreenManager* screens = component<ScreenManager>();
  if (!screens) return kRefused;
  const unsigned int count = screens->count();
  // With three sizes, index 2 steps to 3 and wraps to 0. With none it also becomes 0, and the
  // count test below then keeps size() from being called.
  if (++screenSizeIndex_ >= count) screenSizeIndex_ = 0;
  J::Screen screen = J::Application::app().screen();
  if (screenSizeIndex_ < count && screen.valid()) screen.setPhysicalExtent(screens->size(screenSizeIndex_));
  screens->release();
  return 0;
}

// Steps before using, so after scanCameras the first call goes to the second zone, and past the
// last it returns to the first. The rig is placed at the centre of the zone's box, facing along
// the unturned axes.
unsigned int NavigatorImpl::nextZone() {
  if (!zones_.valid()) return 0;
  zones_.next();
  if (!zones_.valid()) zones_.reset();
  const J::Zone zone = J::Zone::cast(zones_.current());
  if (zones_.valid() && zone.valid()) {
    placeAt(zone, zone.box().centre(), kIdentity);
    // After a jump no authored camera is set, so a camera view chosen next reports that none was
    // found.
    authoredCamera_ = J::Object();
  }
  return 0;
}

// Steps before using, as nextZone does: with cameras A, B and C the calls give B, C, A. A single
// camera wraps back to itself, and with none the command is refused.
unsigned int NavigatorImpl::nextCamera() {
  if (cameras_.valid()) {
    cameras_.next();
    if (!cameras_.valid()) cameras_.reset();
  }
  if (!cameras_.valid()) return kRefused;
  setCamera(J::Camera::cast(cameras_.current()));
  return 0;
}

// Puts the current camera's group back to the pose recorded by scanCameras, directly below the
// root of its recorded zone. It does not touch the rig's own groups, and refuses when there is no
// current camera or no recorded pose.
unsigned int NavigatorImpl::resetCamera() {
  if (!cameras_.valid()) return kRefused;
  const J::Object camera = cameras_.current();
  const auto start = startPoses_.find(camera);
  if (start == startPoses_.end()) return kRefused;
  J::Group group = J::Camera::cast(camera).group();
  group.setParent(J::Group());
  group.setPosition(start->second.position);
  group.setOrientation(start->second.orientation);
  group.setParent(J::Zone::cast(start->second.zone).root());
  return 0;
}

// Position goes to the root group and each angle to its own group, so later moves and turns start
// from clean values. An invalid zone leaves the parent and position alone but still sets the
// orientation.
Com::Result NavigatorImpl::placeAt(const J::Zone& zone, const Vec3& position, const Maths::Quat4f& orientation) {
  const RigAngles angles = splitOrientation(orientation);
  if (zone.valid()) {
    rootGroup_.setParent(zone.root());
    rootGroup_.setPosition(position);
  }
  rootGroup_.setOrientation(kIdentity);
  // The inner groups must have no offset; otherwise turning one would swing the camera around a
  // point instead of turning it on the spot.
  for (J::Group* group : {&yawGroup_, &pitchGroup_, &rollGroup_}) group->setPosition(Vec3(0.0f, 0.0f, 0.0f));
  yawGroup_.setOrientation(rotation(Vec3(0.0f, 1.0f, 0.0f), angles.yaw));
  pitchGroup_.setOrientation(rotation(Vec3(1.0f, 0.0f, 0.0f), angles.pitch));
  rollGroup_.setOrientation(rotation(Vec3(0.0f, 0.0f, 1.0f), angles.roll));
  return Com::kOk;
}

// Tries the camera named "camera", then the first one in the database, then makes a new one at the
// centre of the first zone. Without a zone the result is invalid, so callers have to check it.
J::Camera NavigatorImpl::defaultCamera() {
  const J::Camera named = J::Camera::find("camera");
  if (named.valid()) return named;
  const J::ObjectIterator cameras = J::ObjectIterator::create(J::Camera::classType());
  if (cameras.valid()) return J::Camera::cast(cameras.current());
  const J::ObjectIterator zones = J::ObjectIterator::create(J::Zone::classType());
  const J::Zone zone = zones.valid() ? J::Zone::cast(zones.current()) : J::Zone();
  if (!zone.valid()) return J::Camera();
  J::Group group = J::Group::create(nullptr, zone.root());
  group.setPosition(zone.box().centre());
  group.setOrientation(kIdentity);
  return J::Camera::create(nullptr, group);
}

void NavigatorImpl::createLayers() {
  const J::Screen screen = J::Application::app().screen();
  if (!screen.valid()) return;
  const Vec2 extent = screen.virtualExtent();
  cameraLayer_ = J::CameraLayer::create(screen, rigCamera_, Vec2(0.0f, 250.0f), Vec2(1280.0f, 524.0f),
                                        Vec2(0.0f, 0.0f));
  // The scene stays hidden until showLoading finds the preload finished.
  cameraLayer_.setVisible(false);
  loadingText_ = J::TextLayer::create(screen, "Loading", J::Font::find("ARIAL"),
                                      static_cast<unsigned int>(extent.y) / 20, 0.0f, 2,
                                      Vec2(extent.x * 0.5f, extent.y * 0.5f), Vec2(0.5f, 0.5f), 0xFFFFFFFFu, false);
}

// A valid loadingText_ means that loading is still going on. The first tick creates the layers,
// later ones update the dots, and when nothing remains the text is destroyed and the scene shown.
// After that each call returns at the first test.
void NavigatorImpl::showLoading() {
  if (!loadingText_.valid()) {
    if (!cameraLayer_.valid()) createLayers();
    return;
  }
  unsigned int remaining = 0;
  const unsigned int result = J::Application::app().preloadScope(remaining, 0);
  // A refused preload counts as finished, so the viewer does not stay on the loading text for
  // ever.
  if ((result & kRefused) == 0 && remaining != 0) {
    loadingText_.setText(("Loading" + std::string(std::min(remaining, kMostLoadingDots), '.')).c_str());
    return;
  }
  loadingText_.destroy();
  loadingText_ = J::TextLayer();
  cameraLayer_.setVisible(true);
}

// setViewMode works the factor into the layer or the window, so a changed screen shape has to
// apply the current mode again. The exact comparison works because an unchanged aspect yields the
// same float each time.
void NavigatorImpl::followAspect() {
  const J::Screen screen = J::Application::app().screen();
  if (!screen.valid()) return;
  const float aspect = screen.physicalAspect().x * kAspectScale;
  if (aspect == aspectFactor_) return;
  aspectFactor_ = aspect;
  setViewMode(viewMode_);
}

void NavigatorImpl::onTick(double time) {
  showLoading();
  followAspect();
  const float dt = static_cast<float>(time - lastTickTime_);
  // Forward motion needs a direction in the frame of the zone's root; without a zone it is left
  // out, while the other axes still work.
  const J::Zone zone = rigCamera_.group().zone();
  // The direction comes from the yaw group, so pitch and roll do not count: looking down while
  // moving forward does not lower the rig.
  if (forwardAxis_ != 0.0f && zone.valid()) moveRig(yawGroup_.orientation(zone.root()).direction(), dt * forwardAxis_);
  if (strafeAxis_ != 0.0f) {
    const Maths::Quat4f yaw = yawGroup_.orientation();
    const Vec3 u = yaw.up();
    const Vec3 d = yaw.direction();
    // The cross product of up and direction points to the side: up (0, 1, 0) and direction (0, 0,
    // 1) give (1, 0, 0), so a positive strafe axis moves along x.
    moveRig(Vec3(u.y * d.z - u.z * d.y, u.z * d.x - u.x * d.z, u.x * d.y - u.y * d.x), dt * strafeAxis_);
  }
  if (verticalAxis_ != 0.0f) moveRig(rootGroup_.orientation().up(), dt * verticalAxis_);
  if (pitchAxis_ != 0.0f) turnGroup(pitchGroup_, Vec3(1.0f, 0.0f, 0.0f), dt * pitchAxis_);
  if (yawAxis_ != 0.0f) turnGroup(yawGroup_, Vec3(0.0f, 1.0f, 0.0f), dt * yawAxis_);
  if (rollAxis_ != 0.0f) turnGroup(rollGroup_, Vec3(0.0f, 0.0f, 1.0f), dt * rollAxis_);
  // Stored on each tick, also when no axis is set, so a key pressed after a pause does not move
  // the rig by the whole pause.
  lastTickTime_ = time;
}

// Only the root group moves. With a unit vector, 0.02 of elapsed time and a speed of 5, the step
// is 0.1.
void NavigatorImpl::moveRig(const Vec3& vector, float amount) {
  const float s = amount * speed_;
  rootGroup_.setPosition(rootGroup_.position() + vector * s);
}

// Turns relative to the group's present orientation, by turnRate_ radians per unit of time. Each
// group turns about its one axis only, so yaw, pitch and roll stay separate.
void NavigatorImpl::turnGroup(J::Group& group, const Vec3& axis, float angle) {
  Maths::Quat4f o = group.orientation();
  o.mult(rotation(axis, angle * turnRate_));
  group.setOrientation(o);
}

}  // namespace JServerHelpers
