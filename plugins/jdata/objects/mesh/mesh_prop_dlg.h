// The properties dialog of a triangle mesh: the geometry tabs, then the read-only tables "Vertices",
// "Wedges" and "Triangles"; help page "J_Data/mesh.html".
#pragma once

#include "geom/geom_prop_dlg.h"
#include "jserver/mesh.h"

namespace JEditor {

class MeshPropDlg : public GeomPropDlg {
  Q_OBJECT

 public:
  MeshPropDlg(const J::Mesh& mesh, bool readOnly, const QString& caption, const QPixmap* icon, QWidget* parent,
              const char* name, bool modal, Qt::WindowFlags flags);
  ~MeshPropDlg() override;

 public slots:
  // The geometry tabs re-read; the tables keep what they showed.
  void onObjectChanged(const J::Object& object) override;

 private:
  J::Mesh mesh_;
};

}  // namespace JEditor
