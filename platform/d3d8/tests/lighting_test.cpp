#include <algorithm>
#include <cmath>
#include <cstring>

#include "draw_fixture.h"

namespace D3D8Testing {
namespace {

struct LitPoint {
  float x, y, z;
  float nx, ny, nz;
};
constexpr DWORD kLitPointFormat = D3DFVF_XYZ | D3DFVF_NORMAL;

// Points drawn one pixel each in clip space (every matrix the identity), so that each pixel is the lit colour
// of one vertex.
class LightingTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_AMBIENT, 0xFF202020);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    D3DMATERIAL8 material{};
    material.Diffuse = {1, 1, 1, 1};
    material.Ambient = {1, 1, 1, 1};
    device_->SetMaterial(&material);
  }

  // The pixel whose centre is at clip x, at the middle row.
  static UINT pixelOf(float x) { return static_cast<UINT>(std::lround((x + 1) * kWidth / 2)); }

  std::vector<BYTE> drawPoints(const std::vector<float>& xs, float z = 0.5f) {
    std::vector<LitPoint> points;
    for (float x : xs) points.push_back({x, 0, z, 0, 0, -1});
    useVertices(points, kLitPointFormat);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_POINTLIST, 0, static_cast<UINT>(points.size())), S_OK);
    return presentAndRead();
  }

  void expectGrey(const std::vector<BYTE>& frame, float x, float value) {
    SCOPED_TRACE(::testing::Message() << "x " << x);
    const int level = static_cast<int>(std::lround(std::min(value, 1.0f) * 255));
    expectNear(at(frame, pixelOf(x), kHeight / 2), 0xFF000000u | level * 0x010101u, 2);
  }

  static constexpr float kAmbient = 0x20 / 255.0f;
};

TEST_F(LightingTest, SpotLightsFollowTheirConesAndFalloff) {
  D3DLIGHT8 spot{};
  spot.Type = D3DLIGHT_SPOT;
  spot.Diffuse = {0.8f, 0.8f, 0.8f, 1};
  spot.Position = {0, 0, -0.5f};
  spot.Direction = {0, 0, 1};
  spot.Range = 10;
  spot.Attenuation0 = 1;
  spot.Theta = 0.4f;
  spot.Phi = 0.8f;
  spot.Falloff = 2;
  ASSERT_EQ(device_->SetLight(3, &spot), S_OK);
  ASSERT_EQ(device_->LightEnable(3, TRUE), S_OK);
  // Inside the inner cone, between the cones and outside the outer one.
  const std::vector<float> xs = {0, 10 / 32.0f, 16 / 32.0f};
  const std::vector<BYTE> frame = drawPoints(xs);
  for (float x : xs) {
    const float distance = std::sqrt(x * x + 1);
    const float rho = 1 / distance;
    const float inner = std::cos(0.2f), outer = std::cos(0.4f);
    const float spotFactor = rho > inner ? 1 : rho <= outer ? 0 : std::pow((rho - outer) / (inner - outer), 2.0f);
    expectGrey(frame, x, kAmbient + 0.8f * (1 / distance) * spotFactor);
  }
}

TEST_F(LightingTest, PointLightsAttenuateAndReachNoFurtherThanTheirRange) {
  D3DLIGHT8 point{};
  point.Type = D3DLIGHT_POINT;
  point.Diffuse = {1, 1, 1, 1};
  point.Ambient = {0.25f, 0.25f, 0.25f, 1};
  point.Position = {0, 0, -0.5f};
  point.Range = 1.2f;
  point.Attenuation0 = 0.5f;
  point.Attenuation1 = 0.25f;
  point.Attenuation2 = 0.5f;
  device_->SetLight(0, &point);
  device_->LightEnable(0, TRUE);
  const std::vector<float> xs = {0, 12 / 32.0f, 24 / 32.0f};
  const std::vector<BYTE> frame = drawPoints(xs);
  for (float x : xs) {
    const float distance = std::sqrt(x * x + 1);
    const float reach = distance > 1.2f ? 0 : 1 / (0.5f + 0.25f * distance + 0.5f * distance * distance);
    // The light's ambient colour is attenuated as its diffuse one is.
    expectGrey(frame, x, kAmbient + reach * (0.25f + 1 / distance));
  }
  device_->LightEnable(0, FALSE);
  expectGrey(drawPoints({0}), 0, kAmbient);
}

