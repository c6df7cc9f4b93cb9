// The properties dialog of an audio effect: the "Object" tab and the "Effect" tab with the effect's kind and
// its parameter.
#pragma once

#include "common/obj_prop_dlg.h"
#include "jserver/audio_effect.h"

namespace JEditor {

class AudioEffectPPImpl;

class AudioEffectPropDlg : public ObjPropDlg {
  Q_OBJECT

 public:
  AudioEffectPropDlg(const J::AudioEffect& effect, bool readOnly, const QString& caption, const QPixmap* icon,
                     QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);
  ~AudioEffectPropDlg() override;

 public slots:
  void onObjectChanged(const J::Object& object) override;

 private:
  J::AudioEffect effect_;
  AudioEffectPPImpl* page_;
};

}  // namespace JEditor
