// The scene walk: every node from the root, parents before children, each handed to the builder of its kind
// under the group its parent's builder made; zones at the top level; the subtrees that are not descended
// counted into the progress; what follows a node's children. The walk keeps its own stack, so that a deep
// hierarchy does not exhaust the thread's.
#include "walk/scene_walk.h"

#include <vector>

#include "exporter_log.h"
#include "jexport.h"
#include "maxsdk/dialogs.h"
#include "maxsdk/inode.h"
#include "meshes/mesh_lod.h"
#include "property_keys.h"
#if JEXPORT_SKINS
#include "skins/skin_mgr.h"
#endif
#include "value_readers.h"
#include "walk/node_kinds.h"

namespace {

// A node whose children are being walked.
struct Frame {
  // The frame stays on the stack from enter until leave, so the node's configuration is pushed
  // exactly as long as its frame is open.
  INode* node;
  // The engine name, kept so that unwind can report the chain of parents without working it out
  // again.
  Utils::String name;
  // The group handed to each child as its parent: the caller's group for the scene root, the
  // zone's root group for a zone, otherwise what the node's builder made.
  J::Group childParent;
  // Index of the next child to enter; once it reaches the number of children, walk leaves the
  // node.
  int next;
};

// kFailed ends the whole walk and leaves nothing pushed for the node; kFinished means the node has
// already been popped and gets no leave; kOpen means its frame must go on the stack, so that leave
// or unwind pops it.
enum class Entered { kFailed, kFinished, kOpen };

// One true entry is enough: with the key given twice, as false and then as true, the answer is
// true. An entry that cannot be read as a bool is passed over.
bool readsTrue(UDPBuffer& properties, PropertyKey key) {
  for (uint32_t i = 0; i < properties.count(); ++i) {
    bool value = false;
    if (keyIs(key, properties.key(i)) && properties.boolValue(i, value) && value) return true;
  }
  return false;
}

// Needs a node that evaluates to an object; exportNodeObject has ruled out the null case before it
// asks.
bool isLight(INode* node) { return node->EvalWorldState(0, TRUE).obj->SuperClassID() == LIGHT_CLASS_ID; }

}  // namespace

// Null gives 0 and null children are passed over; a node with two leaf children gives 3. The
// subtree's depth costs heap space in `pending`, not thread stack.
uint32_t countSubtree(INode* node) {
  if (!node) return 0;
  uint32_t count = 0;
  std::vector<INode*> pending{node};
  while (!pending.empty()) {
    INode* at = pending.back();
    pending.pop_back();
    ++count;
    for (int i = at->NumberOfChildren() - 1; i >= 0; --i) {
      if (INode* child = at->GetChildNode(i)) pending.push_back(child);
    }
  }
  return count;
}

namespace {

class SceneWalk {
 public:
  explicit SceneWalk(JExport& run) : run_(run) {}

  // True also when the first node is one that gets skipped at the top level; false after a cancel
  // or a null child.
  bool walk(INode* node, const J::Group& parent) {
    Frame top;
    const Entered first = enter(node, parent, top);
    if (first != Entered::kOpen) return first == Entered::kFinished;
    stack_.push_back(top);
    while (!stack_.empty()) {
      // This reference dies when push_back below moves the frames, so `next` is advanced before a
      // child is entered and the frame is not touched after the push.
      Frame& frame = stack_.back();
      if (frame.next >= frame.node->NumberOfChildren()) {
        leave(frame);
        stack_.pop_back();
        continue;
      }
      INode* child = frame.node->GetChildNode(frame.next++);
      Frame entered;
      const Entered result = child ? enter(child, frame.childParent, entered) : Entered::kFailed;
      // The failed child has no frame, so unwind starts at its parent.
      if (result == Entered::kFailed) return unwind(child);
      if (result == Entered::kOpen) stack_.push_back(entered);
    }
    return true;
  }

