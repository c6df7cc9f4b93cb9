// The text of one property text file, a file of property lines that a node's user-defined properties name.
// Names are taken relative to the folder of the scene file; the text is read as Windows reads text files, a
// carriage return before a line feed dropped.
#pragma once

#include <stdint.h>

#include "jutils/string.h"

class PropertyFile {
 public:
  PropertyFile() = default;
  ~PropertyFile();
  PropertyFile(const PropertyFile&) = delete;
  PropertyFile& operator=(const PropertyFile&) = delete;

  // Reads the named file. False, the text freed, when it cannot be opened, is empty or holds fewer than two
  // characters before its end or a zero byte; an unopened file is logged.
  bool load(const char* name);
  // The path that `load` opens for the name: the scene's folder, then the name cut at its first line end and
  // without trailing white space.
  static Utils::String pathOf(const char* name);

  // The text read, zero-terminated; null when none.
  char* text = nullptr;
  // The bytes allocated for it (the file's size plus one), 0 when none.
  uint32_t size = 0;

 private:
  void free();
};
