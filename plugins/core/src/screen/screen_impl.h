// The screen tool: the 3-D window in the main window's workspace, its "Screen" tool bar and menu for the aspect
// ratio, preset sizes, full screen and the background override, undo of the background, and the screen's
// block of the project file. Most of the face's operations pass to the window's view.
#pragma once

#include <QtCore/QPointer>

#include <cstddef>

#include "jeplugcore/screen.h"
#include "jewidgets/focus_line_edit.h"

class QAction;
class QMenu;
class QToolBar;

namespace JEditor {

class JData;
class ScreenView;
class StallWarning;

class ScreenImpl : public Screen {
  Q_OBJECT

 public:
  // The aspect types as the project stores them.
  enum AspectType : unsigned int { kAspectNone = 0, kAspectWide = 1, kAspectNormal = 2, kAspectCustom = 3 };
  // The custom ratio before any is set.
  static constexpr float kDefaultCustomRatio = 1.0f;
  static constexpr float kWideRatio = 2.35f;
  static constexpr float kNormalRatio = 1.33f;
  static constexpr unsigned int kOpaqueBlack = 0xff000000u;

  // Qt's meta-types make the objects of a class they know in place.
  using Utils::Object::operator new;
  static void* operator new(std::size_t, void* at) { return at; }

  ScreenImpl();
  ~ScreenImpl() override;

  ToolInfo* info() override;
  void initialise(int stage) override;

  float aspectRatio() override;
  bool aspectLocked() override;
  ScreenWidget* widget() override;
  J::Screen screen() override;
  HJeCameraLayer cameraLayer() override;
  J::Camera camera() override;
  void createToolbar(bool fullscreenEnabled) override;
  void addKeyListener(KeyListener& listener) override;
  bool removeKeyListener(KeyListener& listener) override;
  void addPointerListener(PointerListener& listener) override;
  bool removePointerListener(PointerListener& listener) override;
  void addLayerSet(LayerSet* set) override;
  bool removeLayerSet(LayerSet* set) override;
  int activateLayerSet(LayerSet* set) override;
  LayerSet* activeLayerSet() override;
  void preloadScene() override;

  // What the project block stores and gives back.
  bool backgroundOverridden() const;
  unsigned int aspectType() const;
  // The custom ratio last locked to, whatever the edit shows.
  float customAspectRatio() const;
  void setBackground(bool on, unsigned int colour);
  void setAspectFromProject(unsigned int type, float ratio);

 public slots:
  void setAspectRatio(float ratio) override;
  void unlockAspectRatio() override;
  void setSize(unsigned int width, unsigned int height) override;
  void setCamera(const char* name) override;
  void setCamera(const J::Camera& camera) override;
  void setFullscreenToggle(bool on) override;
  bool fullscreenToggle() override;
  void clear() override;
  void setCursor(const QCursor& cursor) override;
  void onFileOpenCompleted(const QString& projectFile);

 private slots:
  void onClickAspectWide();
  void onClickAspectNormal();
  void onClickAspectCustom();
  void onEditAspectCustom();
  void onScreenAspectRatioChanged(float ratio);
  void onClickFullscreen();
  void onClickSize1();
  void onClickSize2();
  void onClickSize3();
  void onClickSize4();
  void onClickSize5();
  void onClickBgColour();
  void onClickBgColourChoose();
  void onStartedEventLoop();

 private:
  // Sets a flag for its lifetime, so that the tool's own changes of its actions run no click handler.
  class Guard;

  void connectToProject();
  void createWindow();
  void showMaximised();
  ScreenView* view() const;
  // The three aspect actions' common click: `action` is the one clicked, `ratio` what it locks to.
  void onClickAspect(QAction* action, float ratio);
  void turnAspectActionsOff();
  void lockTo(float ratio);
  // The edit's text as a ratio it accepts (0.1 to 10), or false.
  bool editRatio(float& ratio) const;
  // Shows the ratio in the custom edit, empty for a ratio too small to show.
  void showCustomRatio(float ratio);
  void setPresetSize(int index);
  static JData* sceneData();
  static void markChanged();
  // Adds the step from the state before to the scene-data tool's state now.
  void recordBackground(JData& data, bool overrideBefore, unsigned int colourBefore);

  QPointer<ScreenWidget> window_;
  QPointer<QToolBar> toolBar_;
  QPointer<QMenu> popup_;
  QPointer<QAction> aspectWide_;
  QPointer<QAction> aspectNormal_;
  QPointer<QAction> aspectCustom_;
  QPointer<FocusLineEdit> customEdit_;
  QPointer<QAction> fullscreen_;
  QPointer<QAction> bgOverride_;
  QPointer<QAction> bgChoose_;
  bool guard_ = false;
  // The custom ratio locked last.
  float customRatio_ = kDefaultCustomRatio;
  Utils::Ref<StallWarning> stallWarning_;
};

}  // namespace JEditor
