// The navigator: a component that flies a camera through the scene. It turns held keys into motion, moves
// and turns its rig of groups every tick, switches views and cameras, and tells its listeners after every
// command it carries out.
#pragma once

#include "jcom/unknown.h"
#include "jmaths/quat4f.h"
#include "jmaths/vec.h"
#include "jserver/camera.h"
#include "jserver/camera_layer.h"
#include "jserver/stats_layer.h"
#include "jserver/zone.h"

namespace J {
class Animation;
class Shader;
class Texture;
}  // namespace J

namespace JServerHelpers {

// What the navigator tells the program. Results are not read.
class NavigatorListener : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x33A91FA8, 0x6B6B, 0x41BE, {0xB9, 0x65, 0xFD, 0x64, 0xBA, 0x99, 0xB3, 0xF5}};

  // After every command, with its code, whether the key went down, and its result.
  virtual Com::Result onCommand(unsigned int command, bool pressed, unsigned int result) = 0;
  // A view mode needs the authored camera and none is set: false and 0.
  virtual Com::Result onAuthoredCamera(bool found, unsigned int code) = 0;
  // A texture that the texture-animation command started.
  virtual Com::Result onTextureAnimated(const J::Texture& texture, const J::Instance& instance,
                                        const J::Shader& shader, const J::Animation& animation) = 0;
};

class Navigator : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0xECF557A4, 0x7ECB, 0x4314, {0x94, 0x89, 0x38, 0x7D, 0xBD, 0xA2, 0xF1, 0x8F}};
  static constexpr Com::UUID clsid{0xA1BA2A16, 0xFCB1, 0x41DD, {0xA6, 0x43, 0xF6, 0x1B, 0x42, 0x2E, 0x9D, 0xE6}};

  // The command codes.
  enum Command : unsigned int {
    kStrafeRight, kStrafeLeft, kUp, kDown, kForward, kBackward, kPitchUp, kPitchDown, kYawLeft, kYawRight,
    kRollLeft, kRollRight, kLevelPitch, kNothing, kLevelRoll, kFaster, kSlower, kAnimateTextures,
    kPlayAnimations, kQuit, kToggleLight, kToggleStats, kNextView, kNextFarClip, kNextZone, kNextCamera,
    kNextScreenSize, kResetCamera, kCommandCount
  };
  static constexpr unsigned int kRefused = 0x80000000u;

  // The layer that shows the rig camera, made on first request once the application has a screen.
  virtual J::CameraLayer cameraLayer() = 0;
  virtual J::Object authoredCamera() = 0;
  virtual float speed() = 0;
  virtual float turnRate() = 0;
  virtual unsigned int viewMode() = 0;
  virtual bool cameraLight() = 0;
  virtual J::StatsLayer statsLayer() = 0;
  virtual J::Object light() = 0;
  // Takes over the camera's pose (and, in the camera views, its frustum and clips).
  virtual Com::Result setCamera(const J::Camera& camera) = 0;
  virtual Com::Result setSpeed(float speed) = 0;
  virtual Com::Result setTurnRate(float rate) = 0;
  // 0 normal, 1 camera, 2 camera path, 3 wide; kRefused above 3.
  virtual Com::Result setViewMode(unsigned int mode) = 0;
  virtual Com::Result setCameraLight(bool on) = 0;
  virtual Com::Result setStatsLayer(const J::StatsLayer& layer) = 0;
  // Records the start pose of every camera of the open databases, for cycling and reset.
  virtual Com::Result scanCameras() = 0;
  // A key starts its command with the first of the command's keys going down and ends it with the last
  // coming up; an unbound key does nothing.
  virtual void bindKey(unsigned int key, unsigned int command) = 0;
  virtual bool unbindKey(unsigned int key) = 0;
  virtual void keyPressed(unsigned int key) = 0;
  virtual void keyReleased(unsigned int key) = 0;
  // Listeners are the caller's, held without references and told the last added first.
  virtual bool addListener(NavigatorListener* listener) = 0;
  virtual bool removeListener(NavigatorListener* listener) = 0;
  // Carries out the command and tells the listeners; kRefused for an unknown code, and for the commands of
  // the animation and screen managers while their classes are not registered.
  virtual unsigned int command(unsigned int command, bool pressed) = 0;
  // Puts the rig into the zone at the position, its yaw, pitch and roll taken from the orientation.
  virtual Com::Result placeAt(const J::Zone& zone, const Maths::Vec3<float>& position,
                              const Maths::Quat4f& orientation) = 0;
  // The camera named "camera", else the first camera, else a new one in the middle of the first zone.
  virtual J::Camera defaultCamera() = 0;
};

}  // namespace JServerHelpers
