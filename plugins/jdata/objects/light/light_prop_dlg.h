// The properties dialog of a light: the geometry tabs (Object, Capabilities, Instances, Box), "Color/
// Intensity" and "Angles".
#pragma once

#include "geom/geom_prop_dlg.h"
#include "jserver/light.h"

namespace JEditor {

class LightAnglePPImpl;
class LightCIPPImpl;

class LightPropDlg : public GeomPropDlg {
  Q_OBJECT

 public:
  LightPropDlg(const J::Light& light, bool readOnly, const QString& caption, const QPixmap* icon, QWidget* parent,
               const char* name, bool modal, Qt::WindowFlags flags);
  ~LightPropDlg() override;

 public slots:
  void onObjectChanged(const J::Object& object) override;

 private:
  J::Light light_;
  LightCIPPImpl* colourIntensity_;
  LightAnglePPImpl* angles_;
};

}  // namespace JEditor
