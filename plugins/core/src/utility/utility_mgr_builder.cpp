/*
 * Registers the builder from its own constructor and makes a new utility manager at each create()
 * call. If the manager or plug-in manager does not exist at construction, nothing is registered
 * and no error is raised.
 */
#include "utility/utility_mgr_builder.h"

#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jeplugcore/utility_mgr.h"
#include "utility/utility_mgr_impl.h"
#include "utility/utility_mgr_info.h"

namespace JEditor {

UtilityMgrBuilder::UtilityMgrBuilder() {
  if (Manager* manager = Manager::instance()) {
    if (Utils::Ref<PluginManager> plugins = manager->pluginManager()) plugins->registerBuilder(this);
  }
}

QString UtilityMgrBuilder::name() { return QString::fromUtf8(UtilityMgr::kToolKey); }

ToolInfo* UtilityMgrBuilder::info() { return &utilityMgrInfo(); }

Utils::Ref<Tool> UtilityMgrBuilder::create() { return Utils::Ref<Tool>(new UtilityMgrImpl(utilityMgrInfo())); }

}  // namespace JEditor
