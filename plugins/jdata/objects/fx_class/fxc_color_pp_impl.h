// The "Color" page of an fx class: the colours a particle runs between over a loop, compared as the bytes
// the pickers show, the loop's shape, how its loops are counted and how many, and blending. Reads write
// nothing.
#pragma once

#include "fx_class/fxc_color_pp.h"
#include "fx_class/number_field.h"
#include "jserver/fx_class.h"

namespace JEditor {

class FXCColorPPImpl : public FXCColorPP {
  Q_OBJECT

 public:
  FXCColorPPImpl(const J::FxClass& fxClass, bool readOnly, QWidget* parent, const char* name,
                 Qt::WindowFlags flags);
  ~FXCColorPPImpl() override;

 signals:
  void objectChanged(const J::Object& object);

 public slots:
  virtual void onObjectChanged();

 protected slots:
  virtual void onStartColorChanged(Maths::Color4b colour);
  virtual void onEndColorChanged(Maths::Color4b colour);
  virtual void onCLoopLostFocus();
  virtual void onCLTChanged();
  virtual void onCCTChanged();
  virtual void onBlendToggled(bool on);

 private:
  void showColorLoop();

  J::FxClass fxClass_;
  FieldRefusal refusal_;
};

}  // namespace JEditor
