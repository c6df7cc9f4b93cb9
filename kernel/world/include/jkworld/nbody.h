// The body index of a cell: every body placed in the cell, and every imposter reaching into it through a
// portal, keyed by its sweep box in a k-d tree. It answers box and ray queries, and keeps the relations of
// overlapping bodies current as their keys move: lights with what they light, microphones with sounds,
// collision bodies with the world's watched pairs, and the portal instances a body reaches into.
#pragma once

#include <cstdint>

#include "jkstore/oid_ref.h"
#include "jkworld/export.h"
#include "jkworld/nbtree.h"
#include "jmaths/box.h"
#include "jmaths/ray.h"
#include "jutils/vector.h"

class JtBody;
class JtCell;
class JtGeomCache;
class JtIntersection;
class JtMicrophone;
class JtMover;
class JtPortalInstance;

class JKWORLD_API JtNBody {
 public:
  static constexpr unsigned int kOpen = 0x1;
  // Changes past which an unforced close rebuilds the tree.
  static constexpr unsigned int kRebuildThreshold = 200;
  // Bodies a ray collects from one segment before the segment is halved.
  static constexpr unsigned int kRayCandidates = 32;
  // Segments shorter than this test bodies while the tree is walked.
  static constexpr float kShortSegment = 2.0f;

  using Filter = bool (*)(const JtBodyKey& key, void* data);

  JtNBody() { init(); }
  JtNBody(const JtNBody&) = delete;
  JtNBody& operator=(const JtNBody&) = delete;
  ~JtNBody() = default;

  void init() {
    flags_ = 0;
    changes_ = 0;
  }

  unsigned int flags() const { return flags_; }
  unsigned int changes() const { return changes_; }
  void changed() { ++changes_; }
  bool isOpen() const { return (flags_ & kOpen) != 0; }
  void open() { flags_ |= kOpen; }
  // Rebuilds the tree when forced or past the change threshold.
  void close(bool force);

  JtNBTree& tree() { return tree_; }
  const JtNBTree& tree() const { return tree_; }
  bool hasData() const { return tree_.root() != nullptr; }
  unsigned int size() const { return tree_.count(); }
  const Utils::Vector<JtProtector<JtPortalInstance>>& portals() const { return portals_; }
  const Utils::Vector<JtProtector<JtMicrophone>>& microphones() const { return microphones_; }

  // Moves the body's key from the old box to the new (either null: add or remove only) and lists the portal
  // instances it stopped, started and kept overlapping. False when nothing changed.
  bool update(JtBody* body, const Maths::Box3f* oldBox, const Maths::Box3f* newBox, Utils::Vector<JtBody*>& leaving,
              Utils::Vector<JtBody*>& entering, Utils::Vector<JtBody*>& staying);
  // Pair or unpair two overlapping bodies by their capabilities; the list forms apply one body to many.
  static void addBody(JtBody* a, JtBody* b);
  static void removeBody(JtBody* a, JtBody* b);
  static void addBodies(JtBody* a, const Utils::Vector<JtBody*>& others);
  static void removeBodies(JtBody* a, const Utils::Vector<JtBody*>& others);

  // The filter is called for every live key overlapping the box whose body is a collider, collidee,
  // bounds-event or portal body, until it says false.
  bool rangeQuery(const Maths::Box3f& box, Filter filter, void* data) const;
  // Draws every visible or audible body that reaches into the current context's view volume.
  void render(JtGeomCache* cache) const;
  void renderTree(JtGeomCache* cache) const;
  // The ray against the intersectable bodies; the record's distance is the limit on entry and the hit's
  // distance on return.
  bool intersect(const Maths::Rayf& ray, bool closest, unsigned int flags, JtMover* exclude, JtIntersection& hit) const;
  // The box of every live key; all zero for an empty index.
  Maths::Box3f box() const;

  // The moving bodies and sound instances of the neighbour cell's index within the box become imposters here.
  void addImposters(const Maths::Box3f& box, const JtOIDRef<JtCell>& neighbour);
  // Imposters within the box leave: with cellA, those hosted by it or whose mover is in it; without, those
  // whose mover is not in cellB. They also leave the cells reached through the portals they leave here.
  void removeImposters(const Maths::Box3f& box, const JtOIDRef<JtCell>& cellA, const JtOIDRef<JtCell>& cellB);

  // Frees every node and clears the flags; the change count stays.
  void empty();

 private:
  void insertKey(JtBody* body, const Maths::Box3f& box);
  void listBody(JtBody* body);
  void unlistBody(JtBody* body);
  // The bodies of the live keys overlapping the box, but for another key of the body itself (a second way
  // in through portals), which is no body it overlaps.
  void gather(const Maths::Box3f& box, const JtBody* self, Utils::Vector<JtBody*>& out) const;
  // The same for two boxes in one walk of the tree.
  void gatherBoth(const Maths::Box3f& first, const Maths::Box3f& second, const JtBody* self,
                  Utils::Vector<JtBody*>& inFirst, Utils::Vector<JtBody*>& inSecond) const;
  void classify(JtBody* body, Utils::Vector<JtBody*>& before, Utils::Vector<JtBody*>& after,
                Utils::Vector<JtBody*>& leaving, Utils::Vector<JtBody*>& entering, Utils::Vector<JtBody*>& staying);
  void classifyBySet(JtBody* body, const Utils::Vector<JtBody*>& before, const Utils::Vector<JtBody*>& after,
                     Utils::Vector<JtBody*>& leaving, Utils::Vector<JtBody*>& entering,
                     Utils::Vector<JtBody*>& staying);

  uint32_t flags_;
  uint32_t changes_;
  JtNBTree tree_;
  Utils::Vector<JtProtector<JtPortalInstance>> portals_;
  Utils::Vector<JtProtector<JtMicrophone>> microphones_;
};
