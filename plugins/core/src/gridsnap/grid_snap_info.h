// What the editor shows of the grid-snap tool: its key, version, purpose and maker. One static instance.
#pragma once

#include "jemanager/tool.h"

namespace JEditor {

class GridSnapInfo : public ToolInfo {
 public:
  QString id() override;
  unsigned int version() override;
  QString comment() override;
  QString company() override;
  QString copyright() override;
};

// The plug-in's one instance.
GridSnapInfo& gridSnapInfo();

}  // namespace JEditor
