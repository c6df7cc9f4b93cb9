/*
 * Lets a plug-in describe its tool and register the builder for it. Making a PluginToolBuilder
 * files it with the running editor, which can later ask it for the tool through the stored
 * factory.
 */
#include "jemanager/plugin_tool.h"

#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"

namespace JEditor {

PluginManager* editorPlugins() {
  Manager* manager = Manager::instance();
  return manager ? manager->pluginManager().get() : nullptr;
}

// Does nothing when there is no manager, so the builder then stays unregistered.
void registerWithEditor(Builder* builder) {
  if (PluginManager* plugins = editorPlugins()) plugins->registerBuilder(builder);
}

PluginToolInfo::PluginToolInfo(const char* id, unsigned int version, const char* comment)
    : id_(id), version_(version), comment_(comment) {}

QString PluginToolInfo::id() { return QString::fromUtf8(id_); }
unsigned int PluginToolInfo::version() { return version_; }
QString PluginToolInfo::comment() { return QString::fromUtf8(comment_); }
QString PluginToolInfo::company() { return QStringLiteral("JKit"); }
QString PluginToolInfo::copyright() { return QStringLiteral("Copyright (c) the JKit developers"); }

PluginToolBuilder::PluginToolBuilder(ToolInfo& info, Factory factory) : info_(info), factory_(factory) {
  // registerBuilder asks for the type and name while this constructor runs, so info must already
  // be fully made, and overrides in a derived class are not reached.
  registerWithEditor(this);
}

QString PluginToolBuilder::name() { return info_.id(); }
ToolInfo* PluginToolBuilder::info() { return &info_; }
Utils::Ref<Tool> PluginToolBuilder::create() { return factory_(info_); }

}  // namespace JEditor