TEST_F(LightingTest, DirectionalLightsTakeTheirColourFromVertexOrMaterialAsTheSourcesSay) {
  D3DLIGHT8 sun{};
  sun.Type = D3DLIGHT_DIRECTIONAL;
  sun.Diffuse = {0.5f, 0.5f, 0.5f, 1};
  sun.Direction = {0, std::sin(1.0f), std::cos(1.0f)};
  device_->SetLight(9, &sun);
  device_->LightEnable(9, TRUE);
  expectGrey(drawPoints({0}), 0, kAmbient + 0.5f * std::cos(1.0f));
  // The world matrix turns the normals: a quarter turn about x points them down, where the light comes from
  // at the complementary angle. The point at the origin is moved to the middle of the depth range.
  const D3DMATRIX turn = {{{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, 0, 0.5f, 1}}};
  device_->SetTransform(D3DTS_WORLD, &turn);
  expectGrey(drawPoints({0}, 0), 0, kAmbient + 0.5f * std::sin(1.0f));
  // Diffuse from the vertex colour needs a colour in the vertex: without one the material's is used.
  device_->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
  expectGrey(drawPoints({0}, 0), 0, kAmbient + 0.5f * std::sin(1.0f));
}

// Half-way fog to black: the fog factor is 1/2 at the points' depth.
void fogHalfWay(IDirect3DDevice8* device, bool enabled) {
  const float start = 0, end = 1;
  DWORD startBits, endBits;
  std::memcpy(&startBits, &start, sizeof startBits);
  std::memcpy(&endBits, &end, sizeof endBits);
  device->SetRenderState(D3DRS_FOGCOLOR, 0xFF000000);
  device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  device->SetRenderState(D3DRS_FOGSTART, startBits);
  device->SetRenderState(D3DRS_FOGEND, endBits);
  device->SetRenderState(D3DRS_FOGENABLE, enabled);
}

// Emissive, ambient and diffuse are saturated, the specular separately, and their sum again before fog blends.
TEST_F(LightingTest, SpecularIsAddedAndSaturatedBeforeFogBlends) {
  struct Case {
    float lightDiffuse;
    float materialSpecular;
    bool fog;
  };
  const Case cases[] = {{0.8f, 0.5f, true}, {0.3f, 0.2f, true}, {0.3f, 0.8f, true}, {0.8f, 0.5f, false},
                        {1.0f, 0.0f, true}, {0.0f, 0.6f, true}};
  device_->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "diffuse " << c.lightDiffuse << " specular " << c.materialSpecular
                                      << " fog " << c.fog);
    D3DLIGHT8 sun{};
    sun.Type = D3DLIGHT_DIRECTIONAL;
    sun.Diffuse = {c.lightDiffuse, c.lightDiffuse, c.lightDiffuse, 1};
    sun.Specular = {1, 1, 1, 1};
    sun.Direction = {0, 0, 1};
    device_->SetLight(0, &sun);
    device_->LightEnable(0, TRUE);
    D3DMATERIAL8 material{};
    material.Diffuse = {1, 1, 1, 1};
    material.Ambient = {1, 1, 1, 1};
    material.Specular = {c.materialSpecular, c.materialSpecular, c.materialSpecular, 1};
    material.Power = 1;
    device_->SetMaterial(&material);
    fogHalfWay(device_, c.fog);
    // The light shines along the view, onto a normal facing it: the highlight is full.
    const float lit = std::min(kAmbient + c.lightDiffuse, 1.0f);
    expectGrey(drawPoints({0}), 0, std::min(lit + c.materialSpecular, 1.0f) * (c.fog ? 0.5f : 1.0f));
  }
}

// Unlit vertices bring their own specular colour; it is summed and saturated the same way.
TEST_F(LightingTest, VertexSpecularIsSaturatedWithTheDiffuseBeforeFogBlends) {
  struct Point {
    float x, y, z;
    D3DCOLOR diffuse, specular;
  };
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  fogHalfWay(device_, true);
  const std::vector<Point> points = {{0, 0, 0.5f, 0xFFC0C0C0, 0xFF808080}, {0.5f, 0, 0.5f, 0xFF404040, 0xFF303030}};
  useVertices(points, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(device_->DrawPrimitive(D3DPT_POINTLIST, 0, 2), S_OK);
  const std::vector<BYTE> frame = presentAndRead();
  expectGrey(frame, 0, 0.5f);
  expectGrey(frame, 0.5f, (0x40 + 0x30) / 255.0f * 0.5f);
}

}  // namespace
}  // namespace D3D8Testing
