// The Direct3D 8 display driver drawing static lit models headless, against the same models drawn by plain
// OpenGL calls (buffer objects, a fixed-function light, the same render states) in the layer's own context and
// back buffer; and what the driver's state caches keep from the layer when many models share a few shaders.
//
// Both sides light every vertex: the driver through the layer, which lights on the processor by the platform's
// equations, and plain GL through its fixed-function light. With a still camera the layer may keep what it lit
// in the frame before; the moving-camera cases change the view every frame, so that both light everything
// again each frame. The two sides take turns in rounds on the same context, each turn timed on its own, so that
// a busy machine slows both alike; the ratio of their frame times is the figure to read.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "d3d8/testing.h"
#include "jdevices/driver_manager.h"
#include "jdisplaydx8/display_device.h"
#include "jdisplaydx8/model.h"
#include "jdisplaydx8/shader.h"
#include "jdraw/display_buffer.h"
#include "jdraw/display_driver.h"
#include "jdraw/display_texture.h"
#include "jdraw/event_queue.h"
#include "jdraw/simple_light.h"
#include "jdraw/simple_light_list.h"
#include "jdraw/simple_vertex_array.h"
#include "jimage/format.h"
#include "jimage/pixmap.h"
#include "jmaths/maths_manager.h"
#include "jsys/config.h"
#include "own_configuration.h"

namespace {

constexpr unsigned int kFormat = 0x141;  // position, normal, primary colour
constexpr float kDepth = 20.0f;
// The most primitives a primitive array holds: a larger model is drawn in pieces of one vertex array.
constexpr unsigned int kMostPrimitives = 65535;

struct Vertex {
  float x, y, z, nx, ny, nz;
  uint32_t color;
};

// A square of quads facing the camera, split into triangles.
struct Mesh {
  explicit Mesh(unsigned int quadsPerSide, float side) {
    const unsigned int row = quadsPerSide + 1;
    for (unsigned int j = 0; j < row; ++j) {
      for (unsigned int i = 0; i < row; ++i) {
        const float step = side / static_cast<float>(quadsPerSide);
        vertices.push_back({i * step, j * step, 0, 0, 0, -1, 0xFF000000u | ((i * 37 + j * 91) & 0xFF) << 8 | 0xC0});
      }
    }
    for (unsigned int j = 0; j < quadsPerSide; ++j) {
      for (unsigned int i = 0; i < quadsPerSide; ++i) {
        const auto corner = static_cast<unsigned short>(j * row + i);
        const auto up = static_cast<unsigned short>(corner + row);
        for (unsigned short index : {corner, up, static_cast<unsigned short>(corner + 1),
                                     static_cast<unsigned short>(corner + 1), up, static_cast<unsigned short>(up + 1)}) {
          indices.push_back(index);
        }
      }
    }
  }
  unsigned int triangles() const { return static_cast<unsigned int>(indices.size() / 3); }

  std::vector<Vertex> vertices;
  std::vector<unsigned short> indices;
};

const float kPerspective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 100 / 99.0f, 1, 0, 0, -100 / 99.0f, 0};
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A device of the "DX8" driver on a headless window of the given size, with a directional light, a few shaders
// of 1 x 1 textures and a grid of models filling the view.
class Scene {
 public:
  Scene(unsigned int modelsPerSide, unsigned int width, unsigned int height, unsigned int quadsPerSide,
        unsigned int shaderCount)
      : modelsPerSide_(modelsPerSide), width_(width), height_(height),
        mesh_(quadsPerSide, 40.0f / static_cast<float>(modelsPerSide)),
        maths_(JFastMaths::MathsManager::theMathsManager()) {
    auto* driver = static_cast<Draw::DisplayDriver*>(J::DriverManager::lookup("Display", "DX8"));
    if (!driver) return;
    device_.reset(static_cast<Draw::DX8DisplayDevice*>(driver->open(nullptr, events_.get())));
    if (!device_) return;
    device_->createBackBuffer(nullptr, "DX8 bench", width, height, 32, false, buffer_);
    device_->setBuffer(buffer_.get());
    if (!device_->direct3DDevice()) return;
    makeLights();
    makeShaders(shaderCount);
    makeModels();
    views_[0] = matrix(kIdentity);
    float moved[16];
    std::memcpy(moved, kIdentity, sizeof moved);
    moved[12] = 0.01f;
    views_[1] = matrix(moved);
    projection_ = matrix(kPerspective);
  }

