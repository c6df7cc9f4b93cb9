// The cluster converter turns the groups and mesh instances that an exporter built below one group into one
// engine cluster: each group that holds geometry below it (or that was included) becomes a transform, each
// plain instance's geometry is attached to its group's transform, and the knowledge base records which group
// each transform index came from. The animation that drove the groups can be carried over onto the
// transforms, and what was converted can then be removed.
#pragma once

#include "jmaths/box.h"
#include "jserver/animation.h"
#include "jserver/cluster.h"
#include "jserver/group.h"
#include "jserver/playback.h"
#include "jserverhelpers/export.h"
#include "jutils/object.h"

namespace JServerHelpers {

class JSERVERHELPERS_API ClusterConverter : public Utils::Object {
 public:
  // A converter of the groups below the root (itself included); null for an invalid root.
  static Utils::Ref<ClusterConverter> create(const J::Group& root);
  // The box of the cluster's visible geometries, carried through their transforms; invalid when none is.
  static Maths::Box3f visibleBox(const J::Cluster& cluster);

  virtual J::Group root() const = 0;
  // Makes the group a transform even when no geometry lies below it; false when it was included already.
  virtual bool include(const J::Object& object) = 0;
  // The new cluster of that name, or an empty handle when nothing takes part or it cannot be made. With a
  // name only persistent groups and instances are taken; an unnamed cluster takes transient ones too.
  virtual J::Cluster convert(const char* name) = 0;
  // A copy of the source animation whose tracks drive the transforms: the three tracks that the bundle binds
  // to a converted group go to the tracks 3k to 3k + 2 of its transform k; the other tracks are dropped.
  // An empty handle for an invalid source or bundle.
  virtual J::Animation convertAnimation(const char* name, const J::Animation& source,
                                        const J::AnimationBundle& bundle) = 0;
  // The transform index that convert gave the group; -1 for none.
  virtual int transformIndex(const J::Object& object) const = 0;
  // Destroys the converted instances and the groups that are then empty; the root stays.
  virtual void removeConverted() = 0;
};

}  // namespace JServerHelpers
