// The parts of a cluster: the map of the geoms its items draw, its items (a parent, a compressed transform
// and the handle of a stored matrix) and the per-instance transforms that playbacks may animate.
#pragma once

#include <cstdint>

#include "jkstore/oid_ref.h"
#include "jkworld/compressed_transform.h"
#include "jkworld/export.h"
#include "jutils/vector.h"

class JtGeom;
class JtTransformPlayback;

// One entry of a geom map's item list; its members belong to the world media's cluster code. Entries are
// distinct: one equals only itself.
struct JKWORLD_API JtClusterGeomItem {
  bool operator==(const JtClusterGeomItem& other) const { return this == &other; }
};

class JKWORLD_API JtGeomMap {
 public:
  JtGeomMap() {}
  JtGeomMap(const JtGeomMap& other) = default;
  JtGeomMap& operator=(const JtGeomMap& other) = default;

  const JtOIDRef<JtGeom>& geom(unsigned char i) const { return geoms_[i]; }
  unsigned int geomCount() const { return geoms_.count(); }
  // Null for an index out of range: the indexes come from stored data.
  JtClusterGeomItem* item(unsigned int i) { return i < items_.count() ? &items_[i] : nullptr; }
  const JtClusterGeomItem* item(unsigned int i) const { return i < items_.count() ? &items_[i] : nullptr; }
  unsigned int itemCount() const { return items_.count(); }

 private:
  Utils::Vector<JtOIDRef<JtGeom>> geoms_;
  Utils::Vector<JtClusterGeomItem> items_;
};

// An item of a cluster; items are distinct entries, each equal only to itself.
class JKWORLD_API JtClusterItem {
 public:
  static constexpr uint16_t kNone = 0xFFFF;

  JtClusterItem() : parent_(kNone), matrix_(kNone) {}
  JtClusterItem(const JtClusterItem& other) = default;
  JtClusterItem& operator=(const JtClusterItem& other) = default;
  bool operator==(const JtClusterItem& other) const { return this == &other; }

  const CompressedTransform& transform() const { return transform_; }
  unsigned short parent() const { return parent_; }
  // The stored matrix handle of a loaded item means nothing in this process: it is forgotten, not freed.
  void loaded() { matrix_ = kNone; }
  unsigned short matrixHandle() const { return matrix_; }

 private:
  uint16_t parent_;
  CompressedTransform transform_;
  uint16_t matrix_;
};

// The transform of one cluster item in an instance; each equal only to itself.
class JKWORLD_API JtClusterTransform {
 public:
  JtClusterTransform() : flattenMatrix_(0xFFFF), playback_(nullptr) {}
  JtClusterTransform(const JtClusterTransform& other) = default;
  JtClusterTransform& operator=(const JtClusterTransform& other) = default;
  bool operator==(const JtClusterTransform& other) const { return this == &other; }

  unsigned short flattenMatrixValue() const { return flattenMatrix_; }
  void flattenMatrixValue(unsigned short value) { flattenMatrix_ = value; }
  // The playback that animates the transform, not owned; null when it is not animated.
  JtTransformPlayback* playback() const { return playback_; }
  void setPlayback(JtTransformPlayback* playback) { playback_ = playback; }

 private:
  uint16_t flattenMatrix_;
  JtTransformPlayback* playback_;
};
