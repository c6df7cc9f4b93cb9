/*
 * Builds the generated form, names it ZoneEnvPP when the caller gives a null or empty name, and
 * sizes it to at least 263 by 74.
 */
#include "zone/zone_env_pp.h"

namespace JEditor {

ZoneEnvPP::ZoneEnvPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "ZoneEnvPP"));
  resize(minimumSizeHint().expandedTo(QSize(263, 74)));
}

void ZoneEnvPP::languageChange() { retranslateUi(this); }
void ZoneEnvPP::init() {}
void ZoneEnvPP::destroy() {}

}  // namespace JEditor
