/*
 * Defines the help manager base's destructor out of line.
 */
#include "jemanager/help_manager.h"

namespace JEditor {

HelpManager::~HelpManager() = default;

}  // namespace JEditor
