/*
 * Counts the holders of each group in one list shared by all callers, and advises the store only
 * when a group gets its first holder or loses its last. Each hold needs one matching release: with
 * two holders the first release just lowers the count to 1, the second removes the entry and sends
 * the advice.
 */
#include "common/residency_holds.h"

#include <algorithm>
#include <vector>

namespace JEditor {

namespace {

struct Held {
  J::Group group;
  int holders = 0;
};

// On the GUI thread only, as the visualisers are.
std::vector<Held>& heldGroups() {
  static std::vector<Held> held;
  return held;
}

std::vector<Held>::iterator find(const J::Group& group) {
  std::vector<Held>& held = heldGroups();
  return std::find_if(held.begin(), held.end(), [&group](const Held& each) { return each.group == group; });
}

// The walk starts at the parent, so a group does not lie below itself.
bool liesBelow(const J::Group& group, const J::Group& top) {
  for (J::Group above = group.parent(); above.valid(); above = above.parent()) {
    if (above == top) return true;
  }
  return false;
}

}  // namespace

void ResidencyHolds::hold(const J::Group& group) {
  if (!group.valid()) return;
  const auto found = find(group);
  if (found != heldGroups().end()) {
    ++found->holders;
    return;
  }
  heldGroups().push_back({group, 1});
  J::Group(group).adviseResidency(J::Object::kKeepResident, J::Object::kThisObject, nullptr);
}

void ResidencyHolds::release(const J::Group& group) {
  const auto found = find(group);
  // Releasing a group that is not held does nothing; the count is lowered only once an entry is
  // found.
  if (found == heldGroups().end() || --found->holders > 0) return;
  heldGroups().erase(found);
  J::Group(group).adviseResidency(J::Object::kResidentAsNeeded, J::Object::kWithDescendants, nullptr);
  // The advice above also reaches held groups further down, so theirs must be given again after
  // it. With A above B and both held, releasing A leaves B resident.
  for (Held& below : heldGroups()) {
    if (!liesBelow(below.group, group)) continue;
    below.group.adviseResidency(J::Object::kKeepResident, J::Object::kThisObject, nullptr);
  }
}

int ResidencyHolds::holders(const J::Group& group) {
  const auto found = find(group);
  return found == heldGroups().end() ? 0 : found->holders;
}

}  // namespace JEditor
