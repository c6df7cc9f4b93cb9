// The screen's block "vesk/core/screen" of the project file: the background override and colour and the
// aspect lock. A block whose values do not parse is refused whole, with a logged error, and the screen takes
// its defaults; the rest of the project reads on.
#pragma once

#include "jemanager/project_data_handler.h"

namespace JEditor {

class ScreenImpl;

class ScreenDataHandler : public ProjectDataHandler {
  Q_OBJECT

 public:
  // Registers itself with the plug-in manager.
  ScreenDataHandler();

  QString name() override;
  void read(const Utils::Ref<PropertyBag>& data) override;
  Utils::Ref<PropertyBag> write() override;
  // Nothing: the tool clears the screen when the project closes.
  void clear() override;

 private:
  struct Settings {
    bool useBgColour = false;
    unsigned int bgColour = 0xff000000u;
    unsigned int aspectType = 0;
    float customAspectRatio = 0.0f;
  };

  // The settings the bag holds, the defaults for absent keys; false, with the key that does not parse, when
  // a value is malformed.
  static bool parse(PropertyBag& data, Settings& settings, const char*& malformed);
  static ScreenImpl* tool();
};

}  // namespace JEditor
