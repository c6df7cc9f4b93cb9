// The parts of a cluster: its items (a parent, a compressed transform and the handle of the stored matrix
// that places the item in the cluster), the map that attaches geoms to items, and the per-instance
// transforms that overrides and playbacks change. Stored matrices live in the batch maths engine's pool.
#pragma once

#include <cstdint>
#include <type_traits>

#include "jkstore/oid_ref.h"
#include "jkworld/compressed_transform.h"
#include "jkworld/export.h"
#include "jmaths/matrix4f.h"
#include "jmaths/quat4f.h"
#include "jmaths/sphere3f.h"
#include "jmaths/vec.h"
#include "jutils/vector.h"

class DStream;
class JtCluster;
class JtGeom;
class JtPlayback;
struct JtTransformPlayback;

// One attachment of a geom to an item. Two attachments are equal when they join the same item and geom.
struct JKWORLD_API JtClusterGeomItem {
  bool operator==(const JtClusterGeomItem& other) const {
    return transform == other.transform && geom == other.geom;
  }

  // The item's index.
  uint32_t transform = 0;
  // The index into the map's geom list.
  uint8_t geom = 0;
  // 1 when `caps` holds the geom's capability flags as they were when it was attached.
  uint8_t capsMarker = 0;
  uint16_t caps = 0;
  // The sphere around the geom's own box, in the geom's space; kept by the cluster's update.
  Maths::Sphere3f sphere{Maths::Vec3<float>(0.0f, 0.0f, 0.0f), 0.0f};
};

// The distinct geoms of a cluster or instance and their attachments, sorted by item and geom index.
class JKWORLD_API JtGeomMap {
 public:
  // Attachments keep the geom index in 8 bits, and a leaf counts its attachments in 15.
  static constexpr unsigned int kMostGeoms = 256;
  static constexpr unsigned int kMostAttachments = 0x7FFF;

  JtGeomMap() {}
  JtGeomMap(const JtGeomMap& other) = default;
  JtGeomMap& operator=(const JtGeomMap& other) = default;

  const JtOIDRef<JtGeom>& geom(unsigned int i) const { return geoms_[i]; }
  unsigned int geomCount() const { return geoms_.count(); }
  // Null for an index out of range.
  JtClusterGeomItem* item(unsigned int i) { return i < items_.count() ? &items_[i] : nullptr; }
  const JtClusterGeomItem* item(unsigned int i) const { return i < items_.count() ? &items_[i] : nullptr; }
  unsigned int itemCount() const { return items_.count(); }
  // The geom of an attachment.
  const JtOIDRef<JtGeom>& geomOf(const JtClusterGeomItem& attachment) const { return geoms_[attachment.geom]; }

  // Whether one more attachment of the geom fits: a geom already listed, a free slot or room for one more,
  // and room for the attachment.
  bool canTake(const JtOIDRef<JtGeom>& geom) const;
  // Attaches the geom to the item (the geom is loaded for its capability flags); false when that pair was
  // attached already, the geom staying listed.
  bool add(unsigned int item, const JtOIDRef<JtGeom>& geom);
  // With a null geom every attachment of the item goes (false when it had none); with a geom, false when the
  // geom is not listed, else the pair goes if present. A geom no attachment uses any more leaves its slot null.
  bool remove(unsigned int item, const JtOIDRef<JtGeom>& geom);
  // The attachments of the item: first is the first whose item is not below it, end the first after that
  // of another item.
  void getGeomItems(unsigned int item, unsigned int& first, unsigned int& end) const;
  // Trims the geom list's capacity to its count.
  void saving();

  // Stored form: the geom references, then each attachment's item, geom index, marker, caps and sphere.
  unsigned int pack(DStream& stream) const;
  unsigned int unpack(DStream& stream);
  // Whether every attachment names an item below `itemCount` and a listed geom, in order and once.
  bool valid(unsigned int itemCount) const;

 private:
  void removeGeom(unsigned int index);
  bool used(unsigned int index) const;

  Utils::Vector<JtOIDRef<JtGeom>> geoms_;
  Utils::Vector<JtClusterGeomItem> items_;
};

// An item of a cluster. Its stored matrix is run-time state: a copy gets a matrix of its own, and the
// handle is freed with the item.
class JKWORLD_API JtClusterItem {
 public:
  static constexpr uint16_t kNone = 0xFFFF;

