/*
 * Shows debug text gathered in a fixed buffer, in one window at a time that open_ points to. Text
 * added by dbg waits in the buffer until a paint draws and empties it. A tick repaints first and
 * then adds its own line, which therefore appears with the next paint.
 */
#include "jemanager/debug_window.h"

#include <stdio.h>

#include <QtGui/QPainter>

namespace JEditor {

DebugWindow* DebugWindow::open_ = nullptr;

void DebugWindow::popUp(QWidget* parent) {
  if (!open_) new DebugWindow(parent);
}

void DebugWindow::onTick(double time) {
  if (!open_) return;
  open_->repaint();
  open_->dbg("tick: %0.2f\n", time);
}

DebugWindow::DebugWindow(QWidget* parent)
    : QDialog(parent), buffer_(new char[kBufferSize]), write_(buffer_), end_(buffer_ + kBufferSize - 1) {
  setObjectName(QStringLiteral("DebugWindow"));
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);
  move(20, 20);
  resize(300, 400);
  setWindowTitle(QStringLiteral("JEditor Debug Window"));
  setFont(QFont(QStringLiteral("Courier"), 10, QFont::Normal));
  *write_ = '\0';
  open_ = this;
  show();
}

DebugWindow::~DebugWindow() {
  if (open_ == this) open_ = nullptr;
  delete[] buffer_;
}

void DebugWindow::dbg(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vdbg(format, args);
  va_end(args);
}

void DebugWindow::vdbg(const char* format, va_list args) {
  // end_ is the last byte, kept for the closing zero, hence the size of room + 1 below.
  const ptrdiff_t room = end_ - write_;
  if (room <= 0) return;
  const int written = vsnprintf(write_, static_cast<size_t>(room) + 1, format, args);
  // vsnprintf returns the full length even when it cuts. With room for 5 and a text of 8, write_
  // moves by 5 to end_, and later text is dropped until a paint.
  if (written > 0) write_ += written < room ? written : room;
}

void DebugWindow::paintEvent(QPaintEvent*) {
  if (!buffer_) return;
  QPainter painter(this);
  painter.setFont(font());
  painter.drawText(QRect(10, 10, 800, 800), Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(buffer_));
  write_ = buffer_;
  *write_ = '\0';
}

}  // namespace JEditor
