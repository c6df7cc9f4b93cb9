// The form of the J XML export wizard: six pages that choose the object types, the databases, the creator
// package and the output file. Widgets and texts only; JXmlEWImpl enables its pages and reads it.
#pragma once

#include <QtWidgets/QWizard>

#include "ui_jxml_export_wizard.h"

namespace JEditor {

class JXmlExportWizard : public QWizard, public Ui_JXmlExportWizard {
  Q_OBJECT

 public:
  JXmlExportWizard(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
