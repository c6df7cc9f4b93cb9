// Fuzz target of the term parser: the first byte chooses between the input's bytes taken as the term text
// and a grammar-shaped text, each further byte picking one piece (a word, a literal, an operator, a
// parenthesis, a comma, a blank) from a table. Every parse must either succeed with a well-formed code or
// fail with a well-formed code or none; a malformed code traps. scripts/fuzz builds and runs it with clang,
// the parser's sources compiled in so that the fuzzer follows their branches.
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "jkkb/term_parser.h"
#include "jkstore/class_registrar.h"
#include "jkstore/java_class.h"
#include "jutils/log.h"
#include "jutils/result.h"

namespace {

class SilentLogger : public Utils::Logger {
 public:
  void print(Utils::MessageClass, const char*, va_list) override {}
};

const char* const kPieces[] = {
    "a",   "b",  "f",   "g",     "x.y",        "_t",    "or", "and", "not", "Or", "1", "42",
    "1.5", ".5", "1e5", "1.5e3", "2147483648", "\"s\"", "\"", "(",   ")",   "f(", ",", "-",
    "->",  "=",  "|",   "&",     "+",          "*",     "/",  "^",   "~",   " ",  "#", "\x80",
};

std::string shapedText(const uint8_t* data, size_t size) {
  std::string text;
  for (size_t i = 0; i < size; ++i) text += kPieces[data[i] % (sizeof kPieces / sizeof kPieces[0])];
  return text;
}

// The position after the well-formed node at `at`, or 0 when the node is malformed.
size_t nodeEnd(const JavaClass& term, const unsigned short* words, size_t count, size_t at) {
  if (at + 2 > count) return 0;
  const unsigned short number = words[at + 1];
  switch (words[at]) {
    case 1:
      return number >= 1 && number <= term.fieldsCount() ? at + 2 : 0;
    case 3:
      return term.poolDemand(number) ? at + 2 : 0;
    case 2:
      break;
    default:
      return 0;
  }
  if (at + 4 > count || number < 1 || number > term.methodsCount() || words[at + 2] != 0) return 0;
  const size_t first = at + 4 + words[at + 3];
  size_t next = first;
  for (size_t k = 0; k < words[at + 3]; ++k) {
    if (next > count || words[at + 4 + k] != next - first) return 0;
    next = nodeEnd(term, words, count, next);
    if (next == 0) return 0;
  }
  return next;
}

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Utils::Log::theLog()->setLogger(Utils::MessageClass::Warning, new SilentLogger);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text =
      data[0] & 1 ? shapedText(data + 1, size - 1) : std::string(reinterpret_cast<const char*>(data + 1), size - 1);
  JavaClass term(static_cast<JtRegBlank*>(nullptr));  // no store record, which would outlive the run
  term.buildBlank();
  KBTermParser parser(term);
  const unsigned int result = parser.parse(text.c_str());
  const Utils::Vector<unsigned short>* code = parser.code();
  check(result == 0 || result == KBTermParser::kSyntaxError || result == KBTermParser::kStackOverflow);
  check(result != 0 || code != nullptr);
  if (code) check(nodeEnd(term, code->data(), code->count(), 0) == code->count());
  Utils::clearError();
  return 0;
}
