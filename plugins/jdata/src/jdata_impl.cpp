#include "jdata_impl.h"

#include "jejwidgets/j_file_handler.h"
#include "jejwidgets/j_object_props_history.h"
#include "jemanager/file_manager.h"
#include "jemanager/manager.h"
#include "jserver/camera.h"
#include "jserver/concept.h"
#include "jserver/light.h"

namespace JEditor {

namespace {

JDataImpl::SceneWizard theSceneWizard = nullptr;

}  // namespace

Utils::Ref<Tool> JDataImpl::create(ToolInfo& info) { return Utils::Ref<Tool>(new JDataImpl(info)); }

JDataImpl::SceneWizard JDataImpl::setSceneWizard(SceneWizard wizard) {
  const SceneWizard previous = theSceneWizard;
  theSceneWizard = wizard;
  return previous;
}

bool JDataImpl::needsNewScene(JFileHandler* files) {
  if (!files || files->writableFiles().count() == 0) return false;
  for (const unsigned int classType : {J::Zone::classType(), J::Camera::classType(), J::Light::classType()}) {
    if (!J::Concept(classType).valid()) return true;
  }
  return false;
}

JDataImpl::JDataImpl(ToolInfo& info) : info_(info) {}
JDataImpl::~JDataImpl() = default;

ToolInfo* JDataImpl::info() { return &info_; }

void JDataImpl::initialise(int stage) {
  if (stage != 0) return;
  Manager* manager = Manager::instance();
  const Utils::Ref<FileManager> files = manager ? manager->fileManager() : Utils::Ref<FileManager>();
  if (files) connect(files.get(), &FileManager::openCompleted, this, &JDataImpl::onFileOpenCompleted);
}

void JDataImpl::onFileOpenCompleted(const QString&) {
  if (theSceneWizard && needsNewScene(JFileHandler::find())) theSceneWizard();
}

QWidget* JDataImpl::showProperties(unsigned int, const J::Object&, QWidget*, bool) { return nullptr; }
QWidget* JDataImpl::showProperties(const QString&, const J::Object&, QWidget*, bool) { return nullptr; }
Utils::Ref<JObjectPropsHistory> JDataImpl::trackPropertyChanges(const J::Object&) { return {}; }
J::Object JDataImpl::createObject(unsigned int, const J::Object&, QWidget*, bool) { return {}; }

J::Object JDataImpl::createObject(const QString&, const J::Object&, const J::Object&, QWidget*, bool) {
  return {};
}

void JDataImpl::objectCreated(const J::Object& object, bool) { emit objectLifetime(object, true); }
J::Database JDataImpl::database(const J::Object& object) { return J::Database::find(object); }
QString JDataImpl::suggestName(unsigned int) { return {}; }
float JDataImpl::defaultCreateDistance() { return 10.0f; }

bool JDataImpl::isInternal(const J::Object& object) {
  if (!object.valid()) return false;
  const J::Text name = object.name();
  const char* text = name;
  return text && text[0] == '_' && text[1] == '_';
}

J::Group JDataImpl::creationRoot(const J::Zone&) { return {}; }
void JDataImpl::setBackgroundOverride(bool on) { backgroundOverride_ = on; }
bool JDataImpl::backgroundOverride() { return backgroundOverride_; }
void JDataImpl::setBackgroundColour(unsigned int colour) { backgroundColour_ = colour; }
unsigned int JDataImpl::backgroundColour() { return backgroundColour_; }
void JDataImpl::onObjectChanged(const J::Object& object) { emit objectChanged(object); }
void JDataImpl::locateGroup(const J::Group&) {}
void JDataImpl::locateInstance(const J::Instance&) {}

}  // namespace JEditor
