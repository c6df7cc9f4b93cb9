/*
 * Builds the form from its generated layout, names it and gives it a starting size.
 */
#include "microphone/microphone_pp.h"

namespace JEditor {

MicrophonePP::MicrophonePP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "MicrophonePP"));
  // Each direction takes the larger value: a hint of 300 by 100 gives 300 by 162.
  resize(minimumSizeHint().expandedTo(QSize(267, 162)));
}

void MicrophonePP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
