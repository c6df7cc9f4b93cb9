/*
 * Puts the effect page into the general object dialog and passes engine changes on to it.
 */
#include "audio_effect/audio_effect_prop_dlg.h"

#include "audio_effect/audio_effect_pp_impl.h"

namespace JEditor {

AudioEffectPropDlg::AudioEffectPropDlg(const J::AudioEffect& effect, bool readOnly, const QString& caption,
                                       const QPixmap* icon, QWidget* parent, const char* name, bool modal,
                                       Qt::WindowFlags flags)
    : ObjPropDlg(effect, readOnly, caption, icon, parent, name, modal, flags), effect_(effect) {
  page_ = new AudioEffectPPImpl(effect_, readOnly, nullptr, "AudioEffectPPImpl", Qt::WindowFlags());
  addPage(page_, QStringLiteral("&Effect"));
  setHelpPage("J_Data/audioeffect.html");
}

AudioEffectPropDlg::~AudioEffectPropDlg() = default;

void AudioEffectPropDlg::onObjectChanged(const J::Object& object) {
  // A change that isOwnChange turns down reaches neither the base dialog nor the page. For an
  // accepted one the base goes first, then the page reads its effect again.
  if (!isOwnChange(object)) return;
  ObjPropDlg::onObjectChanged(object);
  page_->onObjectChanged();
}

}  // namespace JEditor
