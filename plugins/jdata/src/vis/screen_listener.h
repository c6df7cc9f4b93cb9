// A pointer listener of the 3-D screen: it joins the screen's list each time the screen is made and leaves it
// when the screen goes; its owner takes it out at the end, when it is still in the list.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include "jemanager/event_listener.h"
#include "jeplugcore/screen.h"

namespace JEditor {

class ScreenListener : public PointerListener {
 public:
  void attached() override { listed_ = true; }
  void detached() override { listed_ = false; }

  // The screen's signals are followed while the context lives; a null screen is never listened to.
  void listenTo(Screen* screen, QObject& context);
  // Out of the screen's list, when it is still in one.
  void stopListening();

 private:
  QPointer<Screen> screen_;
  bool listed_ = false;
};

}  // namespace JEditor
