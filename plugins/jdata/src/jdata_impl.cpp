#include "jdata_impl.h"

#include "edit/jdata_edits.h"
#include "j_file_handler_impl.h"
#include "jdata_objects.h"
#include "jejwidgets/j_file_handler.h"
#include "jejwidgets/j_object_props_history.h"
#include "jemanager/file_manager.h"
#include "jemanager/manager.h"
#include "jserver/camera.h"
#include "jserver/concept.h"
#include "jserver/light.h"

namespace JEditor {

Utils::Ref<Tool> JDataImpl::create(ToolInfo& info) { return Utils::Ref<Tool>(new JDataImpl(info)); }

JDataImpl::SceneWizard JDataImpl::setSceneWizard(SceneWizard wizard) {
  const SceneWizard previous = sceneWizard_;
  sceneWizard_ = wizard;
  return previous;
}

bool JDataImpl::needsNewScene(JFileHandler* files) {
  if (!files || files->writableFiles().count() == 0) return false;
  for (const unsigned int classType : {J::Zone::classType(), J::Camera::classType(), J::Light::classType()}) {
    if (!J::Concept(classType).valid()) return true;
  }
  return false;
}

JDataImpl::JDataImpl(ToolInfo& info) : info_(info), objects_(new JDataObjects(*this)), edits_(new JDataEdits(*this)) {}
// The files close while the engine still runs: the plug-in's statics go only at the exit of the process,
// after the engine's own state. Each file's close, which the handler passes on, takes the marks of its
// objects out first, with no look-up of a tool while the plug-in manager drops them.
JDataImpl::~JDataImpl() { JFileHandlerImpl::instance().closeAll(); }

ToolInfo* JDataImpl::info() { return &info_; }

void JDataImpl::initialise(int stage) {
  if (stage != 0) return;
  Manager* manager = Manager::instance();
  const Utils::Ref<FileManager> files = manager ? manager->fileManager() : Utils::Ref<FileManager>();
  if (files) connect(files.get(), &FileManager::openCompleted, this, &JDataImpl::onFileOpenCompleted);
  objects_->connectToProject();
  edits_->connectToProject();
}

void JDataImpl::onFileOpenCompleted(const QString&) {
  if (sceneWizard_ && needsNewScene(JFileHandler::find())) sceneWizard_();
}

void JDataImpl::setBackgroundOverride(bool on) { edits_->setBackgroundOverride(on); }
bool JDataImpl::backgroundOverride() { return edits_->environments().overrideOn(); }
void JDataImpl::setBackgroundColour(unsigned int colour) { edits_->environments().setColour(colour); }
unsigned int JDataImpl::backgroundColour() { return edits_->environments().colour(); }

void JDataImpl::onObjectChanged(const J::Object& object) {
  markChanged(object);
  edits_->onObjectChanged(object);
  emit objectChanged(object);
}

void JDataImpl::markChanged(const J::Object& object) {
  JFileHandler* files = JFileHandler::find();
  if (files && object.valid() && object.isPersistent()) files->markDatabaseChanged(database(object));
}

bool JDataImpl::isReadOnly(const J::Object& object) {
  JFileHandler* files = JFileHandler::find();
  const Utils::Ref<JFileItem> item = files ? files->itemForDatabase(database(object)) : Utils::Ref<JFileItem>();
  return item && item->readOnly();
}

}  // namespace JEditor
