// A tool is the part of a plug-in that the editor makes at start-up from its tool builder and keeps until
// shutdown; its ToolInfo, a static object of the plug-in, names it and tells its version and maker.
#pragma once

#include <QtCore/QString>

#include "jemanager/export.h"
#include "jutils/object.h"

namespace JEditor {

class ToolInfo;

class JEMANAGER_API Tool : public Utils::Object {
 public:
  Tool();
  ~Tool() override;
  virtual ToolInfo* info() = 0;
  // Stage 0 once every tool and sub-manager exists, before the main window: tools connect to the other
  // managers and tools. Stage 1 once the main window exists, before it shows: tools add their menus, tool-bar
  // buttons and dock windows. Both stages run over the tools in ascending order of their name keys.
  virtual void initialise(int stage) = 0;
};

class JEMANAGER_API ToolInfo {
 public:
  ToolInfo();
  virtual ~ToolInfo();
  // The tool's key, its builder's name key.
  virtual QString id() = 0;
  // major * 1000000 + minor * 10000 + release * 100 + build, each part 0 to 99.
  virtual unsigned int version() = 0;
  virtual QString comment() = 0;
  virtual QString company() = 0;
  virtual QString copyright() = 0;

  // The version as "major.minor.release.build", two digits each (1030000 is "01.03.00.00").
  static QString versionText(unsigned int version);
};

}  // namespace JEditor
