// The navigator's component object: the rig of four nested groups (position, yaw, pitch, roll) carrying
// the camera that its camera layer shows, the light that can follow the rig, the scope that keeps the zones
// around it loaded, the key bindings with the keys held, and the start poses of the cameras it cycles.
#pragma once

#include <map>
#include <vector>

#include "jcom/com_object.h"
#include "jserver/light.h"
#include "jserver/listeners.h"
#include "jserver/object_iterator.h"
#include "jserver/scope.h"
#include "jserver/text_layer.h"
#include "jview/navigator.h"

namespace JServerHelpers {

// Where a camera's group stood when the cameras were scanned.
struct CameraStart {
  J::Object zone;
  Maths::Vec3<float> position;
  Maths::Quat4f orientation;
};

// Pitch, yaw and roll (radians) of a rotation: pitch about x, then yaw about y, roll about z.
struct RigAngles {
  float pitch;
  float yaw;
  float roll;
};
RigAngles splitOrientation(const Maths::Quat4f& orientation);

// Engine handles in the order of their objects.
struct HandleOrder {
  bool operator()(const J::Object& a, const J::Object& b) const { return !(b <= a); }
};

class NavigatorImpl : public Com::ComObject<Navigator>, public J::ApplicationListener {
 public:
  // Builds the rig in the database opened for writing and listens to the application's ticks.
  NavigatorImpl();
  ~NavigatorImpl() override;

  J::CameraLayer cameraLayer() override;
  J::Object authoredCamera() override { return authoredCamera_; }
  float speed() override { return speed_; }
  float turnRate() override { return turnRate_; }
  unsigned int viewMode() override { return viewMode_; }
  bool cameraLight() override { return lightInstance_.valid(); }
  J::StatsLayer statsLayer() override { return statsLayer_; }
  J::Object light() override { return light_; }
  Com::Result setCamera(const J::Camera& camera) override;
  Com::Result setSpeed(float speed) override;
  Com::Result setTurnRate(float rate) override;
  Com::Result setViewMode(unsigned int mode) override;
  Com::Result setCameraLight(bool on) override;
  Com::Result setStatsLayer(const J::StatsLayer& layer) override;
  Com::Result scanCameras() override;
  void bindKey(unsigned int key, unsigned int command) override;
  bool unbindKey(unsigned int key) override;
  void keyPressed(unsigned int key) override;
  void keyReleased(unsigned int key) override;
  bool addListener(NavigatorListener* listener) override;
  bool removeListener(NavigatorListener* listener) override;
  unsigned int command(unsigned int command, bool pressed) override;
  Com::Result placeAt(const J::Zone& zone, const Maths::Vec3<float>& position,
                      const Maths::Quat4f& orientation) override;
  J::Camera defaultCamera() override;

  void onTick(double time) override;

  // The rig, for the program and its tests.
  J::Group rootGroup() const { return rootGroup_; }
  J::Group yawGroup() const { return yawGroup_; }
  J::Group pitchGroup() const { return pitchGroup_; }
  J::Group rollGroup() const { return rollGroup_; }
  J::Camera rigCamera() const { return rigCamera_; }
  float aspectFactor() const { return aspectFactor_; }
  J::TextLayer loadingTextLayer() const { return loadingText_; }

 private:
  unsigned int carryOut(unsigned int command, bool pressed);
  void setAxis(float& axis, float value, bool pressed);
  unsigned int animateTextures();
  unsigned int playAnimations();
  unsigned int nextScreenSize();
  unsigned int nextZone();
  unsigned int nextCamera();
  unsigned int resetCamera();
  void createLayers();
  void showLoading();
  void followAspect();
  void moveRig(const Maths::Vec3<float>& vector, float amount);
  void turnGroup(J::Group& group, const Maths::Vec3<float>& axis, float angle);

  std::map<unsigned int, unsigned int> keyBindings_;
  std::map<unsigned int, std::vector<unsigned int>> heldKeys_;
  std::vector<NavigatorListener*> listeners_;
  J::Group rootGroup_;
  J::Group yawGroup_;
  J::Group pitchGroup_;
  J::Group rollGroup_;
  J::Camera rigCamera_;
  unsigned int viewCycle_ = 0;
  unsigned int farClipIndex_ = 0;
  unsigned int screenSizeIndex_ = ~0u;
  unsigned int viewMode_ = 3;
  float strafeAxis_ = 0.0f, verticalAxis_ = 0.0f, forwardAxis_ = 0.0f;
  float pitchAxis_ = 0.0f, yawAxis_ = 0.0f, rollAxis_ = 0.0f;
  float speed_ = 3.0f;
  float turnRate_ = 1.0f;
  double lastTickTime_ = 0.0;
  J::TextLayer loadingText_;
  J::CameraLayer cameraLayer_;
  J::Light light_;
  J::Instance lightInstance_;
  J::StatsLayer statsLayer_;
  J::Object authoredCamera_;
  J::Scope scope_;
  float frontClip_ = 0.2f;
  float farClip_ = 100.0f;
  float aspectFactor_ = 1.0f;
  J::ObjectIterator cameras_;
  std::map<J::Object, CameraStart, HandleOrder> startPoses_;
  J::ObjectIterator zones_;
};

}  // namespace JServerHelpers
