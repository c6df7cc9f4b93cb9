// The walk over the arguments: options and their values, or the plain arguments between them.
#include "jkkernelout/arg_iterator.h"

#include <cctype>
#include <cstring>

#include "jkkernelout/start_env.h"
#include "pre_options.h"

namespace {

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool isLetterOrDigit(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

}  // namespace

ArgIterator::ArgIterator(const StartEnv& env, bool findOptions) : env_(&env) {
  init();
  findOptions_ = findOptions;
  ++*this;
}

ArgIterator::ArgIterator(const StartEnv& env, const ArgIterator& position) : ArgIterator(position) {
  env_ = &env;
}

void ArgIterator::init() {
  index_ = 0;
  optionArg_ = nullptr;
  skipValue_ = false;
  findOptions_ = false;
  optionSpec_ = nullptr;
}

const char* ArgIterator::operator*() const { return index_ == 0 ? nullptr : env_->argv()[index_]; }

ArgIterator& ArgIterator::operator++() {
  const char optionChar = env_->optionChar();
  for (++index_; index_ < env_->argc(); ++index_) {
    const char* const argument = env_->argv()[index_];
    if (argument[0] == optionChar) {
      scanOption(argument);
      if (findOptions_) return *this;
    } else if (skipValue_) {
      skipValue_ = false;
    } else if (!findOptions_) {
      return *this;
    }
  }
  index_ = 0;
  optionArg_ = nullptr;
  return *this;
}

// A walk that starts again forgets the value the option it stopped at was about to pass over.
void ArgIterator::reset() {
  index_ = 0;
  skipValue_ = false;
  ++*this;
}

void ArgIterator::scanOption(const char* option) {
  skipValue_ = false;
  optionArg_ = nullptr;
  const PreOption* const preOption = findPreOption(option, env_->optionChar());
  if ((preOption && preOption->takesValue) || specGivesValue(option)) takeFollowingArgument();
}

// The option takes a value when its name is followed in the usage text by white space and then by
// something other than the end of the text or another option.
bool ArgIterator::specGivesValue(const char* option) const {
  if (!optionSpec_) return false;
  size_t length = 1;
  while (isLetterOrDigit(option[length])) ++length;
  const String name(option, static_cast<unsigned>(length));
  const char* at = std::strstr(optionSpec_, name);
  if (!at) return false;
  at += length;
  if (!isSpace(*at)) return false;
  while (isSpace(*at)) ++at;
  return *at != '\0' && *at != env_->optionChar();
}

void ArgIterator::takeFollowingArgument() {
  if (index_ + 1 >= env_->argc()) return;
  const char* const following = env_->argv()[index_ + 1];
  if (following[0] == env_->optionChar()) return;
  optionArg_ = following;
  skipValue_ = true;
}
