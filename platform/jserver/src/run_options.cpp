/*
 * Takes the program's own run options out of the command line and parses their values, including a
 * script of timed key events. takeRunOptions sorts the arguments, apply parses a value by its
 * option's name, and the small parsers below it accept a text only as a whole. Everything is
 * collected in copies, so a bad option leaves the caller's arguments and options as they were.
 */
#include "run_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "key_codes.h"

namespace J {

namespace {

bool wholeNumber(const std::string& text, unsigned long& out) {
  // strtoul would accept a leading minus and wrap the number round, so a sign in front is refused
  // here.
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  char* end = nullptr;
  errno = 0;
  // Base 0 reads the prefix: 0x20 is 32 and 010 is 8. The limit below lets callers cast to a
  // 32-bit unsigned int without loss.
  out = std::strtoul(text.c_str(), &end, 0);
  return errno == 0 && *end == '\0' && out <= 0xFFFFFFFFul;
}

bool positiveSeconds(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  // strtod also accepts texts such as inf and nan, which isfinite turns down.
  return end != text && *end == '\0' && std::isfinite(out) && out > 0.0;
}

// Splits at the first sign: 30+0x41 gives tick 30, true for the plus, and keysym 65, provided
// keyOfKeysym knows it. Tick 0 is refused, and so is a second sign, as in 5+-3.
bool scriptedKey(const std::string& entry, ScriptedKey& key) {
  const size_t sign = entry.find_first_of("+-");
  unsigned long tick = 0;
  unsigned long keysym = 0;
  if (sign == std::string::npos || !wholeNumber(entry.substr(0, sign), tick) ||
      !wholeNumber(entry.substr(sign + 1), keysym) || tick == 0 || keyOfKeysym(static_cast<unsigned int>(keysym)) == 0) {
    return false;
  }
  key = ScriptedKey{static_cast<unsigned int>(tick), entry[sign] == '+', static_cast<unsigned int>(keysym)};
  return true;
}

// Applies one option with its value; false when the value is not one.
bool apply(const char* name, const char* value, RunOptions& options) {
  if (std::strcmp(name, "-jstep") == 0) return positiveSeconds(value, options.fixedStep);
  if (std::strcmp(name, "-jticks") == 0) {
    unsigned long ticks = 0;
    if (!wholeNumber(value, ticks)) return false;
    options.tickLimit = static_cast<unsigned int>(ticks);
    return true;
  }
  if (std::strcmp(name, "-jkeys") == 0) return parseKeyScript(value, options.keys);
  // Reached for -jscreenshot only because takesValue lists no other name; a new option added there
  // needs its own branch above.
  options.screenshot = value;
  return !options.screenshot.empty();
}

bool takesValue(const char* argument) {
  for (const char* name : {"-jstep", "-jticks", "-jkeys", "-jscreenshot"}) {
    if (std::strcmp(argument, name) == 0) return true;
  }
  return false;
}

}  // namespace

bool parseKeyScript(const std::string& text, std::vector<ScriptedKey>& keys) {
  std::vector<ScriptedKey> parsed;
  std::istringstream entries(text);
  std::string entry;
  // An empty entry between two commas fails the whole script, but a trailing comma adds no entry
  // and passes.
  while (std::getline(entries, entry, ',')) {
    ScriptedKey key{};
    if (!scriptedKey(entry, key)) return false;
    parsed.push_back(key);
  }
  if (parsed.empty()) return false;
  // Replaces the earlier keys, so the last of several -jkeys options wins.
  keys = parsed;
  return true;
}

bool takeRunOptions(int& argc, char** argv, RunOptions& options) {
  RunOptions taken = options;
  std::vector<char*> kept;
  for (int i = 0; i < argc; ++i) {
    char* argument = argv[i];
    if (i > 0 && std::strcmp(argument, "-jheadless") == 0) {
      taken.headless = true;
    } else if (i > 0 && takesValue(argument)) {
      // The next argument is taken as the value even when it looks like an option itself.
      if (i + 1 >= argc || !apply(argument, argv[i + 1], taken)) return false;
      ++i;
    } else {
      kept.push_back(argument);
    }
  }
  // Written only after all arguments have parsed. For app -jticks 100 level, argv becomes app,
  // level, null and argc becomes 2.
  for (size_t i = 0; i < kept.size(); ++i) argv[i] = kept[i];
  if (static_cast<int>(kept.size()) < argc) argv[kept.size()] = nullptr;
  argc = static_cast<int>(kept.size());
  options = taken;
  return true;
}

}  // namespace J
