// What the editor shows of the tree tool: its key, version, purpose and maker. One static instance.
#pragma once

#include "jemanager/tool.h"

namespace JEditor {

class TreeInfo : public ToolInfo {
 public:
  QString id() override;
  unsigned int version() override;
  QString comment() override;
  QString company() override;
  QString copyright() override;
};

// The plug-in's one instance.
TreeInfo& treeInfo();

}  // namespace JEditor
