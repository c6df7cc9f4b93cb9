// A mover: a node of the world's transform tree. It carries bodies and child movers, keeps its local
// position, orientation and scale, and the handle of its world matrix in the batch maths engine's pool.
// Movers pack themselves: the stream holds the flags, the motion settings, the bodies, the four references,
// the local transform and the playback binding's playback and tracks; the matrix handle, the cell and motion
// recorded at the last update and the last position are run-time state.
#pragma once

#include <cstdint>

#include "jkkb/knowable.h"
#include "jkstore/oid_ref.h"
#include "jkworld/export.h"
#include "jkworld/world_class.h"
#include "jmaths/maths_manager.h"
#include "jmaths/matrix4f.h"
#include "jmaths/quat4f.h"
#include "jmaths/vec.h"
#include "jutils/vector.h"

class JtBody;
class JtCell;
class JtPlayback;
class JtPortalInstance;
struct JtPlaybackTrack;
class JtUpdateList;
struct JtUpdateState;

// The motion settings of a mover, made by its first motion setting.
struct JKWORLD_API JtMoverDynamics {
  Maths::Vec3<float> velocity{0.0f, 0.0f, 0.0f};
  Maths::Vec3<float> rotationAxis{0.0f, 0.0f, 1.0f};
  float rotation = 0.0f;
};

// The bodies a mover carries, with the cell and motion recorded at its last update.
struct JKWORLD_API JtMoverBodies {
  Utils::Vector<JtOIDRef<JtBody>> bodies;
  JtOIDRef<JtCell> cell;
  Maths::Vec3<float> centre{0.0f, 0.0f, 0.0f};
  Maths::Vec3<float> effectiveVelocity{0.0f, 0.0f, 0.0f};
};

// The binding of a transform to three tracks of a playback: position, orientation and scale.
struct JKWORLD_API JtTransformPlayback {
  JtOIDRef<JtPlayback> playback;
  JtProtector<JtPlayback> pin;
  unsigned int trackOffset = 0;
  JtPlaybackTrack* position = nullptr;
  JtPlaybackTrack* orientation = nullptr;
  JtPlaybackTrack* scale = nullptr;
};

class JKWORLD_API JtMover : public JtKnowable<JtMover> {
  JT_WORLD_PACKED_MEMBERS(JtMover, 235)

 public:
  // Bits of the flags word.
  static constexpr uint16_t kNeedsMatrixUpdate = 0x0001;
  static constexpr uint16_t kStartUp = 0x0002;
  static constexpr uint16_t kNeedsCellUpdate = 0x0004;
  static constexpr uint16_t kScope = 0x0008;
  static constexpr uint16_t kCellRoot = 0x0010;
  static constexpr uint16_t kMoved = 0x0020;
  static constexpr uint16_t kReallyScaled = 0x0040;
  static constexpr uint16_t kTopLevel = 0x0080;
  static constexpr uint16_t kDynamic = 0x0100;
  static constexpr uint16_t kDead = 0x0200;
  static constexpr uint16_t kParentScaled = 0x0400;
  static constexpr uint16_t kNoMatrix = 0xFFFF;
  // The result of a re-parenting that would make the mover its own ancestor.
  static constexpr unsigned int kParentLoop = 0x80000003u;

  // The result of a load refused because the pool of world matrices is full.
  static constexpr unsigned int kNoMatrixLeft = 0x8007000Eu;

  // A new stored top-level mover at the origin, unrotated and unscaled, with a world matrix of its own. The
  // pool holds 65,535 matrices: a mover made while it is full has none (kNoMatrix), which make() refuses.
  JtMover();
  // A new mover as above, or null, with a log line, when the pool of world matrices is full.
  static JtMover* make();
  // The blank prototype: no record, empty references, no records, no matrix; flags and transform are the
  // stored data's, zero here.
  explicit JtMover(JtRegBlank* blank);
  // Memberwise, but the copy starts without the records a mover owns (dynamics, bodies, playback binding)
  // and without a world matrix: each belongs to one mover.
  JtMover(const JtMover& other);
  JtMover& operator=(const JtMover& other);
  // A persistent mover sets its resident transient children loose (no parent, no cell, dead with their
  // subtrees); then the matrix slot, the playback's tracks and the records go.
  ~JtMover() override;