  ~Scene() {
    models_.clear();
    shaders_.clear();
    textures_.clear();
    arrays_.clear();
    delete lights_;
    delete light_;
    buffer_ = nullptr;
    device_.reset();
    for (unsigned short handle : matrices_) maths_->freeMatrix(handle);
  }

  bool ready() const {
    return device_ && device_->direct3DDevice() && placements_.size() == modelsPerSide_ * modelsPerSide_;
  }
  unsigned int modelCount() const { return static_cast<unsigned int>(placements_.size()); }
  unsigned int trianglesPerModel() const { return mesh_.triangles(); }
  // The view of the given frame: a still camera keeps the first, a moving one takes turns.
  const float* viewMatrix(unsigned int frame) const { return maths_->matrixAt(views_[frame % 2]); }
  const Mesh& mesh() const { return mesh_; }
  Draw::DX8DisplayDevice& device() { return *device_; }
  D3D8Test::Recorder& recorder() { return *D3D8Test::recorderOf(device_->direct3DDevice()); }
  const float* modelMatrix(unsigned int index) const { return maths_->matrixAt(placements_[index]); }
  unsigned int width() const { return width_; }
  unsigned int height() const { return height_; }

  // One frame through the driver with the view of the frame; model i draws with shader shaderOf(i).
  template <class ShaderOf>
  void drawThroughDriver(ShaderOf shaderOf, unsigned int frame = 0) {
    buffer_->clear(Draw::kClearTarget | Draw::kClearDepth);
    device_->setMatrix(views_[frame % 2], Draw::kViewMatrix);
    device_->setMatrix(projection_, Draw::kProjectionMatrix);
    const std::size_t piecesPerModel = models_.size() / placements_.size();
    for (unsigned int i = 0; i < models_.size(); ++i) {
      if (i % piecesPerModel == 0) device_->setMatrix(placements_[i / piecesPerModel], Draw::kModelMatrix);
      models_[i]->render(shaders_[shaderOf(i)].get(), nullptr, lights_, 0);
    }
  }

 private:
  unsigned short matrix(const float (&values)[16]) {
    const unsigned short handle = maths_->allocMatrix();
    std::memcpy(maths_->matrixAt(handle), values, sizeof values);
    matrices_.push_back(handle);
    return handle;
  }

  void makeLights() {
    device_->createLight(Draw::kDirectionalLight, &light_);
    light_->setColor({0.9f, 0.8f, 0.7f});
    light_->setDirection({0.3f, -0.2f, 1});
    device_->createLightList(&lights_);
    lights_->add(light_);
    device_->setLightingOptions(Draw::kDiffuseFromVertex);
    device_->setAmbient(Maths::Color4b(0xFF202020u));
  }

  // Shaders of different textures and stage states: base with diffuse, then also specular, then alternating.
  void makeShaders(unsigned int count) {
    for (unsigned int s = 0; s < count; ++s) {
      Utils::Ref<Draw::DisplayTexture> texture;
      device_->createTexture(1, Image::Format::create(Image::Format::Bgra8888), Draw::kColorMap, texture);
      if (!texture) return;
      Image::Pixmap* pixels = texture->lockLevel(0);
      pixels->format()->setPixel(0, 0, Maths::Color4b(0xFFFFFFFFu - s * 0x00101010u), pixels);
      texture->unlockLevel(0);
      Draw::ShaderStage stage;
      stage.isDefault = false;
      stage.states = s % 2 ? 3 : 1;
      stage.texture = texture.get();
      stage.first = 1;
      stage.second = 0;
      shaders_.push_back(std::make_unique<Draw::DX8Shader>(device_.get()));
      shaders_.back()->setStage(0, stage);
      textures_.push_back(texture);
    }
  }

