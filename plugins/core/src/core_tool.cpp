/*
 * Describes a core tool to the editor and makes it on demand. A builder hands itself to the plugin
 * manager while it is being constructed, and a later create() passes the stored info to the
 * factory function it was given.
 */
#include "core_tool.h"

#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"

namespace JEditor {

CoreToolInfo::CoreToolInfo(const char* id, unsigned int version, const char* comment)
    : id_(id), version_(version), comment_(comment) {}

QString CoreToolInfo::id() { return QString::fromUtf8(id_); }
unsigned int CoreToolInfo::version() { return version_; }
QString CoreToolInfo::comment() { return QString::fromUtf8(comment_); }
QString CoreToolInfo::company() { return QStringLiteral("JKit"); }
QString CoreToolInfo::copyright() { return QStringLiteral("Copyright (c) the JKit developers"); }

CoreToolBuilder::CoreToolBuilder(ToolInfo& info, Factory factory) : info_(info), factory_(factory) {
  // Without a manager or its plugin manager at this moment, the builder stays unregistered and
  // nothing here tries again.
  if (Manager* manager = Manager::instance()) {
    if (Utils::Ref<PluginManager> plugins = manager->pluginManager()) plugins->registerBuilder(this);
  }
}

QString CoreToolBuilder::name() { return info_.id(); }

ToolInfo* CoreToolBuilder::info() { return &info_; }

Utils::Ref<Tool> CoreToolBuilder::create() { return factory_(info_); }

}  // namespace JEditor
