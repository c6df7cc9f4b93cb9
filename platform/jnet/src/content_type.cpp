#include "content_type.h"

#include <strings.h>

#include <cstring>

namespace Net {

namespace {

struct ExtensionType {
  const char* extension;
  const char* contentType;
};

// Text, and the kit's own text formats: animation machines, game schemas and placements, level scripts.
constexpr ExtensionType kTypes[] = {
    {"txt", "text/plain"}, {"jam", "text/plain"}, {"jgs", "text/plain"},  {"jgp", "text/plain"},
    {"jsc", "text/plain"}, {"png", "image/png"},  {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"},
    {"bmp", "image/bmp"},  {"tga", "image/tga"},
};

// The extension of the name's last component, or null.
const char* extensionOf(const char* name) {
  const char* component = name;
  for (const char* c = name; *c; ++c) {
    if (*c == '/' || *c == '\\') component = c + 1;
  }
  const char* dot = std::strrchr(component, '.');
  return dot ? dot + 1 : nullptr;
}

}  // namespace

const char* contentTypeOf(const char* name) {
  const char* extension = extensionOf(name);
  if (!extension) return nullptr;
  for (const ExtensionType& type : kTypes) {
    if (strcasecmp(extension, type.extension) == 0) return type.contentType;
  }
  return nullptr;
}

}  // namespace Net
