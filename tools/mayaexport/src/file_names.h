// The names the converter reads and makes: the Maya files of a batch file, absolute paths, and the output
// beside a Maya file.
#pragma once

#include <string>
#include <vector>

#include "mayaapi/MString.h"

// The Maya file names of a batch file's text: each line, whatever its length, cut at its first carriage return
// or line feed; empty lines skipped.
std::vector<std::string> batchFileNames(const std::string& text);
// The name as it is when it is absolute ('/', two backslashes, or a letter, ':' and a separator), else the
// directory, '/' and the name.
MString makeAbsolutePath(const MString& directory, const MString& name);
// The Maya file name up to the last '.' of its last path component, followed by ".j".
MString defaultOutputName(const MString& mayaFile);