  // A model of more triangles than a primitive array holds is drawn in even pieces over its one vertex array.
  void makeModels() {
    const float side = 40.0f / static_cast<float>(modelsPerSide_);
    const unsigned int pieces = (mesh_.triangles() + kMostPrimitives - 1) / kMostPrimitives;
    const unsigned int perPiece = (mesh_.triangles() + pieces - 1) / pieces;
    for (unsigned int row = 0; row < modelsPerSide_; ++row) {
      for (unsigned int column = 0; column < modelsPerSide_; ++column) {
        Utils::Ref<Draw::SimpleVertexArray> array;
        device_->createVertexArray(kFormat, static_cast<unsigned int>(mesh_.vertices.size()), array);
        if (!array) return;
        std::memcpy(array->lock(Draw::SimpleVertexArray::kRewrite), mesh_.vertices.data(),
                    mesh_.vertices.size() * sizeof(Vertex));
        array->unlock();
        for (unsigned int first = 0; first < mesh_.triangles(); first += perPiece) {
          models_.push_back(std::make_unique<Draw::DX8Model>(array, mesh_.indices.data() + 3 * first,
                                                             Draw::kTriangles,
                                                             std::min(perPiece, mesh_.triangles() - first),
                                                             device_.get()));
          models_.back()->prepare();
        }
        arrays_.push_back(array);
        float placement[16];
        std::memcpy(placement, kIdentity, sizeof placement);
        placement[12] = -20 + column * side;
        placement[13] = -20 + row * side;
        placement[14] = kDepth;
        placements_.push_back(matrix(placement));
      }
    }
  }

  unsigned int modelsPerSide_, width_, height_;
  Mesh mesh_;
  JFastMaths::MathsManager* maths_;
  std::vector<unsigned short> matrices_;
  std::vector<unsigned short> placements_;
  unsigned short views_[2] = {}, projection_ = 0;
  Utils::Ref<Draw::EventQueue> events_{new Draw::EventQueue};
  std::unique_ptr<Draw::DX8DisplayDevice> device_;
  Utils::Ref<Draw::DisplayBuffer> buffer_;
  Draw::SimpleLight* light_ = nullptr;
  Draw::SimpleLightList* lights_ = nullptr;
  std::vector<Utils::Ref<Draw::DisplayTexture>> textures_;
  std::vector<std::unique_ptr<Draw::DX8Shader>> shaders_;
  std::vector<Utils::Ref<Draw::SimpleVertexArray>> arrays_;
  std::vector<std::unique_ptr<Draw::DX8Model>> models_;
};

// The same models as buffer objects, drawn with one fixed-function light and a 1 x 1 white texture into the
// framebuffer the layer left bound (its back buffer).
class PlainGL {
 public:
  explicit PlainGL(Scene& scene) : scene_(scene) {
    const Mesh& mesh = scene.mesh();
    // One buffer pair a model, as the driver has.
    buffers_.resize(scene.modelCount());
    for (Buffers& buffers : buffers_) {
      glGenBuffers(2, &buffers.vertices);
      glBindBuffer(GL_ARRAY_BUFFER, buffers.vertices);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)),
                   mesh.vertices.data(), GL_STATIC_DRAW);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indices);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(unsigned short)),
                   mesh.indices.data(), GL_STATIC_DRAW);
    }
    const uint32_t white = 0xFFFFFFFFu;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }

  ~PlainGL() {
    for (Buffers& buffers : buffers_) glDeleteBuffers(2, &buffers.vertices);
    glDeleteTextures(1, &texture_);
  }

  void draw(unsigned int frame = 0) {
    setUp();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // The light's direction is given in world space, as the driver's is.
    glLoadMatrixf(scene_.viewMatrix(frame));
    const float direction[4] = {-0.3f, 0.2f, -1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    const auto count = static_cast<GLsizei>(scene_.mesh().indices.size());
    for (unsigned int i = 0; i < buffers_.size(); ++i) {
      glLoadMatrixf(scene_.viewMatrix(frame));
      glMultMatrixf(scene_.modelMatrix(i));
      glBindBuffer(GL_ARRAY_BUFFER, buffers_[i].vertices);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[i].indices);
      glVertexPointer(3, GL_FLOAT, sizeof(Vertex), nullptr);
      glNormalPointer(GL_FLOAT, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, nx)));
      glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, color)));
      glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, nullptr);
    }
  }

 private:
  struct Buffers {
    GLuint vertices = 0, indices = 0;
  };

  // The states the driver draws with (a passing alpha test, a stencil test that zeroes, back faces culled),
  // set again every frame as a program of its own would.
  void setUp() {
    glUseProgram(0);
    glViewport(0, 0, static_cast<GLsizei>(scene_.width()), static_cast<GLsizei>(scene_.height()));
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_ALWAYS, 0);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xFFFFFFFFu);
    glStencilOp(GL_KEEP, GL_KEEP, GL_ZERO);
    glStencilMask(0xFF);
    glDisable(GL_FOG);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    // The pixels the driver draws: rows from the top, depth from 0 to 1 where GL's clip volume runs from -w to
    // w, and pixel centres on whole coordinates.
    const float toGL[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 2, 0, 1.0f / static_cast<float>(scene_.width()),
                            1.0f / static_cast<float>(scene_.height()), -1, 1};
    glLoadMatrixf(toGL);
    glMultMatrixf(kPerspective);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float color[4] = {0.9f, 0.8f, 0.7f, 1}, ambient[4] = {0.125f, 0.125f, 0.125f, 1};
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, color);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    for (GLenum unit = 1; unit < 4; ++unit) {
      glActiveTexture(GL_TEXTURE0 + unit);
      glDisable(GL_TEXTURE_2D);
    }
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_COLOR_SUM);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
    for (GLenum unit = 0; unit < 4; ++unit) {
      glClientActiveTexture(GL_TEXTURE0 + unit);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glClientActiveTexture(GL_TEXTURE0);
  }

  Scene& scene_;
  GLuint texture_ = 0;
  std::vector<Buffers> buffers_;
};

