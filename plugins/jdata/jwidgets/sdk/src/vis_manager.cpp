#include "jejwidgets/vis_manager.h"

#include "registry.h"

namespace JEditor {

VisManager::VisManager() = default;
VisManager::~VisManager() = default;

Utils::Ref<VisManager> VisManager::find() { return findTool<VisManager>(kToolKey); }

}  // namespace JEditor
