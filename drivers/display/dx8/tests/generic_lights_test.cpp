// The software pipeline reads a light as the device does: the same directional or spot light, set up through
// both with the same calls, lights the device's points (read back as pixels) as the software pipeline's
// view-space record of it predicts, cone edges at half the cone angles included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "dx8_fixture.h"
#include "jdisplaydx8/light.h"
#include "jmaths/maths_manager.h"
#include "jtandl/generic_pipeline.h"
#include "jtandl/tl_light.h"

namespace DX8Testing {
namespace {

// Only the per-draw preparation is used: the workspace's view-space copy of the light.
class PreparingPipeline final : public Draw::GenericPipeline {
 public:
  using GenericPipeline::GenericPipeline;
  // The tests call only setMatrix and update on this pipeline and draw nothing through it, so the
  // override has no work to do.
  void processVertices(Draw::SimpleVertexArray*, Draw::SimpleVertexArray*, Draw::ClipVertex*, unsigned int,
                       unsigned int, unsigned int, unsigned int&, unsigned int&) override {}
};

// Six packed floats, 24 bytes, in the order the vertex format below demands: position first, then
// normal. The size doubles as the stream stride, so a new field has to go into both.
struct LitPoint {
  float x, y, z, nx, ny, nz;
};
constexpr DWORD kLitPointFormat = D3DFVF_XYZ | D3DFVF_NORMAL;

using Vec3 = Maths::Vec3<float>;

// Divides by the length without a check: a zero vector would give NaNs. The vectors passed here
// all have a length.
Vec3 normalised(const Vec3& v) {
  const float length = std::sqrt(dot(v, v));
  return {v.x / length, v.y / length, v.z / length};
}

// The inner and outer values are whole cone angles in radians. The directional case has no cone
// and leaves both at 0.
struct LightCase {
  const char* name;
  Draw::LightType type;
  float inner, outer;
  // The view turns about y by this angle; the light's direction is given in view space.
  float viewTurn;
  Vec3 viewDirection;
};

// Holds one vertex buffer, replaced for each light case, and the matrix handles allocated on the
// way, all given back in TearDown.
class GenericLightsTest : public DX8Test {
 protected:
  void SetUp() override {
    DX8Test::SetUp();
    ASSERT_NE(openWithBuffer(), nullptr);
    // A borrowed pointer: no reference is taken, so it is good only as long as the base class's
    // device.
    d3d_ = device_->direct3DDevice();
  }

  // The vertex buffer and the matrices go first, because the base TearDown deletes the device they
  // were used with.
  void TearDown() override {
    if (vertices_) vertices_->Release();
    JFastMaths::MathsManager* maths = JFastMaths::MathsManager::theMathsManager();
    for (unsigned short handle : matrices_) maths->freeMatrix(handle);
    DX8Test::TearDown();
  }

  // Copies the 16 floats into a slot of the maths manager and notes the handle, so a caller may
  // pass the result straight to setMatrix and never frees it.
  unsigned short matrix(const float (&elements)[16]) {
    JFastMaths::MathsManager* maths = JFastMaths::MathsManager::theMathsManager();
    const unsigned short handle = maths->allocMatrix();
    std::memcpy(maths->matrixAt(handle), elements, sizeof elements);
    matrices_.push_back(handle);
    return handle;
  }

  void useVertices(const std::vector<LitPoint>& points) {
    if (vertices_) vertices_->Release();
    // Cleared before the creation: if that fails, the assertion leaves this method and TearDown
    // must not release the old buffer a second time.
    vertices_ = nullptr;
    const UINT bytes = static_cast<UINT>(points.size() * sizeof(LitPoint));
    ASSERT_EQ(d3d_->CreateVertexBuffer(bytes, 0, kLitPointFormat, D3DPOOL_MANAGED, &vertices_), S_OK);
    BYTE* memory = nullptr;
    vertices_->Lock(0, 0, &memory, 0);
    std::memcpy(memory, points.data(), bytes);
    vertices_->Unlock();
    d3d_->SetStreamSource(0, vertices_, sizeof(LitPoint));
    d3d_->SetVertexShader(kLitPointFormat);
  }

