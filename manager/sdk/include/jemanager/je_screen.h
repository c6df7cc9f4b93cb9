// The editor's wrappers of the engine screen and its layers. Each layer keeps a list of pointer listeners and
// one of key listeners and turns the engine's input callbacks into editor events; the one screen routes the
// pointer to the layer under it and posts the pointer events once a tick.
#pragma once

#include "jemanager/export.h"
#include "jemanager/listener_list.h"
#include "jemanager/rc_handle.h"
#include "jmaths/vec.h"
#include "jmaths/color.h"
#include "jserver/camera_layer.h"
#include "jserver/image_layer.h"
#include "jserver/listeners.h"
#include "jserver/screen.h"

namespace Draw {
struct WindowInfo;
}

namespace JEditor {

class JeScreenImpl;
class JeLayer;
class JeCameraLayer;
class KeyListener;
class PointerListener;
class PointerEvent;
class KeyEvent;

class JEMANAGER_API JeScreen : public RcObject, public J::Screen {
 public:
  // Makes the engine screen with the arguments after the handle (J::Screen::create fills the window record)
  // and puts its wrapper, the editor's current screen, into `handle`. When the engine screen cannot be made
  // the user is told, and the wrapper holds an invalid engine screen: callers test `valid()`.
  static void create(RcHandle<JeScreen>& handle, Draw::WindowInfo* window, const char* osDriver,
                     const char* displayDriver, const Maths::Vec2<float>& size, const Maths::Vec2<float>& virtualSize,
                     unsigned int depth);
  // The current screen, or null when there is none.
  static JeScreen* instance() { return theScreen_; }

  // One pointer report: the layer under the pointer (null for none), the new positions, the buttons that
  // went down and up, the wheel turn; each pointer may be null.
  void updatePointerState(JeLayer* layer, const Maths::Vec2<float>* layerPos, const Maths::Vec2<float>* screenPos,
                          unsigned int down, unsigned int up, const float* wheel);
  Maths::Vec2<float> getPixelViewAngle();
  void getPixelViewAngle(Maths::Vec2<float>& angle) { angle = getPixelViewAngle(); }
  void hideGUICursor(unsigned int) {}
  void showGUICursor() {}

 protected:
  explicit JeScreen(const J::Screen& screen);
  ~JeScreen() override;
  const J::Screen& jscreen() const { return *this; }
  JeScreenImpl* impl();

 private:
  static JeScreen* theScreen_;
};

class JEMANAGER_API JeLayer : public RcObject, public J::Layer, public J::MouseListener, public J::KeyboardListener {
 public:
  ~JeLayer() override;

  static JeScreen* screen() { return JeScreen::instance(); }
  bool pointInside(const Maths::Vec2<float>&) const { return false; }
  void addPointerListener(PointerListener& listener);
  int removePointerListener(PointerListener& listener);
  void addKeyListener(KeyListener& listener);
  int removeKeyListener(KeyListener& listener);
  int postPointerEvent(PointerEvent& event);
  int postKeyEvent(KeyEvent& event);
  // The ray under a layer position: a start and a second point on it.
  virtual void getPointerRay(const Maths::Vec2<float>& layerPos, Maths::Vec3<float>& start,
                             Maths::Vec3<float>& through);
  // The editor layer that wraps the engine layer, or null.
  static JeLayer* cast(const J::Layer& layer);

  unsigned int onButtonPress(const J::Layer& layer, const Maths::Vec2<float>& layerPos,
                             const Maths::Vec2<float>& screenPos, unsigned int buttons) override;
  unsigned int onButtonRelease(const J::Layer& layer, const Maths::Vec2<float>& layerPos,
                               const Maths::Vec2<float>& screenPos, unsigned int buttons) override;
  unsigned int onPosition(const J::Layer& layer, const Maths::Vec2<float>& layerPos,
                          const Maths::Vec2<float>& screenPos) override;
  unsigned int onMove(const J::Layer& layer, const Maths::Vec2<float>& position) override;
  unsigned int onWheel(const J::Layer& layer, float amount) override;
  unsigned int onMouseFocus(const J::Layer& layer, bool gained) override;
  unsigned int onKeyPress(const J::Layer& layer, unsigned int key) override;
  unsigned int onKeyRelease(const J::Layer& layer, unsigned int key) override;
  unsigned int onKeyFocus(const J::Layer& layer, bool gained) override;
  unsigned int onKeyValue(const J::Layer& layer, char character) override;

 protected:
  JeLayer();
  const J::Layer& layer() const { return *this; }
  void setJLayer(const J::Layer& layer);

 private:
  void report(const Maths::Vec2<float>* layerPos, const Maths::Vec2<float>* screenPos, unsigned int down,
              unsigned int up, const float* wheel);
  void postKey(unsigned short code, unsigned int value);
  // Takes the engine layer's entry out of the map of wrapped layers.
  void forgetJLayer();

  ListenerListBase keyListeners_;
  ListenerListBase pointerListeners_;
};

class JEMANAGER_API JeCameraLayer : public JeLayer {
 public:
  static void create(RcHandle<JeCameraLayer>& handle, const J::Screen& screen, const J::Camera& camera,
                     const Maths::Vec2<float>& centre, const Maths::Vec2<float>& extent,
                     const Maths::Vec2<float>& unused);
  // The layer as a camera layer; null for any other kind.
  static JeCameraLayer* cast(JeLayer* layer);

  unsigned int setCamera(const J::Camera& camera);
  J::Camera camera() const;
  bool pick(const Maths::Vec2<float>& layerPos, J::RayInfo* info) const;
  Maths::Vec3<float> dragPointInPlane(const Maths::Vec2<float>& layerPos, const Maths::Vec3<float>& planePoint,
                                      const Maths::Vec3<float>& planeNormal) const;
  // The ray from the camera's world position through the world point of the layer position.
  void getPointerRay(const Maths::Vec2<float>& layerPos, Maths::Vec3<float>& start,
                     Maths::Vec3<float>& through) override;
  // The angles, in radians, between the midpoints of the layer's opposite edges as the camera sees them:
  // across (left and right edges) and up (bottom and top); 0 without a camera.
  void getAngleOfView(Maths::Vec2<float>& angle) const;

 protected:
  JeCameraLayer() = default;
  J::CameraLayer layer() const { return J::CameraLayer::cast(JeLayer::layer()); }

 private:
  Maths::Vec3<float> cameraPosition() const;
};

class JEMANAGER_API JeImageLayer : public JeLayer {
 public:
  static void create(RcHandle<JeImageLayer>& handle, const J::Screen& screen, const J::Shader& shader,
                     const Maths::Vec2<float>& centre, const Maths::Vec2<float>& extent,
                     const Maths::Vec2<float>& unused, const Maths::Color4b& colour, bool unusedFlag);

  unsigned int setImageCoordinate(unsigned int corner, const Maths::Vec2<float>& coordinate);

 protected:
  JeImageLayer() = default;
  J::ImageLayer layer() const { return J::ImageLayer::cast(JeLayer::layer()); }
};

using HJeScreen = RcHandle<JeScreen>;
using HJeCameraLayer = RcHandle<JeCameraLayer>;
using HJeImageLayer = RcHandle<JeImageLayer>;

}  // namespace JEditor
