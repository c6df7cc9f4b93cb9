// The driver of the scanner and the parser, and the dispatch of parsed commands.
#include "jds/command_language.h"

#include <cstdio>
#include <cstring>

#include "jds/audit_command.h"
#include "jds/clip_commands.h"
#include "jds/clump_commands.h"
#include "jds/import_commands.h"
#include "jds/jml_commands.h"
#include "jds/knowledge_commands.h"
#include "jds/store_commands.h"
#include "parser.h"
#include "parser_support.h"
#include "scanner.h"
#include "scanner_state.h"

namespace {

// Stays 0 until a line is counted, and jdserror then leaves the line number out. parseCommand does
// not reset it, so the count runs on from one parsed text to the next.
int lineCounter = 0;

// The scanner is made once and reads each text from its beginning-of-line state.
class Scanner {
 public:
  Scanner() { jdslex_init(&scanner_); }
  ~Scanner() { jdslex_destroy(scanner_); }
  // Two copies would hold the same scanner handle, and both destructors would destroy it.
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  yyscan_t get() const { return scanner_; }

 private:
  yyscan_t scanner_ = nullptr;
};

// Made on first use, so jdslex_init does not run before something is parsed.
Scanner& theScanner() {
  static Scanner scanner;
  return scanner;
}

// The one record that parseCommand fills and currentCommand hands out. The next parse frees its
// texts, so pointers into it must not be kept across lines.
JDSCommand theCommand;

}  // namespace

void countScannedLine() { ++lineCounter; }

int scannedLineCount() { return lineCounter; }

// Replaces the message that bison gives when its stack cannot grow; other messages pass through as
// the same pointer.
const char* parserMessage(const char* message) {
  return std::strcmp(message, "memory exhausted") == 0 ? "parser stack overflow" : message;
}

// Called by the generated parser, which passes its own parameters ahead of the message; the record
// and the scanner are not needed here.
void jdserror(JDSCommand&, void*, const char* message) {
  if (lineCounter == 0) {
    std::printf("## error: %s\n", message);
  } else {
    std::printf("## error (l.%d): %s\n", lineCounter, message);
  }
}

// A line that fails leaves an empty record: nothing of it is carried out.
bool parseCommand(const char* text) {
  // The record is emptied first, so that no name, argument or option of the previous line carries
  // over into this one.
  freeCommand(theCommand);
  const yyscan_t scanner = theScanner().get();
  const YY_BUFFER_STATE buffer = jds_scan_string(text, scanner);
  const bool parsed = jdsparse(theCommand, scanner) == 0;
  // The buffer is deleted whether or not the parse succeeded, while the scanner itself stays for
  // the next text.
  jds_delete_buffer(buffer, scanner);
  // Parser actions may have stored some texts before the error was met; they are freed here.
  if (!parsed) freeCommand(theCommand);
  return parsed;
}

JDSCommand& currentCommand() { return theCommand; }

namespace {

// Until its routine is there, a kind says its number.
void unbuiltCommand(const JDSCommand& command) { std::printf("command %d\n", static_cast<int>(command.kind)); }

// With "to", the clump of the crossing from the first zone into the second, always in full.
void showClumpCommand(const JDSCommand& command) {
  // The value 2 marks the form with "to". The arguments hold origin and destination in that order,
  // while showClump takes the destination first: "A" and "B" become showClump("B", "A", true).
  if (command.verbose == 2 && command.argumentCount >= 2) {
    showClump(command.arguments[1], command.arguments[0], true);
  } else {
    showClump(command.name, nullptr, command.verbose != 0);
  }
}

// Chooses by variant within the Show kind. Variants without a case print the number of the kind,
// so they all give the same line.
void showCommand(const JDSCommand& command) {
  switch (command.variant) {
    case JDSCommand::ShowClass:
      showClass(command);
      break;
    case JDSCommand::ShowRootTable:
      showRootTable();
      break;
    case JDSCommand::ShowPortals:
      showPortals();
      break;
    case JDSCommand::ShowClumps:
      showClumps(command.verbose != 0);
      break;
    case JDSCommand::ShowClump:
      showClumpCommand(command);
      break;
    case JDSCommand::ShowClumpTree:
      showClumpTree();
      break;
    default:
      unbuiltCommand(command);
  }
}

}  // namespace

// Hands the record to the routine for its kind. The record remains the caller's: nothing is freed
// here, and it stays filled until the next parse. A new kind needs its own case, or it ends in the
// default and only prints its number.
void executeCommand(JDSCommand& command) {
  switch (command.kind) {
    case JDSCommand::Show:
      showCommand(command);
      break;
    case JDSCommand::Import:
      importCommand(command);
      break;
    case JDSCommand::ImportMime:
      importWithMimeType(command);
      break;
    case JDSCommand::Compile:
      compileCommand(command);
      break;
    case JDSCommand::List:
      listCommand(command);
      break;
    case JDSCommand::Help:
      printHelp();
      break;
    case JDSCommand::Size:
      sizeCommand(command);
      break;
    case JDSCommand::Link:
      linkCommand(command);
      break;
    case JDSCommand::Delete:
      deleteCommand(command);
      break;
    case JDSCommand::Ls:
      lsCommand(command);
      break;
    case JDSCommand::Display:
      displayCommand(command);
      break;
    case JDSCommand::Rename:
      renameCommand(command);
      break;
    case JDSCommand::CreateTextureFrom:
      createTextureCommand(command);
      break;
    case JDSCommand::Let:
      letCommand(command);
      break;
    case JDSCommand::Property:
      propertyCommand(command);
      break;
    case JDSCommand::Query:
      queryCommand(command);
      break;
    case JDSCommand::Qisa:
      qisaCommand(command);
      break;
    case JDSCommand::Database:
      databaseCommand(command);
      break;
    case JDSCommand::Move:
      moveCommand(command);
      break;
    case JDSCommand::Audit:
      auditCommand(command);
      break;
    case JDSCommand::ImportXML:
      importXmlCommand(command);
      break;
    case JDSCommand::ExportXML:
      exportXmlCommand(command);
      break;
    default:
      unbuiltCommand(command);
  }
}
