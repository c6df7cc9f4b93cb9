// The sub-manager of printing, reached through Manager: prints the lines of a plain-text document page by page
// in a fixed-pitch font on the printer the user chooses, telling its progress in the status bar.
#pragma once

#include <QtCore/QObject>

#include "jemanager/export.h"
#include "jutils/object.h"
#include "jutils/vector.h"

class QString;

namespace JEditor {

class JEMANAGER_API PrintManager : public QObject, public Utils::Object {
 public:
  ~PrintManager() override = default;
  // Shows the printer dialog, then prints the lines; lines are not wrapped.
  virtual void print(const Utils::Vector<QString>& lines) = 0;
};

}  // namespace JEditor
