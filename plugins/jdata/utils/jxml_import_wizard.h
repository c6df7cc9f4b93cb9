// The form of the J XML import wizard: three pages, the middle one choosing the input file, whether existing
// objects are overwritten and the database that receives new ones. Widgets and texts only; JXmlIWImpl fills
// and reads it.
#pragma once

#include <QtWidgets/QWizard>

#include "ui_jxml_import_wizard.h"

namespace JEditor {

class JXmlImportWizard : public QWizard, public Ui_JXmlImportWizard {
  Q_OBJECT

 public:
  JXmlImportWizard(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
