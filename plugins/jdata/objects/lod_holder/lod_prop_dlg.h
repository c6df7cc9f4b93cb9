// The properties dialog of a level-of-detail holder: the geometry tabs (Object, Capabilities, Instances, Box)
// and "LOD Transitions", its levels, range and transition time.
#pragma once

#include "geom/geom_prop_dlg.h"

namespace JEditor {

class LodPPImpl;

class LodPropDlg : public GeomPropDlg {
  Q_OBJECT

 public:
  LodPropDlg(const J::Object& object, bool readOnly, const QString& caption, const QPixmap* icon, QWidget* parent,
             const char* name, bool modal, Qt::WindowFlags flags);
  ~LodPropDlg() override;

 public slots:
  void onObjectChanged(const J::Object& object) override;

 private:
  J::Object object_;
  LodPPImpl* page_;
};

}  // namespace JEditor
