// The sub-manager of the help pages, the about box and the windows dialog, reached through Manager; its operations come
// with it. Until start-up makes one, the manager's getter gives null.
#pragma once

#include <QtCore/QObject>

#include "jemanager/export.h"
#include "jutils/object.h"

namespace JEditor {

class JEMANAGER_API HelpManager : public QObject, public Utils::Object {
 public:
  ~HelpManager() override = default;
};

}  // namespace JEditor
