// The "Angles" page of a light: the inner and outer angles of its cone, shown in degrees and kept by the
// engine in radians, each between 0 and 90 degrees. The inner angle goes no higher than the outer and the
// outer no lower than the inner. A written outer angle has the boxes of the light's instances measured again.
#pragma once

#include "jserver/light.h"
#include "light/light_angle_pp.h"

namespace JEditor {

class LightAnglePPImpl : public LightAnglePP {
  Q_OBJECT

 public:
  LightAnglePPImpl(const J::Light& light, bool readOnly, QWidget* parent, const char* name,
                   Qt::WindowFlags flags);
  ~LightAnglePPImpl() override;

 signals:
  void objectChanged(const J::Object& object);

 public slots:
  // Shows the light's angles again; writes nothing.
  virtual void onObjectChanged();

 protected slots:
  void onChangedMinAngle(float degrees);
  void onChangedMaxAngle(float degrees);

 private:
  J::Light light_;
};

}  // namespace JEditor
