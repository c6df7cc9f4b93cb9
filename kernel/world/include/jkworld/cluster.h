// Clusters: one stored geom made of a hierarchy of items with geoms attached, placed many times by cluster
// instances, each of which may override or animate single items and attach geoms of its own. A cluster
// keeps its items' matrices, its box and an intersection tree over its attachments; an instance answers rays
// and computes its box with its own transforms applied.
#pragma once

#include <cstdint>

#include "jkworld/body.h"
#include "jkworld/cluster_items.h"
#include "jkworld/export.h"
#include "jkworld/geom.h"
#include "jkworld/lazy_built.h"
#include "jkworld/mesh.h"
#include "jkworld/world_class.h"
#include "jmaths/box.h"
#include "jutils/vector.h"

class ClusterRayIndex;

class JKWORLD_API JtCluster : public JtGeom {
  JT_WORLD_PACKED_MEMBERS(JtCluster, 2690)

 public:
  // Bits of the update flags.
  static constexpr uint32_t kStaleItems = 0x1;
  static constexpr uint32_t kChangedRenderable = 0x2;
  static constexpr uint32_t kStaleTree = 0x4;
  // The result of an attachment that is refused, and of one that fails.
  static constexpr unsigned int kRefused = 0x80000003u;
  static constexpr unsigned int kFailed = 0x80000000u;
  // Deeper subdivisions end in leaves.
  static constexpr unsigned int kMostDepth = 13;

  // A new stored cluster: no items, an invalid box; lightable, visible, intersectable and with the
  // collision caps.
  JtCluster();
  // The blank prototype: no record, caps 0, and nothing owned.
  explicit JtCluster(JtRegBlank* blank);
  JtCluster(const JtCluster& other) = default;
  JtCluster& operator=(const JtCluster& other) = default;
  ~JtCluster() override = default;

  JtOIDRef<JtCluster> self() const { return JtOIDRef<JtCluster>(JtStorableBase::self()); }
  using JtStorableBase::self;

  // The new item's index; a parent that is neither none (0xFFFF) nor an earlier item is logged and refused
  // with 0xFFFF.
  unsigned int addItem(const Maths::Vec3<float>& position, const Maths::Vec3<float>& scale,
                       const Maths::Quat4f& orientation, unsigned short parent);
  // 0; kRefused for a light, an item that does not exist or a full map; kFailed when already attached.
  unsigned int add(unsigned int item, const JtOIDRef<JtGeom>& geom);
  // 0, or kFailed when the map has nothing to remove.
  unsigned int remove(unsigned int item, const JtOIDRef<JtGeom>& geom);

  uint32_t updateFlags() const { return flags_; }
  const JtGeomMap& geomMap() const { return geomMap_; }
  // Null for an index out of range.
  const JtClusterItem* item(unsigned int i) const { return i < items_.count() ? &items_[i] : nullptr; }
  JtClusterItem* item(unsigned int i) { return i < items_.count() ? &items_[i] : nullptr; }
  unsigned int itemCount() const { return items_.count(); }
  bool changedRenderable() const { return (flags_ & kChangedRenderable) != 0; }
  void clearChangedRenderable() { flags_ &= ~kChangedRenderable; }
  const Utils::Vector<JtPackedNode>& treeNodes() const { return tree_; }
  const Utils::Vector<uint16_t>& treeLeaves() const { return leaves_; }

  // Geom operations.
  bool rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mask, JtIntersection& hit, float tmin,
                    float tmax) const override;
  bool sphereIntersect(const Maths::Sphere3f&, JtIntersection&) const override { return false; }
  void preLoad(JtSimpleLoadObject* loader) override;
  void postLoad(Utils::Vector<JtOIDRefBase>& releasable) override;
  // Brings the items, bounds and tree up to date first.
  Maths::Box3f box() const override;
  void disabled(bool off, JtBody* body) override;
  using JtGeomCaps::disabled;
  void loaded() override;
  void saving() override;
  unsigned int optimize() { return 0; }
  // The cluster's renderable, shared by the bodies that place it.
  CacheGeom* createRenderable(JtGeomCache* cache) override;

  unsigned int setIntersectable(bool on) override;
  unsigned int setVisible(bool on) override { return setBit(kVisible, on); }
  unsigned int setCollider(bool on) override { return setBit(kCollider, on); }
  unsigned int setCollidee(bool on) override { return setBit(kCollidee, on); }
  unsigned int setBoundsEvent(bool on) override { return setBit(kBoundsEvent, on); }

  // The ray (in the cluster's space) against one attachment placed by the matrix; the hit's distance stays a
  // distance along that ray.
  bool intersects(const JtClusterGeomItem& attachment, const Maths::Matrix4f& matrix, const Maths::Rayf& ray,
                  bool nearest, unsigned int mask, JtIntersection& hit, float tmin, float tmax) const;
  // Whether the attachment's geom, placed by its item's matrix, overlaps the box.
  bool boxIntersect(const JtClusterGeomItem& attachment, const Maths::Box3f& box) const;
  // The attachment's geom box placed by the matrix, or by its item's; invalid without a geom or a box.
  Maths::Box3f attachmentBox(const JtClusterGeomItem& attachment, const Maths::Matrix4f& matrix) const;
  Maths::Box3f attachmentBox(const JtClusterGeomItem& attachment) const;
  // The item's matrix within the cluster, brought up to date first.
  Maths::Matrix4f itemMatrix(unsigned int item) const;
  // The indices hold together: parents before their items, attachments on existing items and geoms, and a
  // tree whose words stay inside the tree, the leaf list and the attachments.
  bool indicesValid() const;

 private:
  void update();
  void refresh() const { const_cast<JtCluster*>(this)->update(); }
  void updateTransforms();
  void updateBounds();
  void buildIntersectionTree();
  // The item's stored matrix as it stands (allocated if need be).
  Maths::Matrix4f storedMatrix(unsigned int item) const;
  bool leafIntersect(const JtPackedNode& leaf, const Maths::Rayf& ray, bool nearest, unsigned int mask,
                     JtIntersection& hit, float tmin, float tmax) const;
  bool treeValid() const;
  // The index that ray queries read, built by the first of them from the attachments of the tree and the
  // items' matrices; dropped whenever either is brought up to date again.
  const ClusterRayIndex* rayIndex() const;
  const ClusterRayIndex* makeRayIndex() const;
  // The walk of the stored tree itself, for the queries the index does not answer.
  bool walkTree(const Maths::Rayf& ray, bool nearest, unsigned int mask, JtIntersection& hit, float tmin,
                float tmax) const;

  uint32_t flags_;
  Utils::Vector<JtClusterItem> items_;
  JtGeomMap geomMap_;
  Maths::Box3f box_;
  Utils::Vector<JtPackedNode> tree_;
  Utils::Vector<uint16_t> leaves_;
  // Run-time only, never stored.
  JtLazyBuilt<ClusterRayIndex> rayIndex_;
};

