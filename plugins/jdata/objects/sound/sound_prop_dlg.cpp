/*
 * Adds the sound's own page to the geometry dialog and refreshes both when the sound changes.
 */
#include "sound/sound_prop_dlg.h"

#include "sound/sound_pp_impl.h"

namespace JEditor {

SoundPropDlg::SoundPropDlg(const J::Sound& sound, bool readOnly, const QString& caption, const QPixmap* icon,
                           QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : GeomPropDlg(sound, readOnly, caption, icon, parent, name, modal, flags), sound_(sound) {
  setHelpPage("J_Data/sound.html");
  page_ = new SoundPPImpl(sound_, readOnly, nullptr, "SoundPPImpl", Qt::WindowFlags());
  addPage(page_, QStringLiteral("&Sound"));
}

SoundPropDlg::~SoundPropDlg() = default;

void SoundPropDlg::onObjectChanged(const J::Object& object) {
  // Notices that isOwnChange rejects are dropped before either part rereads anything; for the
  // others, the inherited pages refresh before the sound page.
  if (!isOwnChange(object)) return;
  GeomPropDlg::onObjectChanged(object);
  page_->onObjectChanged();
}

}  // namespace JEditor
