// The base of the properties dialogs of geometries: after the "Object" tab, "Capabilities" (the seven
// capability flags, reaching the instances), "Instances" (the instances that show the geometry) and "Box"
// (its bounding box). A concrete geometry dialog binds its help page and appends its own tabs.
#pragma once

#include "common/obj_prop_dlg.h"
#include "jserver/geom.h"

namespace JEditor {

class GeomBoxPPImpl;
class GeomFlagsPPImpl;
class GeomInstsPPImpl;

class GeomPropDlg : public ObjPropDlg {
  Q_OBJECT

 public:
  GeomPropDlg(const J::Object& object, bool readOnly, const QString& caption, const QPixmap* icon, QWidget* parent,
              const char* name, bool modal, Qt::WindowFlags flags);
  ~GeomPropDlg() override;

 public slots:
  // A change of the geometry from elsewhere: the Object, Capabilities and Instances pages re-read; the Box
  // page follows the tool by itself.
  void onObjectChanged(const J::Object& object) override;

 private:
  J::Geom geom_;
  GeomFlagsPPImpl* flags_;
  GeomInstsPPImpl* instances_;
  GeomBoxPPImpl* box_;
};

}  // namespace JEditor
