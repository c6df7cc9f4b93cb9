/*
 * Builds the form, falls back to the name JProps and starts at 284 by 67 or larger.
 */
#include "j_props.h"

JProps::JProps(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "JProps"));
  resize(minimumSizeHint().expandedTo(QSize(284, 67)));
}

void JProps::languageChange() { retranslateUi(this); }
