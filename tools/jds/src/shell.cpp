// Start-up, the attachment of the volumes, the three ways of reading commands and shut-down.
#include "jds/shell.h"

#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "jcom/factory_manager.h"
#include "jds/command_language.h"
#include "jds/line_reader.h"
#include "jds/result_listener.h"
#include "jkkernelout/start_env.h"
#include "jkstore/store_state.h"
#include "jserver/application.h"
#include "jserver/database.h"
#include "jsys/environment.h"
#include "jsys/file.h"
#include "jutils/log.h"
#include "jutils/loggers.h"
#include "jutils/vector.h"
#include "jutils/version.h"

namespace {

const char kUsage[] =
    "[-c <command>] [-s <script>] [-tp <texture-path>] [-i] [-v] "
    "([readonly|r|readwrite|rw|readwritecreate|rwc|newfile]) <j-file> ...";
const char kTitle[] = "J Data Shell.";
const char kCategory[] = "jds";
const char kSourceFile[] = "tools/jds/shell";

using Databases = Utils::Vector<J::Database>;

struct ShellState {
  bool interactive = false;
  bool verbose = false;
  LineReader reader;
};

ShellState theShell;

// Ctrl-C stops the line being typed, not the process: the volumes take the run's work only at the normal end.
// At a terminal, the terminal itself drops what was typed of the line; the shell forgets what it had read of
// a line (a block comment spans lines), shows a new prompt and goes on reading.
volatile sig_atomic_t interrupted = 0;
volatile sig_atomic_t waitingAtPrompt = 0;
pthread_t theReadingThread;

void noteInterrupt(int) {
  if (!pthread_equal(pthread_self(), theReadingThread)) {
    pthread_kill(theReadingThread, SIGINT);
    return;
  }
  interrupted = 1;
  if (waitingAtPrompt) {
    static const char kNewPrompt[] = "\n> ";
    const ssize_t written = write(STDOUT_FILENO, kNewPrompt, sizeof kNewPrompt - 1);
    static_cast<void>(written);
  }
}

void catchInterrupts() {
  theReadingThread = pthread_self();
  struct sigaction action = {};
  action.sa_handler = noteInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
}

// The listener hears every failure raised while the shell runs.
class ListenerRegistration {
 public:
  ListenerRegistration() { Utils::addResultListener(&listener_); }
  ~ListenerRegistration() { Utils::removeResultListener(&listener_); }
  ListenerRegistration(const ListenerRegistration&) = delete;
  ListenerRegistration& operator=(const ListenerRegistration&) = delete;

 private:
  JDSResultListener listener_;
};

const AccessWord kAccessWords[] = {
    {"r", J::Database::kRead, false},
    {"readonly", J::Database::kRead, false},
    {"rw", J::Database::kReadModify, false},
    {"readwrite", J::Database::kReadModify, false},
    {"rwc", J::Database::kReadModifyCreate, false},
    {"readwritecreate", J::Database::kReadModifyCreate, false},
    {"newfile", J::Database::kReadModifyCreate, true},
};

void installStandardErrorLogger() {
  Utils::Log::theLog()->setLogger(Utils::Ref<Utils::Logger>(new Utils::StdLogger(Utils::StdLogger::Error)));
}

String versionText() { return String("Version ") + Utils::Version::theVersion()->asText(); }

// Interactive when asked with -i or when both ends are a terminal; never with a command or a script.
void chooseInteractive(StartEnv& env) {
  theShell.interactive = env.arg("-i") != 0 || (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO));
  if (env.arg("-c") != 0 || env.arg("-s") != 0) {
    theShell.interactive = false;
  } else if (theShell.interactive) {
    std::printf("%s\n", static_cast<const char*>(env.banner()));
    theShell.verbose = true;
  }
}

// "--help", the usual spelling, asks what "-help" asks: the usage, which then is all the run prints.
bool helpAsked(const StartEnv& env) { return env.arg("-help") != 0 || env.arg("--help") != 0; }

// The start environment's usage check has shown it already for its own "-help".
void printHelp(StartEnv& env) {
  if (env.arg("-help") == 0) env.helpMessage(true);
}

unsigned int optionCount(const StartEnv& env, const char* option) {
  ArgIterator options = env.argIter();
  options.findOptions(true);
  unsigned int count = 0;
  for (options.reset(); *options; ++options) count += std::strcmp(*options, option) == 0 ? 1 : 0;
  return count;
}

// The shell carries out one command given with -c: a second one is refused rather than dropped.
bool oneCommandAtMost(const StartEnv& env) {
  const unsigned int commands = optionCount(env, "-c");
  if (commands <= 1) return true;
  std::fprintf(stderr, "Only one command is taken with -c; %u were given.\n", commands);
  return false;
}

void releaseDatabases(Databases& databases) {
  for (uint32_t i = databases.count(); i > 0; --i) databases[i - 1] = J::Database();
}

// Opens every volume of the command line in its order; false, after the message, at the first that fails.
bool attachVolumes(StartEnv& env, Databases& databases) {
  const unsigned int count = env.nargs();
  for (unsigned int i = 1; i <= count; ++i) {
    const AccessWord* word = i < count ? findAccessWord(env.arg(i)) : nullptr;
    if (word) ++i;
    const char* const path = env.arg(i);
    if (!fileExists(path) && !(word && word->mayCreate)) {
      std::fputs("To create a volume use the newfile parameter\n", stderr);
      return false;
    }
    const J::Database database = J::Database::open(path, word ? word->access : J::Database::kReadModifyCreate);
    if (!database.valid()) {
      std::fprintf(stderr, "Unable to attach to volume %s\n", path);
      return false;
    }
    databases.add(database);
  }
  return true;
}

