// The log category "JEManager", which every message of the library uses; fetched when the library loads.
// Errors are logged at level -3, warnings at -2 and information at -1.
#pragma once

#include "jutils/log.h"

namespace JEditor {

int managerLogCategory();

}  // namespace JEditor

#define JEMANAGER_LOG(messageClass, level, ...)                                                                \
  Utils::Log::theLog()->print(Utils::MessageClass::messageClass, JEditor::managerLogCategory(), level, __FILE__, \
                              __LINE__, __VA_ARGS__)
#define JEMANAGER_ERROR(...) JEMANAGER_LOG(Error, -3, __VA_ARGS__)
#define JEMANAGER_WARNING(...) JEMANAGER_LOG(Warning, -2, __VA_ARGS__)
#define JEMANAGER_INFO(...) JEMANAGER_LOG(Info, -1, __VA_ARGS__)
