// A static model: a vertex array indexed by the primitives of one kind, editable in system memory and turned
// into a model of the display device at the next draw after a change. Once optimised only the device model
// is left: the model draws but its primitives can no longer be read or changed.
#pragma once

#include "jdraw/export.h"
#include "jmaths/box.h"
#include "jmaths/ray.h"
#include "jutils/object.h"

namespace Draw {

class Renderer;
class VertexArray;

class JDRAW_API Model : public Utils::Object {
 public:
  virtual Renderer* renderer() = 0;
  // The device model's count once optimised.
  virtual unsigned int primitiveCount() = 0;
  // 0, logged, once optimised.
  virtual unsigned int primitiveType() = 0;
  virtual bool indexed() = 0;
  // count primitives, new ones all index 0.
  virtual unsigned int resize(unsigned int count) = 0;
  // Only inside lock and unlock; null past the size.
  virtual unsigned short* primitive(unsigned int index) = 0;
  virtual unsigned int setPrimitive(unsigned int index, const unsigned short* indices) = 0;
  // Each form fits the kinds whose primitives have that many indices.
  virtual unsigned int add(unsigned short i0, unsigned short i1, unsigned short i2, unsigned short i3) = 0;
  virtual unsigned int add(unsigned short i0, unsigned short i1, unsigned short i2) = 0;
  virtual unsigned int add(unsigned short i0, unsigned short i1) = 0;
  virtual unsigned int add(unsigned short i0) = 0;
  // The nearest triangle facing the ray within distance; hitVertex, of the vertex format hitFormat, takes the
  // hit point and the components interpolated from the triangle's corners.
  virtual bool rayIntersect(const Maths::Rayf& ray, unsigned int& index, float& distance, unsigned int hitFormat,
                            void* hitVertex) = 0;
  // The index storage from the first leading index; unlock makes the device model be rebuilt.
  virtual unsigned short* lock(unsigned int mode, unsigned int ignored) = 0;
  virtual void unlock() = 0;
  virtual void optimize() = 0;
  // No reference is added; null once optimised.
  virtual VertexArray* vertexArray() = 0;
  virtual void setBounds(const Maths::Box3f& bounds) = 0;
  virtual void invalidateBounds() = 0;
  virtual Maths::Box3f bounds() = 0;
  virtual void setCastsShadows(bool casts) = 0;
  virtual bool castsShadows() = 0;
  virtual void setReceivesShadows(bool receives) = 0;
  virtual bool receivesShadows() = 0;
};

}  // namespace Draw
