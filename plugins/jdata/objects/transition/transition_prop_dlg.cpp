/*
 * Adapts the geometry dialog to transitions: it sets the help page and passes a change notice on
 * to the base dialog only when isOwnChange accepts the object. Any other notice ends here, so the
 * base does not react to it.
 */
#include "transition/transition_prop_dlg.h"

namespace JEditor {

TransitionPropDlg::TransitionPropDlg(const J::Transition& transition, bool readOnly, const QString& caption,
                                     const QPixmap* icon, QWidget* parent, const char* name, bool modal,
                                     Qt::WindowFlags flags)
    : GeomPropDlg(transition, readOnly, caption, icon, parent, name, modal, flags), transition_(transition) {
  setHelpPage("J_Data/transition.html");
}

TransitionPropDlg::~TransitionPropDlg() = default;

void TransitionPropDlg::onObjectChanged(const J::Object& object) {
  if (isOwnChange(object)) GeomPropDlg::onObjectChanged(object);
}

}  // namespace JEditor
