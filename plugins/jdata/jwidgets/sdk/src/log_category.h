// The log category "JEJWidgets", which every message of the library uses; fetched when the library loads.
// Errors are logged at level -3, warnings at -2 and information at -1.
#pragma once

#include "jutils/log.h"

namespace JEditor {

int jejwidgetsLogCategory();

}  // namespace JEditor

#define JEJWIDGETS_LOG(messageClass, level, ...)                                                      \
  Utils::Log::theLog()->print(Utils::MessageClass::messageClass, JEditor::jejwidgetsLogCategory(), level, \
                              __FILE__, __LINE__, __VA_ARGS__)
#define JEJWIDGETS_ERROR(...) JEJWIDGETS_LOG(Error, -3, __VA_ARGS__)
#define JEJWIDGETS_WARNING(...) JEJWIDGETS_LOG(Warning, -2, __VA_ARGS__)
#define JEJWIDGETS_INFO(...) JEJWIDGETS_LOG(Info, -1, __VA_ARGS__)
