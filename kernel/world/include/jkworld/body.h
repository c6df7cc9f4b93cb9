// A body places one geom on a mover: the unit the world indexes in cells, intersects with rays and spheres,
// lights, links with sounds and draws. The geom is shared; the body holds the per-placement state: its boxes,
// capability word, surface overrides, lights, host cell and renderable. Bodies pack themselves: the stream
// holds the capability word, geom brand, mover, geom, box and surface overrides; the rest is run-time state.
#pragma once

#include <cstdint>

#include "jkkb/knowable.h"
#include "jkstore/oid_ref.h"
#include "jkworld/export.h"
#include "jkworld/geom_caps.h"
#include "jkworld/world_class.h"
#include "jmaths/box.h"
#include "jmaths/maths_manager.h"
#include "jmaths/matrix4f.h"
#include "jmaths/ray.h"
#include "jmaths/sphere3f.h"
#include "jutils/vector.h"

class CacheBody;
class CacheObject;
class JtGeomCache;
class JtCell;
class JtGeom;
class JtIntersection;
class JtMover;
class JtSurface;
class JtUpdateList;
struct JtUpdateState;

// A per-body replacement of a surface; a null `from` stands for every surface.
struct JKWORLD_API JtSurfaceOverride {
  bool operator==(const JtSurfaceOverride& other) const { return from == other.from; }
  JtOIDRef<JtSurface> from;
  JtOIDRef<JtSurface> to;
};

struct JtBodyLight;

class JKWORLD_API JtBody : public JtKnowable<JtBody>, public JtGeomCaps {
  JT_WORLD_PACKED_MEMBERS(JtBody, 15)

 public:
  using SurfaceOverrides = Utils::Vector<JtSurfaceOverride>;
  using Lights = Utils::Vector<JtBodyLight>;

  // A new stored body without geom or mover.
  JtBody();
  // A new stored body placing the geom, initialised from it; no mover yet.
  explicit JtBody(const JtOIDRef<JtGeom>& geom);
  // A new stored body placing the geom on the mover: initialised from the geom, then added to the mover.
  JtBody(const JtOIDRef<JtMover>& mover, const JtOIDRef<JtGeom>& geom);
  // The blank prototype: no record, caps 0, empty references and boxes, no lists, no renderable.
  explicit JtBody(JtRegBlank* blank);
  // Memberwise, but the copy starts without surface overrides and lights: those lists belong to one body.
  JtBody(const JtBody& other);
  JtBody& operator=(const JtBody& other);
  ~JtBody() override;

  JtOIDRef<JtBody> self() const { return JtOIDRef<JtBody>(JtStorableBase::self()); }
  using JtStorableBase::self;

  // Takes the geom's box, brand and caps word (the zero box and brand 0 without a geom), invalidates the
  // sweep box and clears the renderable and the generation.
  void init();

