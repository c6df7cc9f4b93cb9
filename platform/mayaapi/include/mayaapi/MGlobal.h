// Commands of the scripting language. The two workspace queries are answered: "workspace -q -rd" gives the
// root folder (the open file's folder, else the current one) and "workspace -q -rtl" the workspace's file
// rules. Any other command fails with kNotImplemented.
#pragma once

#include "mayaapi/MStatus.h"
#include "mayaapi/MString.h"
#include "mayaapi/MStringArray.h"
#include "mayaapi/export.h"

class MAYAAPI_API MGlobal {
 public:
  static MStatus executeCommand(const MString& command, MStringArray& result, bool displayEnabled = false,
                                bool undoEnabled = false);
};