 private:
  // Steps up to the children: progress and cancel, the configuration, the node's builder or zone.
  Entered enter(INode* node, const J::Group& parent, Frame& frame) {
    frame.node = node;
    frame.name = run_.engineName(node);
    frame.next = 0;
    INode* parentNode = node->GetParentNode();
    // Comes before pushNode, so that a cancelled node leaves no configuration behind that somebody
    // would have to pop.
    if (!progress()) return Entered::kFailed;
    run_.geomConfigMgr->pushNode(node);
    bool descend = true;
    const int kind = nodeKind(node);
    // A node without a parent builds nothing itself; its children go under the group the caller
    // gave. A name other than the scene root's only brings a warning.
    if (!parentNode) {
      if (!(frame.name == kSceneRootName)) {
        EXPORTER_WARNING("Object '%s' had a null parent - is it linked to a Zone?", static_cast<const char*>(frame.name));
      }
      frame.childParent = parent;
    } else if (beginsIgnoringCase(run_.engineName(parentNode), kSceneRootName) && kind != kKindZone) {
      if (kind == kKindIgnore) {
        EXPORTER_INFO("Object '%s' at the top-level of the scene will be ignored.", static_cast<const char*>(frame.name));
      } else {
        EXPORTER_WARNING("Object '%s' is at the top-level of the scene, but isn't a Zone and won't be exported ",
                         static_cast<const char*>(frame.name));
      }
      // Popped here because a finished node never reaches leave; its children are not entered
      // either.
      run_.geomConfigMgr->popNode(node);
      return Entered::kFinished;
    } else if (kind == kKindZone) {
      // Taken at any depth, not just the top level: the zone is found by name and the parent's
      // group plays no part.
      const J::Zone zone = run_.findOrCreateZone(frame.name);
      run_.applyZoneEnvironment(zone, node);
      frame.childParent = zone.root();
    } else {
      frame.childParent = J::Group::cast(run_.exportNodeObject(node, parent, descend));
    }
    if (!descend) {
      // progress() has already counted the node itself, hence the minus one: a skipped subtree of
      // 5 nodes adds 1 there and 4 here.
      run_.nodesDone += countSubtree(node) - 1;
      // With no child left to visit, the walk goes straight to leave, which still runs for a node
      // whose children are skipped.
      frame.next = node->NumberOfChildren();
    }
    return Entered::kOpen;
  }

  // The progress bar, and the question when the user asked to cancel; false when the walk is to stop.
  bool progress() {
    ++run_.nodesDone;
    // The cast keeps the division from being an integer one: 1 node of 8 gives 12.5, shown as 12.
    // A total of 0 shows a full bar instead of dividing by zero.
    const double done = run_.nodesTotal ? static_cast<double>(run_.nodesDone) / run_.nodesTotal * 100.0 : 100.0;
    run_.host->ProgressUpdate(static_cast<int>(done), TRUE, nullptr);
    if (!run_.host->GetCancel()) return true;
    if (MessageBoxA(run_.host->GetMAXHWnd(), "Really Cancel", "Question", MB_YESNO | MB_ICONQUESTION) == IDYES) {
      return false;
    }
    // Without this reset the host would still report the cancel at the next node and the question
    // would come again.
    run_.host->SetCancel(FALSE);
    return true;
  }

  // After the children: the heart or the default box, then the node's configuration and properties go.
  void leave(const Frame& frame) {
    // The current heart is finished only when the walk leaves the heart's own node, after all
    // below it has been built. finishHeart writes the default box and finishes the node itself, so
    // the two branches must not both run.
    const Utils::Ref<HeartInfo> heart = run_.animMgr->currentHeart();
    if (heart && heart->node == frame.node) {
      run_.finishHeart(heart);
    } else {
      run_.exportDefaultBox(frame.node, frame.childParent);
      run_.animMgr->finishNode(frame.node);
    }
    run_.geomConfigMgr->popNode(frame.node);
    // Must follow finishHeart, which still reads the node's properties.
    run_.userPropMgr->forget(frame.node);
  }

  // A child failed: every node above it ends its walk.
  bool unwind(INode* failedChild) {
    // The name moves up one level a turn: when a box under a zone fails, the zone is reported with
    // the box as its failed child, then the root with the zone.
    Utils::String failed = failedChild ? run_.engineName(failedChild) : Utils::String();
    if (!failedChild) EXPORTER_ERROR("Null node found.");
    while (!stack_.empty()) {
      const Frame& frame = stack_.back();
      EXPORTER_ERROR("Terminating export of node '%s' as child node '%s' failed.",
                     static_cast<const char*>(frame.name), static_cast<const char*>(failed));
      run_.geomConfigMgr->popNode(frame.node);
      failed = frame.name;
      stack_.pop_back();
    }
    return false;
  }

  JExport& run_;
  std::vector<Frame> stack_;
};

}  // namespace

// Null stands for the scene's root node. False means that the walk was broken off, not that some
// object could not be built.
bool JExport::exportNode(INode* node, const J::Group& parent) {
  if (!node) node = host->GetRootNode();
  if (!node) {
    EXPORTER_ERROR("Null node found.");
    return false;
  }
  return SceneWalk(*this).walk(node, parent);
}

