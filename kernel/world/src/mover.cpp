#include "jkworld/mover.h"

#include "stream_values.h"

namespace {

const JtKnowableDescription<JtMover> kMoverKnowable("LJtStorable<JtMover>;");

const Maths::Vec3<float> kZero(0.0f, 0.0f, 0.0f);

unsigned int putDynamics(DStream& stream, const JtMoverDynamics* dynamics) {
  stream.put(static_cast<unsigned char>(dynamics ? 1 : 0));
  if (!dynamics) return 0;
  JtWorldStream::put(stream, dynamics->velocity);
  JtWorldStream::put(stream, dynamics->rotationAxis);
  return stream.put(dynamics->rotation);
}

unsigned int getDynamics(DStream& stream, JtMoverDynamics*& dynamics) {
  unsigned char present = 0;
  unsigned int result = stream.get(present);
  if (result != 0 || present == 0) return result;
  JtMoverDynamics read;
  result = JtWorldStream::get(stream, read.velocity);
  if (result == 0) result = JtWorldStream::get(stream, read.rotationAxis);
  if (result == 0) result = stream.get(read.rotation);
  if (result == 0) dynamics = new JtMoverDynamics(read);
  return result;
}

unsigned int putBodies(DStream& stream, const JtMoverBodies* bodies) {
  const unsigned int count = bodies ? bodies->bodies.count() : 0;
  unsigned int result = stream.put(count);
  for (unsigned int i = 0; result == 0 && i < count; ++i) result = stream.put(bodies->bodies[i]);
  return result;
}

// Each body takes a reference of at least a tag byte; a count the stream cannot hold is refused first.
unsigned int getBodies(DStream& stream, JtMoverBodies*& bodies) {
  unsigned int count = 0;
  unsigned int result = stream.get(count);
  if (result == 0) result = stream.checkCount(count, 1);
  if (result != 0 || count == 0) return result;
  bodies = new JtMoverBodies;
  for (unsigned int i = 0; result == 0 && i < count; ++i) {
    JtOIDRef<JtBody> body;
    result = stream.get(body);
    if (result == 0) bodies->bodies.add(body);
  }
  return result;
}

unsigned int putPlayback(DStream& stream, const JtTransformPlayback* playback) {
  stream.put(static_cast<unsigned char>(playback ? 1 : 0));
  if (!playback) return 0;
  stream.put(playback->playback);
  return stream.put(playback->trackOffset);
}

unsigned int getPlayback(DStream& stream, JtTransformPlayback*& playback) {
  unsigned char present = 0;
  unsigned int result = stream.get(present);
  if (result != 0 || present == 0) return result;
  JtOIDRef<JtPlayback> reference;
  unsigned int offset = 0;
  result = stream.get(reference);
  if (result == 0) result = stream.get(offset);
  if (result != 0) return result;
  playback = new JtTransformPlayback;
  playback->playback = reference;
  playback->trackOffset = offset;
  return 0;
}

}  // namespace

JT_WORLD_REGISTER_PACKED(JtMover)

JtMover::JtMover()
    : flags_(kNeedsMatrixUpdate | kStartUp | kTopLevel),
      worldMatrix_(JFastMaths::MathsManager::theMathsManager()->allocMatrix()),
      dynamics_(nullptr),
      bodies_(nullptr),
      position_(kZero),
      orientation_(0.0f, 0.0f, 0.0f, 1.0f),
      scale_(1.0f, 1.0f, 1.0f),
      playback_(nullptr),
      lastPosition_(kZero) {}

JtMover::JtMover(JtRegBlank* blank)
    : JtKnowable<JtMover>(blank),
      flags_(0),
      worldMatrix_(kNoMatrix),
      dynamics_(nullptr),
      bodies_(nullptr),
      position_(kZero),
      orientation_(0.0f, 0.0f, 0.0f, 0.0f),
      scale_(kZero),
      playback_(nullptr),
      lastPosition_(kZero) {}

JtMover::JtMover(const JtMover& other)
    : JtKnowable<JtMover>(other),
      flags_(other.flags_),
      worldMatrix_(kNoMatrix),
      dynamics_(nullptr),
      bodies_(nullptr),
      cell_(other.cell_),
      parent_(other.parent_),
      firstChild_(other.firstChild_),
      nextSibling_(other.nextSibling_),
      position_(other.position_),
      orientation_(other.orientation_),
      scale_(other.scale_),
      playback_(nullptr),
      lastPosition_(other.lastPosition_) {}

JtMover& JtMover::operator=(const JtMover& other) {
  if (this == &other) return *this;
  JtKnowable<JtMover>::operator=(other);
  freeOwned();
  flags_ = other.flags_;
  cell_ = other.cell_;
  parent_ = other.parent_;
  firstChild_ = other.firstChild_;
  nextSibling_ = other.nextSibling_;
  position_ = other.position_;
  orientation_ = other.orientation_;
  scale_ = other.scale_;
  lastPosition_ = other.lastPosition_;
  return *this;
}

JtMover::~JtMover() { freeOwned(); }

void JtMover::freeOwned() {
  if (worldMatrix_ != kNoMatrix) JFastMaths::MathsManager::theMathsManager()->freeMatrix(worldMatrix_);
  worldMatrix_ = kNoMatrix;
  freeRecords();
}

void JtMover::freeRecords() {
  delete dynamics_;
  dynamics_ = nullptr;
  delete bodies_;
  bodies_ = nullptr;
  delete playback_;
  playback_ = nullptr;
}

unsigned int JtMover::pack(DStream& stream) const {
  stream.put(flags_);
  putDynamics(stream, dynamics_);
  putBodies(stream, bodies_);
  stream.put(cell_);
  stream.put(parent_);
  stream.put(firstChild_);
  stream.put(nextSibling_);
  JtWorldStream::put(stream, position_);
  JtWorldStream::put(stream, orientation_);
  JtWorldStream::put(stream, scale_);
  return putPlayback(stream, playback_);
}

unsigned int JtMover::unpack(DStream& stream) {
  freeRecords();
  unsigned int result = stream.get(flags_);
  if (result == 0) result = getDynamics(stream, dynamics_);
  if (result == 0) result = getBodies(stream, bodies_);
  if (result == 0) result = stream.get(cell_);
  if (result == 0) result = stream.get(parent_);
  if (result == 0) result = stream.get(firstChild_);
  if (result == 0) result = stream.get(nextSibling_);
  if (result == 0) result = JtWorldStream::get(stream, position_);
  if (result == 0) result = JtWorldStream::get(stream, orientation_);
  if (result == 0) result = JtWorldStream::get(stream, scale_);
  if (result == 0) result = getPlayback(stream, playback_);
  return result;
}
