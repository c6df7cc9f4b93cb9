/*
 * Measures the time from the latest timer event, seen by an application-wide filter, to the
 * engine's tick, and warns if it was long and the loader still has work. Clock and loader are
 * passed in as functions; the default constructor supplies the real ones.
 */
#include "screen/stall_warning.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

#include <chrono>

#include "jserver/application.h"
#include "jserver/load_queue.h"
#include "log_category.h"
#include "prefs/j_app_pref.h"

namespace JEditor {

namespace {

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

StallWarning::Backlog worldBacklog() { return {J::LoadQueue::waiting(), J::LoadQueue::nextName()}; }

}  // namespace

StallWarning::StallWarning() : StallWarning(&steadySeconds, &worldBacklog) {}

StallWarning::StallWarning(Clock clock, Loader loader) : clock_(std::move(clock)), loader_(std::move(loader)) {
  J::Application::app().addListener(this);
  if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
}

// Qt drops the event filter itself when a QObject dies; the engine's listener has to be removed by
// hand.
StallWarning::~StallWarning() { J::Application::app().removeListener(this); }

bool StallWarning::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Timer) frameStarted();
  return QObject::eventFilter(watched, event);
}

void StallWarning::frameStarted() { started_ = clock_(); }

void StallWarning::onTick(double) {
  // A tick with no timer event since the previous tick has no start to measure from.
  if (started_ < 0.0) return;
  const double waited = clock_() - started_;
  started_ = -1.0;
  // With the limit at 1.0, a wait of exactly 1.0 s is let through, while 1.2 s goes on to the
  // backlog check.
  if (waited <= kLimit || !JAppPref::instance().warnOnLoadStalls()) return;
  const Backlog backlog = loader_();
  if (backlog.waiting == 0) return;
  if (backlog.next.empty()) {
    JECORE_WARNING("A frame waited %.1f s on the loader: %u objects still to load", waited, backlog.waiting);
  } else {
    JECORE_WARNING("A frame waited %.1f s on the loader: %u objects still to load, next \"%s\"", waited,
                   backlog.waiting, backlog.next.c_str());
  }
}

}  // namespace JEditor
