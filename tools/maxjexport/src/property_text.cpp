#include "property_text.h"

#include <ctype.h>
#include <string.h>

#include <vector>

#include "exporter_log.h"
#include "property_file.h"
#include "property_keys.h"

namespace {

// Files read inside one another: a file already open on the chain, or one more than this deep, is not read.
const uint32_t kMostNestedFiles = 16;

bool isSpace(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

void cutTrailingSpace(char* text) {
  size_t length = strlen(text);
  while (length > 0 && isSpace(text[length - 1])) text[--length] = '\0';
}

char* skipSpace(char* text) {
  while (isSpace(*text)) ++text;
  return text;
}

// Lines end at "\n"; a final line end with nothing behind it starts no other line.
unsigned lineCount(const char* text) {
  unsigned lines = 0;
  for (const char* at = text; *at; ++at) {
    if (*at == '\n') ++lines;
  }
  const size_t length = strlen(text);
  return length > 0 && text[length - 1] != '\n' ? lines + 1 : lines;
}

class PropertyTextParser {
 public:
  PropertyTextParser(const char* nodeName, UDPPairs& pairs) : nodeName_(nodeName), pairs_(pairs) {}

  // Parses the text, which is changed in place.
  void parse(char* text) {
    bool ignoring = false;
    for (char* at = skipSpace(text); *at; at = skipSpace(at)) {
      char* line = at;
      char* end = strchr(line, '\n');
      at = end ? end + 1 : line + strlen(line);
      if (end) *end = '\0';
      cutTrailingSpace(line);
      parseLine(line, ignoring);
    }
  }

  // Parses the file's text; false when it cannot be read.
  bool parseFile(const char* name) {
    const Utils::String path = PropertyFile::pathOf(name);
    if (openFiles_.count() >= kMostNestedFiles || isOpen(path)) return false;
    PropertyFile file;
    if (!file.load(name)) return false;
    openFiles_.add(path);
    parse(file.text);
    openFiles_.removeAt(openFiles_.count() - 1);
    return true;
  }

 private:
  void parseLine(char* line, bool& ignoring) {
    if (strlen(line) < 3 || line[0] == '#' || line[0] == ';') return;
    if (ignoring) {
      if (beginsIgnoringCase(line, keyWord(kKeyJIgnoreEnd))) ignoring = false;
      return;
    }
    if (beginsIgnoringCase(line, keyWord(kKeyJIgnoreStart))) {
      ignoring = true;
      return;
    }
    char* separator = strchr(line, ':');
    if (!separator) separator = strchr(line, '=');
    if (!separator) return;
    *separator = '\0';
    cutTrailingSpace(line);
    const char* value = skipSpace(separator + 1);
    if (!*line || !*value) return;
    if (keyIs(kKeyFile, line)) {
      include(value);
      return;
    }
    pairs_.add(UDPPair{line, value});
  }

  void include(const char* name) {
    EXPORTER_INFO("Node %s: Reading User Properties text file '%s'", nodeName_, name);
    if (!parseFile(name)) EXPORTER_ERROR("Node %s: Problem with User Properties text file '%s'", nodeName_, name);
  }

  bool isOpen(const Utils::String& path) const {
    for (uint32_t i = 0; i < openFiles_.count(); ++i) {
      if (openFiles_[i] == path) return true;
    }
    return false;
  }

  const char* nodeName_;
  UDPPairs& pairs_;
  // The paths of the files being read, outermost first.
  Utils::Vector<Utils::String> openFiles_;
};

}  // namespace

void parseNodeProperties(const char* nodeName, const char* text, UDPPairs& pairs) {
  if (!text || !*text) return;
  PropertyTextParser parser(nodeName, pairs);
  if (lineCount(text) == 1 && !strpbrk(text, "=:")) {
    if (parser.parseFile(text)) return;
    EXPORTER_INFO("For '%s', could not open '%s' - parsing single line property as data not filename", nodeName,
                  text);
  }
  std::vector<char> copy(text, text + strlen(text) + 1);
  parser.parse(copy.data());
}
