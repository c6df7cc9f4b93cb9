// What the editor shows of the utility manager: its key, version, purpose and maker. One static instance.
#pragma once

#include "jemanager/tool.h"

namespace JEditor {

class UtilityMgrInfo : public ToolInfo {
 public:
  QString id() override;
  unsigned int version() override;
  QString comment() override;
  QString company() override;
  QString copyright() override;
};

// The plug-in's one instance.
UtilityMgrInfo& utilityMgrInfo();

}  // namespace JEditor
