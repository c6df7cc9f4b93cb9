// An edit field of a grid or snap page that holds a length or an angle, with the two buttons that step it to
// the preset below and above. The field takes numbers greater than 0 up to a most; a text that is not one
// keeps the last value, and apply says so through the prompter.
#pragma once

#include <QtCore/QString>

#include "gridsnap/grid_snap_presets.h"

class QLineEdit;
class QPushButton;

namespace JEditor {

class PresetField {
 public:
  // `what` names the value in the message ("grid spacing").
  PresetField(QLineEdit* edit, QPushButton* lower, QPushButton* higher, PresetKind kind, float most,
              const QString& what);

  void show(float value);
  // The value typed; when the text is not a valid value, the value shown last, after telling the user.
  float take();

 private:
  // The value typed, or 0 when the text is not a number greater than 0 and at most the most.
  float typed() const;
  void step(bool up);

  QLineEdit* edit_;
  PresetKind kind_;
  float most_;
  QString what_;
  float shown_ = 0.0f;
};

}  // namespace JEditor
