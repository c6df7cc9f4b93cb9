/*
 * Loads plug-in modules, runs their entry points and keeps the file translators they register.
 * PluginModule::load finds the entry points; initialize passes them an object for the plug-in,
 * from which the plug-in can build an MFnPlugin and register translators in one list shared by the
 * process. The same object marks who owns an entry, so a plug-in can remove its own translators
 * but not another's. The module has to stay loaded while its entry points or creators may still be
 * called.
 */
#include <memory>
#include <vector>

#include "graph.h"
#include "hostcommon/module_file.h"
#include "mayaapi/MFnPlugin.h"
#include "mayaapi/MPxFileTranslator.h"
#include "mayaapi/plugin_module.h"

namespace {

// A local static is built at its first use, so registration doesn't depend on the order in which
// static objects of different files are initialised.
std::vector<MayaHost::TranslatorRegistration>& registry() {
  static std::vector<MayaHost::TranslatorRegistration> translators;
  return translators;
}

}  // namespace

MPxFileTranslator::~MPxFileTranslator() = default;

// The base versions of reader and writer refuse, in step with haveReadMethod and haveWriteMethod
// answering false. A translator that overrides one of a pair should override the other.
MStatus MPxFileTranslator::reader(const MFileObject&, const MString&, FileAccessMode) {
  return MStatus::kNotImplemented;
}

MStatus MPxFileTranslator::writer(const MFileObject&, const MString&, FileAccessMode) {
  return MStatus::kNotImplemented;
}

bool MPxFileTranslator::haveReadMethod() const { return false; }
bool MPxFileTranslator::haveWriteMethod() const { return false; }
bool MPxFileTranslator::haveNamespaceSupport() const { return false; }
bool MPxFileTranslator::haveReferenceMethod() const { return false; }
MString MPxFileTranslator::defaultExtension() const { return MString(); }
// Built from defaultExtension(), so a translator that overrides that with "abc" gets "*.abc"
// without overriding this as well.
MString MPxFileTranslator::filter() const { return MString("*.") + defaultExtension(); }
bool MPxFileTranslator::canBeOpened() const { return true; }

MPxFileTranslator::MFileKind MPxFileTranslator::identifyFile(const MFileObject&, const char*, short) const {
  return kNotMyFileType;
}

MFnPlugin::MFnPlugin(const MObject& object, const char* vendor, const char* version, const char* requiredApiVersion,
                     MStatus* status)
    : plugin_(object), vendor_(vendor), version_(version), apiVersion_(requiredApiVersion) {
  // The object is kept even when it is of the wrong kind; registerFileTranslator tests it again,
  // so ignoring the status here doesn't let a registration through.
  if (status) *status = object.apiType() == MFn::kPlugin ? MStatus::kSuccess : MStatus::kInvalidParameter;
}

MStatus MFnPlugin::registerFileTranslator(const MString& name, const char* pixmapName, CreatorFunction creator,
                                          const char* optionsScriptName, const char* defaultOptions,
                                          bool requiresFullMel) {
  if (plugin_.apiType() != MFn::kPlugin || !creator || name.length() == 0) return MStatus::kInvalidParameter;
  // Names are unique across all plug-ins, not per plug-in, because findTranslator looks up by name
  // alone.
  if (MayaHost::findTranslator(name.text())) {
    return MStatus(MStatus::kFailure, "a translator named '" + name.text() + "' is registered already");
  }
  MayaHost::TranslatorRegistration registration;
  registration.name = name.text();
  // The script, option and pixmap strings may be null and are then stored as empty.
  registration.pixmap = pixmapName ? pixmapName : "";
  registration.creator = creator;
  registration.optionsScript = optionsScriptName ? optionsScriptName : "";
  registration.defaultOptions = defaultOptions ? defaultOptions : "";
  registration.requiresFullMel = requiresFullMel;
  registration.plugin = plugin_;
  registry().push_back(registration);
  return MStatus::kSuccess;
}

// Both name and plug-in must match. Since registration keeps names unique, at most one entry can,
// and returning straight after the erase avoids using the iterator it invalidated.
MStatus MFnPlugin::deregisterFileTranslator(const MString& name) {
  std::vector<MayaHost::TranslatorRegistration>& translators = registry();
  for (auto translator = translators.begin(); translator != translators.end(); ++translator) {
    if (translator->name == name.text() && translator->plugin == plugin_) {
      translators.erase(translator);
      return MStatus::kSuccess;
    }
  }
  return MStatus(MStatus::kFailure, "no translator named '" + name.text() + "' is registered by this plug-in");
}

namespace MayaHost {

// The result points into the registry's vector, so it must not be kept across a registration or
// deregistration, which may move or remove the entry.
const TranslatorRegistration* findTranslator(const std::string& name) {
  for (const TranslatorRegistration& registration : registry()) {
    if (registration.name == name) return &registration;
  }
  return nullptr;
}

// The plug-in's record lives here and not in the scene graph, so replacing the scene leaves it
// alone. Its address is what object() hands out.
struct PluginModule::Impl {
  std::unique_ptr<HostCommon::ModuleFile> module;
  NodeRecord plugin;
};

PluginModule::PluginModule() : impl_(new Impl) { impl_->plugin.type = MFn::kPlugin; }

std::unique_ptr<PluginModule> PluginModule::load(const std::string& path, std::string& error) {
  std::unique_ptr<HostCommon::ModuleFile> file = HostCommon::ModuleFile::load(path, error);
  if (!file) return nullptr;
  std::unique_ptr<PluginModule> module(new PluginModule);
  module->impl_->plugin.name = path;
  // Both entry points are required. On failure the half-built module is dropped with error filled
  // by the lookup, and the plug-in's own code has not been called.
  if (!file->entryPoint("initializePlugin", module->initialize_, error) ||
      !file->entryPoint("uninitializePlugin", module->uninitialize_, error)) {
    return nullptr;
  }
  // Not tested, so the version doesn't decide whether the load succeeds. The pointer leads into
  // the module and is good only while that stays loaded.
  module->apiVersion_ = static_cast<const char*>(file->symbol("MApiVersion"));
  // The entry points just found belong to this file, so ownership passes to the result; letting it
  // go at the end of the function would unload their code.
  module->impl_->module = std::move(file);
  return module;
}

// The body runs before the members are destroyed, so the plug-in's code and record still exist
// while it cleans up.
PluginModule::~PluginModule() {
  if (initialized_) uninitialize();
}

MStatus PluginModule::initialize() {
  if (initialized_) return MStatus(MStatus::kFailure, "the plug-in is initialized already");
  const MStatus status = initialize_(object());
  // Set only on success: a failed start may be tried again, and the destructor won't uninitialise
  // a plug-in that never started.
  initialized_ = static_cast<bool>(status);
  return status;
}

MStatus PluginModule::uninitialize() {
  if (!initialized_) return MStatus(MStatus::kFailure, "the plug-in is not initialized");
  // Cleared before the call, so even when the plug-in reports failure the destructor doesn't run
  // its entry point a second time.
  initialized_ = false;
  return uninitialize_(object());
}

MObject PluginModule::object() const { return MObject(&impl_->plugin); }

}  // namespace MayaHost
