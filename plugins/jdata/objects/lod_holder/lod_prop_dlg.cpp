/*
 * Adds the level-of-detail page to the geometry dialog and passes change notices on to both, first
 * to the base's tabs and then to the page, which reloads from the holder.
 */
#include "lod_holder/lod_prop_dlg.h"

#include "jserver/lodholder.h"
#include "lod_holder/lod_pp_impl.h"

namespace JEditor {

LodPropDlg::LodPropDlg(const J::Object& object, bool readOnly, const QString& caption, const QPixmap* icon,
                       QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : GeomPropDlg(object, readOnly, caption, icon, parent, name, modal, flags), object_(object) {
  page_ = new LodPPImpl(J::LodHolder::cast(object_), readOnly, nullptr, "LodPPImpl", Qt::WindowFlags());
  addPage(page_, QStringLiteral("&LOD Transitions"));
  setHelpPage("J_Data/lod.html");
}

LodPropDlg::~LodPropDlg() = default;

void LodPropDlg::onObjectChanged(const J::Object& object) {
  // A notice that isOwnChange turns down reloads neither the tabs nor the page.
  if (!isOwnChange(object)) return;
  GeomPropDlg::onObjectChanged(object);
  page_->onObjectChanged();
}

}  // namespace JEditor
