// The animation entries of the tree's and the 3-D screen's context menus: a submenu that plays an animated
// group hierarchy or cluster instance, and an entry that plays a shader's texture animation. Each adds
// nothing and gives null when there is nothing to play; otherwise it gives the holder of its context.
#pragma once

#include "jemanager/ref_holder.h"
#include "jserver/cluster_instance.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/shader.h"

class QMenu;

namespace JEditor {

// "Animate Geometry <heart>" for a stored group at or below an animation heart.
Utils::Ref<RefHolder> addGeometryMenu(const J::Group& group, QMenu* menu);
// "Animate Cluster <name>" for a stored cluster instance with an animation of its name.
Utils::Ref<RefHolder> addClusterMenu(const J::ClusterInstance& cluster, QMenu* menu);
// "Animate Shader <name> diffuse texture" for a stored instance and a stored shader with an animation of its
// name.
Utils::Ref<RefHolder> addShaderMenu(const J::Instance& instance, const J::Shader& shader, QMenu* menu);
// The geometry menu for a group, the cluster menu for a cluster instance; null for any other object.
Utils::Ref<RefHolder> addObjectAnimMenu(const J::Object& object, QMenu* menu);

}  // namespace JEditor