  JtOIDRef<JtMover> self() const { return JtOIDRef<JtMover>(JtStorableBase::self()); }
  using JtStorableBase::self;

  // The flags word and its bits.
  uint16_t flags() const { return flags_; }
  void setFlag(uint16_t bits, bool on) { flags_ = static_cast<uint16_t>(on ? flags_ | bits : flags_ & ~bits); }
  // The same on the mover and, depth first, on every resident descendant.
  void setFlagRecursive(uint16_t bits, bool on);
  bool needsMatrixUpdate() const { return hasFlag(kNeedsMatrixUpdate); }
  void needsMatrixUpdate(bool on) { setFlag(kNeedsMatrixUpdate, on); }
  bool startUp() const { return hasFlag(kStartUp); }
  void startUp(bool on) { setFlag(kStartUp, on); }
  bool needsCellUpdate() const { return hasFlag(kNeedsCellUpdate); }
  void needsCellUpdate(bool on) { setFlag(kNeedsCellUpdate, on); }
  bool scope() const { return hasFlag(kScope); }
  void scope(bool on) { setFlag(kScope, on); }
  bool cellRoot() const { return hasFlag(kCellRoot); }
  void cellRoot(bool on) { setFlag(kCellRoot, on); }
  bool moved() const { return hasFlag(kMoved); }
  bool reallyScaled() const { return hasFlag(kReallyScaled); }
  bool topLevel() const { return hasFlag(kTopLevel); }
  bool dynamic() const { return hasFlag(kDynamic); }
  bool dead() const { return hasFlag(kDead); }
  bool parentScaled() const { return hasFlag(kParentScaled); }
  bool scaled() const { return hasFlag(kReallyScaled | kParentScaled); }
  bool moving() const { return hasFlag(kMoved | kDynamic); }
  // Sets or clears the mover's own scale bit and tells the children, unless an ancestor is scaled already.
  void scaled(bool on);
  // Sets or clears the scaled-ancestor bit, and carries it into the children unless this mover decides it.
  void scaledAux(bool on);

  // The local transform, and the same in the frame of another mover: a null reference or the parent gives
  // the local value, a cell root the world value.
  const Maths::Vec3<float>& position() const { return position_; }
  Maths::Vec3<float> position(const JtOIDRef<JtMover>& relativeTo);
  unsigned int position(const JtOIDRef<JtMover>& relativeTo, const Maths::Vec3<float>& value);
  const Maths::Quat4f& orientation() const { return orientation_; }
  Maths::Quat4f orientation(const JtOIDRef<JtMover>& relativeTo);
  unsigned int orientation(const JtOIDRef<JtMover>& relativeTo, const Maths::Quat4f& value);
  // The motion settings, kept in the mover's own frame: zero velocity and the z axis, in any frame, without a
  // record.
  Maths::Vec3<float> velocity(const JtOIDRef<JtMover>& relativeTo);
  unsigned int velocity(const JtOIDRef<JtMover>& relativeTo, const Maths::Vec3<float>& value);
  Maths::Vec3<float> rotationAxis(const JtOIDRef<JtMover>& relativeTo);
  unsigned int rotationAxis(const JtOIDRef<JtMover>& relativeTo, const Maths::Vec3<float>& value);
  float rotation() const { return dynamics_ ? dynamics_->rotation : 0.0f; }
  unsigned int rotation(float value);
  // The x component of the scale, and the whole of it.
  float scale() const { return scale_.x; }
  const Maths::Vec3<float>& scaleVec() const { return scale_; }
  unsigned int scale(float value);
  unsigned int scale(const Maths::Vec3<float>& value);
  unsigned int scale(const JtOIDRef<JtMover>& relativeTo, float value);
  bool hasVelocity() const {
    return dynamics_ &&
           (dynamics_->velocity.x != 0.0f || dynamics_->velocity.y != 0.0f || dynamics_->velocity.z != 0.0f);
  }
  // The smoothed world velocity of a mover with bodies; zero without them.
  Maths::Vec3<float> effectiveVelocity() const;

