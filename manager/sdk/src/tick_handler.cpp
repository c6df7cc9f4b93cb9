/*
 * Does the input work of a tick: modifiers are refreshed before the munger, if there is one,
 * dispatches its events.
 */
#include "tick_handler.h"

#include "je_qt_app.h"
#include "jemanager/os_event_munger.h"

namespace JEditor {

TickHandler::TickHandler(JeQtApp& application) : application_(application) {}

bool TickHandler::event(QEvent*) {
  application_.refreshModifiers();
  if (ScreenEventMunger* munger = application_.screenEventMunger()) munger->dispatchEvents();
  return true;
}

}  // namespace JEditor
