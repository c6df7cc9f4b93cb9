/*
 * Checks lights, materials and light lists made by the renderer, partly through their getters and
 * partly through the calls they make on the recording device. The list tests follow a second
 * device list, which holds the lights that cast no shadows and is kept in step with the full one.
 * The shadow tests let a light write its camera or projection into a matrix handle and then read
 * that matrix back through the maths manager. The implementation classes are reached by casts,
 * because the device objects and shadow matrices are not used through the public interface here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "jdraw/light.h"
#include "light_impl.h"
#include "renderer_impl.h"
#include "renderer_fixture.h"

namespace DrawTest {
namespace {

class LightTest : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    ASSERT_NE(create(), nullptr);
  }

  Utils::Ref<Draw::Light> light(Draw::LightType type, bool castsShadows = false) {
    Utils::Ref<Draw::Light> made = renderer_->createLight(type);
    made->setCastsShadows(castsShadows);
    return made;
  }
};

void expectVec(const Maths::Vec3<float>& v, float x, float y, float z) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
}

TEST_F(LightTest, DefaultsOfEachType) {
  Utils::Ref<Draw::Light> spot = light(Draw::kSpotLight);
  EXPECT_EQ(spot->type(), Draw::kSpotLight);
  expectVec(spot->direction(), 0, 0, 1);
  EXPECT_EQ(spot->innerCone(), 0.0f);
  EXPECT_EQ(spot->outerCone(), 1.0f);
  expectVec(spot->position(), 0, 0, 0);
  EXPECT_EQ(spot->range(), 10000.0f);
  expectVec(spot->color(), 1, 1, 1);
  expectVec(spot->attenuation(), 1, 0, 0);
  EXPECT_FALSE(spot->castsShadows());
  // The mark is taken after the spot light is made, so the loop sees just the calls that create
  // the directional light.
  const size_t start = mark();
  Utils::Ref<Draw::Light> directional = light(Draw::kDirectionalLight);
  for (const std::string& call : callsSince(start)) {
    EXPECT_EQ(call.find("setRange"), std::string::npos) << "a directional light gets no range: " << call;
  }
  expectVec(directional->color(), 1, 1, 1);
  // Directions are stored at unit length: (0, 0, 2) becomes (0, 0, 1), and (3, 4, 0), whose length
  // is 5, becomes (0.6, 0.8, 0).
  directional->setDirection(Maths::Vec3<float>(0, 0, 2));
  expectVec(directional->direction(), 0, 0, 1);
  directional->setDirection(Maths::Vec3<float>(3, 4, 0));
  expectVec(directional->direction(), 0.6f, 0.8f, 0);
}

TEST_F(LightTest, MaterialDefaults) {
  Utils::Ref<Draw::Material> material = renderer_->createMaterial();
  const Maths::Vec4<float> emissive = material->emissive();
  EXPECT_EQ(emissive.x, 0.0f);
  EXPECT_EQ(emissive.w, 1.0f);
  for (const Maths::Vec4<float>& white : {material->ambient(), material->diffuse(), material->specular()}) {
    EXPECT_EQ(white.x, 1.0f);
    EXPECT_EQ(white.w, 1.0f);
  }
  EXPECT_EQ(material->power(), 15.0f);
  material->setPower(3);
  EXPECT_EQ(material->power(), 3.0f);
}

// Nine lights are added and eight are kept. The ninth is ignored without an error, so its index
// gives null and removing it reports false. Removing the first light moves the others down by one.
TEST_F(LightTest, ListStopsAtThePipelinesMaximum) {
  Utils::Ref<Draw::LightList> list = renderer_->createLightList();
  std::vector<Utils::Ref<Draw::Light>> lights;
  for (int i = 0; i < 9; ++i) {
    lights.push_back(light(Draw::kPointLight));
    list->add(lights.back().get());
  }
  EXPECT_EQ(list->count(), 8u);
  EXPECT_EQ(list->light(7), lights[7].get());
  EXPECT_EQ(list->light(8), nullptr);
  EXPECT_FALSE(list->remove(lights[8].get()));
  EXPECT_TRUE(list->remove(lights[0].get()));
  EXPECT_EQ(list->count(), 7u);
  EXPECT_EQ(list->light(0), lights[1].get());
}

TEST_F(LightTest, NonShadowingListHoldsTheLightsThatCastNoShadows) {
  Utils::Ref<Draw::LightList> list = renderer_->createLightList();
  const auto* impl = static_cast<const Draw::LightListImpl*>(list.get());
  Utils::Ref<Draw::Light> first = light(Draw::kPointLight), second = light(Draw::kPointLight);
  Utils::Ref<Draw::Light> caster = light(Draw::kSpotLight, true), fourth = light(Draw::kPointLight);
  list->add(first.get());
  list->add(second.get());
  // As long as no light in the list casts shadows there is no second list.
  EXPECT_EQ(impl->nonShadowingList(), nullptr);
  size_t start = mark();
  list->add(caster.get());
  const std::string made = Recorder::theRecorder().nameOf(impl->nonShadowingList());
  const std::string all = Recorder::theRecorder().nameOf(impl->pipelineList());
  const std::string l1 = Recorder::theRecorder().nameOf(static_cast<Draw::LightImpl*>(first.get())->pipelineLight());
  const std::string l2 = Recorder::theRecorder().nameOf(static_cast<Draw::LightImpl*>(second.get())->pipelineLight());
  const std::string l3 = Recorder::theRecorder().nameOf(static_cast<Draw::LightImpl*>(caster.get())->pipelineLight());
  const std::string l4 = Recorder::theRecorder().nameOf(static_cast<Draw::LightImpl*>(fourth.get())->pipelineLight());
  // The first caster joins the full list, and then the second list is created and filled with the
  // two lights already present. The caster itself is not put into it.
  EXPECT_EQ(operationsSince(start), (std::vector<std::string>{all + ".add(" + l3 + ")", "device1.createLightList()",
                                                              made + ".add(" + l1 + ")", made + ".add(" + l2 + ")"}));
  // Once the second list exists, a light without shadows goes into both lists.
  start = mark();
  list->add(fourth.get());
  EXPECT_EQ(callsSince(start), (std::vector<std::string>{all + ".add(" + l4 + ")", made + ".add(" + l4 + ")"}));
  // The caster was never in the second list, so removing it touches the full list alone. The
  // second list stays, although no caster is left.
  start = mark();
  list->remove(caster.get());
  EXPECT_EQ(callsSince(start), (std::vector<std::string>{all + ".remove(" + l3 + ")"}));
  start = mark();
  list->clear();
  EXPECT_EQ(callsSince(start), (std::vector<std::string>{all + ".clear()", made + ".clear()"}));
  EXPECT_EQ(list->count(), 0u);
  // Clearing empties the second list but keeps the same device object, so the light added next
  // still goes into both lists even though none of them casts shadows.
  EXPECT_EQ(Recorder::theRecorder().nameOf(impl->nonShadowingList()), made);
  start = mark();
  list->add(first.get());
  EXPECT_EQ(callsSince(start), (std::vector<std::string>{all + ".add(" + l1 + ")", made + ".add(" + l1 + ")"}));
}

TEST_F(LightTest, SpotShadowCameraAndProjection) {
  JFastMaths::MathsManager* maths = JFastMaths::MathsManager::theMathsManager();
  const JFastMaths::MatrixHandle handle = maths->allocMatrix();
  // A set of axes built from one direction can collapse into NaN when that direction is parallel
  // to the helper axis. The directions therefore run across z and along it both ways.
  for (const Maths::Vec3<float>& direction :
       {Maths::Vec3<float>(1, 0, 0), Maths::Vec3<float>(0, 0, 1), Maths::Vec3<float>(0, 0, -1)}) {
    Utils::Ref<Draw::Light> spot = light(Draw::kSpotLight, true);
    spot->setDirection(direction);
    spot->setPosition(Maths::Vec3<float>(1, 2, 3));
    auto* impl = static_cast<Draw::LightImpl*>(spot.get());
    impl->shadowCamera(maths, handle);
    Maths::Matrix4f camera;
    // loadMatrix makes the handle's matrix the current one, and getMatrix copies the current one
    // out.
    maths->loadMatrix(handle);
    maths->getMatrix(camera);
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 4; ++column) EXPECT_FALSE(std::isnan(camera[row][column]));
    }
    // The matrix places the camera in the world: its position is the light's own and its third row
    // is the light's direction.
    expectVec(camera.position(), 1, 2, 3);
    expectVec(camera[2].vec3(), direction.x, direction.y, direction.z);
  }
  maths->freeMatrix(handle);
}

TEST_F(LightTest, SpotShadowProjectionCoversTheOuterConeFromNearToRange) {
  JFastMaths::MathsManager* maths = JFastMaths::MathsManager::theMathsManager();
  const JFastMaths::MatrixHandle handle = maths->allocMatrix();
  auto& renderer = static_cast<Draw::RendererImpl&>(*renderer_);
  Utils::Ref<Draw::Light> spot = light(Draw::kSpotLight, true);
  spot->setOuterCone(1.0f);
  spot->setRange(50.0f);
  // The outer cone is the full angle in radians, so its side lies 0.5 from the axis. At depth 20
  // the edge is at x = 20 * tan(0.5), about 10.9, and must land at 1 after the division by w.
  const float edge = std::tan(0.5f);
  // Camera-space points of the light's view and where they land: on the cone's sides, at the near plane
  // (0.1) and at the range.
  struct Case {
    Maths::Vec3<float> point;
    int axis;
    float expected;
  };
  const Case cases[] = {{{edge * 20, 0, 20}, 0, 1},   {{-edge * 7, 0, 7}, 0, -1}, {{0, edge * 3, 3}, 1, 1},
                        {{0, -edge * 3, 3}, 1, -1},   {{0, 0, 0.1f}, 2, 0},       {{0, 0, 50}, 2, 1}};
  for (unsigned int system : {0u, 1u}) {
    SCOPED_TRACE(system);
    renderer_->setCoordinateSystem(system);
    static_cast<Draw::LightImpl*>(spot.get())->shadowProjection(renderer, handle);
    Maths::Matrix4f projection;
    maths->loadMatrix(handle);
    maths->getMatrix(projection);
    for (const Case& c : cases) {
      // In system 1 the view looks down -z, so the depth of the point is negated. Both systems
      // must then give the same clip positions.
      const Maths::Vec3<float> point(c.point.x, c.point.y, system == 1 ? -c.point.z : c.point.z);
      const Maths::Vec4<float> clip = Maths::Vec4<float>(point.x, point.y, point.z, 1).transform(projection);
      EXPECT_NEAR(clip[c.axis] / clip.w, c.expected, 1e-4f);
    }
  }
  renderer_->setCoordinateSystem(0);

  // Stores a matrix with a recognisable 42 in the handle. If the point light wrote any projection
  // there, the 42 would be gone.
  Maths::Matrix4f marker;
  marker.setIdentity();
  marker[3][0] = 42;
  maths->setMatrix(marker);
  maths->storeMatrix(handle);
  // The temporary reference keeps the point light alive until the end of this statement, which is
  // long enough for the call.
  static_cast<Draw::LightImpl*>(light(Draw::kPointLight).get())->shadowProjection(renderer, handle);
  Maths::Matrix4f kept;
  maths->loadMatrix(handle);
  maths->getMatrix(kept);
  EXPECT_EQ(kept[3][0], 42.0f) << "only spot lights have a shadow projection";
  maths->freeMatrix(handle);
}

}  // namespace
}  // namespace DrawTest
