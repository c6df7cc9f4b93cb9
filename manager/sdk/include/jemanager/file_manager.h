// The sub-manager of the open project and its files, reached through Manager; its operations come with it. Until start-
// up makes one, the manager's getter gives null.
#pragma once

#include <QtCore/QObject>

#include "jemanager/export.h"
#include "jutils/object.h"

namespace JEditor {

class JEMANAGER_API FileManager : public QObject, public Utils::Object {
 public:
  ~FileManager() override = default;
};

}  // namespace JEditor
