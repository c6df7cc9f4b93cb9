// The start environment of a tool: its arguments, the built-in options, the usage check and the banner.
#include "jkkernelout/start_env.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "jsys/print.h"
#include "pre_options.h"

namespace {

// The environment constructed last, not owned; null before the first one and after that one is
// destroyed. Copies do not enter themselves here.
StartEnv* gProgramEnv = nullptr;

const unsigned kBannerWidth = 78;

// The compiler's version number: major release in the high byte, minor release in the low byte.
const unsigned kCompilerVersion = (__GNUC__ << 8) | __GNUC_MINOR__;

String compilerIdentification() {
  char text[32];
  // Both numbers print in hexadecimal: GCC 12.3 gives 0x0C03 and the text "GCC vC.03".
  JIF_snprintf(text, sizeof text, "GCC v%X.%02X", kCompilerVersion >> 8, kCompilerVersion & 0xFF);
  return String(text);
}

String buildDateText() {
  char text[32];
  JIF_snprintf(text, sizeof text, " on %s.", __DATE__);
  return String(text);
}

String bannerLine() { return String('*', kBannerWidth) + "\n"; }

}  // namespace

// Keeps the pointers it is given without copying the texts, so argv must outlive the environment.
StartEnv::StartEnv(int argc, char** argv, char** envp)
    : argc_(argc),
      argv_(argv),
      envp_(envp),
      optionChar_('-'),
      description_(nullptr),
      argSpec_(nullptr),
      debugMode_(false),
      verboseMode_(false),
      it_(*this, true) {
  init();
}

// The iterator is made anew for this copy, so that it follows the copy's option character. init()
// is not called, so programEnv() does not change.
StartEnv::StartEnv(const StartEnv& other)
    : argc_(other.argc_),
      argv_(other.argv_),
      envp_(other.envp_),
      optionChar_(other.optionChar_),
      description_(other.description_),
      argSpec_(other.argSpec_),
      debugMode_(other.debugMode_),
      verboseMode_(other.verboseMode_),
      version_(other.version_),
      it_(*this, other.it_) {}

StartEnv::~StartEnv() {
  if (gProgramEnv == this) gProgramEnv = nullptr;
}

void StartEnv::init() {
  description_ = nullptr;
  argSpec_ = nullptr;
  optionChar_ = '-';
  gProgramEnv = this;
}

StartEnv* StartEnv::programEnv() { return gProgramEnv; }

int StartEnv::arg(const char* text) const {
  // The search starts after the program path, which leaves 0 free to mean that the text is absent.
  for (int i = 1; i < argc_; ++i) {
    if (std::strcmp(argv_[i], text) == 0) return i;
  }
  return 0;
}

// Plain arguments count from 1, and 0 is the program path. The walk stops at the null past the
// end, so a number that is too high gives null. nargs() and optionArg() share it_, hence the mode
// and reset before walking.
const char* StartEnv::arg(unsigned int n) {
  if (n == 0) return argc_ > 0 ? argv_[0] : nullptr;
  it_.findOptions(false);
  it_.reset();
  for (unsigned int i = 1; i < n && *it_; ++i) ++it_;
  return *it_;
}

unsigned int StartEnv::nargs() {
  it_.findOptions(false);
  unsigned int count = 0;
  for (it_.reset(); *it_; ++it_) ++count;
  return count;
}

// Null also comes back for an option that is present without a value.
const char* StartEnv::optionArg(const char* option) {
  it_.findOptions(true);
  for (it_.reset(); *it_; ++it_) {
    if (std::strcmp(*it_, option) == 0) return it_.optionArg();
  }
  return nullptr;
}

// The usage text is stored before the built-in options apply, so that '-help' shows it.
String StartEnv::usage(const char* argSpec, int minArgs, int maxArgs, const char* description,
                       const char* version) {
  version_ = String(version);
  argSpec_ = argSpec;
  // The iterator learns here which options take a value. This has to precede the counting, or the
  // file in "-o out.txt" would count as a plain argument.
  it_.optionSpec(argSpec);
  description_ = description;
  initPreOptions();
  // Debug mode brings verbose mode with it. This follows initPreOptions(), which turns verbose off
  // when -v is absent.
  if (debugMode_) verboseMode(true);
  String errors;
  reportUnrecognisedOptions(errors);
  checkArgumentCount(minArgs, maxArgs, errors);
  if (errors.size() > 0) errors += usageMsg();
  return errors;
}

void StartEnv::reportUnrecognisedOptions(String& errors) {
  it_.findOptions(true);
  for (it_.reset(); *it_; ++it_) {
    const char* const option = *it_;
    // Accepted are the built-in options, those with 'd' after the option character, such as
    // "-dfoo", and those whose text occurs in the usage text.
    const bool known =
        findPreOption(option, optionChar_) || option[1] == 'd' || (argSpec_ && std::strstr(argSpec_, option));
    if (known) continue;
    errors += "unrecognised option `";
    errors += option;
    errors += "'.\n";
  }
}

// A minimum of 0 or less is not checked, and a maximum below the minimum means no upper limit: 1
// and 0 accept three arguments.
void StartEnv::checkArgumentCount(int minArgs, int maxArgs, String& errors) {
  const int count = static_cast<int>(nargs());
  if (minArgs > 0 && count < minArgs) {
    errors += "Expected at least ";
    errors += minArgs;
    errors += " argument";
    if (minArgs != 1) errors += "s";
    errors += ".\n";
  } else if (maxArgs >= minArgs && count > maxArgs) {
    errors += "too many arguments.\n";
  }
}

String StartEnv::usageMsg() const {
  if (!argSpec_) return String();
  String text("Usage: ");
  text += argc_ > 0 ? argv_[0] : nullptr;
  text += " ";
  text += argSpec_;
  text += "\n";
  return text;
}

void StartEnv::helpMessage(bool show) {
  if (!show) return;
  std::fputs(usageMsg(), stdout);
  for (const PreOption& option : kPreOptions) {
    std::fprintf(stdout, "%c%s%s%s\n", optionChar_, option.name, option.takesValue ? "<value>\t\t" : "\t\t",
                 option.helpText);
  }
}

void StartEnv::initPreOptions() {
  for (const PreOption& option : kPreOptions) {
    const String fullText = String(optionChar_) + option.name;
    const int at = arg(fullText);
    if (at != 0 && option.takesValue) {
      // The value is the argument after the option; a missing one and one that is not a number
      // both give 0.
      if (option.valueSetter) (this->*option.valueSetter)(at + 1 < argc_ ? std::atoi(argv_[at + 1]) : 0);
    } else if (at != 0) {
      if (option.flagSetter) (this->*option.flagSetter)(true);
    } else {
      // An absent option is cleared too, so a mode set before usage() does not outlast it.
      if (option.valueSetter) (this->*option.valueSetter)(0);
      if (option.flagSetter) (this->*option.flagSetter)(false);
    }
  }
}

// Two rows of stars around the description, the version and how the tool was built.
String StartEnv::banner() const {
  String text = bannerLine();
  text += description_;
  text += "\n";
  if (version_.size() > 0) {
    text += version_;
    text += " ";
  }
  text += "Built with ";
  text += compilerIdentification();
  text += buildDateText();
  text += "\n";
  text += bannerLine();
  return text;
}
