/*
 * Builds the form from its ui description, which has to come first because the key list exists
 * only afterwards, then names and sizes it.
 */
#include "animation/animation_pp.h"

#include <QtWidgets/QHeaderView>

namespace JEditor {

AnimationPP::AnimationPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "AnimationPP"));
  listKeys_->header()->setStretchLastSection(false);
  resize(minimumSizeHint().expandedTo(QSize(544, 487)));
}

void AnimationPP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
