// The animation manager that the scene walk tells of every node that becomes a group, and the heart whose
// hierarchy it collects. It collects no animation yet: no node starts a heart, so the walk never finds one.
#pragma once

#include "jserver/cluster.h"
#include "jserver/group.h"
#include "jserverhelpers/cluster_converter.h"
#include "jutils/object.h"
#include "jutils/string.h"
#include "jutils/vector.h"

class INode;

class HeartInfo : public Utils::Object {
 public:
  HeartInfo(INode* heartNode, const J::Group& heartGroup) : node(heartNode), group(heartGroup) {}

  // The groups under the heart that stay transforms of their own when it becomes a cluster.
  void addGroup(const J::Group& kept) { groups.add(kept); }
  void readMarkups() {}
  void makeCluster() {}

  INode* node;
  Utils::String name;
  J::Group group;
  Utils::Vector<J::Group> groups;
  Utils::Ref<JServerHelpers::ClusterConverter> converter;
  J::Cluster cluster;
};

class AnimMgr : public Utils::Object {
 public:
  // The heart being collected after the call.
  Utils::Ref<HeartInfo> addNode(INode*, const J::Group&) { return heart_; }
  void finishNode(INode*) {}
  Utils::Ref<HeartInfo> currentHeart() const { return heart_; }

 private:
  Utils::Ref<HeartInfo> heart_;
};
