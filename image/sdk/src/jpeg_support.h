// What the JPEG reader and writer give libjpeg: an error manager whose exit logs the library's message in the
// log's category "image" and jumps to the codec's target, and whose other messages go to the log too.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace Image {

struct JPEGErrorManager {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  // The text of the log line, with "%s" for libjpeg's message.
  const char* text;
};

// Sets up the manager and hands it to the structure.
void installErrorManager(j_common_ptr codec, JPEGErrorManager& errors, const char* text);

}  // namespace Image
