// The builder of the audio manager: a static object that registers itself with the plug-in manager as the
// plug-in loads and makes the tool at start-up.
#pragma once

#include "jemanager/builder.h"

namespace JEditor {

class AudioBuilder : public ToolBuilder {
 public:
  AudioBuilder();
  QString name() override;
  ToolInfo* info() override;
  Utils::Ref<Tool> create() override;
};

}  // namespace JEditor
