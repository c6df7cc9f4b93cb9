// The plug-in's static objects, made in this order as the library loads and destroyed in the reverse order:
// the log category, the tools, the tree's root builder, the file handler and the fallback object-item
// builder. The object items' builders and the scene tools' objects follow them.
#include "create/obj_create_pref.h"
#include "jdata_impl.h"
#include "jdata_root_builder.h"
#include "j_file_handler_impl.h"
#include "log_category.h"
#include "plugin_tool.h"
#include "unknown_builder.h"

namespace JEditor {

namespace {

const int theLogCategory = Utils::Log::theLog()->getCategory("JEJData");
PluginToolInfo theJDataInfo(JData::kToolKey, 1040000, "Engine scene data of the project");
PluginToolBuilder theJDataBuilder(theJDataInfo, &JDataImpl::create);
JDataRootBuilder theRootBuilder;
// Registered by its own constructor, after the base's is done.
struct FileHandlerStatic {
  FileHandlerStatic() { registerWithEditor(&handler); }
  JFileHandlerImpl handler;
} theFileHandler;
UnknownBuilder theUnknownBuilder;
ObjCreatePref theObjCreatePref;

}  // namespace

int jejdataLogCategory() { return theLogCategory; }

UnknownBuilder& UnknownBuilder::instance() { return theUnknownBuilder; }

JFileHandlerImpl& JFileHandlerImpl::instance() { return theFileHandler.handler; }

ObjCreatePref& ObjCreatePref::instance() { return theObjCreatePref; }

}  // namespace JEditor
