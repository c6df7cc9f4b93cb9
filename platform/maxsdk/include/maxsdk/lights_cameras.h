// Cameras and lights of the host's scene: their objects, which look down their local -Z with +Y up, and the
// states that their evaluation at a time gives.
#pragma once

#include "maxsdk/export.h"
#include "maxsdk/matrix3.h"
#include "maxsdk/object.h"

#define OMNI_LIGHT_CLASS_ID Class_ID(0x1011, 0)
#define SPOT_LIGHT_CLASS_ID Class_ID(0x1012, 0)
#define DIR_LIGHT_CLASS_ID Class_ID(0x1013, 0)
#define FREE_CAMERA_CLASS_ID Class_ID(0x1001, 0)

// Light types of LightState.
#define OMNI_LGT 0
#define SPOT_LGT 1
#define DIRECT_LGT 2
#define AMBIENT_LGT 3

struct LightState {
  int type = OMNI_LGT;
  Point3 color = Point3(1, 1, 1);
  float intens = 1.0f;
  // The spot's cones, full angles in degrees.
  float hotsize = 0.0f;
  float fallsize = 0.0f;
  BOOL useAtten = FALSE;
  float attenStart = 0.0f;
  float attenEnd = 0.0f;
  // The near attenuation's end.
  float nearAttenEnd = 0.0f;
};

struct CameraState {
  // The full horizontal angle, radians.
  float fov = 0.0f;
  float nearRange = 0.0f;
  float farRange = 0.0f;
  BOOL isOrtho = FALSE;
  // Whether nearRange and farRange are the clip planes.
  BOOL manualClip = FALSE;
};

class MAXSDK_API LightObject : public Object {
 public:
  LightObject(Class_ID classId, const LightState& state) : classId_(classId), state_(state) {}
  SClass_ID SuperClassID() override { return LIGHT_CLASS_ID; }
  Class_ID ClassID() override { return classId_; }
  // REF_SUCCEED (1) with the state at the time; the state is the same at every time here.
  virtual int EvalLightState(TimeValue time, Interval& valid, LightState* state);

 private:
  Class_ID classId_;
  LightState state_;
};

class MAXSDK_API CameraObject : public Object {
 public:
  explicit CameraObject(const CameraState& state) : state_(state) {}
  SClass_ID SuperClassID() override { return CAMERA_CLASS_ID; }
  Class_ID ClassID() override { return FREE_CAMERA_CLASS_ID; }
  virtual int EvalCameraState(TimeValue time, Interval& valid, CameraState* state);

 private:
  CameraState state_;
};