  JtClusterItem();
  // The orientation is compressed; no stored matrix yet.
  JtClusterItem(const Maths::Vec3<float>& position, const Maths::Vec3<float>& scale,
                const Maths::Quat4f& orientation, unsigned short parent);
  JtClusterItem(const JtClusterItem& other);
  // Parent and transform; a copy of the source's stored matrix under a new handle when it has one.
  JtClusterItem& operator=(const JtClusterItem& other);
  ~JtClusterItem();
  // The same parent, positions and scales within 0.001 per component and the same rotation within 0.001.
  bool operator==(const JtClusterItem& other) const;

  const CompressedTransform& transform() const { return transform_; }
  unsigned short parent() const { return parent_; }
  unsigned short matrixHandle() const { return matrix_; }
  // The handle, allocated on first use.
  unsigned short flattenMatrixValue();
  // A copy of the stored matrix, flagged translated, rotated and scaled.
  void getMatrix(Maths::Matrix4f& out);
  void purge();
  // The handle of a loaded item means nothing in this process: it is forgotten, not freed.
  void loaded() { matrix_ = kNone; }

  unsigned int pack(DStream& stream) const;
  unsigned int unpack(DStream& stream);

 private:
  uint16_t parent_;
  CompressedTransform transform_;
  uint16_t matrix_;
};

// The transform of one cluster item in an instance: the cluster item's own matrix shared, or an override
// with a stored matrix of its own, or the pose of three tracks of a playback.
class JKWORLD_API JtClusterTransform {
 public:
  // Bits of the flags word.
  static constexpr uint32_t kNeedsOwnMatrix = 0x1;
  static constexpr uint32_t kOutOfDate = 0x2;
  static constexpr uint32_t kOwnsMatrix = 0x4;
  static constexpr uint32_t kOverridden = 0x8;
  static constexpr uint32_t kSetUp = 0x10;
  static constexpr uint32_t kCarriesGeoms = 0x20;

  JtClusterTransform();
  // The override and its flags; the copy owns no matrix (a shared handle is kept) and has no binding.
  JtClusterTransform(const JtClusterTransform& other);
  JtClusterTransform& operator=(const JtClusterTransform& other);
  ~JtClusterTransform();
  // Overrides within 0.001 per component, the same handle and the same binding.
  bool operator==(const JtClusterTransform& other) const;

  uint32_t flags() const { return flags_; }
  void addFlags(uint32_t bits) { flags_ |= bits; }
  // The override, or null without one.
  const CompressedTransform* transform() const { return (flags_ & kOverridden) ? &transform_ : nullptr; }
  CompressedTransform* transform() { return (flags_ & kOverridden) ? &transform_ : nullptr; }
  // Sets the override; a bound playback's tracks take it as their held values.
  void transform(const CompressedTransform& value);
  unsigned short flattenMatrixValue() const { return matrix_; }
  void flattenMatrixValue(unsigned short handle) { matrix_ = handle; }
  void getMatrix(Maths::Matrix4f& out) const;
  // Brings the stored matrix up to date for the cluster's item `index` under the parent's transform.
  void update(JtCluster* cluster, unsigned int index, const JtClusterTransform* parent);
  void doneUpdate() { flags_ &= ~(kNeedsOwnMatrix | kOutOfDate); }
  void dropMatrix();
  // Back to the cluster item's matrix: no override, no matrix of its own.
  void share(unsigned short itemHandle);
  // After a load: no handle; of the flags only the override's, with the need of a matrix of its own.
  void loaded();

  // The binding to three tracks of a playback, owned; null when not animated.
  const JtTransformPlayback* binding() const { return binding_; }
  // Binds to the playback from the track offset on (a null playback only releases the old binding).
  void bind(const JtOIDRef<JtPlayback>& playback, unsigned int trackOffset);
  JtOIDRef<JtPlayback> playback() const;

  // Stored form: the flags and the override.
  unsigned int pack(DStream& stream) const;
  unsigned int unpack(DStream& stream);

 private:
  void release();
  void pushToTracks();
  void readTracks();

  uint32_t flags_;
  CompressedTransform transform_;
  uint16_t matrix_;
  JtTransformPlayback* binding_;
};

// Items and transforms carry their stored matrix (and binding) to a new slot as bytes; a default one holds
// nothing.
template <>
struct Utils::ElementRelocatesAsBytes<JtClusterItem> : std::true_type {};
template <>
struct Utils::ElementRelocatesAsBytes<JtClusterTransform> : std::true_type {};
