// The basic values of the 3ds Max plug-in interface: class and super-class identifiers, times in ticks and
// their intervals, the super classes and classes the exporters test, and the library version word.
#pragma once

#include <stdint.h>

#include "maxsdk/export.h"
#include "maxsdk/win32.h"

typedef uint32_t SClass_ID;
typedef int TimeValue;

class Class_ID {
 public:
  Class_ID() : a_(0xFFFFFFFFu), b_(0xFFFFFFFFu) {}
  Class_ID(uint32_t a, uint32_t b) : a_(a), b_(b) {}
  uint32_t PartA() const { return a_; }
  uint32_t PartB() const { return b_; }
  bool operator==(const Class_ID& other) const { return a_ == other.a_ && b_ == other.b_; }
  bool operator!=(const Class_ID& other) const { return !(*this == other); }

 private:
  uint32_t a_;
  uint32_t b_;
};

// A range of times in ticks, both ends included.
class Interval {
 public:
  Interval() : start_(0), end_(0) {}
  Interval(TimeValue start, TimeValue end) : start_(start), end_(end) {}
  TimeValue Start() const { return start_; }
  TimeValue End() const { return end_; }
  void Set(TimeValue start, TimeValue end) {
    start_ = start;
    end_ = end;
  }

 private:
  TimeValue start_;
  TimeValue end_;
};

#define TIME_NegInfinity (-0x7FFFFFFF - 1)
#define TIME_PosInfinity 0x7FFFFFFF
#define FOREVER Interval(TIME_NegInfinity, TIME_PosInfinity)

// Super classes.
#define GEOMOBJECT_CLASS_ID 0x10u
#define CAMERA_CLASS_ID 0x20u
#define LIGHT_CLASS_ID 0x30u
#define SHAPE_CLASS_ID 0x40u
#define HELPER_CLASS_ID 0x50u
#define SCENE_EXPORT_CLASS_ID 0xA20u

// Classes.
#define TRIOBJ_CLASS_ID Class_ID(9, 0)
#define DUMMY_CLASS_ID Class_ID(0x876234, 0)
#define MULTI_CLASS_ID Class_ID(0x200, 0)
#define DMTL_CLASS_ID Class_ID(2, 0)

// The version word of a plug-in library: the host release in the high 16 bits, the interface number in bits
// 8 to 15 and the revision in the low byte.
#define MAX_LIBRARY_VERSION_WORD(release, api, revision) \
  ((static_cast<uint32_t>(release) << 16) | (static_cast<uint32_t>(api) << 8) | static_cast<uint32_t>(revision))


// The custom controls' initialisation that a plug-in's library entry calls; the host counts the calls
// (MaxHost::hostCalls).
MAXSDK_API void InitCustomControls(HINSTANCE instance);
// The frame rate of the scene being exported (30 when it gives none) and the ticks of one frame (160).
MAXSDK_API int GetFrameRate();
MAXSDK_API int GetTicksPerFrame();
