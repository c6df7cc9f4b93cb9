/*
 * Sends each message class to a stream or to nowhere, and looks up the exporter's log category.
 */
#include "maya_log.h"

#include "jutils/loggers.h"

int exporterCategory() {
  // The static keeps the number, so the lookup by name runs once.
  static const int category = Utils::Log::theLog()->getCategory("exporter");
  return category;
}

void setUpLoggers(bool verbose) {
  Utils::Log* log = Utils::Log::theLog();
  const Utils::Ref<Utils::Logger> errors = new Utils::StdLogger(Utils::StdLogger::Error);
  const Utils::Ref<Utils::Logger> output = new Utils::StdLogger(Utils::StdLogger::Output);
  const Utils::Ref<Utils::Logger> nowhere = new Utils::NullLogger;
  log->setLogger(Utils::Ref<Utils::Logger>());
  log->setLogger(Utils::MessageClass::Error, errors);
  log->setLogger(Utils::MessageClass::Warning, errors);
  log->setLogger(Utils::MessageClass::Debug, verbose ? output : nowhere);
  log->setLogger(Utils::MessageClass::Info, verbose ? output : nowhere);
  // Fetches the category during set-up instead of at the first message.
  exporterCategory();
}
