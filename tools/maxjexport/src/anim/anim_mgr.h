// The animation manager of an export run: the scene walk hands it every node that becomes a group, before
// the node's children, and tells it when the node's subtree is done. It keeps the stack of tolerance settings
// that nodes set for their subtrees, samples and thins every node, and collects the anims of one heart at a
// time: the first heart node, or animated node, met while no heart is collected starts one.
#pragma once

#include "anim/heart_info.h"
#include "jserverhelpers/anim_eps.h"
#include "jutils/object.h"
#include "jutils/vector.h"

class INode;

class AnimMgr : public Utils::Object {
 public:
  // The bottom settings: the tolerances of the quality index, and the frame-sampling switch.
  AnimMgr(unsigned int quality, bool frameSample);

  // The heart being collected after the call.
  Utils::Ref<HeartInfo> addNode(INode* node, const J::Group& group);
  void finishNode(INode* node);
  Utils::Ref<HeartInfo> currentHeart() const { return heart_; }

 private:
  struct Settings {
    INode* node = nullptr;
    Utils::Ref<JServerHelpers::AnimEps> tolerances;
    bool operator==(const Settings& other) const { return node == other.node && tolerances == other.tolerances; }
  };

  Utils::Vector<Settings> settings_;
  Utils::Ref<HeartInfo> heart_;
};
