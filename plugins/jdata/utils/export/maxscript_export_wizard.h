// The form of the MaxScript export wizard: four pages that choose all objects or those of chosen open files,
// and the output file. Widgets and texts only; MSEWImpl enables its pages and reads it.
#pragma once

#include <QtWidgets/QWizard>

#include "ui_maxscript_export_wizard.h"

namespace JEditor {

class MaxScriptExportWizard : public QWizard, public Ui_MaxScriptExportWizard {
  Q_OBJECT

 public:
  MaxScriptExportWizard(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
