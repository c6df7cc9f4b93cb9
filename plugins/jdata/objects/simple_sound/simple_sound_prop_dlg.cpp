/*
 * Adds the simple-sound page to the common object dialog and passes changes on to it. A change
 * that isOwnChange() refuses reaches neither the base nor the page, so neither reads again for it.
 */
#include "simple_sound/simple_sound_prop_dlg.h"

#include "simple_sound/ssound_pp_impl.h"

namespace JEditor {

SimpleSoundPropDlg::SimpleSoundPropDlg(const J::SimpleSound& sound, bool readOnly, const QString& caption,
                                       const QPixmap* icon, QWidget* parent, const char* name, bool modal,
                                       Qt::WindowFlags flags)
    : ObjPropDlg(sound, readOnly, caption, icon, parent, name, modal, flags), sound_(sound) {
  setHelpPage("J_Data/simplesound.html");
  // Made without a parent and then handed to addPage(); page_ is kept so that later changes can be
  // forwarded.
  page_ = new SSoundPPImpl(sound_, readOnly, nullptr, "SSoundPPImpl", Qt::WindowFlags());
  addPage(page_, QStringLiteral("&Simple Sound"));
}

SimpleSoundPropDlg::~SimpleSoundPropDlg() = default;

void SimpleSoundPropDlg::onObjectChanged(const J::Object& object) {
  if (!isOwnChange(object)) return;
  ObjPropDlg::onObjectChanged(object);
  page_->onObjectChanged();
}

}  // namespace JEditor