// The centre of the drawn frame differs from the black it was cleared to.
bool drewSomething(const Scene& scene) {
  unsigned char pixel[4] = {};
  glReadPixels(static_cast<GLint>(scene.width() / 2), static_cast<GLint>(scene.height() / 2), 1, 1, GL_RGBA,
               GL_UNSIGNED_BYTE, pixel);
  return pixel[0] || pixel[1] || pixel[2];
}

// Arguments: models per side of the grid, quads per side of a model (1: 2 triangles, 24: 1,152, 224: 100,352),
// viewport width and height, and whether the camera moves every frame.
Scene sceneOf(const benchmark::State& state, unsigned int shaderCount = 1) {
  return Scene(static_cast<unsigned int>(state.range(0)), static_cast<unsigned int>(state.range(2)),
               static_cast<unsigned int>(state.range(3)), static_cast<unsigned int>(state.range(1)), shaderCount);
}

// The plain side leaves every state the layer set as it found it, so that the two sides can take turns on one
// context: the attributes, the client arrays, the buffer bindings and the matrices are put back after a turn.
class PlainTurn {
 public:
  PlainTurn() {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer_);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer_);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
    for (GLenum mode : kMatrixModes) {
      glMatrixMode(mode);
      glPushMatrix();
    }
  }
  ~PlainTurn() {
    for (GLenum mode : kMatrixModes) {
      glMatrixMode(mode);
      glPopMatrix();
    }
    glUseProgram(static_cast<GLuint>(program_));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer_));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(elementBuffer_));
    glPopClientAttrib();
    glPopAttrib();
  }
  PlainTurn(const PlainTurn&) = delete;
  PlainTurn& operator=(const PlainTurn&) = delete;

 private:
  static constexpr GLenum kMatrixModes[3] = {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW};
  GLint arrayBuffer_ = 0, elementBuffer_ = 0, program_ = 0;
};

using Clock = std::chrono::steady_clock;

