#include "exporter_log.h"

namespace {

const int category = Utils::Log::theLog()->getCategory("exporter");

}  // namespace

int exporterCategory() { return category; }
