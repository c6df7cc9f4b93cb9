// The host's controllers of the stand-in: key controllers of one channel (linear, Bezier, TCB, or a controller
// of another class such as an expression, which still lists its keys), the position-rotation-scale transform
// controller over three of them, and the IK chain and IK controllers. Every key controller interpolates its
// keys linearly (rotations spherically) and holds its first and last values outside them; without keys it
// gives its rest value. Scene files give linear controllers; tests make the others in code.
#pragma once

#include <memory>
#include <vector>

#include "jmaths/quat4f.h"
#include "jmaths/vec.h"
#include "maxsdk/control.h"
#include "maxsdk/export.h"
#include "maxsdk/material.h"

namespace MaxHost {

enum class KeyKind { Linear, Bezier, Tcb, Expression };
enum class Channel { Position, Rotation, Scale };

// Rotation values are usual quaternions (x, y, z, w) turning the host's row vectors' axes as column vectors
// would be turned; GetKey gives them in the host's own quaternion convention.
class MAXSDK_API KeyController : public Control, public IKeyControl {
 public:
  struct Key {
    TimeValue time;
    Maths::Vec4<float> value;
  };

  KeyController(Channel channel, KeyKind kind, const Maths::Vec4<float>& rest);

  Class_ID ClassID() override;
  void* GetInterface(DWORD id) override;
  Interval GetTimeRange(DWORD flags) override;
  int GetNumKeys() override { return static_cast<int>(keys_.size()); }
  void GetKey(int i, IKey* key) override;

  // Keys are added in increasing time; a key at the time of the last one replaces it.
  void addKey(TimeValue time, const Maths::Vec4<float>& value);
  Maths::Vec4<float> valueAt(TimeValue time) const;
  Channel channel() const { return channel_; }

 private:
  Channel channel_;
  KeyKind kind_;
  Maths::Vec4<float> rest_;
  std::vector<Key> keys_;
};

// The position-rotation-scale controller: the node's transform relative to its parent is the scale, then the
// rotation, then the translation of its sub-controllers at the time.
class MAXSDK_API TransformController : public Control {
 public:
  TransformController(std::unique_ptr<KeyController> position, std::unique_ptr<KeyController> rotation,
                      std::unique_ptr<KeyController> scale);
  // Linear sub-controllers without keys, resting at the transform's parts.
  static std::unique_ptr<TransformController> resting(const Maths::Vec3<float>& position,
                                                      const Maths::Quat4f& rotation, const Maths::Vec3<float>& scale);

  Class_ID ClassID() override { return PRS_CONTROL_CLASS_ID; }
  Interval GetTimeRange(DWORD flags) override;
  Control* GetPositionController() override { return position_.get(); }
  Control* GetRotationController() override { return rotation_.get(); }
  Control* GetScaleController() override { return scale_.get(); }
  Matrix3 localTransform(TimeValue time) override;

  KeyController& position() { return *position_; }
  KeyController& rotation() { return *rotation_; }
  KeyController& scale() { return *scale_; }

 private:
  std::unique_ptr<KeyController> position_, rotation_, scale_;
};

// The controller of an IK chain's node: the node moves by its own keys, which the chain's range comes from.
class MAXSDK_API IKChainController : public Control, public IIKChainControl {
 public:
  IKChainController(std::unique_ptr<TransformController> motion, bool valid = true);

  Class_ID ClassID() override { return IKCHAINCONTROL_CLASS_ID; }
  void* GetInterface(DWORD id) override;
  Interval GetTimeRange(DWORD flags) override { return motion_->GetTimeRange(flags); }
  Matrix3 localTransform(TimeValue time) override { return motion_->localTransform(time); }
  BOOL Valid() override { return valid_ ? TRUE : FALSE; }

 private:
  std::unique_ptr<TransformController> motion_;
  bool valid_;
};

// The controller of a node that IK chains move. The stand-in solves no IK: the node keeps its own motion.
class MAXSDK_API IKController : public Control, public IIKControl {
 public:
  // The chains the node answers for joint type 1 and for joint type 0.
  IKController(std::unique_ptr<TransformController> motion, std::vector<INode*> chainsOfType1,
               std::vector<INode*> chainsOfType0);

  Class_ID ClassID() override { return IKCONTROL_CLASS_ID; }
  void* GetInterface(DWORD id) override;
  Interval GetTimeRange(DWORD flags) override { return motion_->GetTimeRange(flags); }
  Matrix3 localTransform(TimeValue time) override { return motion_->localTransform(time); }
  std::vector<INode*> IKChains(int jointType) override { return jointType == 1 ? type1_ : type0_; }

 private:
  std::unique_ptr<TransformController> motion_;
  std::vector<INode*> type1_, type0_;
};

// A map's coordinate generator whose keys scale the coordinates, turn them by an angle (radians, about the
// map's normal) and move them by an offset, interpolated linearly between the keys; animated with keys.
class MAXSDK_API KeyedUVGen : public UVGen {
 public:
  struct Key {
    TimeValue time;
    float offset[2];
    float scale[2];
    float angle;
  };

  void addKey(const Key& key) { keys_.push_back(key); }
  void Update(TimeValue time, Interval& valid) override;
  void GetUVTransform(Matrix3& transform) override { transform = current_; }
  Interval GetTimeRange(DWORD flags) override;
  BOOL IsAnimated() override { return keys_.empty() ? FALSE : TRUE; }

 private:
  std::vector<Key> keys_;
  Matrix3 current_;
};

// The span of both ranges: each end that is finite in either.
MAXSDK_API Interval uniteRanges(const Interval& a, const Interval& b);
MAXSDK_API bool isFiniteTime(TimeValue time);

}  // namespace MaxHost
