// The host's animation controllers as a plug-in sees them: what drives a node's transform (the
// position-rotation-scale controller and its position, rotation and scale sub-controllers, the IK chain and IK
// controllers), the key-control interface that gives a key controller's keys, and the time ranges of
// animation. Sub-controllers hold their values in the host's frame, relative to the node's parent.
#pragma once

#include <vector>

#include "maxsdk/export.h"
#include "maxsdk/matrix3.h"
#include "maxsdk/max_types.h"

class INode;

// Interface ids of GetInterface.
#define I_KEYCONTROL 0x1060
#define I_IKCONTROL 0x1002
#define I_IKCHAINCONTROL 0x1003

// Flags of the time-range queries.
#define TIMERANGE_SELONLY 0x01
#define TIMERANGE_ALL 0x02
#define TIMERANGE_CHILDNODES 0x04
#define TIMERANGE_CHILDANIMS 0x08

// The range of nothing animated.
#define NEVER Interval(TIME_NegInfinity, TIME_NegInfinity)

// Classes of controllers.
#define PRS_CONTROL_CLASS_ID Class_ID(0x2005, 0)
#define LININTERP_POSITION_CLASS_ID Class_ID(0x2002, 0)
#define LININTERP_ROTATION_CLASS_ID Class_ID(0x2003, 0)
#define LININTERP_SCALE_CLASS_ID Class_ID(0x2004, 0)
#define HYBRIDINTERP_POSITION_CLASS_ID Class_ID(0x2008, 0)
#define HYBRIDINTERP_ROTATION_CLASS_ID Class_ID(0x2009, 0)
#define HYBRIDINTERP_SCALE_CLASS_ID Class_ID(0x2010, 0)
#define TCBINTERP_POSITION_CLASS_ID Class_ID(0x442312, 0)
#define TCBINTERP_ROTATION_CLASS_ID Class_ID(0x442313, 0)
#define TCBINTERP_SCALE_CLASS_ID Class_ID(0x442315, 0)
#define EXPR_POS_CONTROL_CLASS_ID Class_ID(0x118f7e02, 0xffee238a)
#define IKCHAINCONTROL_CLASS_ID Class_ID(0x78724378, 0x8a4fd9)
#define IKCONTROL_CLASS_ID Class_ID(0xe6f5815, 0x717f99a4)

// A key record: every key type begins with the key's time.
class IKey {
 public:
  TimeValue time = 0;
  DWORD flags = 0;
};

class ILinPoint3Key : public IKey {
 public:
  Point3 val;
};
class IBezPoint3Key : public IKey {
 public:
  Point3 intan, outtan, val;
};
class ITCBPoint3Key : public IKey {
 public:
  float tens = 0, cont = 0, bias = 0, easeIn = 0, easeOut = 0;
  Point3 val;
};
class ILinRotKey : public IKey {
 public:
  Quat val;
};
class IBezQuatKey : public IKey {
 public:
  Quat val;
};
class ITCBRotKey : public IKey {
 public:
  float tens = 0, cont = 0, bias = 0, easeIn = 0, easeOut = 0;
  Quat val;
};
class ILinScaleKey : public IKey {
 public:
  Point3 val;
};
class IBezScaleKey : public IKey {
 public:
  Point3 intan, outtan, val;
};
class ITCBScaleKey : public IKey {
 public:
  float tens = 0, cont = 0, bias = 0, easeIn = 0, easeOut = 0;
  Point3 val;
};

// The keys of a key controller; `GetKey` fills the record type of the controller's class.
class MAXSDK_API IKeyControl {
 public:
  virtual ~IKeyControl();
  virtual int GetNumKeys() = 0;
  virtual void GetKey(int i, IKey* key) = 0;
};

class MAXSDK_API Control {
 public:
  virtual ~Control();
  virtual Class_ID ClassID() = 0;
  // The interface of that id, or null.
  virtual void* GetInterface(DWORD /*id*/) { return nullptr; }
  // The span of the controller's keys; NEVER without keys.
  virtual Interval GetTimeRange(DWORD /*flags*/) { return NEVER; }
  // The sub-controllers of a transform controller.
  virtual Control* GetPositionController() { return nullptr; }
  virtual Control* GetRotationController() { return nullptr; }
  virtual Control* GetScaleController() { return nullptr; }
  // A transform controller: the node's transform relative to its parent at the time.
  virtual Matrix3 localTransform(TimeValue /*time*/) { return Matrix3(); }
};

// The chain-control interface of an IK chain controller.
class MAXSDK_API IIKChainControl {
 public:
  virtual ~IIKChainControl();
  virtual BOOL Valid() = 0;
};

// The IK-control interface of a node that IK chains move: the nodes of the chains that drive it, for a joint
// type (1, then 0, as the exporters ask).
class MAXSDK_API IIKControl {
 public:
  virtual ~IIKControl();
  virtual std::vector<INode*> IKChains(int jointType) = 0;
};
