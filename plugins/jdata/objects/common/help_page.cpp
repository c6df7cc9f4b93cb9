/*
 * Reaches the help manager through the editor manager and quietly binds nothing when either is
 * absent, so callers need no check.
 */
#include "common/help_page.h"

#include "jemanager/help_manager.h"
#include "jemanager/manager.h"

namespace JEditor {

void bindHelpPage(QWidget* dialog, const char* file) {
  Manager* manager = Manager::instance();
  const Utils::Ref<HelpManager> help = manager ? manager->helpManager() : Utils::Ref<HelpManager>();
  if (help) help->setContext(dialog, file);
}

}  // namespace JEditor
