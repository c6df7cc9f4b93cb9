/*
 * Looks up the category id once, during static initialisation, and returns the stored value.
 */
#include "log_category.h"

namespace JEditor {

namespace {

const int theCategory = Utils::Log::theLog()->getCategory("JEJWidgets");

}  // namespace

int jejwidgetsLogCategory() { return theCategory; }

}  // namespace JEditor
