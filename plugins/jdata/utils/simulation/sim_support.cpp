#include "simulation/sim_support.h"

#include "jemanager/file_manager.h"
#include "jemanager/manager.h"

namespace JEditor {

QString engineName(const J::Object& object) { return QString::fromUtf8(static_cast<const char*>(object.name())); }

bool projectReadOnly() {
  Manager* manager = Manager::instance();
  const Utils::Ref<FileManager> files = manager ? manager->fileManager() : Utils::Ref<FileManager>();
  Project* project = files ? files->project() : nullptr;
  return project && project->readOnly();
}

}  // namespace JEditor