// A missing component library shows only when a command needs one of its components.
void loadComponentLibraries() {
  Com::FactoryManager::loadLibrary("jgamedev");
  Com::FactoryManager::loadLibrary("jnet");
}

// A script is read whole through the system interface, so that its path may use either separator and find a
// file whose name differs only in case; its lines are then read from memory. Null stream when it cannot be
// opened.
class Script {
 public:
  explicit Script(const char* path) {
    JIF_FileHandle* file = JIF_Open(path, 1, 0);
    if (file == JIF_INVALID_FILE) return;
    text_.resize(JIF_FileSize(file));
    const int32_t read = JIF_Read(file, text_.data(), static_cast<int32_t>(text_.size()));
    text_.resize(read > 0 ? static_cast<size_t>(read) : 0);
    JIF_Close(file);
    stream_ = fmemopen(text_.data(), text_.size(), "r");
  }
  ~Script() {
    if (stream_) std::fclose(stream_);
  }
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;

  std::FILE* stream() const { return stream_; }

 private:
  std::string text_;
  std::FILE* stream_ = nullptr;
};

void carryOut(const char* line) {
  if (parseCommand(line)) {
    executeCommand(currentCommand());
    freeCommand(currentCommand());
  } else {
    std::printf("Syntax Error: %s\n", line);
  }
}

ReadResult readUntilEnd(std::FILE* input) {
  ReadResult result;
  do {
    result = readAndExecute(input);
  } while (result == kLineRead);
  return result;
}

// False when the script cannot be opened.
bool readCommands(StartEnv& env) {
  if (const char* command = env.optionArg("-c")) {
    carryOut(command);
    return true;
  }
  if (const char* path = env.optionArg("-s")) {
    const Script script(path);
    if (!script.stream()) {
      Utils::Log::theLog()->print(Utils::MessageClass::Error, kCategory, -3, kSourceFile, __LINE__,
                                  "Can't open %s", path);
      return false;
    }
    const bool interactive = theShell.interactive;
    theShell.interactive = false;
    const ReadResult result = readUntilEnd(script.stream());
    theShell.interactive = interactive;
    if (result == kQuitRead) return true;
  }
  readUntilEnd(stdin);
  return true;
}

bool isQuitWord(const Utils::String& line) { return line == "quit" || line == "end" || line == "exit"; }

}  // namespace

int runDataShell(int argc, char** argv) {
  J::Application& application = J::Application::app();
  application.init(argc, argv);
  installStandardErrorLogger();
  StartEnv env(argc, argv, nullptr);
  const String usageError = env.usage(kUsage, 1, 0, kTitle, versionText());
  if (helpAsked(env)) {
    printHelp(env);
    return 0;
  }
  if (env.verboseMode()) theShell.verbose = true;
  const ListenerRegistration listening;
  chooseInteractive(env);
  if (usageError.size() > 0) {
    std::fprintf(stderr, "%s\n", static_cast<const char*>(usageError));
    return 1;
  }
  if (!oneCommandAtMost(env)) return 1;
  catchInterrupts();
  JIF_Sleep(1.0);
  JtStoreState::theStoreState();
  Databases databases;
  if (!attachVolumes(env, databases)) {
    releaseDatabases(databases);
    return 1;
  }
  loadComponentLibraries();
  application.activateBackgroundSwapper(true);
  application.start(false);
  if (!readCommands(env)) {
    releaseDatabases(databases);
    return 1;
  }
  application.activateBackgroundSwapper(false);
  releaseDatabases(databases);
  delete &JtStoreState::theStoreState();
  JIF_Sleep(1.0);
  return 0;
}

ReadResult readAndExecute(std::FILE* input) {
  // Without a prompt, Ctrl-C ends the reading as the end of the input would.
  if (!theShell.interactive && interrupted) return kInputEnded;
  waitingAtPrompt = theShell.interactive;
  if (theShell.interactive) {
    std::fputs("> ", stdout);
    std::fflush(stdout);
  }
  Utils::String line;
  const bool ended = theShell.reader.read(input, line, theShell.interactive ? &interrupted : nullptr);
  waitingAtPrompt = 0;
  line.trim();
  if (line.size() == 0) return ended ? kInputEnded : kLineRead;
  if (isQuitWord(line)) return kQuitRead;
  carryOut(line);
  return ended ? kInputEnded : kLineRead;
}

const AccessWord* findAccessWord(const char* argument) {
  for (const AccessWord& word : kAccessWords) {
    if (Utils::String(argument).icompare(word.word) == 0) return &word;
  }
  return nullptr;
}

bool shellVerbose() { return theShell.verbose; }

bool fileExists(const char* path) {
  JIF_FileHandle* file = JIF_Open(path, 1, 0);
  if (file == JIF_INVALID_FILE) return false;
  JIF_Close(file);
  return true;
}

unsigned int fileSize(const char* path) {
  JIF_FileHandle* file = JIF_Open(path, 1, 0);
  if (file == JIF_INVALID_FILE) return 0;
  const unsigned int size = static_cast<unsigned int>(JIF_LSeek(file, 0, 2));
  JIF_Close(file);
  return size;
}
