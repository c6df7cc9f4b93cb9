// The converter's messages: every one goes to the process-wide log in the category "exporter" with the source
// file "mayaexport/mayaToJ" and the line of the call; errors at level -3, warnings at -2, information at -1.
#pragma once

#include "jutils/log.h"

// The category "exporter", fetched on first use.
int exporterCategory();
// Errors and warnings to the standard error stream; information and debug messages to the standard output
// when verbose, else nowhere.
void setUpLoggers(bool verbose);

#define MAYA_LOG(messageClass, level, ...) \
  Utils::LineLogLevel(nullptr, __LINE__, "mayaexport/mayaToJ", messageClass, level).print(exporterCategory(), __VA_ARGS__)
#define MAYA_ERROR(...) MAYA_LOG(Utils::MessageClass::Error, -3, __VA_ARGS__)
#define MAYA_WARNING(...) MAYA_LOG(Utils::MessageClass::Warning, -2, __VA_ARGS__)
#define MAYA_INFO(...) MAYA_LOG(Utils::MessageClass::Info, -1, __VA_ARGS__)
