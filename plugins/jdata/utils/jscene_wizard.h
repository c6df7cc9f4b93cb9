// The form of the new-scene wizard: a welcome, a page each for a zone, a camera in a zone and a light on the
// camera, and the summary of what Finish creates. Widgets and texts only; JSceneWizardImpl does the rest.
#pragma once

#include <QtWidgets/QWizard>

#include "ui_jscene_wizard.h"

namespace JEditor {

class JSceneWizard : public QWizard, public Ui_JSceneWizard {
  Q_OBJECT

 public:
  JSceneWizard(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
