/*
 * Extends the geometry dialog with the mesh tables and lets through only changes that
 * isOwnChange() accepts.
 */
#include "skin/skin_prop_dlg.h"

#include "mesh/mesh_base_prop_impl.h"

namespace JEditor {

SkinPropDlg::SkinPropDlg(const J::Skin& skin, bool readOnly, const QString& caption, const QPixmap* icon,
                         QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : GeomPropDlg(skin, readOnly, caption, icon, parent, name, modal, flags), skin_(skin) {
  setHelpPage("J_Data/skin.html");
  // Runs after the base constructor, so the tables follow the geometry tabs.
  addMeshTablePages(*this, skin_);
}

SkinPropDlg::~SkinPropDlg() = default;

void SkinPropDlg::onObjectChanged(const J::Object& object) {
  if (isOwnChange(object)) GeomPropDlg::onObjectChanged(object);
}

}  // namespace JEditor
