// The command record: what the parser puts into it and how it is emptied again.
#include <cstdlib>
#include <cstring>

#include "command_builder.h"
#include "jds/command_language.h"
#include "jsys/print.h"

// Copies by length, so the source needs no terminator at that point. The texts of a record must
// come from new[], as this one does, because freeCommand releases them with delete[].
char* copyText(const char* text, size_t length) {
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

char* copyText(const char* text) { return copyText(text, std::strlen(text)); }

char* numberText(float number) {
  // Large enough for any float: the longest finite one has a sign, 39 digits, a point and 6
  // decimals, 47 characters in all.
  char text[64];
  JIF_snprintf(text, sizeof text, "%f", static_cast<double>(number));
  return copyText(text);
}

char* listedWord(char* word) {
  // A word without blanks is handed back as the same pointer, so the caller must use only the
  // result from here on.
  if (!std::strpbrk(word, " \t")) return word;
  const size_t length = std::strlen(word);
  // Two quotes and the terminator: "my file" has 7 characters and needs 10 bytes.
  char* quoted = new char[length + 3];
  quoted[0] = '"';
  std::memcpy(quoted + 1, word, length);
  quoted[length + 1] = '"';
  quoted[length + 2] = '\0';
  delete[] word;
  return quoted;
}

char* expandedWord(char* word) {
  if (!std::strchr(word, '*')) return listedWord(word);
  const Utils::String expanded = expandWildcards(word);
  delete[] word;
  return copyText(expanded, expanded.size());
}

char* joinWords(char* list, char* word) {
  const size_t listLength = std::strlen(list);
  const size_t wordLength = std::strlen(word);
  char* joined = new char[listLength + 1 + wordLength + 1];
  std::memcpy(joined, list, listLength);
  joined[listLength] = ' ';
  std::memcpy(joined + listLength + 1, word, wordLength + 1);
  delete[] list;
  delete[] word;
  return joined;
}

void startCommand(JDSCommand& command, JDSCommand::Kind kind, int variant) {
  command.kind = kind;
  command.variant = variant;
}

void setName(JDSCommand& command, char* text) {
  delete[] command.name;
  command.name = text;
}

void setClass(JDSCommand& command, char* text) {
  delete[] command.asClass;
  command.asClass = text;
}

// The array grows by one entry each time. Only the old array is freed; the texts move to the new
// one with their ownership unchanged.
void addArgument(JDSCommand& command, char* text) {
  char** grown = new char*[command.argumentCount + 1];
  for (int i = 0; i < command.argumentCount; ++i) grown[i] = command.arguments[i];
  grown[command.argumentCount] = text;
  delete[] command.arguments;
  command.arguments = grown;
  ++command.argumentCount;
}

void setOption(JDSCommand& command, char* name, char* value) {
  if (!command.options) command.options = new JDSOptionMap;
  const Utils::String key(name);
  if (Utils::String* stored = command.options->find(key)) {
    *stored = Utils::String(value);
  } else {
    command.options->insert(key, Utils::String(value));
  }
  delete[] name;
  delete[] value;
}

void freeCommand(JDSCommand& command) {
  delete[] command.name;
  delete[] command.asClass;
  for (int i = 0; i < command.argumentCount; ++i) delete[] command.arguments[i];
  delete[] command.arguments;
  delete command.options;
  // Clears the deleted pointers from the record, so that it can be filled or freed again, as
  // parseCommand does before each line.
  command = JDSCommand();
}

// Returns null when the option was not given. The text is not copied, so the pointer must not be
// kept after the option is replaced or the record freed.
const char* optionValue(const JDSCommand& command, const char* name) {
  if (!command.options) return nullptr;
  const Utils::String* value = command.options->find(Utils::String(name));
  return value ? static_cast<const char*>(*value) : nullptr;
}
