// The properties dialog of a region: the geometry tabs (Object, Capabilities, Instances, Box) and "Box
// adjustment", where the corners of its box are edited.
#pragma once

#include "geom/geom_prop_dlg.h"
#include "jserver/region.h"

namespace JEditor {

class RegionBoxPPImpl;

class RegionPropDlg : public GeomPropDlg {
  Q_OBJECT

 public:
  RegionPropDlg(const J::Region& region, bool readOnly, const QString& caption, const QPixmap* icon,
                QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);
  ~RegionPropDlg() override;

 public slots:
  void onObjectChanged(const J::Object& object) override;

 private:
  J::Region region_;
  RegionBoxPPImpl* page_;
};

}  // namespace JEditor
