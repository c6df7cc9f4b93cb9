// A geom: the shared, stored definition of something placed in the world by bodies (a mesh, a sound, a
// portal, a light). Geoms without geometry of their own answer ray and sphere queries against their box with
// the default tests below.
#pragma once

#include "jkkb/knowable.h"
#include "jkstore/oid_ref.h"
#include "jkworld/export.h"
#include "jkworld/geom_caps.h"
#include "jkworld/world_class.h"
#include "jmaths/box.h"
#include "jmaths/ray.h"
#include "jmaths/sphere3f.h"
#include "jutils/vector.h"

class CacheGeom;
class JtBody;
class JtGeomCache;
class JtIntersection;
class JtSimpleLoadObject;

class JKWORLD_API JtGeom : public JtKnowable<JtGeom>, public JtGeomCaps {
  JT_WORLD_ABSTRACT_MEMBERS(JtGeom, 10)

 public:
  // Bits of the mode word of a ray query.
  static constexpr unsigned int kFillBody = 0x1;
  static constexpr unsigned int kFillWedge = 0x2;
  static constexpr unsigned int kFillFaceNormal = 0x8;

  explicit JtGeom(unsigned int caps = 0) : JtGeomCaps(caps) {}
  // The blank prototype: no record, caps 0.
  explicit JtGeom(JtRegBlank* blank) : JtKnowable<JtGeom>(blank), JtGeomCaps(0) {}
  JtGeom(const JtGeom& other) = default;
  JtGeom& operator=(const JtGeom& other) = default;
  ~JtGeom() override = default;

  // A ray in the geom's space, the nearest hit wanted or any, the mode word, the record (whose distance holds
  // the best found so far) and the distance bounds.
  virtual bool rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, JtIntersection& hit, float near,
                            float far) const = 0;
  virtual bool sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const = 0;
  // Asks the load object to load the assets the geom depends on.
  virtual void preLoad(JtSimpleLoadObject* loader) = 0;
  // Appends the stored objects whose data need not stay resident once the renderable was built.
  virtual void postLoad(Utils::Vector<JtOIDRefBase>& releasable) = 0;
  virtual Maths::Box3f box() const = 0;
  // A new renderable of the geom for the cache, which keeps and shares it: a box renderable unless the
  // geom draws otherwise.
  virtual CacheGeom* createRenderable(JtGeomCache* cache);
  virtual Maths::Sphere3f sphere() const { return Maths::Sphere3f(box()); }
  // The geom itself (null body) or one body placing it was disabled or enabled.
  virtual void disabled(bool off, JtBody* body) = 0;
  using JtGeomCaps::disabled;

  // The single-bit setters and setCaps also mark the geom modified.
  unsigned int setVisible(bool on) override { return setMarked(kVisible, on); }
  unsigned int setIntersectable(bool on) override { return setMarked(kIntersectable, on); }
  unsigned int setCollider(bool on) override { return setMarked(kCollider, on); }
  unsigned int setCollidee(bool on) override { return setMarked(kCollidee, on); }
  unsigned int setBoundsEvent(bool on) override { return setMarked(kBoundsEvent, on); }
  unsigned int setLightable(bool on) override { return setMarked(kLightable, on); }
  unsigned int setDisabled(bool on) override { return setMarked(kDisabled, on); }
  unsigned int setCaps(unsigned int caps) override;

  // The ray against box(): no hit from inside it nor on an empty box; on a hit the record's distance, point and cleared
  // surface, and with the wedge modes the normal of the face met.
  bool defaultRayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, JtIntersection& hit, float near,
                           float far) const;
  // With any collision cap, whether box() and the sphere overlap; the record is not written.
  bool defaultSphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const;

 private:
  unsigned int setMarked(unsigned int bit, bool on);
};
