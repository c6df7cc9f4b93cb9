/*
 * Drives the renderer's models over a recording device and checks them through three outlets: the
 * result of each draw, the calls the device received since a mark, and the errors logged. A model
 * keeps its own indices and makes a device model from them when a draw needs one, so most tests
 * change something, draw, and count the createModel calls. Others script the device to lose data
 * or refuse models and compare the recovery call by call. Device objects are numbered in the order
 * they are made, so the expected names depend on what earlier steps of the same test created.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "jdraw/dynamic_model.h"
#include "jdraw/model.h"
#include "jdraw/shader.h"
#include "jdraw/vertex_array.h"
#include "dynamic_model_impl.h"
#include "model_impl.h"
#include "renderer_fixture.h"

namespace DrawTest {
namespace {

using Draw::CompiledFVF;
using Strings = std::vector<std::string>;

const unsigned int kBadArgument = 0x80040301u;
// The edits of an optimized model return this. A wrong add() variant on a primitive array gives
// the same number, so the logged text is what tells the two apart.
const unsigned int kOptimized = 0x80040302u;
const unsigned int kNoDevice = 0x80000000u;

class ModelTest : public RendererFixture {
 protected:
  // The base must run first, as it resets the recorder and installs the error logger. The
  // assertion leaves SetUp() when no renderer was made, so the lines after it never call through
  // null. Four vertices allow indices 0 to 3, which the tests' triangles use.
  void SetUp() override {
    RendererFixture::SetUp();
    ASSERT_NE(create(), nullptr);
    vertices_ = renderer_->createVertexArray(CompiledFVF::kPosition, 4);
    shader_ = renderer_->createShader();
  }
  // The resources are released before the base drops the renderer that made them.
  void TearDown() override {
    shader_ = nullptr;
    vertices_ = nullptr;
    RendererFixture::TearDown();
  }

  // Each call makes a new model over the one shared vertex array, so a rewrite of vertices_
  // concerns every model made here.
  Utils::Ref<Draw::Model> triangles(unsigned int count = 0) {
    return renderer_->createModel(vertices_.get(), Draw::kTriangles, count);
  }
  unsigned int draw(Draw::Model* model) {
    return renderer_->drawModel(model, shader_.get(), nullptr, nullptr, nullptr);
  }
  // The device models made since the mark.
  size_t modelsMade(size_t since) const {
    size_t made = 0;
    // rfind with position 0 matches at the start of the call only, and the comparison adds 1 or 0
    // to the count.
    for (const std::string& call : callsSince(since)) made += call.rfind("device1.createModel(", 0) == 0;
    return made;
  }
  // Searches the whole recorded call, including what follows the closing parenthesis, which
  // operationsSince() cuts off. That is how a test can look at the indices a render used.
  bool called(size_t since, const std::string& text) const {
    for (const std::string& call : callsSince(since)) {
      if (call.find(text) != std::string::npos) return true;
    }
    return false;
  }

  Utils::Ref<Draw::VertexArray> vertices_;
  Utils::Ref<Draw::Shader> shader_;
};

TEST_F(ModelTest, TheDeviceModelIsMadeAgainAtTheDrawAfterAChangeOnly) {
  Utils::Ref<Draw::Model> model = triangles();
  EXPECT_EQ(draw(model.get()), 0u) << "nothing to draw yet";
  model->add(0, 1, 2);
  size_t start = mark();
  EXPECT_EQ(draw(model.get()), 0u);
  EXPECT_EQ(modelsMade(start), 1u);
  EXPECT_TRUE(called(start, "render(shader1, null, null, 0) type 2, 1 primitives, indices [0 1 2]"));

  const unsigned short same[] = {0, 1, 2}, other[] = {2, 1, 0};
  struct Change {
    const char* name;
    std::function<void()> make;
    size_t rebuilds;
  };
  // The rows run in order on the same model and build on each other: the unchanged setPrimitive
  // needs primitive 0 to be still 0 1 2, and resize(1) needs a single primitive. A refused add and
  // a lock without a write cost a rebuild too, since the model counts them as changes, whereas
  // setPrimitive and resize compare first.
  const Change changes[] = {
      {"nothing", [] {}, 0},
      {"an unchanged setPrimitive", [&] { model->setPrimitive(0, same); }, 0},
      {"resize to the same count", [&] { model->resize(1); }, 0},
      {"a changed setPrimitive", [&] { model->setPrimitive(0, other); }, 1},
      {"add", [&] { model->add(1, 2, 3); }, 1},
      {"a refused add", [&] { model->add(1, 2); }, 1},
      {"resize", [&] { model->resize(3); }, 1},
      {"lock and unlock", [&] { model->lock(0, 0), model->unlock(); }, 1},
      {"a dirty vertex array", [&] { vertices_->lock(Draw::VertexArray::kRewrite), vertices_->unlock(); }, 1},
      {"a read-only vertex lock", [&] { vertices_->lock(Draw::VertexArray::kRead), vertices_->unlock(); }, 0},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    change.make();
    start = mark();
    // This draw also settles the pending rebuild, so the next row starts from an up-to-date device
    // model and its count is its own.
    draw(model.get());
    EXPECT_EQ(modelsMade(start), change.rebuilds);
  }
  EXPECT_TRUE(errorLogged("Wrong variant of add(), primitive has 3 components"));
}

TEST_F(ModelTest, AnOptimizedModelDrawsFromItsDeviceModelOnly) {
  Utils::Ref<Draw::Model> model = triangles();
  model->add(0, 1, 2);
  model->add(1, 2, 3);
  size_t start = mark();
  // optimize() makes and prepares the device model at once instead of waiting for a draw. From
  // then on the model has no vertex array, and its primitive count comes from the device model.
  model->optimize();
  EXPECT_EQ(modelsMade(start), 1u);
  EXPECT_TRUE(called(start, "model1.prepare()"));
  EXPECT_EQ(model->vertexArray(), nullptr);
  EXPECT_EQ(model->primitiveCount(), 2u) << "the device model's count";

  EXPECT_EQ(model->primitiveType(), 0u);
  EXPECT_TRUE(errorLogged("Model is optimized"));
  const unsigned short indices[] = {0, 1, 2};
  // The braced list is evaluated completely, left to right, before the loop body runs, so all six
  // edits have been tried when the first result is compared.
  for (unsigned int result : {model->resize(5), model->setPrimitive(0, indices), model->add(0, 1, 2),
                              model->add(0), model->add(0, 1), model->add(0, 1, 2, 3)}) {
    EXPECT_EQ(result, kOptimized);
  }
  EXPECT_EQ(model->primitive(0), nullptr);
  EXPECT_EQ(model->lock(0, 0), nullptr);
  model->unlock();
  unsigned int index = 0;
  float distance = 100;
  EXPECT_FALSE(model->rayIntersect(Maths::Rayf(Maths::Vec3<float>(0, 0, 1), Maths::Vec3<float>(0, 0, -1)), index,
                                   distance, CompiledFVF::kPosition, nullptr));
  start = mark();
  EXPECT_EQ(draw(model.get()), 0u);
  EXPECT_EQ(modelsMade(start), 0u);
  EXPECT_TRUE(called(start, "model1.render("));
}

// After a device reset the device model answers a draw with what it lost; the model makes that again and
// draws in the same draw, so that the frame drawn right after the reset is whole.
TEST_F(ModelTest, ADrawThatFindsItsDataLostMakesItAgainAndDrawsInTheSameDraw) {
  Utils::Ref<Draw::Model> model = triangles();
  model->add(0, 1, 2);
  draw(model.get());
  // Drops what was logged so far, so that the check for an empty log further down covers the
  // recoveries alone.
  errors_->lines.clear();
  // Each case queues the device's answers to the coming render and validate calls; calls past the
  // queue succeed here. The cases depend on their order: the first loses the indices of model1 and
  // makes model2, the second keeps model2 and refills the vertices by a lock and unlock, and the
  // third makes model3, whose validate then reports the vertices lost as well, so they are
  // refilled and validated again before the render.
  const struct {
    std::vector<unsigned int> renders, validates;
    Strings operations;
  } cases[] = {
      {{Draw::kIndexDataLost}, {},
       {"model1.render(shader1, null, null, 0)", "device1.createModel(vertices1, 2, 1)", "model2.validate()",
        "model2.render(shader1, null, null, 0)"}},
      {{Draw::kVertexDataLost}, {},
       {"model2.render(shader1, null, null, 0)", "vertices1.lock(3)", "vertices1.unlock()", "model2.validate()",
        "model2.render(shader1, null, null, 0)"}},
      {{Draw::kIndexDataLost}, {Draw::kVertexDataLost},
       {"model2.render(shader1, null, null, 0)", "device1.createModel(vertices1, 2, 1)", "model3.validate()",
        "vertices1.lock(3)", "vertices1.unlock()", "model3.validate()", "model3.render(shader1, null, null, 0)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operations.front());
    script().renderAnswers = c.renders;
    script().validateAnswers = c.validates;
    const size_t start = mark();
    EXPECT_EQ(draw(model.get()), 0u) << "drawn once what was lost is back";
    EXPECT_EQ(operationsSince(start), c.operations);
  }

  // These answers hold for every call instead of one. The render fails, the vertices are refilled,
  // the validate still fails, and the draw gives up with that code rather than trying forever.
  script().validateResult = Draw::kVertexDataLost;
  script().renderResult = Draw::kVertexDataLost;
  const size_t start = mark();
  EXPECT_EQ(draw(model.get()), Draw::kVertexDataLost) << "the refill did not bring the vertices back";
  EXPECT_EQ(operationsSince(start), (Strings{"model3.render(shader1, null, null, 0)", "vertices1.lock(3)",
                                             "vertices1.unlock()", "model3.validate()"}))
      << "no second draw";
  // The streamed message is evaluated only if the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(errors_->lines.empty()) << errors_->lines.front();

  // The recoveries above logged nothing although the device reported lost data. The same codes
  // raised outside a draw must reach the log again, one line each.
  Utils::raiseError(Draw::kIndexDataLost);
  Utils::raiseError(Draw::kVertexDataLost);
  EXPECT_EQ(errors_->lines.size(), 2u) << "the suppression is lifted after the draw";
}

TEST_F(ModelTest, CheckDeviceRecoversAsADrawDoes) {
  Utils::Ref<Draw::Model> model = triangles();
  model->add(0, 1, 2);
  auto& impl = static_cast<Draw::ModelImpl&>(*model);
  EXPECT_EQ(impl.checkDevice(), 0u);
  // A single lost answer: the check makes the device model again, the next validate succeeds, and
  // the rebuild flag is clear afterwards.
  script().validateAnswers = {Draw::kIndexDataLost};
  size_t start = mark();
  EXPECT_EQ(impl.checkDevice(), 0u) << "the device model is made again within the check";
  EXPECT_EQ(modelsMade(start), 1u);
  EXPECT_FALSE(impl.flags() & Draw::ModelImpl::kRebuild);
  // Now every validate reports the loss. The check makes one new device model, sees it fail too
  // and returns the code, so a device that never recovers cannot hold it in a loop.
  script().validateResult = Draw::kIndexDataLost;
  start = mark();
  EXPECT_EQ(impl.checkDevice(), Draw::kIndexDataLost);
  EXPECT_EQ(modelsMade(start), 1u) << "made again once a check";
}

TEST_F(ModelTest, OnlyTheKindsOfPrimitiveArraysOverAVertexArrayMakeModels) {
  EXPECT_EQ(renderer_->createModel(vertices_.get(), Draw::kParticles, 1), nullptr);
  EXPECT_TRUE(errorLogged("Model : Particle primitive not implemented"));
  EXPECT_EQ(Utils::lastError(), kBadArgument);
  // The error is cleared between the refusals so that each lastError() is proven by its own call
  // and not left from the one before.
  Utils::clearError();
  EXPECT_EQ(renderer_->createModel(vertices_.get(), 9, 1), nullptr);
  EXPECT_EQ(Utils::lastError(), kBadArgument);
  Utils::clearError();
  EXPECT_EQ(renderer_->createModel(nullptr, Draw::kTriangles, 1), nullptr);
  EXPECT_EQ(Utils::lastError(), kBadArgument);
  EXPECT_EQ(renderer_->createUModel(nullptr, nullptr), nullptr);
  EXPECT_EQ(renderer_->createDynamicModel(nullptr), nullptr);
}

TEST_F(ModelTest, ADeviceThatMakesNoModelFailsTheDrawWithoutADeviceCall) {
  // The model itself is still created while the device refuses; the failure shows at the draw,
  // which returns the code and also raises it.
  script().vertexArrays = false;
  Utils::Ref<Draw::Model> model = triangles(1);
  const size_t start = mark();
  EXPECT_EQ(draw(model.get()), kNoDevice);
  EXPECT_EQ(Utils::lastError(), kNoDevice);
  EXPECT_FALSE(called(start, ".render("));
  script().vertexArrays = true;
  draw(model.get());
  // The old mark can be used again because the check above found no render since it.
  EXPECT_TRUE(called(start, ".render(")) << "the next draw asks the device again";
}

TEST_F(ModelTest, FlagsBoundsAndThePalette) {
  Utils::Ref<Draw::VertexArray> skinned =
      renderer_->createVertexArray(CompiledFVF::kPosition | CompiledFVF::kBlendIndices, 3);
  Utils::Ref<Draw::Model> model = renderer_->createModel(skinned.get(), Draw::kTriangleFan, 1);
  auto& impl = static_cast<Draw::ModelImpl&>(*model);
  // The palette follows from the blend indices in the vertex format; a model over plain positions
  // does not use it.
  EXPECT_TRUE(impl.usesPalette());
  EXPECT_FALSE(static_cast<Draw::ModelImpl&>(*triangles()).usesPalette());
  EXPECT_TRUE(model->indexed());
  EXPECT_EQ(model->primitiveType(), Draw::kTriangleFan);
  EXPECT_FALSE(impl.hasBounds());
  const Maths::Box3f box(0, 0, 0, 1, 2, 3);
  model->setBounds(box);
  EXPECT_TRUE(impl.hasBounds());
  EXPECT_EQ(impl.renderBounds()->max.z, 3.0f);
  model->invalidateBounds();
  EXPECT_FALSE(impl.hasBounds());
  model->setCastsShadows(true);
  model->setReceivesShadows(true);
  model->setCastsShadows(false);
  EXPECT_FALSE(impl.castsShadows());
  EXPECT_TRUE(impl.receivesShadows());
  const unsigned short indices[] = {1};
  // The fan has one primitive, so index 1 is the first one out of range.
  EXPECT_EQ(model->setPrimitive(1, indices), kBadArgument);
  EXPECT_TRUE(errorLogged("Bad model index"));
}

TEST_F(ModelTest, DynamicModelsStreamIntoTheDeviceAndParticlesNeedTheirFormat) {
  // The wrong format still gives an object, but one without effect: add() answers 0, and neither
  // add, clear nor draw reaches the device. Callers therefore get no null to test for.
  Utils::Ref<Draw::DynamicModel> wrong = renderer_->createDynamicModel(Draw::kParticles, CompiledFVF::kPosition);
  EXPECT_TRUE(errorLogged("Invalid vertex format for Particles"));
  size_t start = mark();
  const float positions[9] = {};
  EXPECT_EQ(wrong->add(positions, 3), 0u);
  wrong->clear();
  EXPECT_EQ(renderer_->drawDynamicModel(wrong.get(), shader_.get(), nullptr, nullptr, nullptr), 0u);
  EXPECT_EQ(callsSince(start), Strings{});

  Utils::Ref<Draw::DynamicModel> lines = renderer_->createDynamicModel(Draw::kLines, CompiledFVF::kPosition);
  EXPECT_EQ(lines->primitiveType(), Draw::kLines);
  EXPECT_EQ(lines->format(), CompiledFVF::kPosition);
  EXPECT_FALSE(lines->indexed());
  EXPECT_EQ(lines->primitiveCount(), 0u);
  EXPECT_EQ(lines->indices(0), nullptr);
  start = mark();
  EXPECT_EQ(lines->add(positions, 2), 1u);
  EXPECT_EQ(renderer_->drawDynamicModel(lines.get(), shader_.get(), nullptr, nullptr, nullptr), 0u);
  lines->clear();
  // Vertices go to the device at the add, not at the draw, and clear() becomes the device's reset.
  EXPECT_EQ(operationsSince(start),
            (Strings{"dynamic1.add(2)", "dynamic1.render(shader1, null, null, 0)", "dynamic1.reset()"}));

  const Maths::Box3f box(0, 0, 0, 1, 1, 1);
  lines->setBounds(box);
  // Invalidating only drops the mark that the bounds are valid; bounds() still returns the old
  // box, so hasBounds() has to be asked first.
  lines->invalidateBounds();
  EXPECT_FALSE(static_cast<Draw::Renderable&>(static_cast<Draw::DynamicModelImpl&>(*lines)).hasBounds());
  EXPECT_EQ(lines->bounds().max.x, 1.0f) << "the box keeps its value";
  Utils::Ref<Draw::DynamicModel> particles =
      renderer_->createDynamicModel(Draw::kParticles, Draw::DynamicModel::kParticleFormat);
  EXPECT_NE(static_cast<Draw::DynamicModelImpl&>(*particles).deviceModel(), nullptr);
}

}  // namespace
}  // namespace DrawTest
