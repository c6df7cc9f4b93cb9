// The expansion of a wildcard in a file list into the names of the files that match it.
#include <cstring>

#include "jds/command_language.h"
#include "jkwheels/directory.h"
#include "jkwheels/wildcard.h"

namespace {

constexpr JtDirectory::fileTypeMask kFiles = 1;

// Where the folder of the word ends: its last "\" or "/", or null when it names none.
const char* lastSeparator(const char* word) {
  const char* backslash = std::strrchr(word, '\\');
  const char* slash = std::strrchr(word, '/');
  return backslash > slash ? backslash : slash;
}

}  // namespace

Utils::String expandWildcards(const char* word) {
  if (!std::strchr(word, '*')) return Utils::String(word);
  const char* separator = lastSeparator(word);
  // The folder as the user wrote it, its separator included; a file of the root keeps its lone separator.
  const Utils::String prefix = separator ? Utils::String(word, static_cast<unsigned>(separator - word + 1))
                                         : Utils::String();
  const Utils::String folder =
      separator ? Utils::String(word, static_cast<unsigned>(separator == word ? 1 : separator - word))
                : Utils::String(".");
  JtDirectory directory(folder);
  Utils::String expanded;
  for (JtDirectoryIter match(directory, Utils::String(separator ? separator + 1 : word), kFiles); *match;
       ++match) {
    const Utils::String path = prefix + JKwheels::entryName(*match);
    const bool quoted = std::strpbrk(path, " \t") != nullptr;
    if (quoted) expanded += '"';
    expanded += path;
    if (quoted) expanded += '"';
    expanded += ' ';
  }
  return expanded;
}
