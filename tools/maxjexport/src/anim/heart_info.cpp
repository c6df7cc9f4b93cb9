/*
 * Turns the anims collected for one heart into its exported assets: an animation with named
 * segments, tied to a cluster when makeCluster made one and otherwise to an animation bundle, and
 * on request a separate animation for the heart itself. makeCluster and readMarkups have to run
 * before finish, which chooses between cluster and bundle by whether the cluster is valid and
 * places the markups from the stored records. The steps of finish hand their results on through
 * the members.
 */
#include "anim/heart_info.h"

#include <stdlib.h>

#include "exporter_log.h"
#include "jcom/factory_manager.h"
#include "jexport.h"
#include "jgamedev/animation_target.h"
#include "jgamedev/library.h"
#include "maxsdk/inode.h"
#include "property_keys.h"
#include "value_readers.h"

// An empty group stands for "no children"; applyMarkups tests the result with valid().
J::Group firstChildGroup(const J::Group& group) {
  const J::List children = group.children();
  return children.size() ? J::Group::cast(children.at(0)) : J::Group();
}

HeartInfo::HeartInfo(INode* heartNode, const J::Group& heartGroup)
    : node(heartNode), name(static_cast<const char*>(heartGroup.name())), group(heartGroup) {
  const Utils::Ref<UDPBuffer> properties = theExporter->userPropMgr->buffer(node);
  // A field whose key is absent is left as it was. The heartSeparate key and the segments are read
  // later, by readSegments.
  for (uint32_t i = 0; i < properties->count(); ++i) {
    if (keyIs(kKeyShowBones, properties->key(i))) {
      properties->boolValue(i, showBones);
    } else if (keyIs(kKeyBoneRad, properties->key(i))) {
      properties->floatValue(i, boneRadius);
    }
  }
}

HeartInfo::~HeartInfo() { releaseTarget(); }

void HeartInfo::makeCluster() {
  // The converter doubles as the mark that the work is done, so a later call does not convert the
  // groups again.
  if (converter) return;
  converter = JServerHelpers::ClusterConverter::create(group);
  if (!converter) return;
  for (uint32_t i = 0; i < groups.count(); ++i) converter->include(groups[i]);
  cluster = converter->convert(name);
  theExporter->tagCreated(cluster);
}

void HeartInfo::readMarkups() {
  const Utils::Ref<UDPBuffer> properties = theExporter->userPropMgr->buffer(node);
  for (uint32_t i = 0; i < properties->count(); ++i) {
    const char* key = properties->key(i);
    PropertyKey known = kKeyMarkup;
    if (keyIs(kKeyBindPoint, key)) known = kKeyBindPoint;
    else if (keyIs(kKeyControlPoint, key)) known = kKeyControlPoint;
    else if (!keyIs(kKeyMarkup, key)) continue;
    const Utils::Vector<Utils::String> items = splitValue(properties->value(i));
    if (items.count() != 2) {
      EXPORTER_WARNING("Incorrect %s config for node '%s' - expecting '%s= <markupName>, <groupName>'", key,
                       node->GetName(), keyWord(known));
      continue;
    }
    const J::Group found = J::Group::find(items[1]);
    // A name that finds no group leaves no record, so applyMarkups does not report it.
    if (!found.valid()) continue;
    MarkupRecord record;
    record.markupName = items[0];
    record.groupName = items[1];
    record.isControlPoint = known == kKeyControlPoint;
    markups.add(record);
    addGroup(found);
    if (!record.isControlPoint) continue;
    // The children are listed before the new group is created under the same parent, so that it is
    // not among those moved. For a group 'hip' they go under 'hip_controlpoint', which is then its
    // first child; applyMarkups relies on that when it reaches the control point through
    // firstChildGroup.
    const J::List children = found.children();
    const J::Group point = J::Group::create(items[1] + "_controlpoint", found, J::Database());
    theExporter->tagCreated(point);
    for (unsigned int c = 0; c < children.size(); ++c) J::Group::cast(children.at(c)).setParent(point);
    addGroup(point);
  }
}

