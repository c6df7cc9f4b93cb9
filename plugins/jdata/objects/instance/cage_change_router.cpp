/*
 * Keeps two maps in step: byHash_ finds the followers of a changed object, and hashesOf_ remembers
 * where each follower is filed. Calling follow replaces a follower's entries, and forget removes
 * them together with its key. A change is looked up by hash, confirmed by comparing objects, and
 * then delivered to the followers found.
 */
#include "instance/cage_change_router.h"

#include <algorithm>

#include "instance/instance_visualiser.h"
#include "jejwidgets/lookups.h"

namespace JEditor {

CageChangeRouter& CageChangeRouter::instance() {
  static CageChangeRouter router;
  return router;
}

void CageChangeRouter::follow(InstanceVisualiser* follower, const std::vector<J::Object>& objects) {
  drop(follower);
  std::vector<std::size_t>& hashes = hashesOf_[follower];
  for (const J::Object& object : objects) {
    const std::size_t hash = object.hash();
    // Hash 0 is never filed, so an object with that hash has no followers.
    if (hash == 0) continue;
    byHash_[hash].emplace(follower, object);
    hashes.push_back(hash);
  }
  listen();
}

void CageChangeRouter::forget(InstanceVisualiser* follower) {
  drop(follower);
  hashesOf_.erase(follower);
}

std::size_t CageChangeRouter::followersOf(const J::Object& object) const {
  const auto bucket = byHash_.find(object.hash());
  if (bucket == byHash_.end()) return 0;
  return std::count_if(bucket->second.begin(), bucket->second.end(),
                       [&object](const Bucket::value_type& entry) { return entry.second == object; });
}

void CageChangeRouter::onObjectChanged(const J::Object& object) {
  const auto bucket = byHash_.find(object.hash());
  if (bucket == byHash_.end()) return;
  // The followers are collected first because a call may reach follow or forget, which change the
  // bucket being walked.
  std::vector<InstanceVisualiser*> called;
  for (const auto& [follower, filed] : bucket->second) {
    if (filed == object) called.push_back(follower);
  }
  for (InstanceVisualiser* follower : called) {
    // One called before may have taken another with it.
    if (hashesOf_.count(follower)) follower->onObjectChanged(object);
  }
}

void CageChangeRouter::listen() {
  JData* data = getJData();
  if (!data || data == data_) return;
  // data_ is a QPointer and becomes null when the tool is destroyed, so only a living former tool
  // is disconnected.
  if (data_) disconnect(data_, nullptr, this, nullptr);
  data_ = data;
  connect(data, &JData::objectChanged, this, &CageChangeRouter::onObjectChanged);
}

// Works from the stored hashes and leaves the follower's key with an empty list, which follow
// refills and forget erases.
void CageChangeRouter::drop(InstanceVisualiser* follower) {
  const auto filed = hashesOf_.find(follower);
  if (filed == hashesOf_.end()) return;
  for (const std::size_t hash : filed->second) {
    const auto bucket = byHash_.find(hash);
    // Two objects may share a hash: the first pass removes all the follower's entries there, and
    // the second may find the bucket gone.
    if (bucket == byHash_.end()) continue;
    bucket->second.erase(follower);
    if (bucket->second.empty()) byHash_.erase(bucket);
  }
  filed->second.clear();
}

}  // namespace JEditor
