/*
 * Checks how options, viewport, fog, matrices, lights and materials turn into Direct3D state.
 * Values are read back from the Direct3D device, and the recorder shows which calls were made to
 * get there. Tests clear the recorder before the steps they count, so setup calls stay out of the
 * numbers. The order of steps matters, because the device remembers what it last sent and forgets
 * part of that at present().
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>

#include "dx8_fixture.h"
#include "jdisplaydx8/light.h"
#include "jmaths/maths_manager.h"

namespace DX8Testing {
namespace {

class PipelineTest : public DX8Test {
 protected:
  void SetUp() override {
    DX8Test::SetUp();
    ASSERT_NE(openWithBuffer(), nullptr);
    d3d_ = device_->direct3DDevice();
  }

  // Asks Direct3D itself, so the answer is what really arrived and not what the device remembers
  // having sent.
  DWORD renderState(D3DRENDERSTATETYPE state) {
    DWORD value = 0;
    d3d_->GetRenderState(state, &value);
    return value;
  }

  // createLight() passes back a base class pointer that the caller owns; the cast lets tests look
  // into direct3D().
  std::unique_ptr<Draw::DX8Light> light(Draw::LightType type) {
    Draw::SimpleLight* made = nullptr;
    device_->createLight(type, &made);
    return std::unique_ptr<Draw::DX8Light>(static_cast<Draw::DX8Light*>(made));
  }

  IDirect3DDevice8* d3d_ = nullptr;
};

TEST_F(PipelineTest, LightingOptionsReachDirect3DOncePerFrame) {
  recorder().clear();
  // 0x95 has bits 0, 2, 4 and 7 set, and 0x2A further down has bits 1, 3 and 5. They share none,
  // so the two calls switch on different options.
  device_->setLightingOptions(0x95);
  EXPECT_EQ(renderState(D3DRS_DIFFUSEMATERIALSOURCE), D3DMCS_COLOR1);
  EXPECT_EQ(renderState(D3DRS_EMISSIVEMATERIALSOURCE), D3DMCS_COLOR1);
  EXPECT_EQ(renderState(D3DRS_AMBIENTMATERIALSOURCE), D3DMCS_MATERIAL);
  EXPECT_EQ(renderState(D3DRS_SPECULARMATERIALSOURCE), D3DMCS_MATERIAL);
  EXPECT_EQ(renderState(D3DRS_LOCALVIEWER), 1u);
  EXPECT_EQ(renderState(D3DRS_NORMALIZENORMALS), 0u);
  EXPECT_EQ(renderState(D3DRS_FOGENABLE), 1u);
  // Seven states are the four material sources, the local viewer, the normalizing of normals and
  // fog. The first call writes those left off as well.
  EXPECT_EQ(recorder().count("SetRenderState"), 7u);
  device_->setLightingOptions(0x95);
  EXPECT_EQ(recorder().count("SetRenderState"), 7u) << "the same options again change nothing";
  device_->setLightingOptions(0x2A);
  EXPECT_EQ(renderState(D3DRS_SPECULARMATERIALSOURCE), D3DMCS_COLOR2);
  EXPECT_EQ(renderState(D3DRS_AMBIENTMATERIALSOURCE), D3DMCS_COLOR1);
  EXPECT_EQ(renderState(D3DRS_NORMALIZENORMALS), 1u);
  device_->present();
  recorder().clear();
  device_->setLightingOptions(0x2A);
  EXPECT_EQ(recorder().count("SetRenderState"), 7u) << "the cache is forgotten at the present";
}

TEST_F(PipelineTest, TheViewportRoundsHalvesToEvenAndFogColourLosesItsAlpha) {
  struct Case {
    float x0;
    DWORD x;
  };
  for (const Case& c : {Case{10.5f, 10}, Case{11.5f, 12}, Case{3.4f, 3}}) {
    // The width of 20.5 is rounded by itself, to 20. For x0 = 10.5, subtracting the rounded edges,
    // 31 and 10, would give 21. The height of 27.5 becomes 28, again the even neighbour.
    device_->setViewport(Maths::Box2<float>(c.x0, 2.5f, c.x0 + 20.5f, 30.0f));
    D3DVIEWPORT8 viewport{};
    d3d_->GetViewport(&viewport);
    EXPECT_EQ(viewport.X, c.x);
    EXPECT_EQ(viewport.Y, 2u);
    EXPECT_EQ(viewport.Width, 20u);
    EXPECT_EQ(viewport.Height, 28u);
    EXPECT_EQ(viewport.MaxZ, 1.0f);
  }
  device_->setFogColor(Maths::Color4b(0x12u, 0x34u, 0x56u, 0x80u));
  EXPECT_EQ(renderState(D3DRS_FOGCOLOR), 0x123456u);
  device_->setFogStart(2.5f);
  device_->setFogEnd(40.0f);
  float start, end;
  // Direct3D takes float states as the bits of a DWORD, so the bits are copied into a float; a
  // cast would convert the number instead.
  DWORD bits = renderState(D3DRS_FOGSTART);
  std::memcpy(&start, &bits, 4);
  bits = renderState(D3DRS_FOGEND);
  std::memcpy(&end, &bits, 4);
  EXPECT_EQ(start, 2.5f);
  EXPECT_EQ(end, 40.0f);
  // Three components make a colour with full alpha, and the ambient state keeps that alpha, unlike
  // the fog colour.
  device_->setAmbient(Maths::Color4b(0x40u, 0x50u, 0x60u));
  EXPECT_EQ(renderState(D3DRS_AMBIENT), 0xFF405060u);
}

TEST_F(PipelineTest, TheTextureMatrixCarriesItsTranslationInRowTwo) {
  JFastMaths::MathsManager* maths = JFastMaths::MathsManager::theMathsManager();
  const unsigned short handle = maths->allocMatrix();
  const float stored[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 5, 0.25f, 0.5f, 0.75f, 7, 1};
  std::memcpy(maths->matrixAt(handle), stored, sizeof stored);
  device_->setMatrix(handle, Draw::kTextureMatrix);
  D3DMATRIX matrix{};
  ASSERT_EQ(d3d_->GetTransform(D3DTS_TEXTURE0, &matrix), S_OK);
  // Direct3D extends two texture coordinates to (u, v, 1), so an offset takes effect from row 2.
  // The 0.5 and 0.75 of stored row 3 are therefore put there, and the 5 becomes 1. The 0.25 and
  // the 7 stay in their places.
  EXPECT_EQ(matrix.m[2][0], 0.5f);
  EXPECT_EQ(matrix.m[2][1], 0.75f);
  EXPECT_EQ(matrix.m[2][2], 1.0f);
  EXPECT_EQ(matrix.m[2][3], 0.25f);
  EXPECT_EQ(matrix.m[0][0], 2.0f);
  EXPECT_EQ(matrix.m[3][2], 7.0f);
  EXPECT_EQ(device_->textureMatrix()[2].x, 0.5f);
  // Taken after the texture matrix was set, so the difference belongs to the view matrix alone.
  const unsigned int changes = device_->matrixChangeCount();
  device_->setMatrix(handle, Draw::kViewMatrix);
  EXPECT_EQ(device_->viewMatrix(), handle);
  EXPECT_EQ(device_->matrixChangeCount(), changes + 1);
  maths->freeMatrix(handle);
}

TEST_F(PipelineTest, AnUnchangedListIsEnabledAgainWithoutBeingGivenAndAChangedLightAloneIsGiven) {
  auto sun = light(Draw::kDirectionalLight);
  auto lamp = light(Draw::kPointLight);
  sun->setColor({1, 0.5f, 0.25f});
  lamp->setPosition({1, 2, 3});
  Draw::SimpleLightList* made = nullptr;
  device_->createLightList(&made);
  std::unique_ptr<Draw::SimpleLightList> list(made);
  // The position in the list becomes the light's Direct3D index once the list is applied.
  EXPECT_EQ(list->add(sun.get()), 0u);
  EXPECT_EQ(list->add(lamp.get()), 1u);
  recorder().clear();
  device_->setLightList(list.get());
  EXPECT_EQ(recorder().count("SetLight"), 2u);
  EXPECT_EQ(recorder().count("LightEnable"), 2u);
  EXPECT_EQ(renderState(D3DRS_LIGHTING), 1u);
  EXPECT_EQ(sun->index(), 0);
  EXPECT_EQ(lamp->index(), 1);
  recorder().clear();
  device_->setLightList(list.get());
  EXPECT_TRUE(recorder().calls().empty()) << "the current list, unchanged";
  // Next frame: the lights are only enabled again.
  device_->present();
  recorder().clear();
  device_->setLightList(list.get());
  // Direct3D still holds the light data from the last frame, so only the enabling is repeated.
  EXPECT_EQ(recorder().count("SetLight"), 0u);
  EXPECT_EQ(recorder().count("LightEnable"), 2u);
  device_->setLightList(nullptr);
  EXPECT_EQ(renderState(D3DRS_LIGHTING), 0u);
  // The sun stays as it was, so a single SetLight is due, for the lamp's index 1.
  lamp->setColor({0.2f, 0.3f, 0.4f});
  recorder().clear();
  device_->setLightList(list.get());
  ASSERT_EQ(recorder().count("SetLight"), 1u);
  EXPECT_EQ(recorder().callsNamed("SetLight")[0].arguments[0], 1u);
  // A removed light goes dark at once; a disabled one is left out the next time the list is applied.
  recorder().clear();
  EXPECT_TRUE(list->remove(lamp.get()));
  // The second removal finds nothing and makes no call, so just one LightEnable is recorded below.
  EXPECT_FALSE(list->remove(lamp.get()));
  EXPECT_EQ(recorder().calls(), (std::vector<D3D8Test::Call>{{"LightEnable", {1, FALSE}}}));
  sun->setEnabled(false);
  // The lamp gets index 1 back and its data hasn't changed, so enabling it is enough. The device
  // applies the list although it is already the current one, because its contents changed.
  list->add(lamp.get());
  recorder().clear();
  device_->setLightList(list.get());
  EXPECT_EQ(recorder().calls(), (std::vector<D3D8Test::Call>{{"LightEnable", {0, FALSE}}, {"LightEnable", {1, TRUE}}}));
  // A reset takes the indices back; the next application gives the lights again.
  device_->releaseResources();
  // -1 stands for a light without a Direct3D index.
  EXPECT_EQ(lamp->index(), -1);
  sun->setEnabled(true);
  device_->setLightList(nullptr);
  recorder().clear();
  device_->setLightList(list.get());
  EXPECT_EQ(recorder().count("SetLight"), 2u);
  // The device still points to this list. Destroying it has to clear that pointer and switch
  // lighting off, or the device would be left with a dangling one.
  list.reset();
  EXPECT_EQ(device_->currentLightList(), nullptr);
  EXPECT_EQ(renderState(D3DRS_LIGHTING), 0u);
}

TEST_F(PipelineTest, LightsKeepWhatTheyAreGivenAndMapTheirTypes) {
  auto spot = light(Draw::kSpotLight);
  EXPECT_EQ(spot->type(), Draw::kSpotLight);
  EXPECT_EQ(spot->direct3D().Type, D3DLIGHT_SPOT);
  EXPECT_EQ(spot->direct3D().Falloff, 1.0f);
  spot->setColor({0.5f, 0.25f, 1});
  EXPECT_EQ(spot->direct3D().Specular.b, 1.0f);
  EXPECT_EQ(spot->direct3D().Ambient.a, 1.0f);
  // setColor() reaches the specular colour but not the ambient one: red was given as 0.5 and is
  // still 0 here.
  EXPECT_EQ(spot->direct3D().Ambient.r, 0.0f);
  EXPECT_EQ(spot->color().y, 0.25f);
  spot->setInnerAngle(0.3f);
  spot->setOuterAngle(0.6f);
  spot->setRange(12);
  spot->setAttenuation({1, 0.5f, 0.25f});
  spot->setDirection({0, 0, 1});
  EXPECT_EQ(spot->innerAngle(), 0.3f);
  EXPECT_EQ(spot->outerAngle(), 0.6f);
  EXPECT_EQ(spot->range(), 12.0f);
  EXPECT_EQ(spot->attenuation().z, 0.25f);
  EXPECT_EQ(spot->direction().z, 1.0f);
  // 7 is none of the light types. Direct3D's type becomes the largest int32_t, while type()
  // reports a directional light.
  auto odd = light(static_cast<Draw::LightType>(7));
  EXPECT_EQ(static_cast<uint32_t>(odd->direct3D().Type), static_cast<uint32_t>(std::numeric_limits<int32_t>::max()));
  EXPECT_EQ(odd->type(), Draw::kDirectionalLight);
  Draw::SimpleMaterial* made = nullptr;
  device_->createMaterial(&made);
  std::unique_ptr<Draw::SimpleMaterial> material(made);
  material->setDiffuse({0.1f, 0.2f, 0.3f, 0.4f});
  material->setPower(8);
  EXPECT_EQ(material->diffuse().w, 0.4f);
  recorder().clear();
  device_->setStates(material.get(), nullptr);
  EXPECT_EQ(recorder().count("SetMaterial"), 1u);
}

}  // namespace
}  // namespace DX8Testing
