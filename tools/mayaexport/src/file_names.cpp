/*
 * Turns text and paths into the names the converter works with, and loads a file whole into
 * memory. The functions share no state and can be called in any order.
 */
#include "file_names.h"

#include <cctype>

#include "jsys/file.h"

std::vector<std::string> batchFileNames(const std::string& text) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    // A file with "\r\n" endings leaves a '\r' on the line; the cut drops it and whatever follows.
    const std::string name = line.substr(0, line.find_first_of("\r\n"));
    if (!name.empty()) names.push_back(name);
    start = end + 1;
  }
  return names;
}

MString makeAbsolutePath(const MString& directory, const MString& name) {
  const std::string& text = name.text();
  // "C:/a" counts as absolute, but "C:a" does not and gets the directory put before it.
  const bool absolute = (!text.empty() && text[0] == '/') || text.compare(0, 2, "\\\\") == 0 ||
                        (text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':' &&
                         (text[2] == '/' || text[2] == '\\'));
  return absolute ? name : directory + "/" + name;
}

MString defaultOutputName(const MString& mayaFile) {
  const std::string& text = mayaFile.text();
  const size_t separator = text.find_last_of("/\\");
  const size_t dot = text.rfind('.');
  // A dot in a folder name is no extension: "a.b/scene" becomes "a.b/scene.j".
  const bool inLastComponent = dot != std::string::npos && (separator == std::string::npos || dot > separator);
  return MString(inLastComponent ? text.substr(0, dot) : text) + ".j";
}

std::optional<std::string> readWholeFile(const char* path) {
  JIF_FileHandle* file = JIF_Open(path, 0);
  if (file == JIF_INVALID_FILE) return std::nullopt;
  std::string text;
  char buffer[65536];
  // Appending by count keeps zero bytes; an empty file gives an empty string, not nullopt.
  for (int32_t got; (got = JIF_Read(file, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
  JIF_Close(file);
  return text;
}
