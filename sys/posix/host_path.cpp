/*
 * Rewrites a path into the caller's buffer with "/" as its separator, putting JIF_RootDir() in
 * place of a root prefix the caller allows. hostPath looks for the prefix first; without one the
 * path is copied as it stands. With one, the rest is checked for climbing before the root and the
 * rest are appended in turn, sharing one running length.
 */
#include "posix/host_path.h"

#include <string.h>

#include "jsys/root_dir.h"

namespace jsys {
namespace {

constexpr const char kDollarRoot[] = "$ROOT$";
constexpr const char kRootColon[] = "root:";

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The part of `path` after its root prefix, or null when it has none.
const char* afterRootPrefix(const char* path, RootPrefixes prefixes) {
  if (prefixes == RootPrefixes::None) return nullptr;
  if (strncmp(path, kDollarRoot, sizeof kDollarRoot - 1) == 0) return path + sizeof kDollarRoot - 1;
  if (prefixes == RootPrefixes::DollarRootAndRootColon &&
      strncmp(path, kRootColon, sizeof kRootColon - 1) == 0) {
    return path + sizeof kRootColon - 1;
  }
  return nullptr;
}

// True when walking the components of `relative` never goes above its starting folder.
bool staysInside(const char* relative) {
  // "a/../b" runs through depths 1, 0, 1 and passes; "a/../../b" reaches -1 and fails. Empty
  // components and "." leave the depth alone.
  int depth = 0;
  const char* component = relative;
  while (*component) {
    const char* end = component;
    while (*end && !isSeparator(*end)) ++end;
    const size_t length = static_cast<size_t>(end - component);
    if (length == 2 && component[0] == '.' && component[1] == '.') {
      if (--depth < 0) return false;
    } else if (length != 0 && !(length == 1 && component[0] == '.')) {
      ++depth;
    }
    component = *end ? end + 1 : end;
  }
  return true;
}

bool append(char* out, size_t size, size_t& used, const char* text) {
  for (; *text; ++text) {
    // Keeps one byte for the terminator. A failed append may leave the text unterminated, so the
    // output must not be used then.
    if (used + 1 >= size) return false;
    out[used++] = isSeparator(*text) ? '/' : *text;
  }
  out[used] = '\0';
  return true;
}

}  // namespace

bool hostPath(const char* path, RootPrefixes prefixes, char* out, size_t size) {
  if (size == 0) return false;
  size_t used = 0;
  out[0] = '\0';
  const char* relative = afterRootPrefix(path, prefixes);
  if (!relative) return append(out, size, used, path);
  // Nothing is inserted between the two parts, so a separator has to come from one of them.
  return staysInside(relative) && append(out, size, used, JIF_RootDir()) && append(out, size, used, relative);
}

bool endsInSeparator(const char* path) {
  const size_t length = strlen(path);
  return length != 0 && isSeparator(path[length - 1]);
}

}  // namespace jsys
