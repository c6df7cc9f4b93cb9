// The sampled animation of one node or texture: position, rotation and scale keys taken at the node's key
// times or at every frame of its range (or from a map's coordinate transform), thinned under the node's
// tolerances and written into three tracks of an engine animation. Also the lookup of the animations the
// exporter makes, and a node's own tolerance settings.
#pragma once

#include "anim/key_reduction.h"
#include "jserver/animation.h"
#include "jserver/object.h"
#include "jserverhelpers/anim_eps.h"
#include "jutils/object.h"
#include "jutils/vector.h"

class INode;
class Texmap;

class PendingAnim : public Utils::Object {
 public:
  explicit PendingAnim(const J::Object& driven) : group(driven) {}

  // Needs `tolerances`.
  void sampleNode(INode* node);
  void sampleTextureTransform(Texmap* map);
  // True when a list still holds keys.
  bool reduce();
  void writeKeys(J::Animation& animation, unsigned int positionTrack, unsigned int rotationTrack,
                 unsigned int scaleTrack) const;

  J::Object group;
  bool relative = false;
  bool standalone = false;
  Utils::Ref<JServerHelpers::AnimEps> tolerances;
  Utils::Vector<PositionKey> positions;
  Utils::Vector<RotationKey> rotations;
  Utils::Vector<ScaleKey> scales;

 private:
  // False to ask for frame sampling.
  bool sampleKeys(INode* node);
  void sampleFrames(INode* node);
  void addSample(INode* node, int32_t ticks);
};

// The animation of that name, made and tagged when there is none; invalid after the error when it cannot be.
J::Animation findOrCreateAnimation(const char* name);
// The node's own settings over a copy of the inherited ones; none when it sets none or an invalid quality.
Utils::Ref<JServerHelpers::AnimEps> readTolerances(INode* node, const Utils::Ref<JServerHelpers::AnimEps>& inherited);
