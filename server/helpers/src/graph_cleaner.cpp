/*
 * Deletes the empty groups of a scene graph, from a root group downwards and the root included. A
 * caller first marks objects with keep(); clean() then adds the groups that stored animation
 * bundles refer to and walks the tree depth first. Both sources of marks meet in one set, which
 * must be complete before the walk starts, since a group is destroyed as soon as it is found empty
 * and unmarked.
 */
#include "jserverhelpers/graph_cleaner.h"

#include <set>

#include "handle_order.h"
#include "jserver/list.h"
#include "jserver/object_iterator.h"
#include "jserver/playback.h"
#include "jserver/zone.h"
#include "jutils/log.h"

namespace JServerHelpers {

namespace {

// Registered while the library loads; the cleaner itself logs nothing.
[[maybe_unused]] const int registered = Utils::Log::theLog()->getCategory("graphCleaner");

}  // namespace

class GraphCleanerImpl : public GraphCleaner {
 public:
  explicit GraphCleanerImpl(const J::Group& root) : root_(root) {}

  J::Group root() const override { return root_; }
  // True only the first time a valid object is marked; an invalid or already marked one gives
  // false. Marks are not cleared by clean(), so they hold for later calls too.
  bool keep(const J::ObjectBase& object) override { return object.valid() && kept_.insert(object).second; }
  void clean() override;

 private:
  void keepBundledGroups();
  void prune(J::Group& group);

  J::Group root_;
  J::Zone zone_;
  std::set<J::ObjectBase, HandleOrder> kept_;
};

Utils::Ref<GraphCleaner> GraphCleaner::create(const J::Group& root) {
  if (!root.valid()) return Utils::Ref<GraphCleaner>();
  return new GraphCleanerImpl(root);
}

void GraphCleanerImpl::clean() {
  if (!root_.valid()) return;
  zone_ = root_.zone();
  keepBundledGroups();
  prune(root_);
}

// The groups that stored animation bundles of the open databases bind.
void GraphCleanerImpl::keepBundledGroups() {
  for (J::ObjectIterator it = J::ObjectIterator::create(J::AnimationBundle::classType(), J::Database()); it.valid();
       it.next()) {
    const J::AnimationBundle bundle = J::AnimationBundle::cast(it.current());
    if (!bundle.valid() || !bundle.isPersistent()) continue;
    for (unsigned int entry = 0; entry < bundle.entryCount(); ++entry) {
      J::Group group;
      unsigned int firstTrack = 0;
      // Zero is the success code here; an entry that gives anything else marks nothing.
      if (bundle.getEntry(entry, group, firstTrack) == 0) keep(group);
    }
  }
}

// Children first; then the group goes when it holds nothing and nothing keeps it.
void GraphCleanerImpl::prune(J::Group& group) {
  const J::List children = group.children(0);
  for (unsigned int i = 0; i < children.size(); ++i) {
    J::Group child = J::Group::cast(children.at(i));
    // A child that is not persistent is not entered, so it stays and its parent still counts as
    // occupied.
    if (child.valid() && child.isPersistent()) prune(child);
  }
  // The children are asked for again because the recursion may have destroyed some: in an empty
  // chain A, B, C, the loss of C empties B, and the loss of B empties A.
  if (group.children(0).size() != 0 || group.instances().size() != 0) return;
  // The zone's own root group survives even when empty and unmarked.
  if (kept_.count(group) != 0 || group == zone_.root()) return;
  group.destroy();
}

}  // namespace JServerHelpers
