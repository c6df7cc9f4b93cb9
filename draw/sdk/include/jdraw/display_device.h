// A display device: what the renderer draws with. It makes the render targets, textures, shaders, vertex and
// primitive arrays and models, gives the transform-and-lighting pipeline to drive, and presents the frames.
// Plain object: its creator deletes it.
#pragma once

#include "jdraw/driver_types.h"
#include "jimage/format.h"
#include "jutils/object.h"

namespace Draw {

class DisplayBuffer;
class DisplayTexture;
class SimpleDynamicModel;
class SimpleModel;
class SimplePrimitiveArray;
class SimpleShader;
class SimpleVertexArray;
class TandLPipeline;

class DisplayDevice {
 public:
  virtual ~DisplayDevice() = default;

  // True while the device is usable.
  virtual bool isOpen() = 0;
  // Drops the event queue and releases every pooled resource and the device memory of every texture.
  virtual void close() = 0;
  // The pipeline to drive; it lives as long as the device.
  virtual TandLPipeline* pipeline() = 0;
  // Presents the current render target and forgets the cached render states. True when the device had to
  // be reset: the caller sends all its state again and refills the models whose validate fails.
  virtual bool present() = 0;
  // Called before deferred draws.
  virtual void flush() = 0;
  // Sets or clears a DeviceFeature bit; 0.
  virtual unsigned int enable(unsigned int feature) = 0;
  virtual unsigned int disable(unsigned int feature) = 0;

  // The window's render target, also stored into `out`.
  virtual DisplayBuffer* createBackBuffer(WindowInfo* window, const char* name, unsigned int width,
                                          unsigned int height, unsigned int depth, bool fullScreen,
                                          Utils::Ref<DisplayBuffer>& out) = 0;
  // An off-screen render target that is also a texture.
  virtual DisplayBuffer* createTextureBuffer(unsigned int width, unsigned int height, Image::Format* format,
                                             Utils::Ref<DisplayBuffer>& out) = 0;
  // A shadow-map render target, or null (stored into `out` as well) when the device cannot sample depth.
  virtual DisplayBuffer* createShadowBuffer(unsigned int width, unsigned int height,
                                            Utils::Ref<DisplayBuffer>& out) = 0;
  // A square mipmapped texture of `levels` levels at first (level n is 2^n pixels square).
  virtual DisplayTexture* createTexture(unsigned int levels, Image::Format* format, TexturePurpose purpose,
                                        Utils::Ref<DisplayTexture>& out) = 0;
  // An empty shader, owned by the caller.
  virtual SimpleShader* createShader(SimpleShader** out) = 0;
  // A vertex array of the format bits and count; it replaces the reference's old value (empty on failure).
  virtual void createVertexArray(unsigned int format, unsigned int count, Utils::Ref<SimpleVertexArray>& out) = 0;
  // A primitive (index) array for the software pipeline, owned by the caller. A device without one leaves
  // `out` unchanged.
  virtual void createPrimitiveArray(unsigned int type, unsigned int count, SimplePrimitiveArray** out) = 0;
  // A static model over the vertex array with its own copy of the indices (read during the call only).
  virtual SimpleModel* createModel(Utils::Ref<SimpleVertexArray> vertices, const unsigned short* indices,
                                   unsigned int type, unsigned int count, SimpleModel** out) = 0;
  // A model refilled every frame; kParticles gives camera-facing particles.
  virtual SimpleDynamicModel* createDynamicModel(unsigned int type, unsigned int format,
                                                 SimpleDynamicModel** out) = 0;
  // Draws primitives that are already transformed and lit; only the software pipeline calls it, and a
  // device with a pipeline of its own leaves it as it is here.
  virtual void drawPrimitives(SimplePrimitiveArray* /*primitives*/, SimpleVertexArray* /*vertices*/,
                              SimpleShader* /*shader*/, unsigned int /*first*/, unsigned int /*count*/,
                              unsigned int /*lowestVertex*/, unsigned int /*highestVertex*/) {}
  // Makes the buffer the render target.
  virtual void setBuffer(DisplayBuffer* buffer) = 0;
  // Binds (null: unbinds) the shadow map of later draws; the handle names the stored matrix that maps camera
  // space into the shadow map's light clip space. A result code.
  virtual unsigned int setShadowBuffer(DisplayBuffer* shadow, unsigned int ignored, unsigned short matrix) = 0;
  // A non-zero flag culls clockwise faces, 0 counter-clockwise ones.
  virtual void setCoordinateSystem(unsigned int flag) = 0;
  // The meaning of queries and of the limit is the driver's.
  virtual unsigned int queryDevice(unsigned int query) = 0;
  virtual int deviceLimit() = 0;

 protected:
  DisplayDevice() = default;
  DisplayDevice(const DisplayDevice&) = delete;
  DisplayDevice& operator=(const DisplayDevice&) = delete;
};

}  // namespace Draw
