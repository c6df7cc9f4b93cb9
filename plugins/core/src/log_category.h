// The log category "JECore", which every message of the core plug-in uses; fetched when the plug-in loads.
// Errors are logged at level -3, warnings at -2 and information at -1.
#pragma once

#include "jutils/log.h"

namespace JEditor {

int jecoreLogCategory();

}  // namespace JEditor

#define JECORE_LOG(messageClass, level, ...)                                                      \
  Utils::Log::theLog()->print(Utils::MessageClass::messageClass, JEditor::jecoreLogCategory(), level, \
                              __FILE__, __LINE__, __VA_ARGS__)
#define JECORE_ERROR(...) JECORE_LOG(Error, -3, __VA_ARGS__)
#define JECORE_WARNING(...) JECORE_LOG(Warning, -2, __VA_ARGS__)
