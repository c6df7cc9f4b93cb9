/*
 * Draws small models through the renderer and compares the calls that reach the recording device
 * with the expected text, so both the calls and their order are pinned down. A test takes a mark
 * in the recorder's log, draws, and reads back what was logged since that mark. Draws with the
 * opaque shader render at once, while draws with the translucent shader are queued and render when
 * flush or swap runs. Object names such as model1 are looked up through the recorder wherever the
 * order of creation is not itself under test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "draw_fixture.h"
#include "jdraw/dynamic_model.h"
#include "light_impl.h"
#include "model_impl.h"

namespace DrawTest {
namespace {

class DrawTest : public DrawFixture {};

// The draw returns 0 whether the model is rendered or rejected, so the counters and the log are
// what tell the two cases apart. Both counters are reset first, because they belong to the
// renderer and add up over draws.
TEST_F(DrawTest, ModelsWithoutPrimitivesOrOutsideTheClipBoxAreNeitherDrawnNorCounted) {
  Utils::Ref<Draw::Model> empty = renderer_->createModel(vertices_.get(), Draw::kTriangles, 0);
  Utils::Ref<Draw::Model> model = cube();
  renderer_->resetModelCount();
  renderer_->resetPrimitiveCount();
  size_t start = mark();
  EXPECT_EQ(draw(empty.get(), opaque_.get()), 0u);
  // The camera looks down +z, so this cube spans z -11 to -9 and lies wholly behind it.
  placeAt(0, 0, -10);
  EXPECT_EQ(draw(model.get(), opaque_.get()), 0u) << "behind the camera";
  EXPECT_EQ(rendered(start), Strings{});
  EXPECT_EQ(renderer_->modelCount(), 0u);

  // Now the cube spans z 9 to 11, well within near 1 and far 1000, and its one triangle brings
  // both counters to 1.
  placeAt(0, 0, 10);
  EXPECT_EQ(draw(model.get(), opaque_.get()), 0u);
  EXPECT_EQ(renderer_->modelCount(), 1u);
  EXPECT_EQ(renderer_->primitiveCount(), 1u);
  // The mark is still the one from before the two rejected draws, so this list also proves that
  // they sent nothing, not even the matrix placed behind the camera. The device's vertex array and
  // model are created by the first draw that is visible.
  EXPECT_EQ(operationsSince(start),
            (Strings{"device1.disable(4)", "device1.setMatrix(model)", "device1.createVertexArray(0x1, 3)",
                     "vertices1.lock(3)", "vertices1.unlock()", "device1.createModel(vertices1, 2, 1)",
                     "model1.render(shader1, null, null, 0)", "device1.enable(4)"}))
      << "a model wholly inside is drawn without device clipping";

  // At z 1 the cube spans 0 to 2 and straddles the near plane at 1, so the disable and enable of
  // state 4 around the render must be absent. The device objects exist by now, which leaves just
  // the matrix and the render.
  placeAt(0, 0, 1);
  start = mark();
  draw(model.get(), opaque_.get());
  EXPECT_EQ(operationsSince(start), (Strings{"device1.setMatrix(model)", "model1.render(shader1, null, null, 0)"}))
      << "a model crossing the near plane keeps it";
}

// The cube has no bounds, so its draw is not wrapped in the clipping calls and the render is the
// last call logged. The checks on the last entry depend on that.
TEST_F(DrawTest, MaterialOverridesDrawWithACopyWhoseMaskedComponentsAreReplaced) {
  Utils::Ref<Draw::Model> model = cube(false);
  Utils::Ref<Draw::Material> material = renderer_->createMaterial();
  material->setDiffuse(Maths::Vec4<float>(0.5f, 0.5f, 0.5f, 1));
  const std::string own = nameOf(static_cast<Draw::MaterialImpl&>(*material).pipelineMaterial());
  size_t start = mark();
  draw(model.get(), opaque_.get(), material.get());
  EXPECT_TRUE(callsSince(start).back().find("render(shader1, " + own + ", null, 0)") != std::string::npos);

  // With a diffuse of 0.5, 0.5, 0.5, 1, override 9 changes the second component alone and gives
  // 0.5, 0.25, 0.5, 1. Override 16 sets the power to 4. Both stay in force together until they are
  // cleared.
  renderer_->setMaterialOverride(9, 0.25f);
  renderer_->setMaterialOverride(16, 4);
  start = mark();
  draw(model.get(), opaque_.get(), material.get());
  const Strings calls = callsSince(start);
  ASSERT_FALSE(calls.empty());
  // The log entry for a creation ends with a space and the new object's name, so the text after
  // the last space names the copy. This needs the creation to be the first call after the mark.
  const std::string copy = calls.front().substr(calls.front().rfind(' ') + 1);
  EXPECT_EQ(calls.front(), "device1.createMaterial() " + copy);
  // The setters are searched for anywhere in the log, as their order among themselves does not
  // matter. The render must name the copy and not the material that was passed in.
  EXPECT_TRUE(std::find(calls.begin(), calls.end(), copy + ".setDiffuse(0.5, 0.25, 0.5, 1)") != calls.end());
  EXPECT_TRUE(std::find(calls.begin(), calls.end(), copy + ".setPower(4)") != calls.end());
  EXPECT_TRUE(calls.back().find("render(shader1, " + copy + ", null, 0)") != std::string::npos);
  renderer_->clearMaterialOverrides();
}

// The draws are issued as unbounded, 5, 2000, 400, -0.5, 50, and are expected back as 2000, 400,
// 50, 5, unbounded, -0.5. Neither the order of the draws nor its reverse gives that result, so a
// queue that does not sort fails here.
TEST_F(DrawTest, DeferredDrawsReplayFarthestFirstAndUnboundedOnesAfterThoseWithAPositiveKey) {
  Utils::Ref<Draw::Model> unbounded = cube(false), near = cube(), middle = cube(), far = cube(), beyond = cube();
  Utils::Ref<Draw::Model> close = cube();
  // With clipping on, the cube at 2000 lies past the far plane and the one at -0.5 ends at z 0.5,
  // short of the near plane. Both would be rejected before they could be queued.
  renderer_->disable(Draw::kClipping);
  const size_t start = mark();
  draw(unbounded.get(), translucent_.get());
  placeAt(0, 0, 5);
  draw(near.get(), translucent_.get());
  placeAt(0, 0, 2000);
  draw(beyond.get(), translucent_.get());
  placeAt(0, 0, 400);
  draw(far.get(), translucent_.get());
  placeAt(0, 0, -0.5f);
  draw(close.get(), translucent_.get());
  placeAt(0, 0, 50);
  draw(middle.get(), translucent_.get());
  EXPECT_EQ(rendered(start), Strings{}) << "deferred";
  renderer_->flush();
  EXPECT_EQ(rendered(start), (Strings{nameOf(static_cast<Draw::ModelImpl&>(*beyond).deviceModel()),
                                      nameOf(static_cast<Draw::ModelImpl&>(*far).deviceModel()),
                                      nameOf(static_cast<Draw::ModelImpl&>(*middle).deviceModel()),
                                      nameOf(static_cast<Draw::ModelImpl&>(*near).deviceModel()),
                                      nameOf(static_cast<Draw::ModelImpl&>(*unbounded).deviceModel()),
                                      nameOf(static_cast<Draw::ModelImpl&>(*close).deviceModel())}))
      << "beyond the far plane first, then by depth; the unbounded draw (key 0) before the one nearer than "
         "the near plane behind the camera (negative w) in the first bucket";
  // A fresh mark is needed, since the old one would still show the renders of the first flush.
  const size_t again = mark();
  renderer_->flush();
  EXPECT_EQ(rendered(again), Strings{}) << "a flush empties the queue";
}

// Two cubes at the origin are queued under different cameras. The first camera stands at z -20 and
// sees its cube 20 ahead, the second stands at z -200 and sees its cube 200 ahead, so the cube
// drawn last replays first.
TEST_F(DrawTest, ARecordMadeUnderAnOlderCameraAppliesItsSnapshotAndTheFlushPutsTheCurrentOneBack) {
  Utils::Ref<Draw::Model> older = cube(), newer = cube();
  Maths::Matrix4f camera;
  camera.setIdentity();
  camera.position() = Maths::Vec3<float>(0, 0, -20);
  renderer_->setMatrix(Draw::kViewMatrix, camera);
  placeAt(0, 0, 0);
  draw(older.get(), translucent_.get());
  Maths::Matrix4f current;
  current.setIdentity();
  current.position() = Maths::Vec3<float>(0, 0, -200);
  renderer_->setMatrix(Draw::kViewMatrix, current);
  placeAt(0, 0, 0);
  draw(newer.get(), translucent_.get());
  const size_t start = mark();
  renderer_->flush();
  // The newer draw is farther (220 against 20) and comes first under the current camera; the older one sends
  // its camera, and the flush's neutral record the current one again.
  const Strings operations = operationsSince(start);
  const std::string newerModel = nameOf(static_cast<Draw::ModelImpl&>(*newer).deviceModel());
  const std::string olderModel = nameOf(static_cast<Draw::ModelImpl&>(*older).deviceModel());
  std::vector<std::string> order;
  // Keeps just the renders and the changes of the view matrix, cut at the opening bracket. Other
  // matrices are filtered out, so setMatrix in the expected list always means the camera.
  for (const std::string& operation : operations) {
    if (operation == "device1.setMatrix(view)" || operation.find(".render(") != std::string::npos) {
      order.push_back(operation.substr(0, operation.find('(')));
    }
  }
  EXPECT_EQ(order, (Strings{newerModel + ".render", "device1.setMatrix", olderModel + ".render",
                            "device1.setMatrix"}));
  // The log shows what the device was sent; this checks the renderer's own view matrix, which
  // replaying the older record must not leave at -20.
  Maths::Matrix4f after;
  renderer_->getMatrix(Draw::kViewMatrix, after);
  EXPECT_EQ(after.position().z, -200.0f);
}

// Even with an empty queue the flush ends by sending state to the device. State 4 is enabled
// although clipping is off in the renderer, and the ambient colour of 0.5 goes out as 0x80 in
// three bytes below a full top byte.
TEST_F(DrawTest, AFlushWithNothingDeferredStillPutsTheStateBack) {
  renderer_->setAmbient(Maths::Vec3<float>(0.5f, 0.5f, 0.5f));
  renderer_->disable(Draw::kClipping);
  const size_t start = mark();
  renderer_->flush();
  EXPECT_EQ(operationsSince(start), (Strings{"device1.flush()", "device1.enable(4)", "device1.setAmbient(0xFF808080)"}));
}

TEST_F(DrawTest, ADeferredSkinnedDrawReplaysThePaletteEntriesOfTheRenderOption) {
  Utils::Ref<Draw::VertexArray> skinned = renderer_->createVertexArray(
      Draw::CompiledFVF::kPosition | (1u << Draw::CompiledFVF::kBlendCountShift) | Draw::CompiledFVF::kBlendIndices,
      3);
  Utils::Ref<Draw::Model> model = renderer_->createModel(skinned.get(), Draw::kTriangles, 0);
  model->add(0, 1, 2);
  JFastMaths::MathsManager* maths = JFastMaths::MathsManager::theMathsManager();
  const JFastMaths::MatrixHandle bones[3] = {maths->allocMatrix(), maths->allocMatrix(), maths->allocMatrix()};
  for (unsigned char i = 0; i < 3; ++i) renderer_->setPaletteMatrix(i, bones[i]);
  // Three palette entries are set but the option is 2, so the replay should send entries 0 and 1
  // and leave out the third.
  renderer_->setRenderOption(2);
  draw(model.get(), translucent_.get());
  // Entry 0 is changed between the draw and the flush. Reading the palette at the flush would send
  // bones[2] for it, whereas the record must send bones[0].
  renderer_->setPaletteMatrix(0, bones[2]);
  const size_t start = mark();
  renderer_->flush();
  Strings palette;
  // A match at position 0 picks the calls that begin with this text, and the cut after the closing
  // bracket drops whatever the log adds behind the arguments.
  for (const std::string& call : callsSince(start)) {
    if (call.rfind("device1.setPaletteMatrix(", 0) == 0) palette.push_back(call.substr(0, call.find(')') + 1));
  }
  EXPECT_EQ(palette, (Strings{"device1.setPaletteMatrix(0, " + std::to_string(bones[0]) + ")",
                              "device1.setPaletteMatrix(1, " + std::to_string(bones[1]) + ")"}))
      << "the two entries of the option, as they were at the draw";
  // The handles are freed after the flush because the replay still passes them to the device.
  for (JFastMaths::MatrixHandle bone : bones) maths->freeMatrix(bone);
}

TEST_F(DrawTest, OneFrameAsTheWorldDrawsIt) {
  Utils::Ref<Draw::Model> wall = cube(), glass = cube();
  Utils::Ref<Draw::DynamicModel> sparks =
      renderer_->createDynamicModel(Draw::kParticles, Draw::DynamicModel::kParticleFormat);
  Utils::Ref<Draw::Light> sun = renderer_->createLight(Draw::kDirectionalLight);
  Utils::Ref<Draw::LightList> lights = renderer_->createLightList();
  lights->add(sun.get());
  renderer_->setLightingOptions(Draw::kFogOn);
  renderer_->setAmbient(Maths::Vec3<float>(0.25f, 0.25f, 0.25f));
  const std::string sunList = nameOf(static_cast<Draw::LightListImpl&>(*lights).pipelineList());
  const float spark[11] = {0, 0, 30, 1, 1, 0, 0, 0, 0, 0, 0};
  const size_t start = mark();

  renderer_->clear(Draw::kClearTarget | Draw::kClearDepth);
  Maths::Matrix4f camera;
  camera.setIdentity();
  camera.position() = Maths::Vec3<float>(0, 0, -5);
  renderer_->setMatrix(Draw::kViewMatrix, camera);
  // Seen from the camera at z -5 the wall is 15 ahead and spans 14 to 16, which is wholly inside.
  // The glass at the origin is 5 ahead, so its positive key puts it before the sparks, which have
  // no bounds.
  placeAt(0, 0, 10);
  draw(wall.get(), opaque_.get(), nullptr, lights.get());
  placeAt(0, 0, 0);
  draw(glass.get(), translucent_.get(), nullptr, lights.get());
  placeAt(0, 0, 0);
  sparks->clear();
  sparks->add(spark, 1);
  renderer_->drawDynamicModel(sparks.get(), translucent_.get(), nullptr, nullptr, nullptr);
  renderer_->swap();

  // The glass shares the wall's vertex array, so its draw creates a model and no second array. In
  // the replay the sparks' record sends the ambient colour and the matrices again, but not the
  // lighting options and fog that the glass's record has just set. The sparks' data reaches the
  // device when it is added, ahead of the flush.
  EXPECT_EQ(operationsSince(start), (Strings{
                                        "buffer1.clear(3)",
                                        "device1.setMatrix(view)",
                                        // The opaque wall, wholly inside: drawn at once without device clipping.
                                        "device1.disable(4)",
                                        "device1.setMatrix(model)",
                                        "device1.createVertexArray(0x1, 3)",
                                        "vertices1.lock(3)",
                                        "vertices1.unlock()",
                                        "device1.createModel(vertices1, 2, 1)",
                                        "model1.render(shader1, null, " + sunList + ", 0)",
                                        "device1.enable(4)",
                                        // The glass is made ready on the device and deferred.
                                        "device1.createModel(vertices1, 2, 1)",
                                        "model2.validate()",
                                        "dynamic1.reset()",
                                        "dynamic1.add(1)",
                                        // swap flushes: the glass (bounded) before the unbounded sparks.
                                        "device1.flush()",
                                        "device1.disable(4)",
                                        "device1.setAmbient(0xFF404040)",
                                        "device1.setLightingOptions(0x80)",
                                        "device1.setFogColor(0x00000000)",
                                        "device1.setFogStart(0)",
                                        "device1.setFogEnd(1)",
                                        "device1.setMatrix(model)",
                                        "device1.setMatrix(texture)",
                                        "model2.render(shader2, null, " + sunList + ", 0)",
                                        "device1.enable(4)",
                                        "device1.setAmbient(0xFF404040)",
                                        "device1.setMatrix(model)",
                                        "device1.setMatrix(texture)",
                                        "dynamic1.render(shader2, null, null, 0)",
                                        // The neutral record, then the present.
                                        "device1.enable(4)",
                                        "device1.setAmbient(0xFF404040)",
                                        "device1.present()",
                                    }));
}

}  // namespace
}  // namespace DrawTest
