// What a test plug-in saw as it loaded, and what the editor asked of its builders and tools since: a builder of
// the type "vesk/test/probe", named after its plug-in, that the tests find in the registry and read.
#pragma once

#include <QtCore/QStringList>

#include "jemanager/builder.h"
#include "jemanager/file_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"

namespace TestPlugins {

class Probe : public JEditor::Builder {
 public:
  explicit Probe(const char* name) : name_(QString::fromUtf8(name)) {
    JEditor::Manager* manager = JEditor::Manager::instance();
    sawManager = manager != nullptr;
    sawPluginManager = manager && manager->pluginManager();
    sawFileManager = manager && manager->fileManager();
    if (sawPluginManager) manager->pluginManager()->registerBuilder(this);
  }
  QString type() override { return QStringLiteral("vesk/test/probe"); }
  QString name() override { return name_; }

  bool sawManager = false;
  bool sawPluginManager = false;
  bool sawFileManager = false;
  // One line for each call: "create <tool>", "initialise <tool> <stage>", "post-start <type> <name>",
  // "destroy <tool>".
  QStringList journal;

 private:
  QString name_;
};

}  // namespace TestPlugins