// Each iteration is a round: a few frames through the driver, then as many through plain GL, each side timed
// by the wall clock; the rounds spread both sides alike over whatever else the machine does meanwhile.
void BM_DriverAgainstPlainGL(benchmark::State& state) {
  constexpr unsigned int kFramesPerTurn = 4;
  Scene scene = sceneOf(state);
  if (!scene.ready()) return state.SkipWithError("the DX8 device does not open");
  const bool moving = state.range(4) != 0;
  const auto oneShader = [](unsigned int) { return 0u; };
  scene.drawThroughDriver(oneShader);
  glFinish();
  if (!drewSomething(scene)) return state.SkipWithError("the driver drew nothing");
  PlainGL plain(scene);
  bool plainDrew = false, driverDrew = false;
  {
    const PlainTurn turn;
    plain.draw();
    glFinish();
    plainDrew = drewSomething(scene);
  }
  if (!plainDrew) return state.SkipWithError("plain GL drew nothing");
  Clock::duration driverTime{}, plainTime{};
  unsigned int frame = 0;
  for (auto _ : state) {
    const unsigned int first = frame;
    const auto driverStart = Clock::now();
    for (unsigned int i = 0; i < kFramesPerTurn; ++i) {
      scene.drawThroughDriver(oneShader, moving ? ++frame : 0);
      glFinish();
    }
    driverTime += Clock::now() - driverStart;
    driverDrew = drewSomething(scene);
    const PlainTurn turn;
    frame = first;
    const auto plainStart = Clock::now();
    for (unsigned int i = 0; i < kFramesPerTurn; ++i) {
      plain.draw(moving ? ++frame : 0);
      glFinish();
    }
    plainTime += Clock::now() - plainStart;
    plainDrew = drewSomething(scene);
  }
  if (!driverDrew || !plainDrew) return state.SkipWithError("a side stopped drawing between the turns");
  const double frames = static_cast<double>(state.iterations()) * kFramesPerTurn;
  const double driverSeconds = std::chrono::duration<double>(driverTime).count();
  const double plainSeconds = std::chrono::duration<double>(plainTime).count();
  state.counters["driver_frame_us"] = 1e6 * driverSeconds / frames;
  state.counters["plain_frame_us"] = 1e6 * plainSeconds / frames;
  state.counters["driver_vs_plain"] = plainSeconds / driverSeconds;
  state.counters["triangles_per_frame"] = static_cast<double>(scene.modelCount()) * scene.trianglesPerModel();
}

void modelArguments(benchmark::internal::Benchmark* benchmark) {
  for (auto [models, quads] : {std::pair{12, 1}, std::pair{12, 24}, std::pair{1, 224}}) {
    for (auto [width, height] : {std::pair{64, 48}, std::pair{1024, 768}}) {
      for (int moving : {0, 1}) benchmark->Args({models, quads, width, height, moving});
    }
  }
  // The rasteriser works on threads of its own: rates count by the wall clock.
  benchmark->ArgNames({"side", "quads", "width", "height", "moving"})->Unit(benchmark::kMicrosecond)->UseRealTime();
}

BENCHMARK(BM_DriverAgainstPlainGL)->Apply(modelArguments);

// 144 small models over four shaders, drawn grouped by shader (0) or each model with the next shader (1): the
// state requests that reach the driver's caches per frame, the state calls that get through to the layer per
// frame, and the frame time.
void BM_StateCache(benchmark::State& state) {
  constexpr unsigned int kShaders = 4;
  Scene scene(12, 64, 48, 1, kShaders);
  if (!scene.ready()) return state.SkipWithError("the DX8 device does not open");
  const bool interleaved = state.range(0) != 0;
  const unsigned int perShader = scene.modelCount() / kShaders;
  const auto shaderOf = [&](unsigned int i) { return interleaved ? i % kShaders : i / perShader; };
  static const char* const kStateCalls[] = {"SetRenderState", "SetTextureStageState", "SetTexture",
                                            "SetPixelShader", "SetMaterial",          "SetLight",
                                            "LightEnable",    "SetStreamSource",      "SetIndices",
                                            "SetVertexShader"};
  scene.drawThroughDriver(shaderOf);
  glFinish();
  uint64_t requests = 0, layerCalls = 0;
  D3D8Test::startRecording();
  for (auto _ : state) {
    scene.recorder().clear();
    const uint64_t before = scene.device().stateRequestCount();
    scene.drawThroughDriver(shaderOf);
    glFinish();
    requests += scene.device().stateRequestCount() - before;
    for (const char* name : kStateCalls) layerCalls += scene.recorder().count(name);
  }
  D3D8Test::stopRecording();
  const auto frames = static_cast<double>(state.iterations());
  state.counters["requests/frame"] = static_cast<double>(requests) / frames;
  state.counters["layer/frame"] = static_cast<double>(layerCalls) / frames;
}

BENCHMARK(BM_StateCache)->Arg(0)->Arg(1)->ArgName("interleaved")->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Settings go to a file of the run's own: headless windows, driver libraries loaded by name.
  OwnConfiguration configuration;
  JIF_PutConfigNumber("JDevices.Win32.Headless", 1);
  JIF_PutConfigNumber("JDevices.LoadDriverLibraries", 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
