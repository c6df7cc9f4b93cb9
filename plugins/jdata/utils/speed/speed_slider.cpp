/*
 * Sets up the slider form, names it, and sizes it to 162 by 26 or larger where its contents need
 * more.
 */
#include "speed/speed_slider.h"

namespace JEditor {

SpeedSlider::SpeedSlider(QWidget* parent, const char* name) : QWidget(parent) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "SpeedSlider"));
  languageChange();
}

void SpeedSlider::languageChange() {
  retranslateUi(this);
  resize(QSize(162, 26).expandedTo(minimumSizeHint()));
}

}  // namespace JEditor
