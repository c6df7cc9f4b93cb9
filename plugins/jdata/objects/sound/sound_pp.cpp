/*
 * Sets up the generated form, falls back to "SoundPP" for a null or empty name, and ensures a
 * starting size.
 */
#include "sound/sound_pp.h"

namespace JEditor {

SoundPP::SoundPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "SoundPP"));
  resize(minimumSizeHint().expandedTo(QSize(404, 505)));
}

void SoundPP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
