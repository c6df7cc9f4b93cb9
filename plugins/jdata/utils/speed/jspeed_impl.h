// The speed tool at work: the slider maps speed to its steps (value = speed * scale, truncated), the pause
// action holds the engine at 0 and gives it the slider's speed back, and every engine access runs inside the
// manager's busy count. Its information names the run time's version it was built against.
#pragma once

#include <QtCore/QPointer>

#include "jemanager/plugin_tool.h"
#include "speed/jspeed.h"

class QAction;
class QToolBar;

namespace JEditor {

class SpeedSlider;

class JSpeedImpl : public JSpeed {
  Q_OBJECT

 public:
  explicit JSpeedImpl(ToolInfo& info);

  ToolInfo* info() override { return &info_; }
  void initialise(int stage) override;

  float speed() override { return sliderSpeed(); }
  bool isPaused() override;
  void setSpeed(float speed) override;
  void setPaused(bool paused) override;
  void onViewToolbar() override;

  float sliderSpeed() const;
  void setSliderSpeed(float speed);
  void showSpeed(float speed);
  static void setEngineSpeed(float speed);
  static float engineSpeed();

 private slots:
  void onPauseToggled(bool on);
  void onSliderChanged(int value);

 private:
  void buildToolBar();

  ToolInfo& info_;
  QPointer<QToolBar> toolBar;
  QPointer<QAction> pauseAction;
  QPointer<SpeedSlider> slider;
  bool settingSlider = false;
  float scale = 1.0f;
  const float maxSpeed = 3.0f;
};

// The tool's information: version 1.0 and the run time's version in its comment.
class JSpeedInfo : public PluginToolInfo {
 public:
  JSpeedInfo();
  QString comment() override;
};

class JSpeedBuilder : public PluginToolBuilder {
 public:
  explicit JSpeedBuilder(JSpeedInfo& info);
};

}  // namespace JEditor
