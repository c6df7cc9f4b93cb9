// Where an export writes: the folder part of a path and the name with its extension in small letters. The
// temporary file the export writes into is hostcommon's.
#pragma once

#include <string>

// The path up to and including its last '/' or '\'; empty when it has neither.
std::string directoryPart(const std::string& path);
// The path with the extension of its last component (after its last '.') in small letters; a last component
// without '.' is left as it is.
std::string withLowerCaseExtension(const std::string& path);
