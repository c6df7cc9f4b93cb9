// The viewer's log: every line it prints goes to the category "application", errors at level -3 and
// information at level -1.
#pragma once

#include "jutils/log.h"
#include "jview/components.h"

#define JVIEW_INFO(...)                                                                                      \
  Utils::Log::theLog()->print(Utils::MessageClass::Info, JServerHelpers::applicationLogCategory(), -1, __FILE__, \
                              __LINE__, __VA_ARGS__)
#define JVIEW_ERROR(...)                                                                                      \
  Utils::Log::theLog()->print(Utils::MessageClass::Error, JServerHelpers::applicationLogCategory(), -3, __FILE__, \
                              __LINE__, __VA_ARGS__)
