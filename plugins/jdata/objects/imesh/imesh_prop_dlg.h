// The properties dialog of an intersection mesh: the geometry tabs, then the read-only "Triangles" tree;
// help page "J_Data/imesh.html".
#pragma once

#include "geom/geom_prop_dlg.h"
#include "jserver/imesh.h"

namespace JEditor {

class IMeshPropDlg : public GeomPropDlg {
  Q_OBJECT

 public:
  IMeshPropDlg(const J::IntersectionMesh& mesh, bool readOnly, const QString& caption, const QPixmap* icon,
               QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);
  ~IMeshPropDlg() override;

 public slots:
  // The geometry tabs re-read; the triangle tree keeps what it showed.
  void onObjectChanged(const J::Object& object) override;

 private:
  J::IntersectionMesh mesh_;
};

}  // namespace JEditor
