// Clusters: one geometry made of a tree of transforms, each with a position, a scale, an orientation (kept to
// 1/16384 per component) and a parent, and with geometries attached to it. The transform iterator walks the
// transforms in index order and builds them: a parent always comes before its children.
#pragma once

#include "jmaths/quat4f.h"
#include "jmaths/vec.h"
#include "jserver/export.h"
#include "jserver/geom.h"
#include "jserver/kind_family.h"
#include "jserver/list.h"

namespace J {

class Cluster;

class JSERVER_API TransformIterator {
 public:
  // The parent of a root transform.
  static constexpr unsigned int kNoParent = 0xFFFF;
  static constexpr unsigned int kRefused = 0xFFFFFFFFu;
  // Transform indices stay below kNoParent.
  static constexpr unsigned int kMostTransforms = 0xFFFF;

  TransformIterator() = default;
  // At the first transform.
  explicit TransformIterator(const Cluster& cluster);

  bool valid() const;
  void next() { ++position_; }
  void reset() { position_ = 0; }
  // The current transform's index; kRefused past the end.
  unsigned int index() const { return valid() ? position_ : kRefused; }
  // Goes to the transform of that index; false, staying where it was, when there is none.
  bool index(unsigned int transform);

  // A new transform, last, under the parent (kNoParent for a root), and the iterator on it: its index, or
  // kRefused for a parent that is not an earlier transform or a cluster that holds kMostTransforms.
  unsigned int add(const Maths::Vec3<float>& position, const Maths::Vec3<float>& scale,
                   const Maths::Quat4f& orientation, unsigned int parent = kNoParent);
  // Attaches the geometry to the current transform: 0, or a failure past the end, for a light, a geometry
  // attached there already or a cluster that takes no more geometries.
  unsigned int add(const Geom& geom);

  // The current transform's parent; false for a root or past the end.
  bool getParent(unsigned int& parent) const;
  Maths::Vec3<float> position() const;
  Maths::Vec3<float> scale() const;
  Maths::Quat4f orientation() const;
  // The geometries attached to the current transform.
  List geoms() const;

 private:
  ObjectBase cluster_;
  unsigned int position_ = 0;
};

class JSERVER_API Cluster : public Geom {
  J_KIND_MEMBERS(Cluster, Geom)

  // A new cluster without transforms (see Database for an empty handle).
  static Cluster create(const char* name, const Database& database = Database());

  TransformIterator transforms() const { return TransformIterator(*this); }
  unsigned int transformCount() const;
};

}  // namespace J
