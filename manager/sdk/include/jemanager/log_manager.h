// The sub-manager of the message-log window, reached through Manager; its operations come with it. Until start-up makes
// one, the manager's getter gives null.
#pragma once

#include <QtCore/QObject>

#include "jemanager/export.h"
#include "jutils/object.h"

namespace JEditor {

class JEMANAGER_API LogManager : public QObject, public Utils::Object {
 public:
  ~LogManager() override = default;
};

}  // namespace JEditor
