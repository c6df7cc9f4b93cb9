// The builder of the tree tool, the first builder of the plug-in: a static object that registers itself
// with the plug-in manager as the plug-in loads and makes the tool at start-up.
#pragma once

#include "jemanager/builder.h"

namespace JEditor {

class TreeBuilder : public ToolBuilder {
 public:
  TreeBuilder();
  QString name() override;
  ToolInfo* info() override;
  Utils::Ref<Tool> create() override;
};

}  // namespace JEditor