  // The local matrix: scale, then rotation, then translation.
  Maths::Matrix4f matrix() const;
  // Copies of the stored world matrix as it stands (upToDate makes it current), marked rotated and
  // translated, and scaled when the mover is.
  void getWorldMatrix(Maths::Matrix4f& out) const;
  Maths::Matrix4f worldMatrix() const;
  void getWorldPosition(Maths::Vec3<float>& out) const;
  JFastMaths::MatrixHandle worldMatrixValue() const { return worldMatrix_; }
  // Recomputes the stale world matrices from the highest stale ancestor down to this mover.
  void upToDate();
  // Drops the cell the bodies were recorded in and queues the mover once.
  void forceUpdate();

  // The tree.
  const JtOIDRef<JtMover>& parent() const { return parent_; }
  const JtOIDRef<JtMover>& firstChild() const { return firstChild_; }
  const JtOIDRef<JtMover>& nextSibling() const { return nextSibling_; }
  // Moves the mover under another (null: out of the tree). With `recheckCell` the cell is recomputed when
  // it changes; with `markDead` the subtree is marked dead when it leaves a cell. 0, or kParentLoop (and
  // nothing changes) when the new parent is the mover itself or one of its descendants.
  unsigned int parent(const JtOIDRef<JtMover>& newParent, bool recheckCell, bool markDead);
  // Whether the mover is this one's parent, grandparent and so on.
  bool ancestor(const JtOIDRef<JtMover>& mover) const;

  // The cell: kept by cell roots, top-level movers and movers with bodies, asked of the parent by the others.
  JtOIDRef<JtCell> cell();
  unsigned int cell(const JtOIDRef<JtCell>& value);
  JtOIDRef<JtCell> cellAux();
  const JtOIDRef<JtCell>& storedCell() const { return cell_; }
  bool storesCell() const { return bodies_ || hasFlag(kCellRoot | kTopLevel); }
  // Recomputes the cells of the mover and its subtree.
  void updateCells();
  // How a mover below the top level finds its cell: along the ray from its parent's origin to its own.
  void cellUpdate();
  // A move from start to destination that passes through the portal instance takes the mover into the
  // neighbour's cell; a top-level mover is carried through the portal's transform and told to the world.
  void testPortalTransition(JtPortalInstance& instance, const Maths::Vec3<float>& destination,
                            const Maths::Vec3<float>& start);
  // Appends, pinned, every portal instance on this mover and, depth first, below it.
  void portals(Utils::Vector<JtProtector<JtPortalInstance>>& out);

  // The bodies carried.
  bool add(const JtOIDRef<JtBody>& body);
  bool remove(const JtOIDRef<JtBody>& body);
  unsigned int bodyCount() const { return bodies_ ? bodies_->bodies.count() : 0; }
  JtOIDRef<JtBody> body(unsigned int i) const;

  // The binding to three tracks of a playback, from the track offset on: position, orientation, scale.
  unsigned int setPlayback(const JtOIDRef<JtPlayback>& playback, unsigned int trackOffset);
  JtPlayback* playback() const;
  unsigned int playbackTrackOffset() const;
  // Takes the transform from the bound tracks.
  void updatePlayback();

  // Puts the subtree into the update list, in pre-order, each entry with its parent's matrix handle.
  void flatten(JtUpdateList* list);
  // Marks the subtree of the highest ancestor that is not moving dynamic (every frame) or moved (once), and
  // queues it when its cell is in scope. Marking moved needs the cell in scope; `force` marks again.
  void markDynamic(bool dynamic, bool force);
  // Clears `dynamic` where nothing keeps the mover moving, here and below.
  void testDynamic();
  // The per-frame update, while the cell drains its update list.
  void update(JFastMaths::MatrixHandle parentHandle, float elapsed, JtUpdateList* list, JtUpdateState& state);
  // Asks the processor to fetch the records and the world matrix the update reaches through the mover; the
  // bodies it reads are the entries that follow it in the list.
  void prefetchUpdate() const;

