// The table of the built-in options and its lookup.
#include "pre_options.h"

#include <cstring>

// Maps the options every tool understands to the StartEnv members that carry them out; names are
// stored without the option character.
const PreOption kPreOptions[3] = {
    {"d", false, "debug mode", &StartEnv::debugMode, nullptr},
    {"v", false, "verbose mode", &StartEnv::verboseMode, nullptr},
    {"help", false, "Help", &StartEnv::helpMessage, nullptr},
};

const PreOption* findPreOption(const char* argument, char optionChar) {
  if (argument[0] != optionChar) return nullptr;
  for (const PreOption& option : kPreOptions) {
    // The whole rest must match, so "-verbose" is not taken for "-v".
    if (std::strcmp(argument + 1, option.name) == 0) return &option;
  }
  return nullptr;
}
