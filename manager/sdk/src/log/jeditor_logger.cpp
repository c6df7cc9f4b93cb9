/*
 * Lines take two ways in: print formats a message from the log hub, and handleMessage passes on
 * one from Qt. Both end in post, which queues the line and asks for a drain if none is waiting.
 * drain then empties the queue in one go and adds the lines to the view.
 */
#include "log/jeditor_logger.h"

#include <stdio.h>

#include <QtCore/QMetaObject>

#include "log/log_display_view.h"

namespace JEditor {

namespace {

// The logger that receives the toolkit's messages, and the handler it replaced.
std::mutex handlerLock;
Utils::Ref<JEditorLogger> handlerLogger;
QtMessageHandler previousHandler = nullptr;

void handleMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
  Utils::Ref<JEditorLogger> logger;
  {
    // The reference is copied under the lock and used after it, so post runs without handlerLock
    // held.
    const std::lock_guard<std::mutex> guard(handlerLock);
    logger = handlerLogger;
  }
  if (logger) logger->post(JEditorLogger::colourOf(type), text);
}

}  // namespace

JEditorLogger::JEditorLogger(LogDisplayView* view, unsigned int bound) : view_(view), bound_(bound) {}

JEditorLogger::~JEditorLogger() = default;

void JEditorLogger::print(Utils::MessageClass messageClass, const char* format, va_list args) {
  char text[kMaxMessage + 1];
  va_list copy;
  // The copy leaves the caller's argument list unread. The text is cut at 478 bytes plus the
  // terminator, and the line feed is added after the cut, so even a cut message ends its line.
  va_copy(copy, args);
  vsnprintf(text, sizeof text, format, copy);
  va_end(copy);
  post(colourOf(messageClass), QString::fromUtf8(text) + QLatin1Char('\n'));
}

void JEditorLogger::post(const QColor& colour, const QString& text) {
  const std::lock_guard<std::mutex> guard(lock_);
  if (!view_) return;
  queue_.push_back({colour, text});
  while (queue_.size() > bound_) queue_.pop_front();
  if (drainPosted_) return;
  drainPosted_ = true;
  // The view is the context object, so Qt runs the call on the view's thread and discards it if
  // the view is destroyed first.
  QMetaObject::invokeMethod(view_, [this] { drain(); }, Qt::QueuedConnection);
}

void JEditorLogger::drain() {
  std::deque<Line> lines;
  LogDisplayView* view = nullptr;
  {
    // The flag is cleared in the same locked step that takes the lines, so a later post asks for a
    // new drain and its line is not stranded. The lock is released before the view is touched: a
    // Qt message raised while adding a line comes back into post, which would deadlock on a held
    // lock_.
    const std::lock_guard<std::mutex> guard(lock_);
    lines.swap(queue_);
    drainPosted_ = false;
    view = view_;
  }
  if (!view) return;
  const LogDisplayView::Batch batch(*view);
  for (const Line& line : lines) view->addLine(line.colour, line.text);
}

void JEditorLogger::detach() {
  const std::lock_guard<std::mutex> guard(lock_);
  view_ = nullptr;
  queue_.clear();
}

QColor JEditorLogger::colourOf(Utils::MessageClass messageClass) {
  switch (messageClass) {
    case Utils::MessageClass::Error: return QColor(128, 0, 0);
    case Utils::MessageClass::Warning: return QColor(128, 128, 0);
    case Utils::MessageClass::Debug: return QColor(0, 128, 0);
    case Utils::MessageClass::Info: return QColor(128, 128, 128);
  }
  return QColor(0, 0, 0);
}

QColor JEditorLogger::colourOf(QtMsgType type) {
  switch (type) {
    case QtDebugMsg: return QColor(128, 128, 128);
    case QtWarningMsg: return QColor(128, 128, 0);
    case QtFatalMsg: return QColor(128, 0, 0);
    default: return QColor(0, 0, 0);
  }
}

void JEditorLogger::installMessageHandler(JEditorLogger* logger) {
  {
    const std::lock_guard<std::mutex> guard(handlerLock);
    handlerLogger = logger;
  }
  const QtMessageHandler before = qInstallMessageHandler(handleMessage);
  // On a second install Qt returns handleMessage itself; storing that would make
  // removeMessageHandler put this handler back instead of the earlier one.
  if (before != handleMessage) previousHandler = before;
}

void JEditorLogger::removeMessageHandler() {
  qInstallMessageHandler(previousHandler);
  previousHandler = nullptr;
  const std::lock_guard<std::mutex> guard(handlerLock);
  handlerLogger = nullptr;
}

}  // namespace JEditor
