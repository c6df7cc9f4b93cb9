// The sub-manager of the help pages, the about box and the windows dialog, reached through Manager. Widgets are bound
// to help pages so that F1 shows the page of the focused widget's nearest bound ancestor. Until start-up makes one,
// the manager's getter gives null.
#pragma once

#include <QtCore/QObject>

#include "jemanager/export.h"
#include "jutils/object.h"

class QWidget;

namespace JEditor {

class JEMANAGER_API HelpManager : public QObject, public Utils::Object {
  Q_OBJECT
 public:
  ~HelpManager() override;

 public slots:
  // Binds a widget to a help file named relative to the help folder; a null name removes the binding.
  virtual void setContext(QWidget* widget, const char* file) = 0;
  // Shows the page of the focused widget (or the active window) or of its nearest bound parent; else the contents.
  virtual void displayContextHelp() = 0;
  // Shows a help file named relative to the help folder.
  virtual void displayHelp(const char* file) = 0;
};

}  // namespace JEditor
