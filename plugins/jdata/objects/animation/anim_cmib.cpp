/*
 * Collects animation entries for whatever the 3-D screen's controller reports, leaving the
 * decision about what can be played to the functions of anim_menus.h. Those functions append to
 * the menu and return a holder of the context behind their entries, or null. For picks and
 * components the holders are gathered into one, which the caller must keep while the menu shows.
 */
#include "animation/anim_cmib.h"

#include "animation/anim_menus.h"
#include "jejwidgets/animated_component.h"
#include "jemanager/plugin_tool.h"
#include "jserver/camera_layer.h"

namespace JEditor {

namespace {

// Skips the null that an add function returns when there is nothing to play.
void keep(RefHolder& holder, const Utils::Ref<RefHolder>& entries) {
  if (entries) holder.add(entries.get());
}

}  // namespace

AnimCMIB::AnimCMIB() { registerWithEditor(this); }
AnimCMIB::~AnimCMIB() = default;

QString AnimCMIB::name() { return QStringLiteral("vesk/core/jdata/anim"); }

Utils::Ref<RefHolder> AnimCMIB::createComponentMenuItems(const J::Instance&, Com::Unknown* component,
                                                         QMenu* menu) {
  void* face = nullptr;
  if (!component || Com::failed(component->queryInterface(AnimatedComponent::iid, &face)) || !face) {
    return Utils::Ref<RefHolder>();
  }
  // A successful query hands over a counted reference, so release below must follow the last use
  // of this pointer.
  auto* animated = static_cast<AnimatedComponent*>(face);
  const Utils::Ref<RefHolder> holder = RefHolder::create();
  keep(*holder, addGeometryMenu(animated->group(), menu));
  const unsigned int count = animated->objectCount();
  for (unsigned int index = 0; index < count; ++index) {
    // The cast gives an invalid handle for other kinds of object, which are passed over.
    const J::ClusterInstance cluster = J::ClusterInstance::cast(animated->object(index));
    if (cluster.valid()) keep(*holder, addClusterMenu(cluster, menu));
  }
  animated->release();
  return holder;
}

Utils::Ref<RefHolder> AnimCMIB::createObjectMenuItems(const J::Instance&, const J::Object& object, QMenu* menu) {
  return addObjectAnimMenu(object, menu);
}

Utils::Ref<RefHolder> AnimCMIB::createPickMenuItems(const J::RayInfo& pick, QMenu* menu) {
  if (!pick.hit || !pick.instance.valid()) return Utils::Ref<RefHolder>();
  const Utils::Ref<RefHolder> holder = RefHolder::create();
  // The call order is the order in the menu: shader, geometry, then cluster. If none applies, the
  // holder is still returned, but empty.
  keep(*holder, addShaderMenu(pick.instance, pick.shader, menu));
  keep(*holder, addGeometryMenu(pick.instance.group(), menu));
  const J::ClusterInstance cluster = J::ClusterInstance::cast(pick.instance);
  if (cluster.valid()) keep(*holder, addClusterMenu(cluster, menu));
  return holder;
}

}  // namespace JEditor
