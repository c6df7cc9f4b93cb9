/*
 * Gathers the animation span behind each IK chain and looks it up again for the nodes that the
 * chains move. registerTree walks a subtree and hands each node to registerNode, which fills
 * ranges_; rangeFor only reads ranges_, so the tree has to be registered before the first lookup.
 */
#include "anim/ik_registry.h"

#include <vector>

#include "exporter_log.h"
#include "maxsdk/control.h"
#include "maxsdk/inode.h"
#include "walk/node_kinds.h"

namespace {

constexpr DWORD kRangeFlags = TIMERANGE_ALL | TIMERANGE_CHILDNODES | TIMERANGE_CHILDANIMS;

bool isFinite(TimeValue time) { return time != TIME_PosInfinity && time != TIME_NegInfinity; }

Control* controllerOf(INode* node, const Class_ID& id) {
  Control* controller = node ? node->GetTMController() : nullptr;
  return controller && controller->ClassID() == id ? controller : nullptr;
}

}  // namespace

void IKRegistry::registerNode(INode* node) {
  Control* chain = controllerOf(node, IKCHAINCONTROL_CLASS_ID);
  if (!chain) return;
  EXPORTER_INFO("Node '%s' is an IK Chain Controller", node->GetName());
  auto* control = static_cast<IIKChainControl*>(chain->GetInterface(I_IKCHAINCONTROL));
  if (!control || !control->Valid()) EXPORTER_ERROR("Node '%s' IK Chain Controller is not valid", node->GetName());
  // The span starts inverted, so the first finite time sets both ends. Spans of 0 to 800 on the
  // chain and 160 to 1600 on its parent give 0 to 1600. When no controller has a finite time the
  // infinite ends are stored as they are, and PendingAnim::sampleFrames then turns to its other
  // sources.
  TimeValue start = TIME_PosInfinity, end = TIME_NegInfinity;
  for (INode* at = node; at && nodeKind(at) != kKindHeart; at = at->GetParentNode()) {
    Control* controller = at->GetTMController();
    if (!controller) continue;
    const Interval span = controller->GetTimeRange(kRangeFlags);
    for (TimeValue time : {span.Start(), span.End()}) {
      if (!isFinite(time)) continue;
      if (time < start) start = time;
      if (time > end) end = time;
    }
  }
  if (Interval* known = ranges_.find(node)) {
    known->Set(start, end);
  } else {
    ranges_.insert(node, Interval(start, end));
  }
}

void IKRegistry::registerTree(INode* root) {
  std::vector<INode*> pending;
  if (root) pending.push_back(root);
  while (!pending.empty()) {
    INode* node = pending.back();
    pending.pop_back();
    registerNode(node);
    // The stack pops the child pushed last, so pushing from last to first visits the children in
    // order.
    for (int i = node->NumberOfChildren() - 1; i >= 0; --i) {
      if (INode* child = node->GetChildNode(i)) pending.push_back(child);
    }
  }
}

bool IKRegistry::rangeFor(INode* node, Interval& range) {
  Control* controller = controllerOf(node, IKCONTROL_CLASS_ID);
  if (!controller) return false;
  EXPORTER_INFO("Node '%s' is an IK Controller", node->GetName());
  auto* control = static_cast<IIKControl*>(controller->GetInterface(I_IKCONTROL));
  if (!control) return false;
  // Chains listed under joint type 1 take precedence over those under 0; a chain that was never
  // registered is passed over.
  for (int jointType : {1, 0}) {
    for (INode* chain : control->IKChains(jointType)) {
      if (const Interval* known = ranges_.find(chain)) {
        range = *known;
        return true;
      }
    }
  }
  return false;
}
