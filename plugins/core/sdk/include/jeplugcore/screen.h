// The screen tool under the tool key "vesk/core/screen": the editor's one 3-D window with its aspect, size,
// full-screen and background controls. Plug-ins find it through the plug-in manager and cast the tool to this
// face to add input listeners and layer sets, read the engine screen and camera layer, and set the camera and
// cursor. Before the window exists the operations that pass to the view do nothing or return empty.
#pragma once

#include <QtCore/QObject>

#include "jemanager/je_screen.h"
#include "jemanager/tool.h"
#include "jeplugcore/export.h"
#include "jserver/camera.h"
#include "jserver/screen.h"

class QCursor;

namespace JEditor {

class KeyListener;
class LayerSet;
class PointerListener;
class ScreenWidget;

class JEPLUGCORE_API Screen : public QObject, public Tool {
  Q_OBJECT

 public:
  static constexpr const char kToolKey[] = "vesk/core/screen";

  Screen() = default;
  ~Screen() override = default;

  // Width over height of the view, or the locked ratio; 1 without a view.
  virtual float aspectRatio() = 0;
  // True while one of the 2.35:1, 1.33:1 and custom aspect actions is on.
  virtual bool aspectLocked() = 0;
  // The window; null before the main window exists.
  virtual ScreenWidget* widget() = 0;
  virtual J::Screen screen() = 0;
  virtual HJeCameraLayer cameraLayer() = 0;
  // The camera the camera layer shows; empty when none.
  virtual J::Camera camera() = 0;
  // Builds the tool bar and the "Screen" menu once.
  virtual void createToolbar(bool fullscreenEnabled) = 0;
  virtual void addKeyListener(KeyListener& listener) = 0;
  virtual bool removeKeyListener(KeyListener& listener) = 0;
  virtual void addPointerListener(PointerListener& listener) = 0;
  virtual bool removePointerListener(PointerListener& listener) = 0;
  // Adds a layer set and makes it the active one.
  virtual void addLayerSet(LayerSet* set) = 0;
  virtual bool removeLayerSet(LayerSet* set) = 0;
  // Makes a listed set active; -1 when it is not listed.
  virtual int activateLayerSet(LayerSet* set) = 0;
  virtual LayerSet* activeLayerSet() = 0;
  // Loads the scene around the scope before it is shown.
  virtual void preloadScene() = 0;

 public slots:
  // Locks the view to a custom ratio.
  virtual void setAspectRatio(float ratio) = 0;
  virtual void unlockAspectRatio() = 0;
  // Resizes the window so that the view is width by height pixels.
  virtual void setSize(unsigned int width, unsigned int height) = 0;
  // Finds the camera by name and shows it.
  virtual void setCamera(const char* name) = 0;
  virtual void setCamera(const J::Camera& camera) = 0;
  // Switches full screen through the tool bar's action; nothing while that action is disabled.
  virtual void setFullscreenToggle(bool on) = 0;
  // False without a tool bar or while its full-screen action is disabled.
  virtual bool fullscreenToggle() = 0;
  // Back to the state of an empty project.
  virtual void clear() = 0;
  // The cursor shown over the camera layer.
  virtual void setCursor(const QCursor& cursor) = 0;

 signals:
  void aspectRatioChanged(float ratio);
  void aspectRatioUnlocked();
  void sizeChanged(unsigned int width, unsigned int height);
  void screenResized(unsigned int width, unsigned int height);
  void fullscreenRequested(bool on);
  void focusChanged(bool focused);
  void cameraLayerChanged(const HJeCameraLayer& layer);
  void screenCreated();
  void destroyingScreen();
};

}  // namespace JEditor
