// The combo of an effect class's property page that chooses how a random value is spread over its range: uniform or gaussian; each entry's tooltip explains it.
#pragma once

#include <QtWidgets/QComboBox>

#include "jewidgets/export.h"
#include "jserver/fx_class.h"

class JEWIDGETS_API FXDistCombo : public QComboBox {
  Q_OBJECT

 public:
  explicit FXDistCombo(QWidget* parent = nullptr, const char* name = nullptr);

  // The value of the current entry (0 when none).
  J::FxClass::distribution selection() const;
  QObject* qObject() { return this; }

 signals:
  // The user picked an entry.
  void selectionChanged(J::FxClass::distribution value);

 public slots:
  // Makes the value's entry current, without a signal; a value the combo does not list changes nothing.
  virtual void setSelection(J::FxClass::distribution value);

 protected slots:
  virtual void onActivated(const QString& text);
};
