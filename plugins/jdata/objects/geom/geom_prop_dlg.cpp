/*
 * Builds three pages around one geometry handle and adds them in the order in which their tabs
 * appear. A later change passes through the base class first and then to the flags and instances
 * pages, which read the geometry again themselves.
 */
#include "geom/geom_prop_dlg.h"

#include "geom/geom_box_pp_impl.h"
#include "geom/geom_flags_pp_impl.h"
#include "geom/geom_insts_pp_impl.h"

namespace JEditor {

GeomPropDlg::GeomPropDlg(const J::Object& object, bool readOnly, const QString& caption, const QPixmap* icon,
                         QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : ObjPropDlg(object, readOnly, caption, icon, parent, name, modal, flags), geom_(J::Geom::cast(object)) {
  flags_ = new GeomFlagsPPImpl(geom_, readOnly, nullptr, "GeomFlagsPPImpl", Qt::WindowFlags());
  addPage(flags_, QStringLiteral("&Capabilities"));
  instances_ = new GeomInstsPPImpl(geom_, readOnly, nullptr, "GeomInstsPPImpl", Qt::WindowFlags());
  addPage(instances_, QStringLiteral("&Instances"));
  // This page declares no objectChanged signal, unlike the two before it, and goes in through
  // addTab.
  box_ = new GeomBoxPPImpl(geom_, readOnly, nullptr, "GeomBoxPPImpl", Qt::WindowFlags());
  addTab(box_, QStringLiteral("&Box"));
}

GeomPropDlg::~GeomPropDlg() = default;

void GeomPropDlg::onObjectChanged(const J::Object& object) {
  // An object that isOwnChange turns down reaches neither the base class nor the pages.
  if (!isOwnChange(object)) return;
  ObjPropDlg::onObjectChanged(object);
  flags_->onObjectChanged();
  instances_->onObjectChanged();
}

}  // namespace JEditor
