/*
 * Builds the bare form from its generated layout, at least 263 by 132, with a default object name
 * when none is given.
 */
#include "frame_texture/frame_texture_pp.h"

namespace JEditor {

FrameTexturePP::FrameTexturePP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "FrameTexturePP"));
  resize(minimumSizeHint().expandedTo(QSize(263, 132)));
}

void FrameTexturePP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
