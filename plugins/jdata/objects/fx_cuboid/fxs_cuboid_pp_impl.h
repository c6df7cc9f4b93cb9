// The "Cuboid" page of a cuboid fx source: for each axis the range of the start location and its
// distribution, the mean velocity, its range and distribution, and whether the velocity is meant in world
// space and takes the emitter's own. A number is taken when its field loses the focus or on Return, and only
// when it moves the stored component by more than 0.001; the whole vector is written with that one component
// changed, and the boxes of the source's instances are recomputed. Text that is no number is refused naming
// the field, which shows the stored component again.
#pragma once

#include "fx_cuboid/fxs_cuboid_pp.h"
#include "jserver/fx_source.h"

namespace JEditor {

class FXSCuboidPPImpl : public FXSCuboidPP {
  Q_OBJECT

 public:
  FXSCuboidPPImpl(const J::FxSourceCuboid& source, bool readOnly, QWidget* parent, const char* name,
                  Qt::WindowFlags flags);
  ~FXSCuboidPPImpl() override;

  // One of the three vectors the page edits by component: its getter, its setter and its name in messages.
  struct VectorField {
    Maths::Vec3f (J::FxSourceCuboid::*get)() const;
    unsigned int (J::FxSourceCuboid::*set)(const Maths::Vec3f&);
    const char* name;
  };

 signals:
  void objectChanged(const J::Object& object);

 public slots:
  // Reads every field from the source again; writes nothing.
  virtual void onObjectChanged();

 protected slots:
  // The int is the axis: 0 x, 1 y, 2 z.
  void onLocRangeChanged(int axis);
  void onLocDistChanged(int axis);
  void onVelChanged(int axis);
  void onVelRangeChanged(int axis);
  void onVelDistChanged(int axis);
  void onWorldVelocityToggled(bool on);
  void onAddEmitterVelToggled(bool on);

 private:
  void connectEdit(FocusLineEdit* edit, int axis, void (FXSCuboidPPImpl::*slot)(int));
  void connectCombo(FXDistCombo* combo, int axis, void (FXSCuboidPPImpl::*slot)(int));
  void takeComponent(const VectorField& field, FocusLineEdit* edit, int axis);
  void showComponent(const VectorField& field, FocusLineEdit* edit, int axis);

  J::FxSourceCuboid source_;
  FocusLineEdit* locRange_[3];
  FXDistCombo* locDist_[3];
  FocusLineEdit* velocity_[3];
  FocusLineEdit* velRange_[3];
  FXDistCombo* velDist_[3];
};

}  // namespace JEditor
