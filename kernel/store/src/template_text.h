// Reading template names ('Vec<LFoo;,I>') and their argument lists, shared by the class linker and the class
// loader. Private to the library.
#pragma once

#include "jutils/kernel_string.h"

namespace TemplateText {

// The end of the piece of a list that starts at `from`: the first ',' outside '<' '>', or, when
// `closeAtBracket` is set, the '>' that closes the list; the text's size when there is neither.
inline unsigned int pieceEnd(const String& text, unsigned int from, bool closeAtBracket) {
  int depth = 0;
  for (unsigned int i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '<') {
      ++depth;
    } else if (c == '>') {
      if (depth == 0 && closeAtBracket) return i;
      --depth;
    } else if (c == ',' && depth <= 0) {
      return i;
    }
  }
  return text.size();
}

// The position behind the '<' that opens the argument list of a template name; the text's size without one.
inline unsigned int argumentsStart(const String& name) {
  const unsigned int open = name.index('<');
  return open == Utils::kNotFound ? name.size() : open + 1;
}

// The next argument of a template name from `at` (commas in front of it are skipped), and `at` moved behind
// it; empty at the closing '>'.
inline String nextArgument(const String& name, unsigned int& at) {
  while (at < name.size() && name[at] == ',') ++at;
  const unsigned int end = pieceEnd(name, at, true);
  const String argument(name(at, end - at));
  at = end;
  return argument;
}

}  // namespace TemplateText
