/*
 * Looks up the application log category once, during static initialisation, and hands it out.
 */
#include "jview/viewer_log.h"

namespace JServerHelpers {

namespace {

const int theApplicationCategory = Utils::Log::theLog()->getCategory("application");

}  // namespace

int applicationLogCategory() { return theApplicationCategory; }

}  // namespace JServerHelpers
