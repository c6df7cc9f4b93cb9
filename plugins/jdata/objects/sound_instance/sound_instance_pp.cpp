/*
 * Sets up the generated form, names it and gives it a starting size no smaller than its minimum
 * hint.
 */
#include "sound_instance/sound_instance_pp.h"

namespace JEditor {

SoundInstancePP::SoundInstancePP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  // A null or empty name falls back to the class name.
  setObjectName(QString::fromUtf8(name && *name ? name : "SoundInstancePP"));
  resize(minimumSizeHint().expandedTo(QSize(434, 351)));
}

void SoundInstancePP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
