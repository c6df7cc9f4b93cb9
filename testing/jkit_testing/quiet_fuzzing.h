// For the fuzz targets over XML: libxml2's and the log's complaints about malformed input would only slow a
// run down, so LLVMFuzzerInitialize silences both.
#pragma once

#include <libxml/parser.h>

#include "jutils/log.h"

namespace JkitTesting {

inline void ignoreXmlComplaint(void*, const char*, ...) {}

inline void silenceXmlAndLog() {
  xmlSetGenericErrorFunc(nullptr, ignoreXmlComplaint);
  Utils::Log::theLog()->setLogger(Utils::Ref<Utils::Logger>());
}

}  // namespace JkitTesting
