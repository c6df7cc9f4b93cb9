// The log of the XML layer and of JML: the category "xml", registered when the library loads, and the lines
// of its errors and warnings.
#pragma once

#include "jutils/log.h"

namespace JServerHelpers {

// The index of the category "xml".
int xmlLogCategory();

}  // namespace JServerHelpers

#define JSH_XML_ERROR(file, ...)                                                                             \
  Utils::Log::theLog()->print(Utils::MessageClass::Error, JServerHelpers::xmlLogCategory(), -3, file, __LINE__, \
                              __VA_ARGS__)
#define JSH_XML_WARNING(file, ...)                                                                             \
  Utils::Log::theLog()->print(Utils::MessageClass::Warning, JServerHelpers::xmlLogCategory(), -2, file, __LINE__, \
                              __VA_ARGS__)
