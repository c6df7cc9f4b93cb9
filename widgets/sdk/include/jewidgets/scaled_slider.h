// The frame of the scaled value editors: a slider between two labels that show the ends of its current range,
// two small buttons that widen or narrow that range, and an edit for typing the value. What the range is and
// how positions map to values is the derived editor's.
#pragma once

#include <QtWidgets/QWidget>

#include "jewidgets/export.h"

class FocusLineEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;

class JEWIDGETS_API ScaledSlider : public QWidget {
  Q_OBJECT

 public:
  explicit ScaledSlider(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
  ~ScaledSlider() override;

  QObject* qObject() { return this; }

 protected slots:
  virtual void onClickScaleUp() = 0;
  virtual void onClickScaleDn() = 0;
  virtual void onSliderChanged(int position) = 0;
  virtual void onEdtLostFocus() = 0;

 protected:
  // True while the widget moves its own slider, so that the move is not taken for the user's.
  void setting(bool on) { setting_ = on; }
  bool setting() const { return setting_; }

  QHBoxLayout* ScaledSliderLayout;
  QLabel* lblMin_;
  QSlider* slider_;
  QLabel* lblMax_;
  QVBoxLayout* layoutScale_;
  QPushButton* btnScaleUp_;
  QPushButton* btnScaleDn_;
  FocusLineEdit* edtValue_;

 private:
  bool setting_ = false;
};
