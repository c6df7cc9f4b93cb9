/*
 * Builds the checker's form, falls back to a default object name, and opens at 481 by 561 or
 * larger if the layout needs it.
 */
#include "lightlimit/light_limit_dlg.h"

LightLimitDlg::LightLimitDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "LightLimitDlg"));
  setModal(modal);
  languageChange();
  resize(QSize(481, 561).expandedTo(minimumSizeHint()));
}

void LightLimitDlg::languageChange() { retranslateUi(this); }
