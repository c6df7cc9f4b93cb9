// Case-insensitive path lookup over lstat and readdir. Letters are compared in ASCII, whatever the locale.
#include "posix/case_folded_path.h"

#include <dirent.h>
#include <string.h>
#include <sys/stat.h>

namespace jsys {
namespace {

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameIgnoringCase(const char* name, const char* component, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (!name[i] || asciiLower(name[i]) != asciiLower(component[i])) return false;
  }
  return name[length] == '\0';
}

bool exists(const char* path) {
  struct stat facts;
  return lstat(path, &facts) == 0;
}

// Appends `length` characters of `text` to the path of `used` characters in `out`.
bool appendText(char* out, size_t size, size_t& used, const char* text, size_t length) {
  if (used + length + 1 > size) return false;
  memcpy(out + used, text, length);
  used += length;
  out[used] = '\0';
  return true;
}

// Appends to the folder path in `out` the component as given when it exists so, else the first entry of the
// folder that matches it case-insensitively.
bool appendComponent(char* out, size_t size, size_t& used, const char* component, size_t length, bool fold) {
  const size_t folderLength = used;
  if (used > 0 && out[used - 1] != '/' && !appendText(out, size, used, "/", 1)) return false;
  const size_t entryStart = used;
  if (!appendText(out, size, used, component, length)) return false;
  const bool dotOrDots = (length == 1 || length == 2) && strncmp(component, "..", length) == 0;
  if (!fold || dotOrDots || exists(out)) return true;
  out[folderLength] = '\0';
  DIR* const folder = opendir(folderLength ? out : ".");
  used = entryStart;
  bool matched = false;
  if (folder) {
    while (const struct dirent* entry = readdir(folder)) {
      if (!sameIgnoringCase(entry->d_name, component, length)) continue;
      if (folderLength && out[folderLength - 1] != '/') out[folderLength] = '/';
      matched = appendText(out, size, used, entry->d_name, length);
      break;
    }
    closedir(folder);
  }
  return matched;
}

}  // namespace

bool foldPathCase(const char* path, FoldedComponents components, char* out, size_t size) {
  if (size == 0) return false;
  size_t used = 0;
  out[0] = '\0';
  if (path[0] == '/' && !appendText(out, size, used, "/", 1)) return false;
  const char* component = path;
  while (*component) {
    while (*component == '/') ++component;
    if (!*component) break;
    const char* end = strchr(component, '/');
    const size_t length = end ? static_cast<size_t>(end - component) : strlen(component);
    const bool last = component[length] == '\0' || component[length + strspn(component + length, "/")] == '\0';
    const bool fold = !(last && components == FoldedComponents::FoldersOnly);
    if (!appendComponent(out, size, used, component, length, fold)) return false;
    component += length;
  }
  return true;
}

}  // namespace jsys
