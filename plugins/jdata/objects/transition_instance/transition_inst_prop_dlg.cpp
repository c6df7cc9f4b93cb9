/*
 * Adapts the instance dialog to transition instances by setting its help page and filtering change
 * notices. The geometry builders and the options go to the base unchanged.
 */
#include "transition_instance/transition_inst_prop_dlg.h"

namespace JEditor {

TransitionInstPropDlg::TransitionInstPropDlg(const J::Object& instance,
                                             const Utils::Vector<JObjectItemBuilder*>& geomBuilders,
                                             unsigned int options, bool readOnly, const QString& caption,
                                             const QPixmap* icon, QWidget* parent, const char* name, bool modal,
                                             Qt::WindowFlags flags)
    : InstancePropDlg(instance, geomBuilders, options, readOnly, caption, icon, parent, name, modal, flags),
      transitionInstance_(instance) {
  setHelpPage("J_Data/transitioninstance.html");
}

TransitionInstPropDlg::~TransitionInstPropDlg() = default;

void TransitionInstPropDlg::onObjectChanged(const J::Object& object) {
  // The base handler runs only for an object that isOwnChange accepts; notices about other objects
  // are dropped here.
  if (isOwnChange(object)) InstancePropDlg::onObjectChanged(object);
}

}  // namespace JEditor
