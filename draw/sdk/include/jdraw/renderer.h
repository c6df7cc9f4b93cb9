// The drawing interface of jdraw: one renderer draws into one window through a display driver that it finds
// by name. It keeps the transformation state (four matrix stacks of stored matrices, the projection, the
// coordinate system, the skinning palette), the lighting and fog state and the material overrides, answers
// projection and visibility questions, presents frames and hands out the input events of its window.
#pragma once

#include "jdraw/driver_types.h"
#include "jdraw/event_queue.h"
#include "jdraw/export.h"
#include "jdraw/input_driver.h"
#include "jimage/format.h"
#include "jmaths/box.h"
#include "jmaths/color.h"
#include "jmaths/matrix4f.h"
#include "jmaths/vec.h"
#include "jutils/object.h"

namespace Draw {

class Buffer;
class DynamicModel;
class Light;
class LightList;
class Material;
class Model;
class Shader;
class Texture;
class VertexArray;

// An outside object that opens itself on the renderer's window (openWithWindow).
class WindowClient {
 public:
  virtual ~WindowClient() = default;
  virtual unsigned int open(void* value, OSWindow* window) = 0;
};

class JDRAW_API Renderer : public Utils::Object {
 public:
  using MatrixType = Draw::MatrixType;

  static constexpr unsigned int kStackOverflow = 0x80040303u;
  static constexpr unsigned int kStackUnderflow = 0x80040304u;

  // A renderer over the display driver of the name (null: $JDRAW_DISPLAY_DRIVER, else "DX8") whose window
  // buffer is current, cleared and presented twice; null, with an error in "render", when the driver is not
  // found, does not open or memory runs out. The window description goes unread to the driver.
  static Renderer* create(WindowInfo* window, const char* windowName, const char* driverName, unsigned int width,
                          unsigned int height, unsigned int depth, bool fullScreen);

  // Releases the window buffer and the device's resources; only the destructor may follow.
  virtual void close() = 0;
  virtual Buffer* windowBuffer() = 0;
  // The factories give a new object without a reference taken, or null when the device makes none.
  // A render-to-texture target of 24-bit colour; its texture goes to `texture` (the buffer keeps it).
  virtual Buffer* createTextureBuffer(unsigned int width, unsigned int height, unsigned int unused,
                                      Texture** texture) = 0;
  // count vertices of the format with their default values; above 65535 vertices the array is empty (the
  // error raised).
  virtual VertexArray* createVertexArray(unsigned int format, unsigned int count) = 0;
  // count primitives of the type (points to quadrilateral strips) over the vertex array, every index 0. Null
  // for another type or no array, with 0x80040301 raised.
  virtual Model* createModel(VertexArray* vertices, unsigned int type, unsigned int count) = 0;
  // Not provided: null, with a debug message.
  virtual Model* createUModel(void* first, void* second) = 0;
  virtual DynamicModel* createDynamicModel(void* description) = 0;
  // A model refilled every frame; of type 8 (particles) only with the format 2313.
  virtual DynamicModel* createDynamicModel(unsigned int type, unsigned int format) = 0;
  // A shader whose stage 0 is a stage of the texture.
  virtual Shader* createShaderWithTexture(Texture* texture) = 0;
  virtual Shader* createShader() = 0;
  virtual Texture* createTexture(unsigned int levels, Image::Format* format, TexturePurpose purpose) = 0;
  // Emissive black, the other colours white, power 15.
  virtual Material* createMaterial() = 0;
  // Colour (1, 1, 1) and attenuation (1, 0, 0); point and spot lights at the origin with range 10000; spot
  // lights along (0, 0, 1) with cones 0 and 1.
  virtual Light* createLight(LightType type) = 0;
  virtual LightList* createLightList() = 0;
  // An input device of the input driver of the name (null: $JDRAW_INPUT_DRIVER, else "Win32") on the window,
  // or none when the driver does not open or the device is not open.
  virtual Utils::Ref<InputDevice> openInputDevice(const char* driverName, void* value) = 0;
  // Lets the input driver post the window's input; nothing when it does not open.
  virtual void attachInput(const char* driverName, void* value, void* secondValue) = 0;
  virtual void setBuffer(Buffer* buffer) = 0;
  virtual Buffer* buffer() = 0;

  // Index 0 to 16: the emissive, ambient, diffuse and specular colours' red, green, blue and alpha, then the
  // specular power, replaced in every material drawn while its bit is set.
  virtual void setMaterialOverride(unsigned int index, float value) = 0;
  virtual void clearMaterialOverrides() = 0;
  // 1 mirrors z in the projections built afterwards and makes the device cull clockwise faces.
  virtual void setCoordinateSystem(unsigned int system) = 0;
  virtual unsigned int coordinateSystem() = 0;

