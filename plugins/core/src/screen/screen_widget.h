// The screen window: the document window of the main window's workspace that frames the screen view, shows
// its focus in the frame's colour, names the active layer set in its caption and switches to full screen and
// back into the workspace as its frame was.
// It watches the application's mouse presses on its frame so that a drag resizes the engine screen once.
#pragma once

#include <QtCore/QRect>
#include <QtWidgets/QMainWindow>

#include "jemanager/je_screen.h"

class QFrame;
class QMdiSubWindow;

namespace JEditor {

class LayerSet;
class Screen;
class ScreenView;

class ScreenWidget : public QMainWindow {
  Q_OBJECT

 public:
  // The owner keeps the full-screen state; the window sits in the main window's workspace.
  explicit ScreenWidget(Screen* owner);
  ~ScreenWidget() override;

  Screen* owner() const { return owner_; }
  ScreenView* view() const { return view_; }
  QFrame* frame() const { return frame_; }
  bool fullScreen() const { return fullScreen_; }
  void setFullScreen(bool on);

 signals:
  void viewCreated();
  void destroyingView();
  void aspectRatioChanged(float ratio);
  void focusChanged(bool focused);
  void screenResized(unsigned int width, unsigned int height);
  void cameraLayerChanged(const HJeCameraLayer& layer);

 public slots:
  void createView();

 protected slots:
  void onActiveLayerSetChanged(LayerSet* set);
  void hide();
  void onChangedBorderWidth(unsigned int width);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setCaption(const QString& text);
  bool isFrameOf(QObject* receiver) const;
  void putInWorkspace();
  // The frame's state and place before full screen, taken back after.
  void keepFramePlace(QMdiSubWindow* frame);
  void restoreFramePlace();

  Screen* owner_;
  ScreenView* view_ = nullptr;
  QFrame* frame_;
  bool fullScreen_ = false;
  bool frameWasMaximised_ = false;
  QRect frameGeometry_;
};

}  // namespace JEditor
