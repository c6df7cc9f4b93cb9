// Portals: the geom of an opening between two cells (a polygon whose normal points into the cell that holds
// its instance), and the body that places it in one cell and leads to its neighbour in the next. Both pack
// themselves: the polygon's vertices and the neighbour's name are stored members the layout walker cannot
// describe. A portal's vertex array is run-time state of the renderer.
#pragma once

#include <cstdint>

#include "jkworld/body.h"
#include "jkworld/export.h"
#include "jkworld/geom.h"
#include "jkworld/polygon.h"
#include "jkworld/world_class.h"
#include "jmaths/matrix4f.h"
#include "jutils/kernel_string.h"

class JtGeomCache;
class JtPortalInstance;

namespace Draw {
class VertexArray;
}

class JKWORLD_API JtPortal : public JtGeom {
  JT_WORLD_PACKED_MEMBERS(JtPortal, 410)

 public:
  // A new stored portal without polygon, caps 0x106 (visible, intersectable, portal).
  JtPortal();
  // The blank prototype: no record, caps 0, no polygon, the empty box.
  explicit JtPortal(JtRegBlank* blank);
  // Memberwise: the copy owns a copy of the polygon; the vertex array stays with the renderer's portal.
  JtPortal(const JtPortal& other);
  JtPortal& operator=(const JtPortal& other);
  ~JtPortal() override;

  JtOIDRef<JtPortal> self() const { return JtOIDRef<JtPortal>(JtStorableBase::self()); }
  using JtStorableBase::self;

  const JtPolygon* polygon() const { return polygon_; }
  // Takes the polygon over; the box becomes the polygon's.
  unsigned int polygon(JtPolygon* polygon);
  // Whether the point (in the portal's frame) lies more than 0.001 in front of the polygon's plane.
  bool testInside(const Maths::Vec3<float>& point) const;
  // Copies up to `count` vertices, walking from the first forwards or from the last backwards, skipping each
  // within the tolerance on every axis of one already copied; the number copied.
  unsigned int getDistinctVertices(unsigned int count, Maths::Vec3<float>* out, float tolerance, bool forward) const;

  bool rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, JtIntersection& hit, float near,
                    float far) const override;
  bool sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const override;
  void preLoad(JtSimpleLoadObject*) override {}
  void postLoad(Utils::Vector<JtOIDRefBase>&) override {}
  Maths::Box3f box() const override { return box_; }
  void disabled(bool off, JtBody* body) override;
  using JtGeomCaps::disabled;

  // Seen through the instance, opens a view of the cell behind it when the eye is in front and the
  // polygon covers a pixel at least; under the instance's matrix.
  void render(JtGeomCache* cache, JtPortalInstance* instance) const;

 private:
  // The array of the polygon's vertices, kept by the cache of the renderer that draws it.
  Draw::VertexArray* vertexArray(JtGeomCache* cache) const;
  bool projectedRectangle(JtGeomCache* cache, Maths::Box2<float>& rectangle) const;
  static void openView(JtGeomCache* cache, JtPortalInstance* instance, const Maths::Box2<float>& rectangle);

  JtPolygon* polygon_;
  Maths::Box3f box_;
};

class JKWORLD_API JtPortalInstance : public JtBody {
  JT_WORLD_PACKED_MEMBERS(JtPortalInstance, 645)

 public:
  // Bits of the flags word.
  static constexpr uint32_t kTransformValid = 0x2;
  static constexpr uint32_t kNoScopeConnection = 0x4;

  // A new stored instance without neighbour, flags 0.
  JtPortalInstance();
  // The body of the portal on the mover, without neighbour; its transform becomes the identity at first use.
  JtPortalInstance(const JtOIDRef<JtMover>& mover, const JtOIDRef<JtPortal>& portal);
  // The blank prototype: the body's, an empty neighbour reference and name, flags 0.
  explicit JtPortalInstance(JtRegBlank* blank);
  JtPortalInstance(const JtPortalInstance& other) = default;
  JtPortalInstance& operator=(const JtPortalInstance& other) = default;
  ~JtPortalInstance() override = default;

  JtOIDRef<JtPortalInstance> self() const { return JtOIDRef<JtPortalInstance>(JtStorableBase::self()); }
  using JtStorableBase::self;

  uint32_t flags() const { return flags_; }
  // The neighbour; one given by name is looked up in the knowledge base until it is found.
  const JtOIDRef<JtPortalInstance>& neighbour() const;
  unsigned int neighbour(const JtOIDRef<JtPortalInstance>& value);
  const String& neighbourName() const { return neighbourName_; }
  unsigned int neighbourName(const String& name);
  // The neighbour's cell, pinned, when the neighbour, its mover and the cell are in memory and the cell is in
  // scope or its index has keys; nothing is loaded.
  JtProtector<JtCell> neighbourCell() const;
  // From this cell's frame into the neighbour's: the identity until it is written.
  Maths::Matrix4f& transform();
  bool transformValid() const { return (flags_ & kTransformValid) != 0; }
  unsigned int transformValid(bool on);
  bool noScopeConnection() const { return (flags_ & kNoScopeConnection) != 0; }
  unsigned int noScopeConnection(bool on);

  void loaded() override;
  // The body's update; a sweep box made here for the first time takes the neighbour's imposters in.
  void update(JFastMaths::MatrixHandle handle, float elapsed, JtUpdateList* list, JtUpdateState& state) override;
  // The body leaves; the imposters it let through leave both cells.
  void unplug() override;
  // The body's, and the two instances of a pair let go of each other.
  void volumeDetached() override;
  // Opens the view through the portal, unless disabled or without neighbour.
  void render(JtGeomCache* cache, bool clip) override;
  unsigned int setDisabled(bool on) override;
  using JtGeomCaps::disabled;

 private:
  unsigned int setFlag(uint32_t bit, bool on);

  uint32_t flags_;
  mutable JtOIDRef<JtPortalInstance> neighbour_;
  String neighbourName_;
  Maths::Matrix4f transform_;
};
