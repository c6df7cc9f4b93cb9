/*
 * Builds the form from its ui description, names it, falling back to the class name, and makes it
 * at least 168 by 108.
 */
#include "audio_effect/audio_effect_pp.h"

namespace JEditor {

AudioEffectPP::AudioEffectPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "AudioEffectPP"));
  resize(minimumSizeHint().expandedTo(QSize(168, 108)));
}

void AudioEffectPP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
