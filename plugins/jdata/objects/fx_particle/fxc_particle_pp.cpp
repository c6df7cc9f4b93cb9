/*
 * Sets up the generated particle form, its object name and its starting size.
 */
#include "fx_particle/fxc_particle_pp.h"

namespace JEditor {

FXCParticlePP::FXCParticlePP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  // A null or empty name falls back to the class name.
  setObjectName(QString::fromUtf8(name && *name ? name : "FXCParticlePP"));
  resize(minimumSizeHint().expandedTo(QSize(326, 239)));
}

void FXCParticlePP::languageChange() { retranslateUi(this); }

void FXCParticlePP::init() {}

void FXCParticlePP::destroy() {}

}  // namespace JEditor
