#include "fx_source/fxs_prop_dlg.h"

#include "fx_source/fxs_common_pp_impl.h"

namespace JEditor {

FXSPropDlg::FXSPropDlg(const J::Object& object, bool readOnly, const QString& caption, const QPixmap* icon,
                       QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : GeomPropDlg(object, readOnly, caption, icon, parent, name, modal, flags), object_(object) {
  common_ = new FXSCommonPPImpl(J::FxSource::cast(object_), readOnly, nullptr, "FXSCommonPPImpl", Qt::WindowFlags());
  // A new sequence shows below the source in the tree: the page's childrenChanged goes on as well.
  addPage(common_, QStringLiteral("Fx&Source"));
}

FXSPropDlg::~FXSPropDlg() = default;

void FXSPropDlg::onObjectChanged(const J::Object& object) {
  if (!isOwnChange(object)) return;
  GeomPropDlg::onObjectChanged(object);
  common_->onObjectChanged();
}

}  // namespace JEditor
