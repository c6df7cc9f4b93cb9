// The "Physics" page of an fx class: the mass, the linear and quadratic resistance and the spring of its
// particles, the restitution shown only, and the collide flag, whose row stays hidden. A value the run time
// refuses is named in a message and the slider shows the stored value again.
#pragma once

#include "fx_class/fxc_physics_pp.h"
#include "jserver/fx_class.h"

namespace JEditor {

class FXCPhysicsPPImpl : public FXCPhysicsPP {
  Q_OBJECT

 public:
  FXCPhysicsPPImpl(const J::FxClass& fxClass, bool readOnly, QWidget* parent, const char* name,
                   Qt::WindowFlags flags);
  ~FXCPhysicsPPImpl() override;

 signals:
  void objectChanged(const J::Object& object);

 public slots:
  virtual void onObjectChanged();

 protected slots:
  void onMassChanged(float value);
  void onRestitutionChanged(float value);
  void onResist1Changed(float value);
  void onResist2Changed(float value);
  void onSpringChanged(float value);
  void onCollideToggled(bool on);

 private:
  using Getter = float (J::FxClass::*)() const;
  using Setter = unsigned int (J::FxClass::*)(float);
  // Writes a value that differs from the stored one by more than 0.001; a refusal names the item and shows
  // the stored value on the slider again.
  void edit(float value, Getter get, Setter set, FloatScaledSlider& slider, const char* itemName);

  J::FxClass fxClass_;
};

}  // namespace JEditor
