// The services a library offers the editor are builders, filed in the plug-in manager under a type key (the
// service's category) and a name key unique within it. Builders are static objects of the library that
// registers them and live as long as it. A tool builder makes the library's tool at start-up; a root builder
// makes a top-level item of the tree.
#pragma once

#include <QtCore/QString>

#include "jemanager/export.h"
#include "jutils/object.h"

namespace JEditor {

class Tool;
class ToolInfo;
class TreeItem;

class JEMANAGER_API Builder {
 public:
  Builder();
  virtual ~Builder();
  virtual QString type() = 0;
  virtual QString name() = 0;
  // Once, after every tool ran its first stage of initialisation; nothing by default.
  virtual void postStart();
};

// Type key "vesk/core/tool".
class JEMANAGER_API ToolBuilder : public Builder {
 public:
  ToolBuilder();
  ~ToolBuilder() override;
  QString type() override;
  virtual ToolInfo* info() = 0;
  // Called once, at start-up; null makes no tool.
  virtual Utils::Ref<Tool> create() = 0;
};

// Type key "vesk/core/tree/rootitem".
class JEMANAGER_API RootBuilder : public Builder {
 public:
  RootBuilder();
  ~RootBuilder() override;
  QString type() override;
  virtual Utils::Ref<TreeItem> create() = 0;
};

}  // namespace JEditor
