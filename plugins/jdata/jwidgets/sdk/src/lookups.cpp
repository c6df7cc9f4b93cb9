/*
 * Gives callers plain functions for reaching the editor's services and object-item builders. The
 * service getters go through one template that asks the registry for a key and casts the result,
 * except the file handler, which has its own finder. Results can be null, so callers must test
 * them.
 */
#include "jejwidgets/lookups.h"

#include "jejwidgets/controller.h"
#include "jejwidgets/j_file_handler.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/vis_manager.h"
#include "jeplugcore/audio_mgr.h"
#include "jeplugcore/camera_select.h"
#include "jeplugcore/screen.h"
#include "jeplugcore/tree.h"
#include "jeplugcore/utility_mgr.h"
#include "registry.h"

namespace JEditor {

namespace {

// The tool of the key as the face T; the registry keeps the tool alive.
template <class T>
T* toolFace(const char* key) {
  Utils::Ref<PluginManager> registry = theRegistry();
  Utils::Ref<Tool> tool = registry ? registry->tool(QString::fromUtf8(key)) : Utils::Ref<Tool>();
  // The cast yields null both when no tool was found and when the tool does not implement T. The
  // local reference ends on return, so the raw pointer does not extend the tool's life.
  return dynamic_cast<T*>(tool.get());
}

}  // namespace

JData* getJData() { return toolFace<JData>(JData::kToolKey); }
VisManager* getVisManager() { return toolFace<VisManager>(VisManager::kToolKey); }
Controller* getController() { return toolFace<Controller>(Controller::kToolKey); }
Tree* getTree() { return toolFace<Tree>(Tree::kToolKey); }
Screen* getScreen() { return toolFace<Screen>(Screen::kToolKey); }
Utils::Ref<CameraSelect> getCameraSelect() {
  // Wrapped in a reference, unlike its neighbours, so the caller holds a share in the tool.
  return Utils::Ref<CameraSelect>(toolFace<CameraSelect>(CameraSelect::kToolKey));
}
UtilityMgr* getUtilityMgr() { return toolFace<UtilityMgr>(UtilityMgr::kToolKey); }
AudioMgr* getAudio() { return toolFace<AudioMgr>(AudioMgr::kToolKey); }
JFileHandler* getJFileHandler() { return JFileHandler::find(); }

JObjectItemBuilder* findObjectItemBuilder(const QString& className) { return JObjectItemBuilder::find(className); }
JObjectItemBuilder* findObjectItemBuilder(unsigned int classType) { return objectItemBuilderOfClass(classType); }

JObjectItemBuilder* findObjectItemBuilder(const J::Object& object) {
  // Validity is tested first, so an empty handle is never asked whether it is persistent.
  return object.valid() && object.isPersistent() ? JObjectItemBuilder::forObject(object) : nullptr;
}

}  // namespace JEditor
