// The renderables of clusters: one per cluster, shared by every body that places it, draws each visible
// attachment under its item's matrix (an instance's transform when the body is a cluster instance) and gives a
// skinned attachment its joints' palette from the items that follow it; one per cluster instance draws the
// geoms the instance attaches itself, and its run-time extras, under the instance's transforms.
#pragma once

#include <cstdint>

#include "jkworld/cache_body.h"
#include "jkworld/geom_cache.h"
#include "jutils/vector.h"

class JtCluster;
class JtClusterInstance;
class JtGeomMap;

// The joints of a geom: a skin's own, the largest of a transition's or level-of-detail holder's levels, else 0.
JKWORLD_API unsigned int jtJointCount(const JtGeom& geom);

// The attachments of a map that draw: a holder per visible geom and an entry per attachment whose holder has a
// renderable.
class JKWORLD_API ClusterDrawList {
 public:
  struct Entry {
    bool operator==(const Entry& other) const { return item == other.item && geom == other.geom; }

    uint32_t item;
    uint8_t geom;
    // The joints that the attachment's palette takes, items `item` on; 0 for a geom without joints.
    uint16_t joints;
  };

  ClusterDrawList() {}
  ClusterDrawList(const ClusterDrawList&) = delete;
  ClusterDrawList& operator=(const ClusterDrawList&) = delete;

  // The holders of the map's visible geoms, their renderables made; entries for those that have one. A skinned
  // attachment whose joints run past the last of `itemCount` items is logged and left out.
  void build(JtGeomCache* cache, const JtGeomMap& map, unsigned int itemCount);
  void clear();
  // Every holder's renderable is told that the body is gone.
  void bodyRemoved(CacheBody* body) const;

  unsigned int count() const { return entries_.count(); }
  const Entry& entry(unsigned int i) const { return entries_[i]; }
  unsigned int geomCount() const { return holders_.count(); }
  // Null for a geom that is not drawn.
  GeomHolder* holder(unsigned int geom) const { return holders_[geom].get(); }

 private:
  Utils::Vector<Utils::Ref<GeomHolder>> holders_;
  Utils::Vector<Entry> entries_;
};

class JKWORLD_API CacheCluster : public CacheGeom {
 public:
  static constexpr uint16_t kNone = 0xFFFF;

  // The stored matrices of one joint item: the inverse of its matrix in the cluster when the renderable was
  // built, and the palette matrix that a draw hands the renderer.
  struct JointSlot {
    bool operator==(const JointSlot& other) const {
      return restInverse == other.restInverse && palette == other.palette;
    }

    uint16_t restInverse = kNone;
    uint16_t palette = kNone;
  };

  // Built at once; clears the cluster's changed-renderable flag.
  CacheCluster(JtGeomCache* cache, JtCluster& cluster);
  // Frees the joints' stored matrices.
  ~CacheCluster() override;
  CacheCluster(const CacheCluster&) = delete;
  CacheCluster& operator=(const CacheCluster&) = delete;

  // Draws every entry for the body; a cluster instance's transforms are brought up to date first, and a cluster
  // changed since the build is built again.
  void render(CacheBody* body, unsigned int part, const JtFadeData* fade, bool clip) override;
  void bodyRemoved(CacheBody* body) override { draws_.bodyRemoved(body); }

  // Every palette matrix: its rest inverse times the instance's transform of its item; the identity without an
  // instance.
  void computePalettes(const JtClusterInstance* instance);

  const ClusterDrawList& draws() const { return draws_; }
  unsigned int itemCount() const { return itemHandles_.count(); }
  uint16_t itemHandle(unsigned int item) const { return itemHandles_[item]; }
  // Empty when no attachment has joints; else one slot per item.
  const Utils::Vector<JointSlot>& jointSlots() const { return joints_; }

 private:
  void build(JtCluster& cluster);
  void clear();
  void takeJoints(unsigned int first, unsigned int count);
  // The stored matrix that places the item: the instance's transform with an instance, else the item's own.
  uint16_t placement(const JtClusterInstance* instance, unsigned int item) const;

  ClusterDrawList draws_;
  Utils::Vector<JointSlot> joints_;
  Utils::Vector<uint16_t> itemHandles_;
};

class JKWORLD_API CacheClusterInstance : public CacheBody {
 public:
  CacheClusterInstance(JtClusterInstance* instance, JtGeomCache* cache);
  // Every own attachment's renderable is told that the body is gone.
  ~CacheClusterInstance() override;

  // The body as any body, then the instance's own attachments and its extras under its transforms (skinned
  // ones are not drawn); built again when the instance's attachments or extras changed.
  void render(bool pop, bool clip) override;

  const ClusterDrawList& draws() const { return draws_; }
  const ClusterDrawList& extraDraws() const { return extraDraws_; }

 private:
  JtClusterInstance& instance() const;
  void build();
  void renderList(const ClusterDrawList& list, bool clip);

  uint8_t attachmentCounter_ = 0;
  ClusterDrawList draws_;
  ClusterDrawList extraDraws_;
};
