// The engine speed control: a tool bar and a "J Speed" submenu of Tools that scale and pause the engine's
// animation speed, between 0 and 3. The tool's key is "vesk/core/jspeed".
#pragma once

#include <QtCore/QObject>

#include "jemanager/tool.h"

namespace JEditor {

class JSpeed : public QObject, public Tool {
  Q_OBJECT

 public:
  static constexpr const char kToolKey[] = "vesk/core/jspeed";

  // The speed the slider shows, in its steps.
  virtual float speed() = 0;
  virtual bool isPaused() = 0;

 public slots:
  // Speeds outside 0 to 3 are ignored; while paused the slider moves and the engine stays at 0.
  virtual void setSpeed(float speed) = 0;
  virtual void setPaused(bool paused) = 0;
  virtual void onViewToolbar() = 0;

 signals:
  void speedChanged(float speed);
};

}  // namespace JEditor
