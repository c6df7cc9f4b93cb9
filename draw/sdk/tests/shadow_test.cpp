/*
 * Checks the shadow pass that flush() runs over what was drawn before it. draw() hands over a
 * model with a light list; flush() then takes the enabled shadow-casting lights one by one,
 * renders casters into the shadow map, buffer2, and draws receivers into buffer1 with that light
 * alone. The tests mark the recorder's log, flush, and compare the calls, reaching through the
 * implementation classes for the device names of lights and models. One test also reads the bound
 * projection back from the maths manager and checks it with points.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "draw_fixture.h"
#include "light_impl.h"
#include "model_impl.h"

namespace DrawTest {
namespace {

class ShadowTest : public DrawFixture {
 protected:
  // Makes a light at (x, 0, 0) shining along +z. The outer cone of 0.2 is the full angle in
  // radians, so its edge lies 0.1 from the axis.
  Utils::Ref<Draw::Light> spot(float x, bool castsShadows = true) {
    Utils::Ref<Draw::Light> light = renderer_->createLight(Draw::kSpotLight);
    light->setPosition(Maths::Vec3<float>(x, 0, 0));
    light->setDirection(Maths::Vec3<float>(0, 0, 1));
    light->setCastsShadows(castsShadows);
    light->setEnabled(true);
    light->setOuterCone(0.2f);
    return light;
  }
  // The cast is unchecked, so the light must be one that the renderer made.
  std::string deviceLight(Draw::Light* light) const {
    return nameOf(static_cast<Draw::LightImpl*>(light)->pipelineLight());
  }
  std::string deviceModel(Draw::Model* model) const {
    return nameOf(static_cast<Draw::ModelImpl*>(model)->deviceModel());
  }
};

// The calls since the mark with the shadow projection's handle, the maths manager's choice, as "H".
Strings withoutHandles(Strings operations) {
  const std::string bind = "device1.setShadowBuffer(buffer2, 0, ";
  for (std::string& operation : operations) {
    // rfind with position 0 tests for a prefix. The unbinding call names null instead of buffer2,
    // so it passes through unchanged.
    if (operation.rfind(bind, 0) == 0) operation = bind + "H)";
  }
  return operations;
}

TEST_F(ShadowTest, EachShadowCastingLightDrawsItsCastersIntoTheMapAndThenItsReceiversLitByItAlone) {
  renderer_->setAmbient(Maths::Vec3<float>(0.5f, 0.5f, 0.5f));
  Utils::Ref<Draw::Light> fill = renderer_->createLight(Draw::kPointLight);
  Utils::Ref<Draw::Light> first = spot(0), second = spot(2);
  Utils::Ref<Draw::LightList> lights = renderer_->createLightList();
  lights->add(fill.get());
  // Added in the opposite order to their creation, so that the expected sequence can tell the two
  // orders apart.
  lights->add(second.get());
  lights->add(first.get());
  Utils::Ref<Draw::Model> caster = cube(), receiver = cube(), aside = cube();
  caster->setCastsShadows(true);
  aside->setCastsShadows(true);
  receiver->setReceivesShadows(true);
  placeAt(0, 0, 10);
  draw(caster.get(), opaque_.get(), nullptr, lights.get());
  placeAt(0, 0, 20);
  draw(receiver.get(), opaque_.get(), nullptr, lights.get());
  // Seen by the camera, outside both lights' narrow cones.
  placeAt(6, 0, 20);
  // At z = 20 a cone reaches 20 * tan(0.1), about 2 units, from its axis. The light at x = 2 thus
  // ends near x = 4, short of this model at x = 6.
  draw(aside.get(), opaque_.get(), nullptr, lights.get());
  const std::string casterModel = deviceModel(caster.get()), receiverModel = deviceModel(receiver.get());
  const size_t start = mark();
  renderer_->flush();

  // The state sent for each record before it is drawn; the ambient of 0.5 becomes 0x80 in each
  // colour byte.
  const Strings applied = {"device1.setAmbient(0xFF808080)", "device1.setLightingOptions(0x0)",
                           "device1.setFogColor(0x00000000)", "device1.setFogStart(0)", "device1.setFogEnd(1)"};
  // Builds the calls expected for one light: the map is cleared and filled from the light's view,
  // then the window's buffer and projection return and the receiver is drawn. The two passes
  // differ in one list creation and in the clipping state they begin with.
  auto pass = [&](Draw::Light* light, bool firstPass) {
    Strings calls{"device1.setBuffer(buffer2)", "device1.setViewport(0, 0, 512, 512)",
                  "device1.setClip(0, 0, 512, 512)", "device1.setMatrix(projection)", "buffer2.clear(7)",
                  "device1.setMatrix(view)", "device1.setMatrix(projection)", "device1.enable(4)"};
    calls.insert(calls.end(), applied.begin(), applied.end());
    calls.insert(calls.end(), {"device1.setMatrix(model)", "device1.setMatrix(texture)",
                               casterModel + ".render(shader1, null, null, 0)"});
    calls.insert(calls.end(), applied.begin(), applied.end());  // the culled caster
    // The receiver of the first pass left the device clipping off, which the second pass puts back.
    if (!firstPass) calls.push_back("device1.disable(4)");
    calls.insert(calls.end(), {"device1.setMatrix(view)", "device1.setMatrix(projection)", "device1.setBuffer(buffer1)",
                               "device1.setViewport(0, 0, 640, 480)", "device1.setClip(0, 0, 640, 480)",
                               "device1.setMatrix(projection)", "device1.setShadowBuffer(buffer2, 0, H)",
                               "lights1.add(" + deviceLight(light) + ")"});
    // This is not lights1, which is in use already; the further list is made in the first pass and
    // not again.
    if (firstPass) calls.push_back("device1.createLightList()");
    // Stage 0 gets a second value of 1 while the receiver is drawn and goes back to 0 afterwards.
    calls.insert(calls.end(), {"shader1.setStage(0, default, null, 0x1, 1, 1, 0)", "device1.disable(4)"});
    calls.insert(calls.end(), applied.begin(), applied.end());
    // Black ambient and fog replace the record's own, so the receiver shows the contribution of
    // this light alone. Taking the light out of lights1 at the end keeps it from lighting the next
    // pass.
    calls.insert(calls.end(), {"device1.setAmbient(0xFF000000)", "device1.setFogColor(0x00000000)",
                               "device1.setMatrix(model)", "device1.setMatrix(texture)",
                               receiverModel + ".render(shader1, null, lights1, 0)",
                               "shader1.setStage(0, default, null, 0x1, 1, 0, 0)", "device1.setFogColor(0x00000000)",
                               "lights1.remove(" + deviceLight(light) + ")", "device1.setShadowBuffer(null, 0, 0)"});
    return calls;
  };
  // The lights in the order they were made, not the list's; the point light casts no shadows.
  Strings expected{"device1.flush()"};
  for (const Strings& calls : {pass(first.get(), true), pass(second.get(), false)}) {
    expected.insert(expected.end(), calls.begin(), calls.end());
  }
  expected.insert(expected.end(), {"device1.enable(4)", "device1.setAmbient(0xFF808080)"});
  EXPECT_EQ(withoutHandles(operationsSince(start)), expected);

  // The bound projection carries camera space into the second light's clip space.
  std::string bind;
  // Keeps the last match, which belongs to the second light because its pass runs last.
  for (const std::string& call : callsSince(start)) {
    if (call.rfind("device1.setShadowBuffer(buffer2", 0) == 0) bind = call;
  }
  // The handle is the last argument, so the text after the final space is the number and a closing
  // bracket, where stoul stops.
  const auto handle = static_cast<JFastMaths::MatrixHandle>(std::stoul(bind.substr(bind.rfind(' ') + 1)));
  Maths::Matrix4f projection;
  JFastMaths::MathsManager* maths = JFastMaths::MathsManager::theMathsManager();
  maths->loadMatrix(handle);
  maths->getMatrix(projection);
  // The light stands at x = 2 and looks along +z, so this point is on its axis and must land in
  // the centre of the map.
  const Maths::Vec4<float> axis = Maths::Vec4<float>(2, 0, 10, 1).transform(projection);
  EXPECT_NEAR(axis.x / axis.w, 0, 1e-5f);
  EXPECT_NEAR(axis.y / axis.w, 0, 1e-5f);
  // At distance 10 the cone's edge is 10 * tan(0.1), about 1.003, to the side, which must land on
  // the border of clip space. The absolute value leaves open which side is positive.
  const Maths::Vec4<float> edge = Maths::Vec4<float>(2 + 10 * std::tan(0.1f), 0, 10, 1).transform(projection);
  EXPECT_NEAR(std::fabs(edge.x / edge.w), 1, 1e-4f);
}

TEST_F(ShadowTest, RecordsGoToTheShadowPassOnlyThroughEnabledShadowCastingLights) {
  Utils::Ref<Draw::Light> caster = spot(0), unlit = spot(1, false), off = spot(2);
  off->setEnabled(false);
  Utils::Ref<Draw::LightList> lights = renderer_->createLightList();
  lights->add(unlit.get());
  lights->add(off.get());
  Utils::Ref<Draw::LightList> without = renderer_->createLightList();
  without->add(unlit.get());
  Utils::Ref<Draw::Model> model = cube();
  model->setCastsShadows(true);
  model->setReceivesShadows(true);
  placeAt(0, 0, 10);
  draw(model.get(), opaque_.get(), nullptr, lights.get());
  draw(model.get(), opaque_.get(), nullptr, without.get());
  size_t start = mark();
  renderer_->flush();
  EXPECT_EQ(operationsSince(start), (Strings{"device1.flush()", "device1.enable(4)", "device1.setAmbient(0xFF000000)"}))
      << "a disabled light and one that casts no shadows collect nothing";

  // The same list now gains a light that qualifies, so the next draw and flush show the difference
  // that light makes.
  lights->add(caster.get());
  start = mark();
  draw(model.get(), opaque_.get(), nullptr, lights.get());
  // Asked for after the draw; its name is then looked for as the light list argument of the
  // recorded render call.
  const std::string nonShadowing =
      nameOf(static_cast<Draw::LightListImpl&>(*lights).nonShadowingList());
  std::string render;
  for (const std::string& call : callsSince(start)) {
    if (call.find(".render(") != std::string::npos) render = call;
  }
  EXPECT_NE(render.find(", " + nonShadowing + ", 0)"), std::string::npos)
      << "a receiver is drawn at once with the lights that cast no shadows: " << render;
  start = mark();
  renderer_->flush();
  EXPECT_EQ(rendered(start).size(), 2u) << "into the map and as receiver";
}

// Right after a device reset the check before the shadow pass finds the indices gone: the model is made
// again there and still casts and receives in that frame.
TEST_F(ShadowTest, AModelThatLostItsIndicesWithAResetStillGoesToTheShadowPassOfThatFrame) {
  Utils::Ref<Draw::Light> light = spot(0);
  Utils::Ref<Draw::LightList> lights = renderer_->createLightList();
  lights->add(light.get());
  Utils::Ref<Draw::Model> model = cube();
  model->setCastsShadows(true);
  model->setReceivesShadows(true);
  placeAt(0, 0, 10);
  draw(model.get(), opaque_.get(), nullptr, lights.get());
  renderer_->flush();
  // A model made again gets another device name, so comparing names before and after reveals the
  // remake.
  const std::string before = deviceModel(model.get());
  // Scripts the validation to report lost indices once.
  script().validateAnswers = {Draw::kIndexDataLost};
  const size_t start = mark();
  draw(model.get(), opaque_.get(), nullptr, lights.get());
  renderer_->flush();
  const std::string after = deviceModel(model.get());
  EXPECT_NE(after, before);
  EXPECT_EQ(rendered(start), (Strings{after, after, after})) << "drawn at once, into the map and as receiver";
}

}  // namespace
}  // namespace DrawTest
