// The combo of an effect class's property page that chooses how a value is interpolated over a loop: sawtooth, triangle or random; each entry's tooltip explains it.
#pragma once

#include <QtWidgets/QComboBox>

#include "jewidgets/export.h"
#include "jserver/fx_class.h"

class JEWIDGETS_API FXInterpCombo : public QComboBox {
  Q_OBJECT

 public:
  explicit FXInterpCombo(QWidget* parent = nullptr, const char* name = nullptr);

  // The value of the current entry (0 when none).
  J::FxClass::loopInterpType selection() const;
  QObject* qObject() { return this; }

 signals:
  // The user picked an entry.
  void selectionChanged(J::FxClass::loopInterpType value);

 public slots:
  // Makes the value's entry current, without a signal; a value the combo does not list changes nothing.
  virtual void setSelection(J::FxClass::loopInterpType value);

 protected slots:
  virtual void onActivated(const QString& text);
};
