// Keys: a node's channels keep their own times; an FBX node whose helper chain is animated gets the chain
// evaluated at the union of its parts' key times.
#include <assimp/anim.h>

#include <set>

#include "conversion.h"

namespace HostScene {

namespace {

// The keys must be in ascending time order. With keys at 0, 10 and 20, time 10 gives 1 and time 25
// gives 3, the count, which is no valid index.
template <class KeyList>
unsigned int firstAtOrAfter(const KeyList* keys, unsigned int count, double time) {
  unsigned int at = 0;
  while (at < count && keys[at].mTime < time) ++at;
  return at;
}

// Outside the keys the first or last value holds. At least one key is needed, since keys[0] is
// read even when the count is 0; transformAt checks the count before calling.
aiVector3D vectorAt(const aiVectorKey* keys, unsigned int count, double time) {
  unsigned int next = firstAtOrAfter(keys, count, time);
  if (next == 0) return keys[0].mValue;
  if (next == count) return keys[count - 1].mValue;
  const aiVectorKey& before = keys[next - 1];
  const aiVectorKey& after = keys[next];
  // The key before is strictly earlier than the time and the key after is not, so the divisor
  // stays above zero even where keys share a time. Keys at 0 and 10 give a share of 0.4 at time 4.
  float share = static_cast<float>((time - before.mTime) / (after.mTime - before.mTime));
  return before.mValue + (after.mValue - before.mValue) * share;
}

// Picks its neighbours as vectorAt does, but blends them along the arc between the rotations;
// normalizing takes out rounding drift.
aiQuaternion rotationAt(const aiQuatKey* keys, unsigned int count, double time) {
  unsigned int next = firstAtOrAfter(keys, count, time);
  if (next == 0) return keys[0].mValue;
  if (next == count) return keys[count - 1].mValue;
  const aiQuatKey& before = keys[next - 1];
  const aiQuatKey& after = keys[next];
  aiQuaternion between;
  aiQuaternion::Interpolate(between, before.mValue, after.mValue,
                            static_cast<float>((time - before.mTime) / (after.mTime - before.mTime)));
  return between.Normalize();
}

// Null means that no channel bears the node's name. The map has to be filled by convertAnimation
// first.
const aiNodeAnim* channelOf(const Conversion& conversion, const aiNode* node) {
  auto found = conversion.channels.find(node->mName.C_Str());
  return found == conversion.channels.end() ? nullptr : found->second;
}

// The node's transform at a time in ticks: its channel's keys where it has them, its rest placement elsewhere.
aiMatrix4x4 transformAt(const Conversion& conversion, const aiNode* node, double time) {
  const aiNodeAnim* channel = channelOf(conversion, node);
  if (!channel) return node->mTransformation;
  aiVector3D scaling, position;
  aiQuaternion rotation;
  // The rest values stand in for each key list that is empty: a channel with rotation keys alone
  // keeps the rest position and scaling.
  node->mTransformation.Decompose(scaling, rotation, position);
  if (channel->mNumPositionKeys) position = vectorAt(channel->mPositionKeys, channel->mNumPositionKeys, time);
  if (channel->mNumRotationKeys) rotation = rotationAt(channel->mRotationKeys, channel->mNumRotationKeys, time);
  if (channel->mNumScalingKeys) scaling = vectorAt(channel->mScalingKeys, channel->mNumScalingKeys, time);
  return aiMatrix4x4(scaling, rotation, position);
}

// Each list keeps its own length. Dividing by the ticks per second gives seconds: tick 48 at 24
// per second becomes 2.0.
void copyKeys(const Conversion& conversion, const aiNodeAnim& channel, Node& node) {
  const FrameChange& frame = conversion.frame;
  for (unsigned int i = 0; i < channel.mNumPositionKeys; ++i) {
    const aiVectorKey& key = channel.mPositionKeys[i];
    node.positionKeys.keys.push_back({key.mTime / conversion.ticksPerSecond, frame.point(key.mValue)});
  }
  for (unsigned int i = 0; i < channel.mNumRotationKeys; ++i) {
    const aiQuatKey& key = channel.mRotationKeys[i];
    node.rotationKeys.keys.push_back({key.mTime / conversion.ticksPerSecond, frame.rotation(key.mValue)});
  }
  for (unsigned int i = 0; i < channel.mNumScalingKeys; ++i) {
    const aiVectorKey& key = channel.mScalingKeys[i];
    node.scaleKeys.keys.push_back({key.mTime / conversion.ticksPerSecond, frame.scaling(key.mValue)});
  }
}

void addTimes(const aiNodeAnim& channel, std::set<double>& times) {
  for (unsigned int i = 0; i < channel.mNumPositionKeys; ++i) times.insert(channel.mPositionKeys[i].mTime);
  for (unsigned int i = 0; i < channel.mNumRotationKeys; ++i) times.insert(channel.mRotationKeys[i].mTime);
  for (unsigned int i = 0; i < channel.mNumScalingKeys; ++i) times.insert(channel.mScalingKeys[i].mTime);
}

// Multiplies the chain from the top part down to the node at each collected time, then splits the
// product into position, rotation and scale. The three tracks therefore get equally many keys at
// the same times, in ascending order from the set; without any channel in the chain they stay
// empty.
void foldChain(const Conversion& conversion, const NodeSource& source, Node& node) {
  std::set<double> times;
  for (const aiNode* part : source.above) {
    if (const aiNodeAnim* channel = channelOf(conversion, part)) addTimes(*channel, times);
  }
  if (const aiNodeAnim* channel = channelOf(conversion, source.node)) addTimes(*channel, times);
  for (double time : times) {
    aiMatrix4x4 local;
    for (const aiNode* part : source.above) {
      // Geometric parts place only the node's geometry, so including them here would wrongly move
      // its children too.
      if (!isGeometricPart(part->mName.C_Str())) local = local * transformAt(conversion, part, time);
    }
    local = local * transformAt(conversion, source.node, time);
    Transform placed = conversion.frame.transform(local);
    double seconds = time / conversion.ticksPerSecond;
    node.positionKeys.keys.push_back({seconds, placed.position});
    node.rotationKeys.keys.push_back({seconds, placed.rotation});
    node.scaleKeys.keys.push_back({seconds, placed.scale});
  }
}

}  // namespace

void convertAnimation(Conversion& conversion) {
  const aiScene& source = conversion.source;
  if (source.mNumAnimations == 0) return;
  const aiAnimation& animation = *source.mAnimations[0];
  if (source.mNumAnimations > 1) {
    conversion.scene.warnings.push_back("The file holds " + std::to_string(source.mNumAnimations) +
                                        " animations: only the first, '" + animation.mName.C_Str() + "', is read");
  }
  // Set before any keys are converted, because both paths below divide by it. A rate of zero or
  // less falls back to 1, which reads ticks as seconds.
  conversion.ticksPerSecond = animation.mTicksPerSecond > 0.0 ? animation.mTicksPerSecond : 1.0;
  for (unsigned int i = 0; i < animation.mNumChannels; ++i) {
    const aiNodeAnim* channel = animation.mChannels[i];
    // If two channels name the same node, emplace keeps the first.
    conversion.channels.emplace(channel->mNodeName.C_Str(), channel);
  }
  // Sources and model nodes run in parallel, so convertNodes must have filled both.
  for (size_t i = 0; i < conversion.sources.size(); ++i) {
    const NodeSource& nodeSource = conversion.sources[i];
    Node& node = conversion.scene.nodes[i];
    if (!nodeSource.above.empty()) {
      foldChain(conversion, nodeSource, node);
    } else if (const aiNodeAnim* channel = channelOf(conversion, nodeSource.node)) {
      copyKeys(conversion, *channel, node);
    }
  }
}

}  // namespace HostScene
