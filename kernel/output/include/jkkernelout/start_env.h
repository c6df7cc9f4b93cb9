// What a command-line tool receives at start, with the kit's command-line convention: options begin with
// the option character, '-d', '-v' and '-help' are understood by every tool, and one usage text describes
// the tool's own options and arguments. The most recently made environment is reachable process-wide.
#pragma once

#include "jkkernelout/arg_iterator.h"
#include "jkkernelout/export.h"
#include "jutils/kernel_string.h"

class JKKERNELOUT_API StartEnv {
 public:
  StartEnv(int argc, char** argv, char** envp);
  // Copies every field; the copy's iterator walks the copy, and the process-wide environment stays.
  StartEnv(const StartEnv& other);
  StartEnv& operator=(const StartEnv&) = delete;
  ~StartEnv();

  // The process-wide environment, null when none.
  static StartEnv* programEnv();

  int argc() const { return argc_; }
  char** argv() const { return argv_; }
  char** envp() const { return envp_; }
  bool debugMode() const { return debugMode_; }
  void debugMode(bool on) { debugMode_ = on; }
  bool verboseMode() const { return verboseMode_; }
  void verboseMode(bool on) { verboseMode_ = on; }
  char optionChar() const { return optionChar_; }
  void optionChar(char c) { optionChar_ = c; }
  String version() const { return version_; }
  ArgIterator argIter() const { return it_; }

  // The first index from 1 whose argument equals `text`; 0 when none.
  int arg(const char* text) const;
  // n = 0 gives the program path, else the n-th plain argument; null when there are fewer.
  const char* arg(unsigned int n);
  unsigned int nargs();
  // The value taken by the first option equal to `option`; null when it takes none or is absent.
  const char* optionArg(const char* option);

  // Checks the command line against the usage text and the count of plain arguments; gives the error
  // text followed by the usage message, empty when all is well.
  String usage(const char* argSpec, int minArgs, int maxArgs, const char* description, const char* version);
  String usageMsg() const;
  // When `show`, writes the usage message and the built-in options to standard output.
  void helpMessage(bool show);
  // The text a tool prints at start.
  String banner() const;

 protected:
  void init();
  void initPreOptions();

 private:
  void reportUnrecognisedOptions(String& errors);
  void checkArgumentCount(int minArgs, int maxArgs, String& errors);

  int argc_;
  char** argv_;
  char** envp_;
  char optionChar_;
  const char* description_;
  const char* argSpec_;
  bool debugMode_;
  bool verboseMode_;
  String version_;
  ArgIterator it_;
};
