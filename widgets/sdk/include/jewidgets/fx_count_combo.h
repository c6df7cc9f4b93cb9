// The combo of an effect class's property page that chooses how the loops of a value are counted: per life or per second; each entry's tooltip explains it.
#pragma once

#include <QtWidgets/QComboBox>

#include "jewidgets/export.h"
#include "jserver/fx_class.h"

class JEWIDGETS_API FXCountCombo : public QComboBox {
  Q_OBJECT

 public:
  explicit FXCountCombo(QWidget* parent = nullptr, const char* name = nullptr);

  // The value of the current entry (0 when none).
  J::FxClass::loopCountType selection() const;
  QObject* qObject() { return this; }

 signals:
  // The user picked an entry.
  void selectionChanged(J::FxClass::loopCountType value);

 public slots:
  // Makes the value's entry current, without a signal; a value the combo does not list changes nothing.
  virtual void setSelection(J::FxClass::loopCountType value);

 protected slots:
  virtual void onActivated(const QString& text);
};
