#include "jewidgets/focus_line_edit.h"

FocusLineEdit::FocusLineEdit(QWidget* parent, const char* name) : QLineEdit(parent) { connectReturn(name); }

FocusLineEdit::FocusLineEdit(const QString& text, QWidget* parent, const char* name) : QLineEdit(text, parent) {
  connectReturn(name);
}

void FocusLineEdit::connectReturn(const char* name) {
  if (name) setObjectName(QString::fromUtf8(name));
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QLineEdit::returnPressed, this, &FocusLineEdit::lostFocus);
}

// The focus that leaves with the window (the window hidden, closed or destroyed) commits nothing: owners that
// are half destroyed must not be reached.
void FocusLineEdit::focusOutEvent(QFocusEvent* event) {
  if (!window()->isHidden()) emit lostFocus();
  QLineEdit::focusOutEvent(event);
}
