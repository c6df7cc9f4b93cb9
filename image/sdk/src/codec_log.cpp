/*
 * Sends codec errors and warnings to the shared log under one category, each with its own level.
 */
#include "codec_log.h"

#include "jutils/log.h"

namespace Image {

namespace {
constexpr const char kCategory[] = "image";
}

void logCodecError(const char* file, int line, const char* text, const char* message) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  Utils::Log::theLog()->print(Utils::MessageClass::Error, kCategory, -3, file, line, text, message);
#pragma GCC diagnostic pop
}

void logCodecWarning(const char* file, int line, const char* message) {
  // Passed as an argument, so a percent sign in the message is printed unchanged.
  Utils::Log::theLog()->print(Utils::MessageClass::Warning, kCategory, -1, file, line, "%s", message);
}

}  // namespace Image
