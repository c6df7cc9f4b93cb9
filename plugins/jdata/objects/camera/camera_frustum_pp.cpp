/*
 * Sets up the frustum form from its generated Ui class, with a fallback object name and a starting
 * size no smaller than its layout needs.
 */
#include "camera/camera_frustum_pp.h"

namespace JEditor {

CameraFrustumPP::CameraFrustumPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "CameraFrustumPP"));
  resize(minimumSizeHint().expandedTo(QSize(314, 199)));
}

void CameraFrustumPP::languageChange() { retranslateUi(this); }

void CameraFrustumPP::init() {}
void CameraFrustumPP::destroy() {}

}  // namespace JEditor
