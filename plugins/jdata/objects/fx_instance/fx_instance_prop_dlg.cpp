/*
 * Adds the rate page to the instance dialog and links it both ways. Edits on the page leave
 * through the dialog's own change signalling, and changes reported to the dialog reach the page
 * after the inherited tabs.
 */
#include "fx_instance/fx_instance_prop_dlg.h"

#include "fx_instance/fx_instance_pp_impl.h"

namespace JEditor {

FXInstancePropDlg::FXInstancePropDlg(const J::Object& instance,
                                     const Utils::Vector<JObjectItemBuilder*>& geomBuilders, unsigned int options,
                                     bool readOnly, const QString& caption, const QPixmap* icon, QWidget* parent,
                                     const char* name, bool modal, Qt::WindowFlags flags)
    : InstancePropDlg(instance, geomBuilders, options, readOnly, caption, icon, parent, name, modal, flags),
      object_(instance) {
  page_ = new FXInstancePPImpl(J::FxInstance::cast(object_), readOnly, nullptr, "FXInstancePPImpl",
                               Qt::WindowFlags());
  // Connected after the page's first read, so only later edits are passed on.
  connect(page_, &FXInstancePPImpl::objectChanged, this, &FXInstancePropDlg::emitObjectChanged);
  addTab(page_, QStringLiteral("&Fx"));
  setHelpPage("J_Data/fxinstance.html");
}

FXInstancePropDlg::~FXInstancePropDlg() = default;

void FXInstancePropDlg::onObjectChanged(const J::Object& object) {
  // Changes of other objects end here, before the inherited tabs or the page read anything.
  if (!isOwnChange(object)) return;
  InstancePropDlg::onObjectChanged(object);
  page_->onObjectChanged();
}

}  // namespace JEditor
