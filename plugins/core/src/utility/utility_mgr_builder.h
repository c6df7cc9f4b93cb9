// The builder of the utility manager: a static object that registers itself with the plug-in manager as the
// plug-in loads and makes the tool at start-up.
#pragma once

#include "jemanager/builder.h"

namespace JEditor {

class UtilityMgrBuilder : public ToolBuilder {
 public:
  UtilityMgrBuilder();
  QString name() override;
  ToolInfo* info() override;
  Utils::Ref<Tool> create() override;
};

}  // namespace JEditor
