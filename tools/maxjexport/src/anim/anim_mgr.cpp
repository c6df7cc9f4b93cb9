/*
 * Samples and thins the nodes of the scene walk and gathers their anims under the heart being
 * collected. Tolerances a node sets for itself go on a stack and serve its subtree until
 * finishNode takes them off. The two calls must therefore enclose the node's children, and
 * finishing the node that started the heart writes that heart's assets.
 */
#include "anim/anim_mgr.h"

#include "jexport.h"
#include "validation/validator.h"
#include "walk/node_kinds.h"

namespace {

// What the node's heart validator says; a node the validation did not file gets its own.
bool isRelativeHeart(INode* node) {
  const Utils::Ref<Validator> filed = theExporter->findValidator(kKindHeart, theExporter->engineName(node));
  if (const auto* heart = dynamic_cast<const HeartValidator*>(filed.get())) return heart->relative;
  return HeartValidator(node, theExporter).relative;
}

}  // namespace

AnimMgr::AnimMgr(unsigned int quality, bool frameSample) {
  Settings bottom;
  bottom.tolerances = JServerHelpers::AnimEps::create(quality, frameSample);
  settings_.add(bottom);
}

Utils::Ref<HeartInfo> AnimMgr::addNode(INode* node, const J::Group& group) {
  Utils::Ref<PendingAnim> anim = new PendingAnim(group);
  anim->standalone = !heart_;
  const Utils::Ref<JServerHelpers::AnimEps>& top = settings_[settings_.count() - 1].tolerances;
  anim->tolerances = readTolerances(node, top);
  if (anim->tolerances) {
    Settings own;
    own.node = node;
    own.tolerances = anim->tolerances;
    settings_.add(own);
  } else {
    anim->tolerances = top;
  }
  anim->sampleNode(node);
  const bool keyed = anim->reduce();
  const bool isHeart = nodeKind(node) == kKindHeart;
  // A node without keys that is no heart adds nothing; the result is null when no heart is being
  // collected.
  if (!keyed && !isHeart) return heart_;
  if (!heart_) heart_ = new HeartInfo(node, group);
  if (isHeart) anim->relative = isRelativeHeart(node);
  const uint32_t index = heart_->anims.add(anim);
  // A heart met below the one being collected is filed as an ordinary anim.
  if (node == heart_->node) heart_->heartAnimIndex = static_cast<int32_t>(index);
  return heart_;
}

void AnimMgr::finishNode(INode* node) {
  if (settings_.count() > 1 && settings_[settings_.count() - 1].node == node) settings_.removeAt(settings_.count() - 1);
  if (!heart_ || heart_->node != node) return;
  // The local reference keeps the heart alive through finish() once the member is cleared.
  const Utils::Ref<HeartInfo> finished = heart_;
  heart_ = nullptr;
  finished->finish();
}
