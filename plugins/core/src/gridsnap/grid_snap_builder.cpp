/*
 * Offers the grid-snap tool to the editor: the constructor registers the builder, and create()
 * then makes a new tool on each call. Those tools share one information object and the two
 * preference objects, so a changed setting reaches them all.
 */
#include "gridsnap/grid_snap_builder.h"

#include "gridsnap/grid_snap_app_pref.h"
#include "gridsnap/grid_snap_impl.h"
#include "gridsnap/grid_snap_info.h"
#include "gridsnap/grid_snap_proj_pref.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"

namespace JEditor {

GridSnapBuilder::GridSnapBuilder() {
  // Without a manager or a plug-in manager the builder is left unregistered, and no error is
  // raised.
  if (Manager* manager = Manager::instance()) {
    if (Utils::Ref<PluginManager> plugins = manager->pluginManager()) plugins->registerBuilder(this);
  }
}

QString GridSnapBuilder::name() { return QString::fromUtf8(GridSnap::kToolKey); }

ToolInfo* GridSnapBuilder::info() { return &gridSnapInfo(); }

Utils::Ref<Tool> GridSnapBuilder::create() {
  return Utils::Ref<Tool>(new GridSnapImpl(gridSnapInfo(), GridSnapAppPref::instance(), GridSnapProjPref::instance()));
}

}  // namespace JEditor
