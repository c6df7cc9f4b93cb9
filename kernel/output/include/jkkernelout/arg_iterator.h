// Walks the command line of a tool, stopping either at its options or at its plain arguments, and knows
// from the tool's usage text which options take the following argument as their value.
#pragma once

#include "jkkernelout/export.h"

class StartEnv;

class JKKERNELOUT_API ArgIterator {
 public:
  // Stands at the first option (findOptions true) or at the first plain argument.
  ArgIterator(const StartEnv& env, bool findOptions);
  ArgIterator(const ArgIterator& other) = default;
  ArgIterator& operator=(const ArgIterator& other) = default;

  // The current argument; null past the end.
  const char* operator*() const;
  ArgIterator& operator++();
  // Back to the first option or plain argument.
  void reset();

  bool findOptions() const { return findOptions_; }
  void findOptions(bool findOptions) { findOptions_ = findOptions; }
  const char* optionSpec() const { return optionSpec_; }
  void optionSpec(const char* optionSpec) { optionSpec_ = optionSpec; }
  // The value the current option took, null when it takes none.
  const char* optionArg() const { return optionArg_; }

 private:
  friend class StartEnv;

  // The same position, walking another environment.
  ArgIterator(const StartEnv& env, const ArgIterator& position);

  void init();
  void scanOption(const char* option);
  bool specGivesValue(const char* option) const;
  void takeFollowingArgument();

  const StartEnv* env_;
  int index_;
  const char* optionArg_;
  bool skipValue_;
  bool findOptions_;
  const char* optionSpec_;
};
