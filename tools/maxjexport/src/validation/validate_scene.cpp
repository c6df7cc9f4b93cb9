// The validation pass: every node after its children, its validator made and its name checked, the names
// filed and kept unique, the zones, cameras and lights counted, then every filed validator's check of the
// node's place in the scene.
#include <vector>

#include "exporter_log.h"
#include "jexport.h"
#include "maxsdk/inode.h"
#include "maxsdk/lights_cameras.h"
#include "validation/sorted_names.h"
#include "walk/node_kinds.h"

namespace {

struct Counts {
  unsigned zones = 0;
  unsigned cameras = 0;
  unsigned lights = 0;
};

// An object that is not a camera object gives false, so the caller counts such a camera node as a
// valid one.
bool isOrthographic(INode* node) {
  CameraObject* camera = dynamic_cast<CameraObject*>(node->EvalWorldState(0, TRUE).obj);
  if (!camera) return false;
  CameraState state;
  Interval valid;
  camera->EvalCameraState(0, valid, &state);
  return state.isOrtho != FALSE;
}

}  // namespace

Utils::Ref<Validator> JExport::findValidator(int kind, const char* name) const {
  return validators.find(kind, Utils::String(name));
}

bool JExport::validateScene(INode* root) {
  if (!root) {
    EXPORTER_ERROR("Invalid INode Validating Scene");
    return false;
  }
  // Validators of an earlier pass must not take part in this scene's lookups and structure checks.
  validators.clear();
  bool result = true;
  Counts counts;
  Utils::Vector<Utils::String> names;
  // Each entry holds a node and the index of its next child. This explicit stack takes the place
  // of recursion, so a deep scene does not use up the call stack.
  std::vector<std::pair<INode*, int>> stack{{root, 0}};
  while (!stack.empty()) {
    // Goes down to the first node with no children left. The top is read again at each step
    // because a push changes it, and a null child is stepped over by its index.
    while (stack.back().second < stack.back().first->NumberOfChildren()) {
      INode* child = stack.back().first->GetChildNode(stack.back().second);
      if (child) {
        stack.emplace_back(child, 0);
      } else {
        ++stack.back().second;
      }
    }
    INode* node = stack.back().first;
    int kind = kKindUndefined;
    Utils::Ref<Validator> validator = makeValidator(node, this, kind);
    if (!validator) {
      EXPORTER_ERROR("Cannot build Validator for node '%s'", node ? node->GetName() : "");
      // A failure is noted and the walk goes on, so one pass reports the problems of the whole
      // scene.
      result = false;
    } else if (!validator->checkName()) {
      EXPORTER_WARNING("Invalid name for node '%s' (Jname='%s')", node->GetName(),
                       static_cast<const char*>(validator->jName));
      result = false;
    } else {
      // Kinds are counted only for nodes whose name passed, so a scene whose only zone is misnamed
      // also gets the error for having no zones.
      if (kind == kKindZone) ++counts.zones;
      if (kind == kKindCamera) {
        if (isOrthographic(node)) {
          EXPORTER_WARNING("Not exporting camera '%s' as it is orthographic and won't view in J.", node->GetName());
        } else {
          ++counts.cameras;
        }
      }
      if (kind == kKindLight || kind == kKindSpotlight) ++counts.lights;
#if JEXPORT_SKINS
      if (kind == kKindSkin && skinMgr && !skinMgr->registerSkin(node)) result = false;
#endif
      // Filed before the uniqueness test, so a node with a duplicate name still has its structure
      // checked.
      validators.file(kind, validator->registryName(), validator);
      if (!insertSorted(names, validator->jName)) {
        EXPORTER_ERROR("Non-unique name '%s'(max='%s', J='%s') found.", node->GetName(),
                       static_cast<const char*>(validator->maxName), static_cast<const char*>(validator->jName));
        result = false;
      }
    }
    stack.pop_back();
    // The parent moves on only when its child is finished; without this step the same child would
    // be pushed again without end.
    if (!stack.empty()) ++stack.back().second;
  }
  // Missing cameras or lights only warn, whereas a scene without zones fails.
  if (counts.cameras == 0) EXPORTER_WARNING("No valid cameras found in scene.");
  if (counts.lights == 0) EXPORTER_WARNING("No valid lights found in scene.");
  if (counts.zones == 0) {
    EXPORTER_ERROR("No valid zones found in scene.");
    result = false;
  }
  // Has to wait for the end of the walk: each check receives the whole registry, and during the
  // walk a node's parent would not be filed yet.
  validators.forEach([&](const Utils::Ref<Validator>& validator) {
    if (!validator->checkStructure(validators)) result = false;
  });
  return result;
}
