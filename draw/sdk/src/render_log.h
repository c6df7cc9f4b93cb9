// The log category "render" of every jdraw message, fetched once when the library loads, and jdraw's form of
// an error message (level -3).
#pragma once

#include "jutils/log.h"

namespace Draw {

int renderCategory();

}  // namespace Draw

#define JDRAW_LOG_ERROR(...) \
  Utils::Log::theLog()->print(Utils::MessageClass::Error, Draw::renderCategory(), -3, kSourceFile, __LINE__, \
                              __VA_ARGS__)
