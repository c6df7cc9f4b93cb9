/*
 * Defines the defaulted members of Tool and ToolInfo and turns version numbers into text.
 */
#include "jemanager/tool.h"

namespace JEditor {

Tool::Tool() = default;
Tool::~Tool() = default;

ToolInfo::ToolInfo() = default;
ToolInfo::~ToolInfo() = default;

QString ToolInfo::versionText(unsigned int version) {
  // Two decimal digits per field: 1020304 gives 01.02.03.04.
  return QString::asprintf("%02u.%02u.%02u.%02u", (version % 100000000u) / 1000000u, (version % 1000000u) / 10000u,
                           (version % 10000u) / 100u, version % 100u);
}

}  // namespace JEditor
