// The recording display device, which is its own transform-and-lighting pipeline: makes the recording
// resources, records every call (matrices as read from the maths manager at the call) and answers as the
// script says.
#pragma once

#include "jdraw/display_device.h"
#include "jdraw/event_queue.h"
#include "jdraw/tandl_pipeline.h"
#include "recorder_impl.h"

namespace DisplayRecorder {

// Two bases mean two subobjects, so a DisplayDevice pointer and a TandLPipeline pointer to one
// device can hold different addresses. Convert between them through the class with ordinary or
// static casts, and never by way of void*, which would keep the address of the wrong base. The
// same care shows in the other recording classes, which cast this to their interface before they
// hand it to RecordedName.
class RecordingDevice : public Draw::DisplayDevice, public Draw::TandLPipeline {
 public:
  // RecordingDisplayDriver::open passes its events argument here unchanged, without a null check
  // of its own.
  explicit RecordingDevice(Draw::EventQueue* events);
  ~RecordingDevice() override;

  // Display device.
  bool isOpen() override;
  void close() override;
  Draw::TandLPipeline* pipeline() override;
  bool present() override;
  void flush() override;
  unsigned int enable(unsigned int feature) override;
  unsigned int disable(unsigned int feature) override;
  // The buffer and texture calls give their result through a Ref as well as the return value,
  // whereas shaders, models, primitive arrays, lights, light lists and materials go out through a
  // plain pointer slot. Keep each signature as the interface has it, since override makes any
  // drift a compile error.
  Draw::DisplayBuffer* createBackBuffer(Draw::WindowInfo* window, const char* name, unsigned int width,
                                        unsigned int height, unsigned int depth, bool fullScreen,
                                        Utils::Ref<Draw::DisplayBuffer>& out) override;
  Draw::DisplayBuffer* createTextureBuffer(unsigned int width, unsigned int height, Image::Format* format,
                                           Utils::Ref<Draw::DisplayBuffer>& out) override;
  Draw::DisplayBuffer* createShadowBuffer(unsigned int width, unsigned int height,
                                          Utils::Ref<Draw::DisplayBuffer>& out) override;
  Draw::DisplayTexture* createTexture(unsigned int levels, Image::Format* format, Draw::TexturePurpose purpose,
                                      Utils::Ref<Draw::DisplayTexture>& out) override;
  Draw::SimpleShader* createShader(Draw::SimpleShader** out) override;
  void createVertexArray(unsigned int format, unsigned int count,
                         Utils::Ref<Draw::SimpleVertexArray>& out) override;
  void createPrimitiveArray(unsigned int type, unsigned int count, Draw::SimplePrimitiveArray** out) override;
  // RecordingModel is built from the same four values. There count means primitives, not indices:
  // two separate triangles make it read six entries from indices.
  Draw::SimpleModel* createModel(Utils::Ref<Draw::SimpleVertexArray> vertices, const unsigned short* indices,
                                 unsigned int type, unsigned int count, Draw::SimpleModel** out) override;
  // Type comes before format, as in the constructor of RecordingDynamicModel. Both are unsigned
  // int, so swapping them would compile without a warning.
  Draw::SimpleDynamicModel* createDynamicModel(unsigned int type, unsigned int format,
                                               Draw::SimpleDynamicModel** out) override;
  void drawPrimitives(Draw::SimplePrimitiveArray* primitives, Draw::SimpleVertexArray* vertices,
                      Draw::SimpleShader* shader, unsigned int first, unsigned int count, unsigned int lowestVertex,
                      unsigned int highestVertex) override;
  void setBuffer(Draw::DisplayBuffer* buffer) override;
  unsigned int setShadowBuffer(Draw::DisplayBuffer* shadow, unsigned int ignored, unsigned short matrix) override;
  void setCoordinateSystem(unsigned int flag) override;
  unsigned int queryDevice(unsigned int query) override;
  int deviceLimit() override;

  // Pipeline.
  void setMatrix(unsigned short handle, Draw::MatrixType type) override;
  // The index is an unsigned char, so it can only reach palette entries 0 to 255; a larger value
  // wraps before the call sees it.
  void setPaletteMatrix(unsigned char index, unsigned short handle) override;
  void setViewport(const Maths::Box2<float>& viewport) override;
  void setClip(const Maths::Box2<float>& clip) override;
  void createLight(Draw::LightType type, Draw::SimpleLight** out) override;
  void createLightList(Draw::SimpleLightList** out) override;
  void createMaterial(Draw::SimpleMaterial** out) override;
  void setAmbient(const Maths::Color4b& color) override;
  void setLightingOptions(unsigned int options) override;
  void setFogColor(const Maths::Color4b& color) override;
  void setFogStart(float distance) override;
  void setFogEnd(float distance) override;
  unsigned int maxLights() const override;
  void textureTransform(bool enabled) override;
  void drawUntransformedPrimitives(Draw::SimplePrimitiveArray* primitives, Draw::SimpleVertexArray* vertices,
                                   Draw::SimpleShader* shader, Draw::SimpleMaterial* material,
                                   Draw::SimpleLightList* lights, unsigned int firstVertex,
                                   unsigned int lastVertex) override;

 private:
  // "[m00 m01 ... m33]" of the stored matrix, read now.
  static std::string matrixText(unsigned short handle);
  // Takes the operation name along with the box, as RecordingLight::recordVector does with a
  // vector, so calls with a box argument can share one text format.
  void recordBox(const char* operation, const Maths::Box2<float>& box) const;

  // Held by Ref and not as the bare pointer that the constructor takes, so the queue stays
  // referenced for as long as the device exists.
  Utils::Ref<Draw::EventQueue> events_;
  // Declared last, so it is built after events_ and destroyed before it.
  RecordedName recorded_;
};

}  // namespace DisplayRecorder
