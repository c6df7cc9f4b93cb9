// A line edit that reports Return and the loss of the keyboard focus as one signal, so that a page commits an
// edit either way; the focus lost because its window goes (hidden, closed or destroyed) is not reported.
#pragma once

#include <QtWidgets/QLineEdit>

#include "jewidgets/export.h"

class JEWIDGETS_API FocusLineEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit FocusLineEdit(QWidget* parent = nullptr, const char* name = nullptr);
  FocusLineEdit(const QString& text, QWidget* parent = nullptr, const char* name = nullptr);

  QObject* qObject() { return this; }

 signals:
  void lostFocus();

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void connectReturn(const char* name);
};
