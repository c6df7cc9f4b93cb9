// The colour editor with a fourth row for the alpha channel, which the colour dialog edits too.
#pragma once

#include "jewidgets/rgb_picker.h"

class JEWIDGETS_API RGBAPicker : public RGBPicker {
  Q_OBJECT

 public:
  explicit RGBAPicker(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

  // The colour of the rows with the alpha row's value.
  Maths::Color4b value() const override;

 public slots:
  void setValue(Maths::Color4b value) override;
  void setEnabled(bool enabled) override;

 protected slots:
  void colorPickerClicked() override;
};
