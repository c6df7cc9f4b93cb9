/*
 * Adds the viewer page to the common properties dialog as a tab of its own, and keeps a pointer to
 * it so that a change of the object reaches both.
 */
#include "animation/animation_prop_dlg.h"

#include "animation/animation_pp_impl.h"

namespace JEditor {

AnimationPropDlg::AnimationPropDlg(const J::Animation& animation, bool readOnly, const QString& caption,
                                   const QPixmap* icon, QWidget* parent, const char* name, bool modal,
                                   Qt::WindowFlags flags)
    : ObjPropDlg(animation, readOnly, caption, icon, parent, name, modal, flags), animation_(animation) {
  page_ = new AnimationPPImpl(animation_, readOnly, nullptr, "AnimationPPImpl", Qt::WindowFlags());
  addPage(page_, QStringLiteral("&Animation"));
  setHelpPage("J_Data/animation.html");
}

AnimationPropDlg::~AnimationPropDlg() = default;

void AnimationPropDlg::onObjectChanged(const J::Object& object) {
  // A change that isOwnChange() turns down stops here, and neither the base dialog nor the viewer
  // re-reads.
  if (!isOwnChange(object)) return;
  ObjPropDlg::onObjectChanged(object);
  page_->onObjectChanged();
}

}  // namespace JEditor
