/*
 * Extends the geometry dialog by the page that edits the box corners, and keeps that page in step
 * with changes to the region.
 */
#include "region/region_prop_dlg.h"

#include "region/region_box_pp_impl.h"

namespace JEditor {

RegionPropDlg::RegionPropDlg(const J::Region& region, bool readOnly, const QString& caption, const QPixmap* icon,
                             QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : GeomPropDlg(region, readOnly, caption, icon, parent, name, modal, flags), region_(region) {
  setHelpPage("J_Data/region.html");
  page_ = new RegionBoxPPImpl(region_, readOnly, nullptr, "RegionBoxPPImpl", Qt::WindowFlags());
  addPage(page_, QStringLiteral("&Box adjustment"));
}

RegionPropDlg::~RegionPropDlg() = default;

void RegionPropDlg::onObjectChanged(const J::Object& object) {
  // Changes that isOwnChange() rejects are ignored; for the others the geometry tabs refresh
  // before the box page.
  if (!isOwnChange(object)) return;
  GeomPropDlg::onObjectChanged(object);
  page_->onObjectChanged();
}

}  // namespace JEditor
