// A model that is refilled every frame: the caller streams vertices of its format into the display device's
// dynamic model, draws it and clears it. Of kind 8 it draws camera-facing particles, whose vertices have the
// format 2313 (position, two blend weights, the second colour and two texture sets).
#pragma once

#include "jdraw/export.h"
#include "jmaths/box.h"
#include "jutils/object.h"

namespace Draw {

class Renderer;

class JDRAW_API DynamicModel : public Utils::Object {
 public:
  static constexpr unsigned int kParticleFormat = 2313;

  virtual Renderer* renderer() = 0;
  // Always 0: the device keeps the count.
  virtual unsigned int primitiveCount() = 0;
  virtual unsigned int primitiveType() = 0;
  virtual bool indexed() = 0;
  virtual unsigned int format() = 0;
  // The indexed mode is not provided: these do nothing or give null.
  virtual void resizeIndices(unsigned int count) = 0;
  virtual unsigned short* indices(unsigned int index) = 0;
  virtual void setIndices(unsigned int index, const unsigned short* indices) = 0;
  // Appends count vertices of the format; the primitives held so far.
  virtual unsigned int add(const void* vertices, unsigned int count) = 0;
  virtual void clear() = 0;
  virtual void reserveIndices(unsigned int count) = 0;
  virtual unsigned short* lockIndices(unsigned int index) = 0;
  virtual void unlockIndices() = 0;
  virtual void setBounds(const Maths::Box3f& bounds) = 0;
  // The box keeps its value.
  virtual void invalidateBounds() = 0;
  virtual Maths::Box3f bounds() = 0;
};

}  // namespace Draw
