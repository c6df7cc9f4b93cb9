// A command line for the tests: owns the argument texts and gives the argc/argv pair a tool receives,
// with "prog" as the program path.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

class CommandLine {
 public:
  CommandLine(std::initializer_list<const char*> arguments) : texts_{"prog"} {
    for (const char* argument : arguments) texts_.emplace_back(argument);
    for (std::string& text : texts_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
  }
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  int argc() const { return static_cast<int>(texts_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};
