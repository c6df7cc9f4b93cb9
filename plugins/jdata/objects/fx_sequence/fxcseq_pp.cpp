/*
 * Builds the form from its generated layout, no smaller than 378 by 392, with empty init and
 * destroy hooks subclasses can override.
 */
#include "fx_sequence/fxcseq_pp.h"

namespace JEditor {

FXCSeqPP::FXCSeqPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "FXCSeqPP"));
  resize(minimumSizeHint().expandedTo(QSize(378, 392)));
}

void FXCSeqPP::languageChange() { retranslateUi(this); }

void FXCSeqPP::init() {}
void FXCSeqPP::destroy() {}

}  // namespace JEditor