  // Takes a world matrix and binds the stored playback. Stored links that would make the walks over the tree
  // loop or leave it (to the mover itself, up its parent chain, a parent chain that comes back to it) are
  // refused with a log line: the mover lets go of its parent and children and is dead.
  void loaded() override;
  void saving() override {}
  // The mover leaves the scope: its bodies and its subtree are unplugged.
  void unplug() override;
  // A parent holds its first child, a child its next sibling and a cell its root: the mover lets go of its
  // parent and its cell, so that the movers of a detached volume go when nothing else holds them.
  void volumeDetached() override;
  // Deletes the mover, its bodies and its subtree from the world and the volume; the first failing result.
  unsigned int destroy() override;
  // Sets `startUp` on the mover and its subtree.
  void warpResetChildren();

  const JtMoverDynamics* dynamicsRecord() const { return dynamics_; }
  const JtMoverBodies* bodiesRecord() const { return bodies_; }
  const JtTransformPlayback* playbackBinding() const { return playback_; }
  const Maths::Vec3<float>& lastPosition() const { return lastPosition_; }

 private:
  class ChildWalk;

  bool hasFlag(uint16_t bits) const { return (flags_ & bits) != 0; }
  // The cell as cell() finds it, without counting a reference when the mover keeps it; `found` holds it
  // otherwise.
  const JtOIDRef<JtCell>& knownCell(JtOIDRef<JtCell>& found);
  const char* storedLinksFault() const;
  bool inParentChain(const JtOIDRef<JtMover>& mover) const;
  void refuseStoredLinks(const char* fault);
  void bindStoredPlayback();
  bool validParent() const;
  bool upToDateAux(JtMover* stale);
  void invalidateChildren();
  void updateTransform();
  void loadLocalMatrix() const;
  // A vector of this mover's frame in another's, and back.
  Maths::Vec3<float> expressIn(const JtOIDRef<JtMover>& relativeTo, const Maths::Vec3<float>& own);
  Maths::Vec3<float> expressHere(const JtOIDRef<JtMover>& relativeTo, const Maths::Vec3<float>& given);
  JtMoverDynamics* dynamics();
  void setLocalPosition(const Maths::Vec3<float>& value);
  void setLocalOrientation(const Maths::Quat4f& value);
  void pushToPlayback();
  void detachPlayback();
  JtOIDRef<JtCell> leaveParent(bool markDead);
  void unlinkFrom(JtMover& old);
  void joinParent(JtMover& next, const JtOIDRef<JtCell>& oldCell, bool recheckCell);
  JtOIDRef<JtCell> cellAlong(const JtOIDRef<JtCell>& start, Maths::Vec3<float> from,
                             const Maths::Vec3<float>& direction, float remaining);
  void emptyCellUpdateList();
  // The most bodies looked for among the entries after the mover's in its update list.
  static constexpr unsigned int kListedBodiesMost = 4;
  Maths::Vec3<float> bodiesCentre(const JtUpdateList* list);
  unsigned int listedBodies(const JtUpdateList* list, JtBody** out) const;
  Maths::Vec3<float> firstBodyCentre();
  void crossPortals(const JtOIDRef<JtCell>& known, const Maths::Vec3<float>& world, const JtUpdateList* list);
  void passMotion(const Maths::Vec3<float>& delta, float elapsed, JtUpdateState& state);
  void flattenAux(JFastMaths::MatrixHandle handle, JtUpdateList* list);
  void flattenBodies(JtUpdateList* list);
  static JtUpdateList* queueOf(const JtOIDRef<JtCell>& cellRef);
  unsigned int destroyBodies(unsigned int result);
  unsigned int destroyChildren(unsigned int result);
  unsigned int destroyAux();
  void releaseTransientChildren();
  void freeOwned();
  void freeRecords();

  uint16_t flags_;
  uint16_t worldMatrix_;
  JtMoverDynamics* dynamics_;
  JtMoverBodies* bodies_;
  JtOIDRef<JtCell> cell_;
  JtOIDRef<JtMover> parent_;
  JtOIDRef<JtMover> firstChild_;
  JtOIDRef<JtMover> nextSibling_;
  Maths::Vec3<float> position_;
  Maths::Quat4f orientation_;
  Maths::Vec3<float> scale_;
  JtTransformPlayback* playback_;
  Maths::Vec3<float> lastPosition_;
};
