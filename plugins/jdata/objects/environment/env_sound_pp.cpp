/*
 * Sets up the generated form, names it "EnvSoundPP" when no name is given, and ensures a minimum
 * initial size.
 */
#include "environment/env_sound_pp.h"

namespace JEditor {

EnvSoundPP::EnvSoundPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "EnvSoundPP"));
  resize(minimumSizeHint().expandedTo(QSize(265, 141)));
}

void EnvSoundPP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
