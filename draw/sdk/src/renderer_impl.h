// The one renderer of jdraw: the warehouse of what it made, the display device it owns and the pipeline of
// that device, the window buffer and the current buffer, the matrix stacks with the matrices composed from
// them, and the lighting, fog and material override state it sends again after a device reset.
#pragma once

#include <memory>

#include "buffer_impl.h"
#include "jdraw/display_device.h"
#include "jdraw/renderer.h"
#include "jdraw/tandl_pipeline.h"
#include "jmaths/maths_manager.h"
#include "matrix_stack.h"
#include "warehouse.h"

namespace Draw {

class InputDriver;
class ShadowMapRenderer;
class WorldToWindow;

class RendererImpl final : public Warehouse, public Renderer {
 public:
  static constexpr unsigned int kPaletteSize = 256;
  static constexpr unsigned int kOverrideCount = 17;

  explicit RendererImpl(JFastMaths::MathsManager* maths);
  // Closes first when close was not called; deletes the assets before the device that made their parts.
  ~RendererImpl() override;
  RendererImpl(const RendererImpl&) = delete;
  RendererImpl& operator=(const RendererImpl&) = delete;

  // The construction steps after the allocation; false when the renderer cannot work.
  bool open(WindowInfo* window, const char* windowName, const char* driverName, unsigned int width,
            unsigned int height, unsigned int depth, bool fullScreen);

  void close() override;
  Buffer* windowBuffer() override;
  Buffer* createTextureBuffer(unsigned int width, unsigned int height, unsigned int unused,
                              Texture** texture) override;
  VertexArray* createVertexArray(unsigned int format, unsigned int count) override;
  Model* createModel(VertexArray* vertices, unsigned int type, unsigned int count) override;
  Model* createUModel(void* first, void* second) override;
  DynamicModel* createDynamicModel(void* description) override;
  DynamicModel* createDynamicModel(unsigned int type, unsigned int format) override;
  Shader* createShaderWithTexture(Texture* texture) override;
  Shader* createShader() override;
  Texture* createTexture(unsigned int levels, Image::Format* format, TexturePurpose purpose) override;
  Material* createMaterial() override;
  Light* createLight(LightType type) override;
  LightList* createLightList() override;
  Utils::Ref<InputDevice> openInputDevice(const char* driverName, void* value) override;
  void attachInput(const char* driverName, void* value, void* secondValue) override;
  void setBuffer(Buffer* buffer) override;
  Buffer* buffer() override;
  void setMaterialOverride(unsigned int index, float value) override;
  void clearMaterialOverrides() override;
  void setCoordinateSystem(unsigned int system) override;
  unsigned int coordinateSystem() override;
  unsigned int pushMatrixHandle(MatrixType type, unsigned short handle) override;
  unsigned int pushMatrix(MatrixType type, const Maths::Matrix4f& matrix) override;
  unsigned int pushMatrixCopy(MatrixType type) override;
  void setMatrixHandle(MatrixType type, unsigned short handle) override;
  void setMatrix(MatrixType type, const Maths::Matrix4f& matrix) override;
  void multMatrixHandle(MatrixType type, unsigned short handle) override;
  void multMatrix(MatrixType type, const Maths::Matrix4f& matrix) override;
  void getMatrix(MatrixType type, Maths::Matrix4f& out) override;
  unsigned int popMatrix(MatrixType type) override;
  void setRenderOption(unsigned int option) override;
  unsigned int renderOption() override;
  void setPaletteMatrix(unsigned char index, unsigned short handle) override;
  unsigned short paletteMatrix(unsigned char index) override;
  Maths::Vec3<float> cameraPosition() override;
  void setPerspective(const Maths::Box2<float>& window, float near, float far) override;
  void setOrthographic(const Maths::Box2<float>& window, float near, float far) override;
  void getViewMatrix(Maths::Matrix4f& out) override;
  void getWindowMatrix(Maths::Matrix4f& out) override;
  void getModelToWindowMatrix(Maths::Matrix4f& out) override;
  void setAmbient(const Maths::Vec3<float>& color) override;
  Maths::Vec3<float> ambient() override;
  void setLightingOptions(unsigned int options) override;
  unsigned int lightingOptions() override;
  void setFogColor(const Maths::Color4b& color) override;
  void setFogStart(float distance) override;
  void setFogEnd(float distance) override;
  Maths::Color4b fogColor() override;
  float fogStart() override;
  float fogEnd() override;
  unsigned int queryDevice(unsigned int query) override;
  int deviceLimit() override;
  void enable(unsigned int feature) override;
  void disable(unsigned int feature) override;
  unsigned int openWithWindow(WindowClient* client, void* value) override;
  void project(const Maths::Vec3<float>& point, Maths::Vec4<float>& out, unsigned int& outcode) override;
  void unproject(const Maths::Vec4<float>& window, Maths::Vec3<float>& out) override;
  bool clipPolygon(VertexArray* source, unsigned int count, const unsigned short* corners,
                   VertexArray** out) override;
  int classifyBox(const Maths::Box3f& box) override;
  unsigned int drawModel(Model* model, Shader* shader, Material* material, LightList* lights, void* user) override;
  unsigned int drawDynamicModel(DynamicModel* model, Shader* shader, Material* material, LightList* lights,
                                void* user) override;
  void swap() override;
  void clear(unsigned int flags) override;
  void flush() override;
  unsigned int primitiveCount() override;
  void resetPrimitiveCount() override;
  unsigned int modelCount() override;
  void resetModelCount() override;
  unsigned int matrixUpdateCount() override;
  void resetMatrixUpdateCount() override;
  unsigned int frameCount() override;
  void resetFrameCount() override;
  bool getEvent(Event& out, bool wait) override;

