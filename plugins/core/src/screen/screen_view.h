// The widget the engine draws into: it makes the engine screen, ticks the engine from the event loop, turns
// the toolkit's keys and mouse into editor key events and engine pointer updates, shows a camera through a
// camera layer, stacks the tools' layer sets, and gathers the run-time statistics for the status bar.
// Under the xcb platform the engine draws into the view's own X window; elsewhere (offscreen) the engine draws
// headless and the view paints the last frame.
#pragma once

#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

#include "jemanager/event_listener.h"
#include "jemanager/je_screen.h"
#include "jemanager/listener_list.h"
#include "jserver/listeners.h"
#include "prefs/screen_app_pref.h"

class QTimer;

namespace JEditor {

class CameraLayerSet;
class LayerSet;
class ScreenWidget;

class ScreenView : public QWidget, public PointerListener, public J::ApplicationListener {
  Q_OBJECT

 public:
  ScreenView(ScreenWidget* window, QWidget* parent, const char* name);
  ~ScreenView() override;

  float aspectRatio() const { return aspectRatio_; }
  bool aspectLocked() const { return aspectLocked_; }
  J::Screen screen() const;
  HJeCameraLayer cameraLayer() const;
  J::Camera camera() const;
  bool timersRunning() const;
  int renderInterval() const;

  void addKeyListener(KeyListener& listener) { keyListeners_.addListener(listener); }
  bool removeKeyListener(KeyListener& listener) { return keyListeners_.removeListener(listener); }
  void addPointerListener(PointerListener& listener) { pointerListeners_.addListener(listener); }
  bool removePointerListener(PointerListener& listener) { return pointerListeners_.removeListener(listener); }

  void addLayerSet(LayerSet* set);
  // 0 for an empty list, the list's size for a null set, -1 for a set not listed; otherwise the set's place
  // before it moved to the front.
  int activateLayerSet(LayerSet* set);
  bool removeLayerSet(LayerSet* set);
  LayerSet* activeLayerSet() const { return layerSets_.empty() ? nullptr : layerSets_.front(); }

  void preloadScene();
  // A ratio that is 0, negative or not finite is refused with a log line; the view stays as it was.
  void lockAspectRatio(float ratio);
  void unlockAspectRatio();
  void setCamera(const J::Camera& camera);
  void setCamera(const QString& name);
  void setCursor(const QCursor& cursor);

  // The window's frame is being dragged: resizes wait for the release.
  void setDeferringResize(bool deferring);
  bool deferringResize() const { return deferring_; }
  // The statistics text as the status bar shows it.
  QString statisticsText() const;

  int onEvent(PointerEvent& event) override;
  void onTick(double time) override;
  QPaintEngine* paintEngine() const override;

 signals:
  void aspectRatioChanged(float ratio);
  void focusChanged(bool focused);
  void screenResized(unsigned int width, unsigned int height);
  void cameraLayerChanged(const HJeCameraLayer& layer);
  void activeLayerSetChanged(LayerSet* set);

 public slots:
  void onVisibilityChanged();

 private slots:
  void onChangedOCS();
  void onRenderTimerTimeout();
  void onStatsTimerTimeout();
  void onSfcColorChanged(ScreenFocusColor which);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Counter {
    unsigned int number;
    const char* name;
    bool perTick;
    unsigned int peak;
    unsigned int last;
  };

  bool hasScreen() const { return screen_ && screen_->valid(); }
  void createScreen();
  void startTimers();
  void key(QKeyEvent* event, bool press);
  void pointer(const QPointF& at, unsigned int down, unsigned int up, const float* wheel);
  void sample(Counter& counter);
  void applySize(const QSize& size);
  void computeScale();
  void layout();
  void setNativeCursor(const QCursor* cursor);
  void showFocus(bool focused);

  ScreenWidget* window_;
  bool drawsIntoWindow_;
  HJeScreen screen_;
  WId nativeWindow_ = 0;
  float aspectRatio_ = 1.0f;
  bool aspectLocked_ = false;
  ListenerListBase keyListeners_;
  ListenerListBase pointerListeners_;
  bool deferring_ = false;
  bool sizePending_ = false;
  float deferredWidth_ = 0.0f;
  float deferredHeight_ = 0.0f;
  float scaleX_ = 0.0f;
  float scaleY_ = 0.0f;
  std::vector<LayerSet*> layerSets_;
  std::unique_ptr<CameraLayerSet> cameraSet_;
  float cachePeak_ = 0.0f;
  float cacheCurrent_ = 0.0f;
  Counter counters_[4];
  QTimer* renderTimer_ = nullptr;
  QTimer* statsTimer_ = nullptr;
  bool preloading_ = false;
  bool focused_ = false;
  bool tickFailureLogged_ = false;
};

// The engine value of a toolkit key: printable keys their own code, the special keys their X keysym; 0 for
// the keys that the screen does not pass on.
unsigned int screenKeyValue(int qtKey);

}  // namespace JEditor