bool HeartInfo::isControlPointGroup(const char* groupName) const {
  for (uint32_t i = 0; i < markups.count(); ++i) {
    if (markups[i].isControlPoint && markups[i].groupName == groupName) return true;
  }
  return false;
}

void HeartInfo::addAsset(const J::Object& asset) {
  if (cluster.valid()) {
    cluster.addAsset(asset);
  } else {
    group.addAsset(asset);
  }
}

// The order matters: the target attaches to the cluster or bundle, decideHeartAnim uses the flag
// and copies the segments that readSegments found, writeAnimations follows its choice, and
// applyMarkups searches the bundle entries that writeAnimations added. Without a valid animation,
// or with neither cluster nor bundle, finish ends early and writes no keys.
void HeartInfo::finish() {
  animation = findOrCreateAnimation(name);
  if (!animation.valid()) return;
  addAsset(animation);
  if (!cluster.valid()) {
    bundle = J::AnimationBundle::find(name);
    if (!bundle.valid()) {
      bundle = J::AnimationBundle::create(name, J::Database());
      theExporter->tagCreated(bundle);
    }
    if (!bundle.valid()) {
      EXPORTER_ERROR("Failed to create animationBundle '%s'", static_cast<const char*>(name));
      return;
    }
    addAsset(bundle);
  }
  createTarget();
  readSegments();
  decideHeartAnim();
  writeAnimations();
  applyMarkups();
  releaseTarget();
}

void HeartInfo::createTarget() {
  void* made = nullptr;
  // A failure here does not stop finish: the animations are still written, and applyMarkups places
  // no markups while target is null.
  if (Com::FactoryManager::createInstance(GameDev::kHeartAnimationTargetClassId, nullptr,
                                          GameDev::HeartAnimationTarget::iid, &made, nullptr) != Com::kOk ||
      !made) {
    return;
  }
  releaseTarget();
  target = static_cast<GameDev::HeartAnimationTarget*>(made);
  if (cluster.valid()) {
    target->attach(cluster);
  } else {
    target->attach(bundle);
  }
}

void HeartInfo::releaseTarget() {
  if (target) target->release();
  // Clearing the pointer lets finish and the destructor both come here without a second release.
  target = nullptr;
}

void HeartInfo::readSegments() {
  const Utils::Ref<UDPBuffer> properties = theExporter->userPropMgr->buffer(node);
  const float frameRate = static_cast<float>(GetFrameRate());
  auto addSegment = [&](const char* segment, const char* start, const char* end) {
    // Frames become seconds: at 30 frames a second, 'walk, 30, 60' runs from 1.0 to 2.0. atoi
    // gives 0 for text that does not start with a number.
    animation.addSegment(segment, static_cast<float>(atoi(start)) / frameRate, static_cast<float>(atoi(end)) / frameRate);
  };
  for (uint32_t i = 0; i < properties->count(); ++i) {
    const char* key = properties->key(i);
    const Utils::Vector<Utils::String> items = splitValue(properties->value(i));
    if (keyIs(kKeyHeartSeparate, key)) {
      properties->boolValue(i, heartSeparate);
    } else if (keyIs(kKeyAnimSeg, key)) {
      if (items.count() != 3) {
        EXPORTER_WARNING("Incorrect animation segment config for node '%s' - expecting 'animSeg= <segName>, "
                         "<startFrame>, <endFrame>'",
                         node->GetName());
        continue;
      }
      addSegment(items[0], items[1], items[2]);
    } else if (isFreeKey(key)) {
      // In this form the key itself names the segment, which leaves two items for the value:
      // 'walk: 30, 60' gives the same segment as 'animSeg= walk, 30, 60'.
      if (items.count() != 2) {
        EXPORTER_WARNING("Incorrect animation segment config for node  '%s' - expecting '<segName>: <startFrame>, "
                         "<endFrame>'",
                         node->GetName());
        continue;
      }
      EXPORTER_INFO("Deprecated animation segment config detected for node '%s' - recommended usage is now animseg: "
                    "<segName>, <startFrame>, <endFrame>",
                    node->GetName());
      addSegment(key, items[0], items[1]);
    }
  }
}

