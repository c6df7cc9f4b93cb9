// The log category "JEJData", which every message of the scene-data plug-in uses; fetched once as the plug-in
// loads. Errors are logged at level -3, warnings at -2 and debug lines at -1.
#pragma once

#include "jutils/log.h"

namespace JEditor {

int jejdataLogCategory();

}  // namespace JEditor

#define JEJDATA_LOG(messageClass, level, ...)                                                        \
  Utils::Log::theLog()->print(Utils::MessageClass::messageClass, JEditor::jejdataLogCategory(), level, \
                              __FILE__, __LINE__, __VA_ARGS__)
#define JEJDATA_ERROR(...) JEJDATA_LOG(Error, -3, __VA_ARGS__)
#define JEJDATA_WARNING(...) JEJDATA_LOG(Warning, -2, __VA_ARGS__)
#define JEJDATA_DEBUG(...) JEJDATA_LOG(Debug, -1, __VA_ARGS__)
