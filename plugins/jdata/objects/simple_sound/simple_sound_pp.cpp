/*
 * Builds the form's widgets, then names and sizes it.
 */
#include "simple_sound/simple_sound_pp.h"

namespace JEditor {

SimpleSoundPP::SimpleSoundPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "SimpleSoundPP"));
  // Needs the layout from setupUi(). The larger value wins in each direction: a hint of 400 x 300
  // gives 400 x 485.
  resize(minimumSizeHint().expandedTo(QSize(372, 485)));
}

void SimpleSoundPP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