  // The ray in world space against the geom, skipping bodies on the excluded mover (and below it when it has
  // children); distances are world lengths. A miss leaves the record's distance as it was.
  virtual bool rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, const JtMover* exclude,
                            JtIntersection& hit, float near, float far) const;
  // The world-space sphere against the geom, when both the body and its geom are collidees.
  virtual bool sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const;
  // Once per frame while the cell drains its update list: the sweep box follows the mover, and the cell's
  // index follows the sweep box.
  virtual void update(JFastMaths::MatrixHandle handle, float elapsed, JtUpdateList* list, JtUpdateState& state);
  // The geom's box; the zero box without a geom.
  virtual Maths::Box3f computeBox() const;
  // A new body on the mover placing the same geom, with this body's caps word.
  virtual JtOIDRef<JtBody> clone(const JtOIDRef<JtMover>& onMover) const;

  // Draws the body through its renderable, made or asked for when missing.
  virtual void render(JtGeomCache* cache, bool clip);
  // The body's renderable in the cache, made when it has none.
  virtual CacheBody* createRenderable(JtGeomCache* cache);

  void loaded() override;
  // The body leaves the scope: out of the cell trees, without lights.
  void unplug() override;
  // A mover holds its bodies and a lit body its lights: the body lets go of its mover, its host cell and its
  // lights, so that the bodies of a detached volume go when nothing else holds them.
  void volumeDetached() override;
  // Off its mover and out of the world, then out of the volume.
  unsigned int destroy() override;

  // The capability setters mark the body modified; visible, intersectable and lightable take it out of its
  // cell first, and disabling tells the geom.
  unsigned int setVisible(bool on) override;
  unsigned int setIntersectable(bool on) override;
  unsigned int setCollider(bool on) override;
  unsigned int setCollidee(bool on) override;
  unsigned int setBoundsEvent(bool on) override;
  unsigned int setLightable(bool on) override;
  unsigned int setDisabled(bool on) override;
  unsigned int setCaps(unsigned int caps) override;
  using JtGeomCaps::disabled;

  // The brand of the geom recorded when the body was initialised; 0 without a geom.
  unsigned int geomBrand() const { return geomBrand_; }
  const JtOIDRef<JtMover>& mover() const { return mover_; }
  // Moves the body from its mover's list to the new mover's.
  unsigned int mover(const JtOIDRef<JtMover>& newMover);
  const JtOIDRef<JtGeom>& geom() const { return geom_; }
  const Maths::Box3f& box() const { return box_; }
  // A new local box; with `removeFirst` the body leaves the cell trees first.
  unsigned int box(const Maths::Box3f& value, bool removeFirst);
  const Maths::Box3f& sweepBox() const { return sweepBox_; }
  const JtOIDRef<JtCell>& hostCell() const { return hostCell_; }
  // The renderable: null, the load marker while its load was asked for, or the body's CacheBody (a
  // CacheLight for light bodies). Run-time state, never stored.
  CacheObject* cacheObject() const { return cacheObject_; }
  void cacheObject(CacheObject* object) { cacheObject_ = object; }

  // Surface overrides: a pair for a surface replaces the earlier one; a null `from` stands for any surface.
  unsigned int setOverride(const JtOIDRef<JtSurface>& from, const JtOIDRef<JtSurface>& to);
  unsigned int removeOverride(const JtOIDRef<JtSurface>& from);
  unsigned int clearOverrides();
  unsigned int overrideCount() const { return overrides_ ? overrides_->count() : 0; }
  const JtSurfaceOverride& overridden(unsigned int i) const { return (*overrides_)[i]; }
  const SurfaceOverrides* surfaceOverrides() const { return overrides_; }
  // Shown overrides: pairs of the same rule that only change how the body is drawn while it is in memory.
  // They are never stored, never mark the body modified and come before the stored pairs.
  unsigned int showOverride(const JtOIDRef<JtSurface>& from, const JtOIDRef<JtSurface>& to);
  unsigned int clearShownOverrides();
  unsigned int shownOverrideCount() const { return shownOverrides_ ? shownOverrides_->count() : 0; }
  // Whether a stored or a shown pair exists.
  bool hasOverrides() const { return overrides_ || shownOverrides_; }
  // The target of the shown pairs for the surface when they give one, else the stored pairs': the exact pair
  // for the surface; else that of the last wildcard; else null.
  JtOIDRef<JtSurface> getOverride(const JtOIDRef<JtSurface>& surface) const;

  // The light bodies that light this body, counted; the generation grows when the set changes.
  void addLight(const JtProtector<JtBody>& light);
  void removeLight(const JtProtector<JtBody>& light);
  unsigned int lightCount() const { return lights_ ? lights_->count() : 0; }
  const JtProtector<JtBody>& light(unsigned int i) const;
  const Lights* lights() const { return lights_; }
  int generation() const { return generation_; }

  // Out of the cell's index, then queued with its mover to be filed again.
  void forceUpdate();
  // Out of the cell's index, with the scope message that says so.
  void removeFromTrees();
  // The first step of the ray test: a geom, and a sweep box the ray crosses.
  bool mayRayIntersect(const Maths::Rayf& ray, float near, float far) const;
  // The last step of the ray test: the geom's local hit brought back into the world.
  void fillInIntersection(const Maths::Rayf& ray, const Maths::Matrix4f& world, unsigned int mode,
                          JtIntersection& hit) const;

 private:
  void freeLists();
  unsigned int setForced(unsigned int bit, bool on);
  unsigned int setMarked(unsigned int bit, bool on);
  // Takes the body out of its host cell's index and forgets the cell and the sweep box.
  void leaveCell();
  void postScope(float value) const;
  void requestLoad(JtGeomCache* cache);

  uint32_t geomBrand_;
  JtOIDRef<JtMover> mover_;
  JtOIDRef<JtGeom> geom_;
  Maths::Box3f box_;
  SurfaceOverrides* overrides_;
  SurfaceOverrides* shownOverrides_ = nullptr;
  Maths::Box3f sweepBox_;
  JtOIDRef<JtCell> hostCell_;
  Lights* lights_;
  int32_t generation_;
  CacheObject* cacheObject_;
};

// A light body that lights a body, and how many times it was added.
struct JKWORLD_API JtBodyLight {
  bool operator==(const JtBodyLight& other) const { return &*light == &*other.light; }
  JtProtector<JtBody> light;
  unsigned int count = 0;
};
