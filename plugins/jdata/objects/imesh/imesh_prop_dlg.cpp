/*
 * Extends the geometry dialog with one more tab and passes an object change to the base class only
 * when isOwnChange accepts it.
 */
#include "imesh/imesh_prop_dlg.h"

#include "common/table_fill.h"
#include "imesh/imesh_tri_pp_impl.h"

namespace JEditor {

IMeshPropDlg::IMeshPropDlg(const J::IntersectionMesh& mesh, bool readOnly, const QString& caption,
                           const QPixmap* icon, QWidget* parent, const char* name, bool modal,
                           Qt::WindowFlags flags)
    : GeomPropDlg(mesh, readOnly, caption, icon, parent, name, modal, flags), mesh_(mesh) {
  setHelpPage("J_Data/imesh.html");
  // The page reads the triangles in its constructor, so the tree is filled before the tab is
  // added.
  addTab(new IMeshTriPPImpl(mesh_, nullptr, "ITriPPImpl", Qt::WindowFlags()), QStringLiteral("&Triangles"));
  closeIfGone(*this, mesh_);
}

IMeshPropDlg::~IMeshPropDlg() = default;

void IMeshPropDlg::onObjectChanged(const J::Object& object) {
  if (isOwnChange(object)) GeomPropDlg::onObjectChanged(object);
}

}  // namespace JEditor
