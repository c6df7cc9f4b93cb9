// The command line of jmaxhost:
//   jmaxhost [options] SCENE OUTPUT [SCENE OUTPUT ...]
// and the usage text that says it.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct CommandLine {
  std::string plugin;  // empty: jexport7.so beside the program
  bool batch = false;
  bool describe = false;
  bool help = false;
  std::string answers;
  std::vector<std::pair<std::string, std::string>> properties;
  std::string zone;
  std::vector<std::string> mapDirectories;
  std::vector<std::pair<std::string, std::string>> exports;  // scene, output
};

extern const char kUsage[];

// The options and pairs, or nothing with the reason in `error`.
std::optional<CommandLine> parseCommandLine(int argc, char** argv, std::string& error);
