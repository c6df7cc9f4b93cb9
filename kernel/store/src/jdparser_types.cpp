// The base-type tables of the field-descriptor parser and its translations between C++ type names and
// descriptors.
#include <stdarg.h>
#include <string.h>

#include <string>

#include "jkstore/jdparser.h"
#include "jsys/print.h"
#include "jutils/log.h"

using Utils::Log;
using Utils::MessageClass;

namespace {

// 'L' is in the list, so isBaseType('L') holds although sharedSize() has no size for it; '*' has a
// size below but is not in the list.
const char kBaseTypes[] = "BbDSsIiJjFZKkL";

void logUnexpected(int code) {
  char text[2] = {static_cast<char>(code), 0};
  Log::theLog()->print(MessageClass::Error, "database", -3, __FILE__, __LINE__, "unexpected term in descriptor %s.",
                       text);
}

// Size and alignment of the codes that both models share; 0 for the others.
unsigned int sharedSize(int code) {
  switch (code) {
    case 'B':
    case 'b':
    case 'Z':
      return 1;
    case 'S':
    case 's':
      return 2;
    case 'I':
    case 'i':
    case 'J':
    case 'j':
    case 'F':
      return 4;
    case 'D':
    case 'K':
    case 'k':
      return 8;
    default:
      return 0;
  }
}

// Copies the bytes instead of casting the pointer, because data need not be aligned for T.
template <typename T>
T valueAt(const char* data) {
  T value;
  memcpy(&value, data, sizeof value);
  return value;
}

String formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

String formatted(const char* format, ...) {
  char text[64];
  va_list args;
  va_start(args, format);
  JIF_vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return String(text);
}

bool startsWith(const std::string& text, const char* prefix) { return text.compare(0, strlen(prefix), prefix) == 0; }

std::string trimmed(const std::string& text) {
  std::string::size_type first = text.find_first_not_of(' ');
  // Without this, a text of spaces alone would pass npos to substr, which throws.
  if (first == std::string::npos) return std::string();
  std::string::size_type last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// Turns each "::" into a single '_', so "A::B<" becomes "A_B<"; a lone ':' stays.
std::string replaceScopes(const std::string& text) {
  std::string result;
  for (std::string::size_type i = 0; i < text.size(); ++i) {
    if (text[i] == ':' && i + 1 < text.size() && text[i + 1] == ':') {
      result += '_';
      ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

// The top-level arguments between the '<' at `open` and its matching '>'.
std::string templateArguments(const std::string& name, std::string::size_type open) {
  std::string result;
  std::string argument;
  int depth = 0;
  for (std::string::size_type i = open + 1; i < name.size(); ++i) {
    char c = name[i];
    // Only a ',' or '>' outside nested brackets ends an argument. For "Map<int,List<a,b>>" the
    // second comma is met at depth 1, so the arguments are "int" and "List<a,b>", and the result
    // is "I,LList<La;,Lb;>;".
    if (depth == 0 && (c == ',' || c == '>')) {
      if (!result.empty()) result += ',';
      result += static_cast<const char*>(JDParser::classToJava(String(trimmed(argument).c_str())));
      argument.clear();
      if (c == '>') break;
      continue;
    }
    if (c == '<') ++depth;
    if (c == '>') --depth;
    argument += c;
  }
  return result;
}

}  // namespace

// Counts a pointer as 4 bytes whatever the host is; typeSize() replaces that for the host model.
// An unknown code is logged and gives 0.
unsigned int JDParser::baseTypeSize(int code) {
  unsigned int size = code == '*' ? 4 : sharedSize(code);
  if (size == 0) logUnexpected(code);
  return size;
}

unsigned int JDParser::baseTypeAlignment(int code) {
  unsigned int size = code == '*' ? 4 : sharedSize(code);
  if (size == 0) {
    logUnexpected(code);
    // 1 rather than 0, so that an offset can still be rounded to the alignment.
    return 1;
  }
  return size;
}

// Only '*' depends on the model: on a 64-bit host it takes 8 bytes in the host model and 4
// otherwise.
unsigned int JDParser::typeSize(int code, JDLayout model) {
  if (code == '*' && model == JDLayout::host) return sizeof(void*);
  return baseTypeSize(code);
}

unsigned int JDParser::typeAlignment(int code, JDLayout model) {
  if (code == '*' && model == JDLayout::host) return alignof(void*);
  return baseTypeAlignment(code);
}

// strchr would find the terminating zero for code 0, so that code is ruled out first.
bool JDParser::isBaseType(int code) { return code != 0 && strchr(kBaseTypes, code) != nullptr; }

// Integer codes are signed in upper case and unsigned in lower case. Codes without a case here,
// such as '*' and 'L', give an empty string.
String JDParser::dataAsString(int code, const char* data) {
  switch (code) {
    case 'B':
      return formatted("%d", valueAt<signed char>(data));
    case 'b':
      return formatted("%u", valueAt<unsigned char>(data));
    case 'S':
      return formatted("%d", valueAt<int16_t>(data));
    case 's':
      return formatted("%u", valueAt<uint16_t>(data));
    case 'I':
    case 'J':
      return formatted("%d", valueAt<int32_t>(data));
    case 'i':
    case 'j':
      return formatted("%u", valueAt<uint32_t>(data));
    case 'F':
      return formatted("%f", static_cast<double>(valueAt<float>(data)));
    case 'D':
      return formatted("%f", valueAt<double>(data));
    case 'K':
    case 'k':
      return formatted("%d", static_cast<int32_t>(valueAt<uint64_t>(data) & 0xFFFFFFFFu));
    case 'Z':
      return String(valueAt<unsigned char>(data) ? "true" : "false");
    default:
      return String();
  }
}

String JDParser::indent(unsigned int n) { return String(' ', 2 * n); }

// The bits come from the table in qualBaseToJava(): 1 unsigned, 2 signed, 4 short, 8 long. Bit 2
// is not tested, since the unqualified names already map to the signed codes. An empty result
// means that the name is no base type.
String JDParser::baseToJava(const String& name, int qualifiers) {
  bool isUnsigned = (qualifiers & 1) != 0;
  if (name == "char") return String(isUnsigned ? "b" : "B");
  if (name == "void") return String("V");
  if (name == "double") return String("D");
  if (name == "short") return String(isUnsigned ? "s" : "S");
  if (name == "int") {
    if (qualifiers & 4) return String(isUnsigned ? "s" : "S");
    if (qualifiers & 8) return String(isUnsigned ? "j" : "J");
    return String(isUnsigned ? "i" : "I");
  }
  if (name == "float") return String("F");
  if (name == "bool") return String("Z");
  if (name == "__int64") return String(isUnsigned ? "k" : "K");
  if (name == "1") return String("Ltrue;");
  if (name == "0") return String("Lfalse;");
  return String();
}

String JDParser::qualBaseToJava(String name) {
  static const struct {
    const char* text;
    int bit;
  } kQualifiers[] = {{"unsigned ", 1}, {"signed ", 2}, {"short ", 4}, {"long ", 8}};
  std::string rest(name);
  int bits = 0;
  // Each qualifier is taken off at most once, in table order. "unsigned short int" leaves "int"
  // with bits 1 + 4 = 5 and gives "s"; "unsigned short" leaves "short" with bit 1, as the entry
  // "short " needs its trailing space, and gives "s" too.
  for (const auto& qualifier : kQualifiers) {
    if (!startsWith(rest, qualifier.text)) continue;
    bits |= qualifier.bit;
    rest.erase(0, strlen(qualifier.text));
  }
  return baseToJava(String(rest.c_str()), bits);
}

// Tries the base types first and wraps other names as a class: "A::B<int>" becomes "LA_B<I>;". For
// nested templates it and templateArguments() call each other.
String JDParser::classToJava(const String& name) {
  String base = qualBaseToJava(name);
  if (base.size() > 0) return base;
  std::string text(name);
  std::string result("L");
  std::string::size_type open = text.find('<');
  if (open == std::string::npos) {
    result += text;
  } else {
    result += replaceScopes(text.substr(0, open + 1));
    result += templateArguments(text, open);
    result += '>';
  }
  result += ';';
  return String(result.c_str());
}
