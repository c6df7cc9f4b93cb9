// The options every tool understands before its own: each is the option character followed by exactly the
// name, and applies itself to the start environment through its setters.
#pragma once

#include "jkkernelout/start_env.h"

struct PreOption {
  const char* name;
  bool takesValue;
  const char* helpText;
  void (StartEnv::*flagSetter)(bool);
  void (StartEnv::*valueSetter)(int);
};

extern const PreOption kPreOptions[3];

// The built-in option whose full text is `argument`, null when it is none.
const PreOption* findPreOption(const char* argument, char optionChar);
