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
#include "jmaths/quat4f.h"
#include "jmaths/vec.h"
#include "jutils/vector.h"

class JtBody;
class JtCell;
class JtPlayback;
class JtPlaybackTrack;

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

  // A new stored top-level mover at the origin, unrotated and unscaled, with a world matrix of its own.
  JtMover();
  // The blank prototype: no record, empty references, no records, no matrix; flags and transform are the
  // stored data's, zero here.
  explicit JtMover(JtRegBlank* blank);
  // Memberwise, but the copy starts without the records a mover owns (dynamics, bodies, playback binding)
  // and without a world matrix: each belongs to one mover.
  JtMover(const JtMover& other);
  JtMover& operator=(const JtMover& other);
  ~JtMover() override;

  uint16_t flags() const { return flags_; }
  JFastMaths::MatrixHandle worldMatrixValue() const { return worldMatrix_; }
  const JtMoverDynamics* dynamicsRecord() const { return dynamics_; }
  const JtMoverBodies* bodiesRecord() const { return bodies_; }
  const JtTransformPlayback* playbackBinding() const { return playback_; }
  const JtOIDRef<JtCell>& storedCell() const { return cell_; }
  const JtOIDRef<JtMover>& parent() const { return parent_; }
  const JtOIDRef<JtMover>& firstChild() const { return firstChild_; }
  const JtOIDRef<JtMover>& nextSibling() const { return nextSibling_; }
  const Maths::Vec3<float>& position() const { return position_; }
  const Maths::Quat4f& orientation() const { return orientation_; }
  const Maths::Vec3<float>& scale() const { return scale_; }
  const Maths::Vec3<float>& lastPosition() const { return lastPosition_; }

 private:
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