  // The stack operations: a full stack (16 entries) and an empty one (1 entry) are refused with their codes.
  // Pushing a handle or setting it makes the top refer to that stored matrix, which a multiply then writes.
  virtual unsigned int pushMatrixHandle(MatrixType type, unsigned short handle) = 0;
  virtual unsigned int pushMatrix(MatrixType type, const Maths::Matrix4f& matrix) = 0;
  virtual unsigned int pushMatrixCopy(MatrixType type) = 0;
  virtual void setMatrixHandle(MatrixType type, unsigned short handle) = 0;
  virtual void setMatrix(MatrixType type, const Maths::Matrix4f& matrix) = 0;
  // Top = the matrix times top.
  virtual void multMatrixHandle(MatrixType type, unsigned short handle) = 0;
  virtual void multMatrix(MatrixType type, const Maths::Matrix4f& matrix) = 0;
  virtual void getMatrix(MatrixType type, Maths::Matrix4f& out) = 0;
  virtual unsigned int popMatrix(MatrixType type) = 0;

  // At most 256: the palette entries that a deferred draw captures.
  virtual void setRenderOption(unsigned int option) = 0;
  virtual unsigned int renderOption() = 0;
  virtual void setPaletteMatrix(unsigned char index, unsigned short handle) = 0;
  virtual unsigned short paletteMatrix(unsigned char index) = 0;

  // The camera's world position: the translation of the view stack's top.
  virtual Maths::Vec3<float> cameraPosition() = 0;
  // The projection stack's top becomes a projection of the near-plane window.
  virtual void setPerspective(const Maths::Box2<float>& window, float near, float far) = 0;
  virtual void setOrthographic(const Maths::Box2<float>& window, float near, float far) = 0;
  // The inverse of the camera matrix as last composed.
  virtual void getViewMatrix(Maths::Matrix4f& out) = 0;
  // The current buffer's aspect correction times its mapping of -1 to 1 onto its viewport's pixels.
  virtual void getWindowMatrix(Maths::Matrix4f& out) = 0;
  virtual void getModelToWindowMatrix(Maths::Matrix4f& out) = 0;

  virtual void setAmbient(const Maths::Vec3<float>& color) = 0;
  virtual Maths::Vec3<float> ambient() = 0;
  // LightingOption bits.
  virtual void setLightingOptions(unsigned int options) = 0;
  virtual unsigned int lightingOptions() = 0;
  virtual void setFogColor(const Maths::Color4b& color) = 0;
  virtual void setFogStart(float distance) = 0;
  virtual void setFogEnd(float distance) = 0;
  virtual Maths::Color4b fogColor() = 0;
  virtual float fogStart() = 0;
  virtual float fogEnd() = 0;
  virtual unsigned int queryDevice(unsigned int query) = 0;
  virtual int deviceLimit() = 0;
  // DeviceFeature bits; kClipping also switches the culling of models against the clip box.
  virtual void enable(unsigned int feature) = 0;
  virtual void disable(unsigned int feature) = 0;
  // Opens the client on the window's OS window and gives its result.
  virtual unsigned int openWithWindow(WindowClient* client, void* value) = 0;

  // The point in homogeneous window coordinates (not divided) and its outcode against the clip box and the
  // depth range: 0x1 left, 0x2 right, 0x4 above, 0x8 below, 0x10 before the near plane, 0x20 beyond the far.
  virtual void project(const Maths::Vec3<float>& point, Maths::Vec4<float>& out, unsigned int& outcode) = 0;
  virtual void unproject(const Maths::Vec4<float>& window, Maths::Vec3<float>& out) = 0;
  // The polygon of the source vertices at the corner indices (at most 32), in window space and clipped to the
  // clip box and the depth range, as a new array of positions (x / w, y / w, z / w) in `out`; false when
  // nothing is left.
  virtual bool clipPolygon(VertexArray* source, unsigned int count, const unsigned short* corners,
                           VertexArray** out) = 0;
  // 0 outside, 1 crossing, 2 inside the clip box and depth range.
  virtual int classifyBox(const Maths::Box3f& box) = 0;
  // Draws the model now, or at the flush when the shader's bits 0, 2 and 31 are set (far to near); nothing
  // for a model without primitives or outside the clip box. Lights that cast shadows also give the shadow
  // pass a record of the draw. The user value goes unread to the model.
  virtual unsigned int drawModel(Model* model, Shader* shader, Material* material, LightList* lights,
                                 void* user) = 0;
  // As drawModel without culling or counting; 0.
  virtual unsigned int drawDynamicModel(DynamicModel* model, Shader* shader, Material* material, LightList* lights,
                                        void* user) = 0;

  // Presents the current buffer; after a device reset all the state goes to the device again.
  virtual void swap() = 0;
  // ClearFlag bits.
  virtual void clear(unsigned int flags) = 0;
  // Draws the shadow pass and the current buffer's deferred draws, then puts back the view, the clipping,
  // the ambient colour and the model and texture matrices as they were.
  virtual void flush() = 0;

  virtual unsigned int primitiveCount() = 0;
  virtual void resetPrimitiveCount() = 0;
  virtual unsigned int modelCount() = 0;
  virtual void resetModelCount() = 0;
  virtual unsigned int matrixUpdateCount() = 0;
  virtual void resetMatrixUpdateCount() = 0;
  virtual unsigned int frameCount() = 0;
  virtual void resetFrameCount() = 0;
  // The next event of the window, waiting for one with `wait`; false, leaving the event alone, while no
  // device took the window's event queue.
  virtual bool getEvent(Event& out, bool wait) = 0;
};

}  // namespace Draw
