/*
 * Searches the running editor for an object-item builder and for the main window's widget. Each
 * step checks the one before it, so an editor that is only partly started gives null.
 */
#include "registry.h"

#include <QtWidgets/QMainWindow>

#include "jejwidgets/j_object_item_builder.h"
#include "jemanager/main_window.h"
#include "jemanager/service_keys.h"
#include "jemanager/user_interface_manager.h"

namespace JEditor {

JObjectItemBuilder* objectItemBuilderOfClass(unsigned int classType) {
  Utils::Ref<PluginManager> plugins = theRegistry();
  if (!plugins) return nullptr;
  const Utils::Vector<Builder*> builders = plugins->builders(QString::fromUtf8(TypeKey::kObjectItem));
  for (uint32_t i = 0; i < builders.count(); ++i) {
    auto* builder = dynamic_cast<JObjectItemBuilder*>(builders[i]);
    // The first match in registry order wins, and builders of another interface are skipped.
    if (builder && builder->classType() == classType) return builder;
  }
  return nullptr;
}

QWidget* mainWindowWidget() {
  Manager* manager = Manager::instance();
  Utils::Ref<UIManager> ui = manager ? manager->uiManager() : Utils::Ref<UIManager>();
  MainWindow* window = ui ? ui->mainWindow() : nullptr;
  // Null leaves a dialog that uses it without a parent.
  return window ? window->widget() : nullptr;
}

}  // namespace JEditor
