/*
 * Builds the camera selection dialog and the preference widgets from their generated layouts. Each
 * constructor runs setupUi() first, since the child widgets exist only after it, and ends with
 * finishForm(), giving it the caller's name and the form's class name.
 */
#include "forms/core_forms.h"

#include "forms/finish_form.h"

namespace JEditor {

CameraSelectDlg::CameraSelectDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
  setupUi(this);
  setModal(modal);
  // Clicks on the column headers do nothing, so they can't be used to sort the list.
  listCameras_->header()->setSectionsClickable(false);
  finishForm(this, name, "CameraSelectDlg");
}

// Sets the texts again in the current translation, keeping the existing widgets.
void CameraSelectDlg::languageChange() { retranslateUi(this); }

CamLightPrefWidget::CamLightPrefWidget(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  setupUi(this);
  finishForm(this, name, "CamLightPrefWidget");
}

void CamLightPrefWidget::languageChange() { retranslateUi(this); }

ScreenAppPrefWidget::ScreenAppPrefWidget(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  setupUi(this);
  finishForm(this, name, "ScreenAppPrefWidget");
}

void ScreenAppPrefWidget::languageChange() { retranslateUi(this); }

JAppPrefWidget::JAppPrefWidget(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  finishForm(this, name, "JAppPrefWidget");
}

void JAppPrefWidget::languageChange() { retranslateUi(this); }

}  // namespace JEditor
