// The lines that the PNG and JPEG libraries have to say, in the log's category "image" rather than on the
// standard error stream.
#pragma once

namespace Image {

// An error (level -3): the text with the library's message in the place of its "%s".
void logCodecError(const char* file, int line, const char* text, const char* message);
// A warning (level -1) of the library.
void logCodecWarning(const char* file, int line, const char* message);

}  // namespace Image
