/*
 * Stores the category number once, so that logging a message needs no lookup.
 */
#include "log_category.h"

namespace JEditor {

namespace {

const int theCategory = Utils::Log::theLog()->getCategory("JEManager");

}  // namespace

int managerLogCategory() { return theCategory; }

}  // namespace JEditor
