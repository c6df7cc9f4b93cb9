/*
 * Holds the exporter's log category and sends one message to two loggers.
 */
#include "exporter_log.h"

namespace {

const int category = Utils::Log::theLog()->getCategory("exporter");

}  // namespace

int exporterCategory() { return category; }

void TwoWayLogger::print(Utils::MessageClass messageClass, const char* format, va_list args) {
  va_list copy;
  // Printing consumes a va_list, so the first logger gets a copy.
  va_copy(copy, args);
  file_->print(messageClass, format, copy);
  va_end(copy);
  terminal_->print(messageClass, format, args);
}
