// The driver of the scanner and the parser, and the dispatch of parsed commands.
#include "jds/command_language.h"

#include <cstdio>
#include <cstring>

#include "parser.h"
#include "parser_support.h"
#include "scanner.h"
#include "scanner_state.h"

namespace {

int lineCounter = 0;

// The scanner is made once and reads each text from its beginning-of-line state.
class Scanner {
 public:
  Scanner() { jdslex_init(&scanner_); }
  ~Scanner() { jdslex_destroy(scanner_); }
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  yyscan_t get() const { return scanner_; }

 private:
  yyscan_t scanner_ = nullptr;
};

Scanner& theScanner() {
  static Scanner scanner;
  return scanner;
}

JDSCommand theCommand;

}  // namespace

void countScannedLine() { ++lineCounter; }

int scannedLineCount() { return lineCounter; }

const char* parserMessage(const char* message) {
  return std::strcmp(message, "memory exhausted") == 0 ? "parser stack overflow" : message;
}

void jdserror(JDSCommand&, void*, const char* message) {
  if (lineCounter == 0) {
    std::printf("## error: %s\n", message);
  } else {
    std::printf("## error (l.%d): %s\n", lineCounter, message);
  }
}

// A line that fails leaves an empty record: nothing of it is carried out.
bool parseCommand(const char* text) {
  freeCommand(theCommand);
  const yyscan_t scanner = theScanner().get();
  const YY_BUFFER_STATE buffer = jds_scan_string(text, scanner);
  const bool parsed = jdsparse(theCommand, scanner) == 0;
  jds_delete_buffer(buffer, scanner);
  if (!parsed) freeCommand(theCommand);
  return parsed;
}

JDSCommand& currentCommand() { return theCommand; }

// The routines of the commands join the shell kind by kind; until its routine is there, a kind says its
// number.
void executeCommand(JDSCommand& command) { std::printf("command %d\n", static_cast<int>(command.kind)); }
