// The "Color/Intensity" page of a light: its colour, its radius and its intensities at the source and at the
// radius. The intensity at the radius goes no higher than the intensity at the source, nor than 1. A written
// radius has the boxes of the light's instances measured again.
#pragma once

#include "jserver/light.h"
#include "light/light_color_intens_pp.h"

namespace JEditor {

class LightCIPPImpl : public LightColorIntensPP {
  Q_OBJECT

 public:
  LightCIPPImpl(const J::Light& light, bool readOnly, QWidget* parent, const char* name, Qt::WindowFlags flags);
  ~LightCIPPImpl() override;

 signals:
  void objectChanged(const J::Object& object);

 public slots:
  // Shows the light's colour, radius and intensities again; writes nothing.
  virtual void onObjectChanged();

 protected slots:
  void onChangedRadius(float radius);
  void onChangedIntensityR(float intensity);
  void onChangedIntensityO(float intensity);
  void onChangedColor(Maths::Color4b colour);

 private:
  J::Light light_;
};

}  // namespace JEditor
