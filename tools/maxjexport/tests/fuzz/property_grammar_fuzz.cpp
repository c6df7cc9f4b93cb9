// Fuzz target of the grammar of "property" values: the input is the value text (up to its first zero byte).
// Every line must read with a class from 0 to 3, a key where a value was read, no value of another class,
// and strings that stay within their line. scripts/fuzz builds and runs it with clang, the grammar's source
// compiled in.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "property_grammar.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const PropertyGrammar grammar(text.c_str());
  const unsigned count = grammar.lineCount();
  check(count <= strlen(text.c_str()));
  for (unsigned i = 0; i <= count; ++i) {
    const PropertyLine line = grammar.line(i);
    check(line.lineClass >= PropertyLine::kNone && line.lineClass <= PropertyLine::kString);
    check(i < count || line.lineClass == PropertyLine::kNone);
    check(line.lineClass == PropertyLine::kNone || line.key.size() > 0);
    check(line.lineClass == PropertyLine::kInteger || line.integer == 0);
    check(line.lineClass == PropertyLine::kFloat || line.real == 0.0f);
    check(line.lineClass == PropertyLine::kString || line.text.size() == 0);
    check(!strpbrk(line.text, "\r\n\"") && !strpbrk(line.key, "\r\n"));
  }
  return 0;
}