// An invalid result does not stop the walk: `descend` turns false, and enter skips the subtree and
// goes on with the next sibling.
J::Object JExport::exportNodeObject(INode* node, const J::Group& parent, bool& descend) {
  descend = true;
  // isLight and generalBuilder read the evaluated object without a check of their own, so a null
  // one must be caught here.
  if (!node->EvalWorldState(0, TRUE).obj) {
    EXPORTER_ERROR("Failed to EvalWorldState for node '%s' (Jname='%s')", node->GetName(),
                   static_cast<const char*>(engineName(node)));
    descend = false;
    return J::Object();
  }
  J::Object made;
  switch (nodeKind(node)) {
    case kKindPortal:
      made = exportPortal(node, parent);
      break;
    case kKindStartPos:
    case kKindHeart:
    case kKindFx:
    case kKindLink:
      made = exportMarker(node, parent);
      break;
    case kKindTriggerVolume:
      made = exportBox(node, parent, false);
      break;
    case kKindCollideBox:
      made = exportBox(node, parent, true);
      break;
    case kKindCamera:
      made = exportCamera(node, parent);
      break;
    case kKindLight:
    case kKindSpotlight:
      made = exportLight(node, parent);
      break;
    case kKindConnector:
      made = exportConnector(node, parent);
      break;
    case kKindText:
      EXPORTER_INFO("Ignoring text node '%s'", static_cast<const char*>(engineName(node)));
      break;
#if JEXPORT_SKINS
    // Makes nothing at this point, so the subtree is skipped; finishHeart calls the skin manager
    // once the heart's nodes are done.
    case kKindSkin:
      break;
    case kKindBone:
      made = skinMgr && skinMgr->isBone(node) ? skinMgr->exportBone(node, parent) : exportHeartGroup(node, parent);
      break;
    case kKindMesh:
      made = skinMgr && skinMgr->isBone(node) ? skinMgr->exportBone(node, parent)
                                               : generalBuilder(node, parent, descend);
      break;
#endif
    default:
      // A light that is neither omni nor spot is refused by the light builder with its warning.
      made = isLight(node) ? exportLight(node, parent) : generalBuilder(node, parent, descend);
  }
  // Covers text and skin nodes as well as builders that failed: without an object there is no
  // group for the children.
  if (!made.valid()) descend = false;
  return made;
}

// The order of the tests decides: geometry becomes a mesh even if it has children, then come the
// level-of-detail groups, and what remains is a plain group.
J::Object JExport::generalBuilder(INode* node, const J::Group& parent, bool& descend) {
  if (node->EvalWorldState(0, TRUE).obj->SuperClassID() == GEOMOBJECT_CLASS_ID) {
    // Tests the host's name of the node, not its engine name. The sky's own mesh is still
    // exported; only its children are left out.
    if (beginsIgnoringCase(node->GetName(), "SKYBOX_")) descend = false;
    return exportMeshNode(node, parent);
  }
  if (isMeshLodGroup(node)) {
    // exportLodGroup is given the whole group, so the walk does not enter its children.
    descend = false;
    return meshMgr->exportLodGroup(node, parent);
  }
#if JEXPORT_SKINS
  if (isSkinLodGroup(node)) {
    descend = false;
    return J::Object();
  }
#endif
  return exportHeartGroup(node, parent);
}

// Inside a heart the new group is also entered in the heart's list; outside one it is just a
// group.
J::Object JExport::exportHeartGroup(INode* node, const J::Group& parent) {
  const J::Object group = exportGroup(node, parent);
  if (const Utils::Ref<HeartInfo> heart = animMgr->currentHeart()) heart->addGroup(J::Group::cast(group));
  return group;
}

void JExport::finishHeart(const Utils::Ref<HeartInfo>& heart) {
  heart->readMarkups();
#if JEXPORT_SKINS
  if (skinMgr) skinMgr->exportHeartSkins(heart);
#endif
  exportDefaultBox(heart->node, heart->group);
  // Makes a cluster only for a heart that has no converter yet; the check for a converter below
  // then covers both ways of getting one.
  if (!heart->converter && readsTrue(*userPropMgr->buffer(heart->node), kKeyMakeCluster)) heart->makeCluster();
  animMgr->finishNode(heart->node);
  if (!heart->converter) return;
  createClusterInstance(heart);
  // Comes last, after the cluster instance has been created.
  heart->converter->removeConverted();
}