  DisplayDevice* device() const { return device_; }
  BufferImpl* current() const { return current_; }
  // The composed view matrix: the inverse of the view stack's top.
  JFastMaths::MatrixHandle viewHandle() const { return view_; }
  bool clipping() const { return clipping_; }
  // Null when the device makes no shadow buffer.
  ShadowMapRenderer* shadowMapRenderer() const { return shadows_.get(); }
  // The world-to-window snapshot of the current matrix generation, made when the generation changed.
  WorldToWindow* snapshot();
  int textureLockCount() const { return textureLocks_; }
  void textureLocked() { ++textureLocks_; }
  void textureUnlocked() { --textureLocks_; }
  TandLPipeline* pipeline() const { return pipeline_; }
  JFastMaths::MathsManager* maths() const { return maths_; }
  unsigned int maxLights() const { return maxLights_; }
  // The perspective projection of the near-plane window, as setPerspective builds it.
  Maths::Matrix4f perspective(const Maths::Box2<float>& window, float near, float far) const;
  // The state the device forgets at a reset, sent again in a fixed order.
  void restoreState();
  // The top entry of a buffer changed: when it is current its boxes go to the pipeline again.
  void bufferChanged(BufferImpl* buffer, bool withViewport);
  // Sends the model and texture matrices that changed since the last draw.
  void sendDirtyMatrices();

 private:
  bool openDisplay(WindowInfo* window, const char* driverName);
  InputDriver* openInputDriver(const char* driverName);
  OSWindow* osWindow() const;
  // The pipeline while the renderer is open: after close the setters only store their values.
  TandLPipeline* livePipeline() const { return closed_ ? nullptr : pipeline_; }
  MatrixStack& stack(MatrixType type) { return stacks_[type]; }
  unsigned int afterStackChange(MatrixType type, bool done, unsigned int failure);
  void sendBoxes(bool withViewport);
  // Recomposes what depends on the stack of the type; nothing without a current buffer.
  void recompose(MatrixType type);
  void composeWorldToWindow();
  // Leaves model-to-window as the maths manager's current matrix.
  void composeModelToWindow();
  void setProjection(const Maths::Matrix4f& projection);
  // The projection with z mirrored under coordinate system 1.
  Maths::Matrix4f mirrored(const Maths::Matrix4f& projection) const;
  void allocateComposedHandles();
  // The material of a draw: a copy with the overridden components replaced while overrides are set.
  Utils::Ref<Material> overridden(Material* material);

  Utils::Ref<EventQueue> events_;
  DisplayDevice* device_;
  TandLPipeline* pipeline_;
  BufferImpl* windowBuffer_;
  BufferImpl* current_;
  unsigned int coordinateSystem_;
  MatrixStack stacks_[4];
  unsigned int renderOption_;
  unsigned short palette_[kPaletteSize];
  unsigned int generation_;
  JFastMaths::MatrixHandle view_;
  JFastMaths::MatrixHandle projection_;
  JFastMaths::MatrixHandle worldToWindow_;
  JFastMaths::MatrixHandle modelToWindow_;
  bool modelDirty_;
  bool textureDirty_;
  int snapshotGeneration_;
  Utils::Ref<WorldToWindow> snapshot_;
  JFastMaths::MathsManager* maths_;
  unsigned int overrideMask_;
  float overrideValues_[kOverrideCount];
  bool clipping_;
  unsigned int primitives_;
  unsigned int models_;
  unsigned int matrixUpdates_;
  unsigned int frames_;
  Maths::Vec3<float> ambient_;
  unsigned int lightingOptions_;
  Maths::Color4b fogColor_;
  float fogStart_;
  float fogEnd_;
  unsigned int maxLights_;
  int textureLocks_;
  std::unique_ptr<ShadowMapRenderer> shadows_;
  bool closed_;
};

}  // namespace Draw
