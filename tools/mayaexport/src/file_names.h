// The names the converter reads and makes: the Maya files of a batch file, absolute paths, and the output
// beside a Maya file; and the whole text of a file that it reads.
#pragma once

#include <optional>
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
// The file's bytes, found by a name that differs only in case when the exact name is missing; none when it
// cannot be opened.
std::optional<std::string> readWholeFile(const char* path);
