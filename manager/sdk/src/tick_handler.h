// Receives the event the manager posts for every engine tick; each one makes the application refresh its
// modifier word and the installed engine screen post the pointer events queued since the last tick.
#pragma once

#include <QtCore/QObject>

namespace JEditor {

class JeQtApp;

class TickHandler : public QObject {
 public:
  explicit TickHandler(JeQtApp& application);
  // Every event that reaches the handler is a tick; it is always handled.
  bool event(QEvent* event) override;

 private:
  JeQtApp& application_;
};

}  // namespace JEditor
