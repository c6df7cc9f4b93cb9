// The sub-manager of the undo history, reached through Manager; its operations come with it. Until start-up makes one,
// the manager's getter gives null.
#pragma once

#include <QtCore/QObject>

#include "jemanager/export.h"
#include "jutils/object.h"

namespace JEditor {

class JEMANAGER_API HistoryManager : public QObject, public Utils::Object {
 public:
  ~HistoryManager() override = default;
};

}  // namespace JEditor
