// The logger of the message-log window. The log hub and the toolkit's message handler may call it from any
// thread: a line goes into a locked queue, bounded to the window's line count, which one queued call at a time
// drains into the view on the GUI thread. A logging thread never waits for the GUI; once the view detached it,
// a line is dropped.
#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>

#include <atomic>
#include <deque>
#include <mutex>

#include "jemanager/export.h"
#include "jutils/log.h"
#include "jutils/result.h"

namespace JEditor {

class LogDisplayView;

class JEMANAGER_API JEditorLogger : public Utils::Logger, public Utils::ResultListener {
 public:
  // The longest message text; longer ones are cut.
  static constexpr int kMaxMessage = 478;

  // The view gives the queue its bound; the logger writes to it until detached.
  JEditorLogger(LogDisplayView* view, unsigned int bound);
  ~JEditorLogger() override;

  void print(Utils::MessageClass messageClass, const char* format, va_list args) override;
  void errorRaised(unsigned int) override {}

  // Queues a line for the view, from any thread.
  void post(const QColor& colour, const QString& text);
  // From the GUI thread: no line reaches the view after this.
  void detach();
  void setBound(unsigned int bound) { bound_ = bound; }

  static QColor colourOf(Utils::MessageClass messageClass);
  static QColor colourOf(QtMsgType type);

  // The toolkit's messages go to this logger until it is removed; the handler in place before comes back then.
  static void installMessageHandler(JEditorLogger* logger);
  static void removeMessageHandler();

 private:
  struct Line {
    QColor colour;
    QString text;
  };

  // On the GUI thread: hands the queued lines to the view.
  void drain();

  std::mutex lock_;
  LogDisplayView* view_;
  std::deque<Line> queue_;
  bool drainPosted_ = false;
  std::atomic<unsigned int> bound_;
};

}  // namespace JEditor
