/*
 * Builds the geometry dialog for a mesh and adds the table pages once, at construction. Change
 * notices reach the geometry tabs only for objects that isOwnChange accepts, so other notices
 * cause no re-read.
 */
#include "mesh/mesh_prop_dlg.h"

#include "mesh/mesh_base_prop_impl.h"

namespace JEditor {

MeshPropDlg::MeshPropDlg(const J::Mesh& mesh, bool readOnly, const QString& caption, const QPixmap* icon,
                         QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : GeomPropDlg(mesh, readOnly, caption, icon, parent, name, modal, flags), mesh_(mesh) {
  setHelpPage("J_Data/mesh.html");
  addMeshTablePages(*this, mesh_);
}

MeshPropDlg::~MeshPropDlg() = default;

void MeshPropDlg::onObjectChanged(const J::Object& object) {
  if (isOwnChange(object)) GeomPropDlg::onObjectChanged(object);
}

}  // namespace JEditor