// An index of -1 keeps the heart's keys in the main animation. That is the outcome without
// heartSeparate, and also for a bundle whose heart is not relative. Otherwise a heart 'crane' gets
// 'crane_heartAnim', or 'crane_heartAnimRel' when it is relative.
void HeartInfo::decideHeartAnim() {
  if (!heartSeparate) heartAnimIndex = -1;
  if (heartAnimIndex < 0) return;
  const bool relative = anims[static_cast<uint32_t>(heartAnimIndex)]->relative;
  if (!cluster.valid() && !relative) {
    heartAnimIndex = -1;
    return;
  }
  const Utils::String heartAnimName = name + "_heartAnim" + (relative ? "Rel" : "");
  heartAnim = findOrCreateAnimation(heartAnimName);
  // The index stays set when this fails; writeAnimations also checks heartAnim and then writes the
  // heart with the others.
  if (!heartAnim.valid()) return;
  addAsset(heartAnim);
  for (unsigned int s = 0; s < animation.segmentCount(); ++s) {
    J::Text segment;
    float start = 0, end = 0;
    if (animation.getSegment(s, segment, start, end) == 0) heartAnim.addSegment(segment, start, end);
  }
}

void HeartInfo::writeAnimations() {
  animation.open();
  if (heartAnim.valid()) heartAnim.open();
  // Tracks go in threes, and this counter moves on only for anims the bundle takes. A heart
  // written to heartAnim thus leaves no gap: the others still start at 0, 3, 6.
  unsigned int bundleTrack = 0;
  for (uint32_t i = 0; i < anims.count(); ++i) {
    const PendingAnim& anim = *anims[i];
    if (static_cast<int32_t>(i) == heartAnimIndex && heartAnim.valid()) {
      anim.writeKeys(heartAnim, 0, 1, 2);
    } else if (bundle.valid()) {
      bundle.addEntry(J::Group::cast(anim.group), bundleTrack);
      anim.writeKeys(animation, bundleTrack, bundleTrack + 1, bundleTrack + 2);
      bundleTrack += 3;
    } else if (converter) {
      const int index = converter->transformIndex(anim.group);
      if (index == -1) {
        EXPORTER_INFO("Not exporting animation on group '%s' as it is not in cluster '%s'",
                      static_cast<const char*>(anim.group.name()), static_cast<const char*>(name));
        continue;
      }
      // In a cluster the transform index fixes the tracks, whatever the order of the anims: index
      // 4 gets 12, 13 and 14.
      const unsigned int first = 3u * static_cast<unsigned int>(index);
      anim.writeKeys(animation, first, first + 1, first + 2);
    }
  }
  animation.close();
  if (heartAnim.valid()) heartAnim.close();
}

void HeartInfo::applyMarkups() {
  for (uint32_t i = 0; i < markups.count(); ++i) {
    const MarkupRecord& record = markups[i];
    J::Group marked = J::Group::find(record.groupName);
    // The record names the marked group; its control point is the group that readMarkups made
    // beneath it.
    if (record.isControlPoint) marked = firstChildGroup(marked);
    if (!marked.valid()) {
      EXPORTER_INFO("Cannot create markup '%s' for '%s', cannot find group",
                    static_cast<const char*>(record.markupName), static_cast<const char*>(record.groupName));
      continue;
    }
    if (!target) continue;
    if (converter) {
      const int index = converter->transformIndex(marked);
      if (index >= 0) target->addMarkup(record.markupName, index);
    }
    if (!bundle.valid()) continue;
    unsigned int entry = 0;
    const unsigned int count = bundle.entryCount();
    for (; entry < count; ++entry) {
      J::Group entered;
      unsigned int firstTrack = 0;
      if (bundle.getEntry(entry, entered, firstTrack) == 0 && entered == marked) break;
    }
    // A group without an entry is appended with the first track after those in use: with 4 entries
    // of three tracks each, that is 12. Done before writeAnimations, this would hand out tracks
    // that its own count from 0 uses again.
    if (entry == count) entry = bundle.addEntry(marked, 3 * count);
    target->addMarkup(record.markupName, static_cast<int>(entry));
  }
}
