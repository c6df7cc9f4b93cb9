#include "forms/core_forms.h"

namespace JEditor {

namespace {

// The form is built with its design size, then grows to what its widgets need.
template <class Form>
void finish(Form* form, const char* name, const char* className) {
  form->setObjectName(QString::fromUtf8(name && *name ? name : className));
  form->resize(form->minimumSizeHint().expandedTo(form->size()));
}

}  // namespace

CameraSelectDlg::CameraSelectDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
  setupUi(this);
  setModal(modal);
  listCameras_->header()->setSectionsClickable(false);
  finish(this, name, "CameraSelectDlg");
}

void CameraSelectDlg::languageChange() { retranslateUi(this); }

CamLightPrefWidget::CamLightPrefWidget(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  setupUi(this);
  finish(this, name, "CamLightPrefWidget");
}

void CamLightPrefWidget::languageChange() { retranslateUi(this); }

ScreenAppPrefWidget::ScreenAppPrefWidget(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  setupUi(this);
  finish(this, name, "ScreenAppPrefWidget");
}

void ScreenAppPrefWidget::languageChange() { retranslateUi(this); }

JAppPrefWidget::JAppPrefWidget(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  finish(this, name, "JAppPrefWidget");
}

void JAppPrefWidget::languageChange() { retranslateUi(this); }

}  // namespace JEditor
