// The sub-manager of the main window, its menus, tool bars, dock windows and status bar, reached through Manager; its
// operations come with it. Until start-up makes one, the manager's getter gives null.
#pragma once

#include <QtCore/QObject>

#include "jemanager/export.h"
#include "jutils/object.h"

namespace JEditor {

class JEMANAGER_API UIManager : public QObject, public Utils::Object {
 public:
  ~UIManager() override = default;
};

}  // namespace JEditor
