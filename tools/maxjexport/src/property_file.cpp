#include "property_file.h"

#include <ctype.h>
#include <errno.h>
#include <string.h>

#include <new>

#include "exporter_log.h"
#include "jsys/file.h"
#include "maxsdk/interface.h"

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// The folder of the current scene file with its trailing separator; empty for a scene never saved.
Utils::String sceneFolder() {
  Interface* host = GetCOREInterface();
  if (!host) return Utils::String();
  const TSTR& path = host->GetCurFilePath();
  const size_t separator = path.find_last_of("/\\");
  return separator == TSTR::npos ? Utils::String() : Utils::String(path.c_str(), static_cast<unsigned>(separator + 1));
}

// The bytes up to the first zero byte, each carriage return before a line feed dropped; the length kept.
uint32_t asText(char* bytes, uint32_t count) {
  uint32_t kept = 0;
  for (uint32_t at = 0; at < count && bytes[at] != '\0'; ++at) {
    if (bytes[at] == '\r' && at + 1 < count && bytes[at + 1] == '\n') continue;
    bytes[kept++] = bytes[at];
  }
  bytes[kept] = '\0';
  return kept;
}

// The name up to its first line end, without trailing white space.
Utils::String cutName(const char* name) {
  unsigned length = static_cast<unsigned>(strcspn(name, "\n"));
  while (length > 0 && isspace(static_cast<unsigned char>(name[length - 1]))) --length;
  return Utils::String(name, length);
}

// Reads the whole file into the bytes; the count read.
uint32_t readAll(JIF_FileHandle* file, char* bytes, uint32_t count) {
  const uint32_t kChunk = 1u << 30;
  uint32_t done = 0;
  while (done < count) {
    const uint32_t asked = count - done < kChunk ? count - done : kChunk;
    const int32_t read = JIF_Read(file, bytes + done, static_cast<int32_t>(asked));
    if (read <= 0) break;
    done += static_cast<uint32_t>(read);
  }
  return done;
}

}  // namespace

PropertyFile::~PropertyFile() { free(); }

void PropertyFile::free() {
  delete[] text;
  text = nullptr;
  size = 0;
}

Utils::String PropertyFile::pathOf(const char* name) {
  const Utils::String cut = cutName(name);
  const Utils::String folder = sceneFolder();
  if (folder.size() > 0) return folder + cut;
  // A name is never absolute: without a folder, its leading separators go.
  const char* relative = cut;
  while (isSeparator(*relative)) ++relative;
  return Utils::String(relative);
}

bool PropertyFile::load(const char* name) {
  free();
  errno = 0;
  JIF_FileHandle* file = JIF_Open(pathOf(name), 0);
  if (file == JIF_INVALID_FILE) {
    const int error = errno;
    EXPORTER_INFO("Could not open properties file '%s' : [%d]%s", static_cast<const char*>(cutName(name)), error,
                  strerror(error));
    return false;
  }
  const uint32_t fileSize = JIF_FileSize(file);
  if (fileSize == 0) {
    JIF_Close(file);
    return false;
  }
  text = new (std::nothrow) char[fileSize + 1u];
  if (!text) {
    JIF_Close(file);
    EXPORTER_ERROR("No memory for properties file '%s'", name);
    return false;
  }
  size = fileSize + 1u;
  const uint32_t read = readAll(file, text, fileSize);
  JIF_Close(file);
  if (asText(text, read) < 2) {
    free();
    return false;
  }
  return true;
}