  IDirect3DDevice8* d3d_ = nullptr;
  IDirect3DVertexBuffer8* vertices_ = nullptr;
  std::vector<unsigned short> matrices_;
};

TEST_F(GenericLightsTest, TheSoftwarePipelinesViewSpaceLightPredictsTheDevicesPixels) {
  const LightCase cases[] = {
      {"a narrow spot light", Draw::kSpotLight, 0.4f, 0.8f, 0.5f, {0, 0, 1}},
      {"a wide spot light, tilted", Draw::kSpotLight, 1.0f, 1.6f, -0.7f, normalised({0.2f, 0, 1})},
      {"the renderer's default cones", Draw::kSpotLight, 0.0f, 1.0f, 0.3f, {0, 0, 1}},
      {"a directional light", Draw::kDirectionalLight, 0, 0, 0.6f, normalised({0.3f, 0.2f, 1})},
  };
  // With projection and model both identity, view space is clip space with w = 1: a point's view x
  // and y fix its pixel directly, whatever the view's turn.
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  device_->setMatrix(matrix(identity), Draw::kProjectionMatrix);
  device_->setMatrix(matrix(identity), Draw::kModelMatrix);
  device_->setViewport(Maths::Box2<float>(0, 0, kWidth, kHeight));
  Draw::SimpleMaterial* madeMaterial = nullptr;
  device_->createMaterial(&madeMaterial);
  std::unique_ptr<Draw::SimpleMaterial> material(madeMaterial);
  // Only the diffuse term is left, and it is white, so a pixel is the light's colour times the
  // facing cosine times the cone factor.
  material->setAmbient({0, 0, 0, 1});
  material->setDiffuse({1, 1, 1, 1});
  material->setEmissive({0, 0, 0, 1});
  material->setSpecular({0, 0, 0, 1});
  material->setPower(0);

  for (const LightCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Row vectors: a view-space vector is the world one times the view, a world one the view-space one times
    // its transpose.
    const float cs = std::cos(c.viewTurn), sn = std::sin(c.viewTurn);
    const float view[16] = {cs, 0, -sn, 0, 0, 1, 0, 0, sn, 0, cs, 0, 0, 0, 0, 1};
    // For a turn of 0.5, the view's forward (0, 0, 1) becomes the world vector (-0.479, 0, 0.878).
    // Multiplied by the view matrix, that comes back to (0, 0, 1).
    auto toWorld = [&](const Vec3& v) { return Vec3{cs * v.x - sn * v.z, v.y, sn * v.x + cs * v.z}; };
    const unsigned short viewHandle = matrix(view);
    device_->setMatrix(viewHandle, Draw::kViewMatrix);

    // The light sits at the eye; the points lie along the middle row at view depth 1/2, facing the eye, one
    // on the centre of every other pixel (the platform's pixel centres are at whole window coordinates).
    const float color[3] = {0.9f, 0.7f, 0.5f};
    // Both lights get their values from this one function, so a mismatch in the pixels can't come
    // from different input. Direction and position are in world space.
    auto setUp = [&](Draw::SimpleLight* light) {
      light->setColor({color[0], color[1], color[2]});
      light->setDirection(toWorld(c.viewDirection));
      light->setPosition({0, 0, 0});
      light->setRange(100);
      light->setAttenuation({1, 0, 0});
      light->setInnerAngle(c.inner);
      light->setOuterAngle(c.outer);
    };
    Draw::SimpleLight* madeLight = nullptr;
    device_->createLight(c.type, &madeLight);
    std::unique_ptr<Draw::SimpleLight> deviceLight(madeLight);
    setUp(deviceLight.get());
    Draw::SimpleLightList* madeList = nullptr;
    device_->createLightList(&madeList);
    // Declared after the light it refers to, so it is destroyed before it at the end of each case.
    std::unique_ptr<Draw::SimpleLightList> deviceList(madeList);
    deviceList->add(deviceLight.get());

    Draw::GenericWorkspace workspace;
    PreparingPipeline generic(device_, &workspace);
    Draw::TLLightImpl softwareLight(c.type);
    setUp(&softwareLight);
    Draw::TLLightListImpl softwareList;
    softwareList.add(&softwareLight);
    // The view has to be set before update, which computes the light's view-space record from it.
    generic.setMatrix(viewHandle, Draw::kViewMatrix);
    generic.update(nullptr, &softwareList);
    ASSERT_EQ(workspace.lights.size(), 1u);
    const Draw::LightRecord& record = workspace.lights[0];

    std::vector<LitPoint> points;
    std::vector<unsigned int> columns;
    const unsigned int row = kHeight / 2;
    // Row 24 of 48 gives y = 0. Likewise column 32 of 64 gives x = 0 and column 62 gives 0.9375,
    // so 16 points run from the view's axis towards the right edge.
    const float y = 1 - 2.0f * row / kHeight;
    const Vec3 normal = toWorld({0, 0, -1});
    for (unsigned int column = kWidth / 2; column < kWidth; column += 2) {
      const float x = 2.0f * column / kWidth - 1;
      const Vec3 world = toWorld({x, y, 0.5f});
      points.push_back({world.x, world.y, world.z, normal.x, normal.y, normal.z});
      columns.push_back(column);
    }
    useVertices(points);
    device_->setAmbient(Maths::Color4b(0u, 0u, 0u));
    device_->setLightingOptions(0);
    device_->setShaderStageStates(1, 0);
    device_->setStates(material.get(), deviceList.get());
    buffer_->setClearColor(0xFF000000);
    buffer_->clear(Draw::kClearTarget | Draw::kClearDepth);
    ASSERT_EQ(d3d_->DrawPrimitive(D3DPT_POINTLIST, 0, static_cast<UINT>(points.size())), S_OK);
    device_->present();
    const std::vector<unsigned char> frame = readFront();
    ASSERT_EQ(frame.size(), kWidth * kHeight * 4u);

    for (unsigned int column : columns) {
      // The same point as was drawn, but before its turn into world space, so that it can be
      // compared with the view-space record.
      const Vec3 p{2.0f * column / kWidth - 1, y, 0.5f};
      float reach = 1;
      Vec3 toLight = normalised({-record.viewDirection.x, -record.viewDirection.y, -record.viewDirection.z});
      if (c.type == Draw::kSpotLight) {
        toLight = normalised({record.viewPosition.x - p.x, record.viewPosition.y - p.y, record.viewPosition.z - p.z});
        // The cosine of the angle between the light's axis and the line from the light to the
        // point.
        const float rho = -dot(normalised(record.viewDirection), toLight);
        // For the narrow light the edges are cos 0.2 = 0.980 and cos 0.4 = 0.921. Column 32 has
        // rho 1 and full light; column 36 has 0.970, about 0.83 of the way up the ramp; column 40
        // has 0.894 and is dark. Equal edges never reach the division.
        reach = rho > record.cosInner    ? 1
                : rho <= record.cosOuter ? 0
                                         : (rho - record.cosOuter) / record.cosDifference;
      }
      const float facing = std::max(0.0f, dot(Vec3{0, 0, -1}, toLight));
      const unsigned char* pixel = &frame[(row * kWidth + column) * 4];
      for (int channel = 0; channel < 3; ++channel) {
        // In the narrow case, column 36 expects 255 * 0.9 * 0.970 * 0.83, about 185, in red.
        // Distance doesn't count, since the attenuation is the constant 1.
        const float expected = std::lround(255 * std::min(1.0f, color[channel] * facing * reach));
        // The frame's bytes run B G R A, so channel 0, red, is byte 2.
        EXPECT_NEAR(pixel[2 - channel], expected, 2) << "column " << column << ", channel " << channel;
      }
    }
  }
}

}  // namespace
}  // namespace DX8Testing
