// What the editor shows of the audio manager: its key, version, purpose and maker. One static instance.
#pragma once

#include "jemanager/tool.h"

namespace JEditor {

class AudioInfo : public ToolInfo {
 public:
  QString id() override;
  unsigned int version() override;
  QString comment() override;
  QString company() override;
  QString copyright() override;
};

// The plug-in's one instance.
AudioInfo& audioInfo();

}  // namespace JEditor
