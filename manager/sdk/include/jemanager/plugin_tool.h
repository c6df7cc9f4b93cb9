// How a plug-in's tools and builders are filed: each tool's information names its key, version and purpose
// under the plug-in's maker; its builder, a static object, registers itself with the plug-in manager as the
// plug-in loads and makes the tool at start-up through the tool's factory.
#pragma once

#include "jemanager/builder.h"
#include "jemanager/export.h"
#include "jemanager/tool.h"

namespace JEditor {

class PluginManager;

// The running editor's plug-in manager; null before start-up.
JEMANAGER_API PluginManager* editorPlugins();

// Files the builder with the running editor's plug-in manager; nothing before start-up.
JEMANAGER_API void registerWithEditor(Builder* builder);

class JEMANAGER_API PluginToolInfo : public ToolInfo {
 public:
  PluginToolInfo(const char* id, unsigned int version, const char* comment);

  QString id() override;
  unsigned int version() override;
  QString comment() override;
  QString company() override;
  QString copyright() override;

 private:
  const char* id_;
  unsigned int version_;
  const char* comment_;
};

class JEMANAGER_API PluginToolBuilder : public ToolBuilder {
 public:
  // Makes the tool, which answers with the information given.
  using Factory = Utils::Ref<Tool> (*)(ToolInfo& info);

  PluginToolBuilder(ToolInfo& info, Factory factory);

  QString name() override;
  ToolInfo* info() override;
  Utils::Ref<Tool> create() override;

 private:
  ToolInfo& info_;
  Factory factory_;
};

}  // namespace JEditor
