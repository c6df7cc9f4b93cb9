/*
 * Derives class names from C++ types by demangling and rewriting them, and registers classes with
 * the factory under a given name.
 */
#include "jkstore/class_registrar.h"

#include <cxxabi.h>
#include <stdlib.h>

#include <string>

#include "jkstore/class_factory.h"

namespace {

// Builds the result aside, so inserted text is not searched again and a replacement containing the
// pattern cannot loop.
void replaceAll(std::string& text, const char* pattern, const char* replacement) {
  const std::string from(pattern);
  const std::string to(replacement);
  std::string result;
  std::string::size_type start = 0;
  for (std::string::size_type found = text.find(from); found != std::string::npos;
       found = text.find(from, start)) {
    result.append(text, start, found - start);
    result += to;
    start = found + from.size();
  }
  result.append(text, start, std::string::npos);
  text.swap(result);
}

}  // namespace

StreamableRegistrar::StreamableRegistrar(const String& className, JtBuilderFn builder, void* image,
                                         unsigned int imageSize)
    : ref_(ClassFactory::theClassFactory()->internWellKnownMeta(className, builder, image, imageSize)) {}

// Rewrites plain text, not parsed types, in this order: "Map<struct ns::Key, true>" becomes
// "Map<ns_Key,1>". Null gives an empty name.
String normalizeName(const char* typeName) {
  std::string text(typeName ? typeName : "");
  replaceAll(text, "> ", ">");
  replaceAll(text, ", ", ",");
  replaceAll(text, "false", "0");
  replaceAll(text, "true", "1");
  replaceAll(text, "struct ", "");
  replaceAll(text, "class ", "");
  replaceAll(text, "::", "_");
  return String(text.c_str());
}

String demangledName(const std::type_info& type) {
  int status = 0;
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  // A name that cannot be demangled is used in its mangled form.
  if (status != 0 || !readable) return String(type.name());
  String name(readable);
  // The demangler allocates its result with malloc, so it goes back through free.
  free(readable);
  return name;
}

String persistentName(const std::type_info& type) { return normalizeName(demangledName(type)); }