class JKWORLD_API JtClusterInstance : public JtBody {
  JT_WORLD_PACKED_MEMBERS(JtClusterInstance, 4155)

 public:
  // Bits of the status word of an instance that is not animated.
  static constexpr uint32_t kBoxStale = 0x80000000u;
  static constexpr uint32_t kTransformSet = 0x40000000u;

  // A new stored object without cluster.
  JtClusterInstance();
  // A new instance of the cluster on the mover: one transform per item, each showing its item's matrix.
  JtClusterInstance(const JtOIDRef<JtMover>& mover, const JtOIDRef<JtCluster>& cluster);
  // The blank prototype: no record, and nothing owned.
  explicit JtClusterInstance(JtRegBlank* blank);
  JtClusterInstance(const JtClusterInstance& other) = default;
  JtClusterInstance& operator=(const JtClusterInstance& other) = default;
  ~JtClusterInstance() override = default;

  JtOIDRef<JtClusterInstance> self() const { return JtOIDRef<JtClusterInstance>(JtStorableBase::self()); }
  using JtStorableBase::self;

  unsigned char attachmentCounter() const { return attachmentCounter_; }
  uint32_t status() const { return status_; }
  bool animated() const { return animated_ != 0; }
  const JtGeomMap& geomMap() const { return geomMap_; }
  unsigned int transformCount() const { return transforms_.count(); }
  // Null for an index out of range.
  JtClusterTransform* transform(unsigned int i) { return i < transforms_.count() ? &transforms_[i] : nullptr; }
  const JtClusterTransform* transform(unsigned int i) const {
    return i < transforms_.count() ? &transforms_[i] : nullptr;
  }
  JtCluster* cluster() const { return cluster_.valid() ? const_cast<JtCluster*>(&*cluster_) : nullptr; }

  // Overrides one transform; 0.
  unsigned int transform(unsigned int index, const CompressedTransform& value);
  // Makes the transform show its cluster item's matrix again; a bound transform is refused.
  unsigned int removeTransform(unsigned int index);
  // Binds every transform (or one) to the playback at track offset 3 x index; 0.
  unsigned int setPlayback(const JtOIDRef<JtPlayback>& playback);
  unsigned int setPlayback(unsigned int index, const JtOIDRef<JtPlayback>& playback);
  JtOIDRef<JtPlayback> playback(unsigned int index) const;
  // The instance's own attachments: 0; kRefused for a light; kFailed when the map refuses.
  unsigned int add(unsigned int index, const JtOIDRef<JtGeom>& geom);
  unsigned int remove(unsigned int index, const JtOIDRef<JtGeom>& geom);
  // Geoms drawn on a transform for as long as the instance stays in memory, never stored, boxed or hit: what a
  // program shows only to show. 0; kRefused for a light, a null geom or an index out of range, kFailed for a
  // pair already there (add) or not there (remove).
  unsigned int addExtra(unsigned int index, const JtOIDRef<JtGeom>& geom);
  unsigned int removeExtra(unsigned int index, const JtOIDRef<JtGeom>& geom);
  const JtGeomMap& extras() const { return extras_; }
  // Brings one transform up to date under its parent.
  void update(unsigned int index) const;
  // Brings every transform up to date: when one was set, or once per world generation when animated.
  void upToDate() const;

  bool rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, const JtMover* exclude,
                    JtIntersection& hit, float near, float far) const override;
  void update(JFastMaths::MatrixHandle handle, float elapsed, JtUpdateList* list, JtUpdateState& state) override;
  // The box of the cluster's attachments under the instance's transforms, in the mover's space.
  Maths::Box3f computeBox() const override;
  JtOIDRef<JtBody> clone(const JtOIDRef<JtMover>& onMover) const override;
  // The body's renderable, which also draws the instance's own attachments.
  CacheBody* createRenderable(JtGeomCache* cache) override;
  void loaded() override;
  void saving() override { upToDate(); }
  unsigned int destroy() override;

 private:
  void initTransforms();
  void refresh();
  void updateAll();
  void markAnimated();
  unsigned int attach(unsigned int index, const JtOIDRef<JtGeom>& geom, bool add);

  uint8_t attachmentCounter_;
  uint32_t status_;
  Utils::Vector<JtClusterTransform> transforms_;
  JtGeomMap geomMap_;
  // Run-time only.
  JtGeomMap extras_;
  uint8_t animated_;
  JtProtector<JtCluster> cluster_;
};
