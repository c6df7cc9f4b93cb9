#include "jewidgets/focus_line_edit.h"

#include <QtGui/QFocusEvent>

FocusLineEdit::FocusLineEdit(QWidget* parent, const char* name) : QLineEdit(parent) { connectReturn(name); }

FocusLineEdit::FocusLineEdit(const QString& text, QWidget* parent, const char* name) : QLineEdit(text, parent) {
  connectReturn(name);
}

void FocusLineEdit::connectReturn(const char* name) {
  if (name) setObjectName(QString::fromUtf8(name));
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QLineEdit::returnPressed, this, &FocusLineEdit::lostFocus);
}

// The focus that leaves with the window (its deactivation as it is hidden, closed or destroyed) commits
// nothing: owners that are half destroyed must not be reached.
void FocusLineEdit::focusOutEvent(QFocusEvent* event) {
  const bool windowGoes = event->reason() == Qt::ActiveWindowFocusReason && window()->isHidden();
  if (!windowGoes) emit lostFocus();
  QLineEdit::focusOutEvent(event);
}
