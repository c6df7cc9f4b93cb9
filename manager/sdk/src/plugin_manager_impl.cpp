/*
 * Files builders under type and name, brings in plug-in libraries and makes the tools from the
 * tool builders. load registers the linked builders, then imports the libraries, whose own
 * builders can come in through registerBuilder while the import runs, and last creates tools from
 * what has been filed by then. initialiseTools and postStart then run over the finished maps.
 * Builders are only pointed to, while the inner name maps and the tool references are held here.
 */
#include "plugin_manager_impl.h"

#include <QtCore/QFileInfo>

#include <vector>

#include "jemanager/builder.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_pref.h"
#include "jemanager/prompter.h"
#include "jemanager/service_keys.h"
#include "jemanager/tool.h"
#include "jsys/config.h"
#include "jsys/directory.h"
#include "jsys/library.h"
#include "log_category.h"
#include "plugin_path.h"

namespace JEditor {

namespace {


// Follows the link to the running program, so the result does not depend on the current folder.
QString programFolder() {
  return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

}  // namespace

PluginManagerImpl::PluginManagerImpl() = default;

PluginManagerImpl::~PluginManagerImpl() {
  tools_.clear();
  clearBuilders();
}

// A null builder is ignored, and a later builder with the same type and name takes the earlier
// one's place. The name map of a type is made when its first builder arrives.
void PluginManagerImpl::registerBuilder(Builder* builder) {
  if (!builder) return;
  const QString type = builder->type();
  const QString name = builder->name();
  NameMap** names = builders_.find(type);
  if (!names) {
    builders_.insert(type, new NameMap);
    names = builders_.find(type);
  }
  if (Builder** filed = (*names)->find(name)) {
    *filed = builder;
  } else {
    (*names)->insert(name, builder);
  }
}

Builder* PluginManagerImpl::findBuilder(const QString& type, const QString& name) {
  NameMap** names = builders_.find(type);
  if (!names) return nullptr;
  Builder** filed = (*names)->find(name);
  return filed ? *filed : nullptr;
}

Utils::Vector<Builder*> PluginManagerImpl::builders(const QString& type) {
  Utils::Vector<Builder*> found;
  NameMap** names = builders_.find(type);
  if (!names) return found;
  Utils::AVLTreeIter<QString, Builder*> at(**names);
  for (bool more = at.first(); more; more = at.next()) found.add(at.value());
  return found;
}

Utils::Ref<Tool> PluginManagerImpl::tool(const QString& name) {
  Utils::Ref<Tool>* made = tools_.find(name);
  return made ? *made : Utils::Ref<Tool>();
}

void PluginManagerImpl::load(Manager& manager) {
  registerLinked();
  loadPlugins(manager);
  createTools();
}

void PluginManagerImpl::initialiseTools(int stage) {
  // Copied first, so that no iterator over tools_ is open while tool code runs and each tool is
  // held through its call.
  std::vector<Utils::Ref<Tool>> made;
  Utils::AVLTreeIter<QString, Utils::Ref<Tool>> at(tools_);
  for (bool more = at.first(); more; more = at.next()) {
    // createTools files whatever create() returned, so an entry can be null.
    if (at.value()) made.push_back(at.value());
  }
  for (const Utils::Ref<Tool>& tool : made) tool->initialise(stage);
}

void PluginManagerImpl::postStart() {
  // Gathered first, because a postStart that registers another builder changes the maps under an
  // open iterator. A builder added that way is not called in this pass.
  std::vector<Builder*> all;
  Utils::AVLTreeIter<QString, NameMap*> type(builders_);
  for (bool more = type.first(); more; more = type.next()) {
    Utils::AVLTreeIter<QString, Builder*> at(*type.value());
    for (bool named = at.first(); named; named = at.next()) all.push_back(at.value());
  }
  for (Builder* builder : all) builder->postStart();
}

void PluginManagerImpl::registerLinked() {
  const Utils::Vector<Builder*> linked = takeLinkedBuilders();
  for (uint32_t index = 0; index < linked.count(); ++index) registerBuilder(linked[index]);
}

void PluginManagerImpl::loadPlugins(Manager& manager) {
  PluginPref& pref = PluginPref::instance();
  pref.load();
  if (!pref.pathConfigured()) {
    loadFolder(programFolder());
    return;
  }
  const QString path = pref.pluginPath();
  if (path.isEmpty()) {
    // Hidden before the message so that the splash does not lie over it.
    manager.hideSplash();
    Prompter::information(nullptr, QStringLiteral("No plugins path defined"),
                          QStringLiteral("You must define the plugins path in Tools...Preferences...Core...Paths..."
                                         "Plugins to access JEditor's functionality"));
    return;
  }
  for (const QString& folder : pluginFolders(path, programFolder())) loadFolder(folder);
}

// Every entry of the folder in the listing's order; a folder that cannot be listed has none.
void PluginManagerImpl::loadFolder(const QString& folder) {
  const QByteArray folderText = folder.toUtf8();
  JIF_Directory listing;
  JIF_DirectoryOpen(folderText.constData(), &listing);
  // An empty name marks the end of the listing.
  for (; listing.name[0] != '\0'; JIF_DirectoryRead(&listing)) {
    if (!isPluginName(QString::fromUtf8(listing.name))) continue;
    JIF_Library library = nullptr;
    // A failed import is logged and the loop goes on, so one bad library does not keep the others
    // out. The handle is not kept, so nothing here unloads a library.
    if (JIF_ImportExternalFile(listing.name, &library) != 0) {
      const QByteArray shown = QString::fromUtf8(listing.name).replace(QLatin1Char('\\'), QLatin1Char('/')).toUtf8();
      JEMANAGER_ERROR("Failed to load plugin '%s': %s", shown.constData(), JIF_ImportReason());
    }
  }
  JIF_DirectoryClose(&listing);
}

void PluginManagerImpl::createTools() {
  // builders() gives a separate list, so a create() that registers a builder does not disturb the
  // loop.
  const Utils::Vector<Builder*> toolBuilders = builders(QString::fromUtf8(TypeKey::kTool));
  for (uint32_t index = 0; index < toolBuilders.count(); ++index) {
    auto* builder = dynamic_cast<ToolBuilder*>(toolBuilders[index]);
    // A builder filed under the tool key that is not a ToolBuilder makes no tool.
    if (!builder) continue;
    const QString name = builder->name();
    const Utils::Ref<Tool> made = builder->create();
    if (Utils::Ref<Tool>* entry = tools_.find(name)) {
      *entry = made;
    } else {
      tools_.insert(name, made);
    }
  }
}

void PluginManagerImpl::clearBuilders() {
  Utils::AVLTreeIter<QString, NameMap*> type(builders_);
  // Only the name maps are deleted, not the builders in them; the clear below then drops the
  // pointers to the deleted maps.
  for (bool more = type.first(); more; more = type.next()) delete type.value();
  builders_.clear();
}

}  // namespace JEditor
