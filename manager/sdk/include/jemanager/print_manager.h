// The sub-manager of printing, reached through Manager; its operations come with it. Until start-up makes one, the
// manager's getter gives null.
#pragma once

#include <QtCore/QObject>

#include "jemanager/export.h"
#include "jutils/object.h"

namespace JEditor {

class JEMANAGER_API PrintManager : public QObject, public Utils::Object {
 public:
  ~PrintManager() override = default;
};

}  // namespace JEditor
