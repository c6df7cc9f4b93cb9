/*
 * Tests the recording driver through the public drawing and input interfaces, looking the drivers
 * up by name as a program would. Each test starts from a reset recorder, opens a device on the
 * fixture's event queue, and then checks two things: what the objects answer and the text of the
 * calls they recorded. The script and the call list belong to one shared recorder, so a test
 * changes the script on the spot and the objects already open follow it. Names such as device1 or
 * texture1 in the expected text rely on the reset before each test.
 */
#include "displayrecorder/recorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "jdevices/driver_manager.h"
#include "jdraw/compiled_fvf.h"
#include "jdraw/display_buffer.h"
#include "jdraw/display_device.h"
#include "jdraw/display_driver.h"
#include "jdraw/display_texture.h"
#include "jdraw/input_driver.h"
#include "jdraw/simple_dynamic_model.h"
#include "jdraw/simple_light.h"
#include "jdraw/simple_light_list.h"
#include "jdraw/simple_material.h"
#include "jdraw/simple_model.h"
#include "jdraw/simple_primitive_array.h"
#include "jdraw/simple_shader.h"
#include "jdraw/simple_vertex_array.h"
#include "jdraw/tandl_pipeline.h"
#include "jkit_testing/config_environment.h"
#include "jmaths/maths_manager.h"
#include "jsys/config.h"

namespace {

// Registered during static initialisation, so it is in place before the tests run; GoogleTest
// takes ownership of the environment, which is why nothing here deletes it.
const ::testing::Environment* const theConfig =
    ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

using DisplayRecorder::Recorder;

Draw::DisplayDriver* displayDriver() {
  return static_cast<Draw::DisplayDriver*>(J::DriverManager::lookup("Display", Recorder::kDriverName));
}

Draw::InputDriver* inputDriver() {
  return static_cast<Draw::InputDriver*>(J::DriverManager::lookup("Input", Recorder::kDriverName));
}

class RecorderTest : public ::testing::Test {
 protected:
  // The recorder outlives a single test, so without the reset the script, the calls and the
  // numbers in object names would carry over. The fatal assertion stops a test before it would
  // open a device through a null driver.
  void SetUp() override {
    Recorder::theRecorder().reset();
    ASSERT_NE(displayDriver(), nullptr);
    events_ = new Draw::EventQueue;
  }

  DisplayRecorder::Script& script() { return Recorder::theRecorder().script(); }
  const std::vector<std::string>& calls() { return Recorder::theRecorder().calls(); }

  // The caller owns the device; a refused open gives an empty pointer.
  std::unique_ptr<Draw::DisplayDevice> open() {
    return std::unique_ptr<Draw::DisplayDevice>(displayDriver()->open(nullptr, events_.get()));
  }

  // Being a fixture member, the queue outlives the devices that the tests hold as locals.
  Utils::Ref<Draw::EventQueue> events_;
};

// The recorder answers to one name under two kinds, Display and Input, so looking the same name up
// under OS must find nothing.
TEST_F(RecorderTest, RegistersAsDisplayAndInputDriverRecorderOnly) {
  // Only this library's drivers: the kit's driver libraries stay unloaded.
  JIF_PutConfigNumber("JDevices.LoadDriverLibraries", 0);
  EXPECT_NE(inputDriver(), nullptr);
  EXPECT_STREQ(displayDriver()->name(), "Recorder");
  EXPECT_EQ(J::DriverManager::lookup("Display", "DX8"), nullptr);
  EXPECT_EQ(J::DriverManager::lookup("Input", "Win32"), nullptr);
  EXPECT_EQ(J::DriverManager::lookup("OS", "Win32"), nullptr);
  EXPECT_EQ(J::DriverManager::lookup("OS", "Recorder"), nullptr);
}

TEST_F(RecorderTest, OpensRefusesOrGivesADeviceThatIsNotOpen) {
  std::unique_ptr<Draw::DisplayDevice> device = open();
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(device->isOpen());
  EXPECT_EQ(calls().back(), "Recorder.open() device1");
  // The script is read when the question is asked, so the device that is already open changes its
  // answer.
  script().deviceClosed = true;
  EXPECT_FALSE(device->isOpen());
  script().refuseOpen = true;
  // A refused open is still recorded, with null in the place of the device's name.
  EXPECT_EQ(open(), nullptr);
  EXPECT_EQ(calls().back(), "Recorder.open() null");
}

TEST_F(RecorderTest, BackBuffersTakeTheScriptedSizeAndStandForTheirWindow) {
  std::unique_ptr<Draw::DisplayDevice> device = open();
  Utils::Ref<Draw::DisplayBuffer> window;
  unsigned int size[2] = {0, 0};
  Draw::DisplayBuffer* made = device->createBackBuffer(nullptr, "main", 64, 48, 32, false, window);
  // The new buffer comes back twice, as the return value and through the reference, and both must
  // be the same object.
  EXPECT_EQ(made, window.get());
  window->size(size);
  EXPECT_EQ(size[0], 64u);
  EXPECT_EQ(size[1], 48u);
  EXPECT_EQ(calls().back(), "device1.createBackBuffer(main, 64, 48, 32, false) buffer1");
  EXPECT_EQ(Recorder::theRecorder().nameOf(window->osDevice()), "buffer1") << "the buffer stands for its window";
  float scale[2] = {0, 0};
  window->scale(scale);
  EXPECT_EQ(scale[0], 1.0f);
  EXPECT_EQ(scale[1], 1.0f);

  // A scripted size overrides the requested one: 64 by 48 is asked for and 20 by 10 is made.
  script().backBufferWidth = 20;
  script().backBufferHeight = 10;
  device->createBackBuffer(nullptr, "small", 64, 48, 32, true, window);
  window->size(size);
  EXPECT_EQ(size[0], 20u);
  EXPECT_EQ(size[1], 10u);
  // An explicit resize wins over the script, which still says 20 by 10 here.
  window->resize(8, 4);
  window->size(size);
  EXPECT_EQ(size[0], 8u);
  EXPECT_EQ(size[1], 4u);
}

TEST_F(RecorderTest, TextureTargetsShowTheirClearedSurfaceAndShadowMapsFollowTheScript) {
  std::unique_ptr<Draw::DisplayDevice> device = open();
  Utils::Ref<Draw::DisplayBuffer> target;
  device->createTextureBuffer(32, 16, Image::Format::create(Image::Format::Rgb888), target);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->osDevice(), nullptr);
  Utils::Ref<Draw::DisplayTexture> face;
  // The texture is taken before the clear, so finding the colour in it later shows that it shares
  // the target's pixels instead of holding an earlier copy.
  target->texture(face);
  ASSERT_TRUE(face);
  EXPECT_EQ(face->levelCount(), 1u);
  target->setClearColor(0x80112233u);
  EXPECT_FALSE(target->clear(Draw::kClearTarget | Draw::kClearDepth));
  const Image::Pixmap* pixels = face->lockLevel(0);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels->width(), 32u);
  // Pixel (31, 15) is the last one of the 32 by 16 surface, so the clear has to have reached the
  // far corner.
  EXPECT_EQ(static_cast<unsigned int>(pixels->format()->getPixel(31, 15, pixels)), 0x80112233u);
  face->unlockLevel(0);

  Utils::Ref<Draw::DisplayBuffer> shadow;
  // The reference is filled by a successful call first; otherwise the later check for null would
  // pass even if the refused call left it alone.
  EXPECT_NE(device->createShadowBuffer(64, 64, shadow), nullptr);
  script().shadowBuffers = false;
  EXPECT_EQ(device->createShadowBuffer(64, 64, shadow), nullptr);
  EXPECT_FALSE(shadow) << "null is stored through the out reference too";
}

TEST_F(RecorderTest, PresentValidateRenderAndMaxLightsGiveTheScriptedAnswers) {
  std::unique_ptr<Draw::DisplayDevice> device = open();
  Utils::Ref<Draw::SimpleVertexArray> vertices;
  device->createVertexArray(0x1, 3, vertices);
  const unsigned short indices[] = {0, 1, 2};
  Draw::SimpleModel* made = nullptr;
  // The model is returned and also stored through the last argument; the unique pointer is the one
  // owner, and made is just compared with it.
  std::unique_ptr<Draw::SimpleModel> model(device->createModel(vertices, indices, Draw::kTriangles, 1, &made));
  ASSERT_EQ(model.get(), made);
  EXPECT_FALSE(device->present());
  EXPECT_EQ(device->pipeline()->maxLights(), 8u);
  // These results are standing answers, repeated until the script changes.
  for (unsigned int answer : {0u, Draw::kVertexDataLost, Draw::kIndexDataLost}) {
    script().validateResult = answer;
    script().renderResult = answer;
    EXPECT_EQ(model->validate(), answer);
    EXPECT_EQ(model->render(nullptr, nullptr, nullptr, 0), answer);
  }
  // The loop leaves both standing answers at kIndexDataLost. They must go back to 0, or the call
  // after the queue runs out could not be told from a queued answer.
  script().validateResult = script().renderResult = 0;
  script().validateAnswers = {Draw::kIndexDataLost};
  // Queued answers go before the standing one and are taken from the front, one per render.
  script().renderAnswers = {Draw::kVertexDataLost, Draw::kIndexDataLost};
  EXPECT_EQ(model->validate(), Draw::kIndexDataLost);
  EXPECT_EQ(model->validate(), 0u) << "a queued answer is taken once";
  EXPECT_EQ(model->render(nullptr, nullptr, nullptr, 0), Draw::kVertexDataLost);
  EXPECT_EQ(model->render(nullptr, nullptr, nullptr, 0), Draw::kIndexDataLost);
  EXPECT_EQ(model->render(nullptr, nullptr, nullptr, 0), 0u);
  script().presentResets = true;
  script().maxLights = 3;
  EXPECT_TRUE(device->present());
  EXPECT_EQ(device->pipeline()->maxLights(), 3u);
}

TEST_F(RecorderTest, TextureLevelsAreSquarePixmapsThatLockOnceAndKeepWhatWasWritten) {
  std::unique_ptr<Draw::DisplayDevice> device = open();
  Utils::Ref<Draw::DisplayTexture> texture;
  device->createTexture(3, Image::Format::create(Image::Format::Rgba8888), Draw::kColorMap, texture);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->levelCount(), 3u);
  EXPECT_EQ(texture->mipLevelCount(), 3u);
  for (unsigned int level = 0; level < 3; ++level) {
    SCOPED_TRACE(level);
    Image::Pixmap* pixels = texture->lockLevel(level);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->width(), 1u << level);
    EXPECT_EQ(pixels->height(), 1u << level);
    EXPECT_EQ(pixels->format()->type(), Image::Format::Rgba8888);
    EXPECT_EQ(texture->lockLevel(level), nullptr) << "a second lock is refused";
    // Each level gets its own colour, 0x10203040 plus its number, so a mix-up between levels shows
    // when they are read back.
    pixels->format()->setPixel(0, 0, Maths::Color4b(0x10203040u + level), pixels);
    EXPECT_EQ(texture->unlockLevel(level), 0u);
    EXPECT_EQ(texture->unlockLevel(level), Draw::kDriverFailure) << "not locked any more";
  }
  // Locking again in a second pass shows that the pixels survive an unlock and that writing one
  // level leaves the others alone.
  for (unsigned int level = 0; level < 3; ++level) {
    Image::Pixmap* pixels = texture->lockLevel(level);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(static_cast<unsigned int>(pixels->format()->getPixel(0, 0, pixels)), 0x10203040u + level);
    texture->unlockLevel(level);
  }
  EXPECT_EQ(texture->lockLevel(3), nullptr);
  EXPECT_EQ(texture->unlockLevel(3), Draw::kDriverFailure);

  Utils::Ref<Image::Pixmap> top;
  // The top level is level 2, 1 << 2 = 4 pixels wide, so its first pixel must be 0x10203040 + 2.
  texture->readTopLevel(top);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->width(), 4u);
  EXPECT_EQ(static_cast<unsigned int>(top->format()->getPixel(0, 0, top.get())), 0x10203042u);

  EXPECT_EQ(texture->addLevels(2), Draw::DisplayTexture::kGrown);
  EXPECT_EQ(texture->levelCount(), 5u);
  // Two more levels make five, and the last, level 4, is 1 << 4 = 16 pixels wide. It stays locked
  // during the refused growth below.
  Image::Pixmap* largest = texture->lockLevel(4);
  ASSERT_NE(largest, nullptr);
  EXPECT_EQ(largest->width(), 16u);
  EXPECT_EQ(texture->addLevels(20), Draw::DisplayTexture::kRefused);
  // The refusal is all or nothing: the levels that would still have fitted are not added.
  EXPECT_EQ(texture->levelCount(), 5u);
}

TEST_F(RecorderTest, ScriptedLevelsRefuseToLock) {
  std::unique_ptr<Draw::DisplayDevice> device = open();
  Utils::Ref<Draw::DisplayTexture> texture;
  device->createTexture(4, Image::Format::create(Image::Format::Rgb565), Draw::kSpecularMap, texture);
  // Bit n refuses level n, so 1 << 2 blocks level 2 and leaves level 3 free.
  script().refusedLevels = 1u << 2;
  EXPECT_EQ(texture->lockLevel(2), nullptr);
  // A refused lock leaves the level unlocked, so there is nothing to unlock.
  EXPECT_EQ(texture->unlockLevel(2), Draw::kDriverFailure);
  EXPECT_NE(texture->lockLevel(3), nullptr);
  EXPECT_EQ(calls().back(), "texture1.lockLevel(3)");
}

TEST_F(RecorderTest, VertexMemoryKeepsWhatWasWritten) {
  std::unique_ptr<Draw::DisplayDevice> device = open();
  Utils::Ref<Draw::SimpleVertexArray> vertices;
  device->createVertexArray(0x745, 10, vertices);
  ASSERT_TRUE(vertices);
  EXPECT_EQ(vertices->count(), 10u);
  EXPECT_EQ(vertices->format(), 0x745u);
  EXPECT_EQ(vertices->stride(), 44u);
  EXPECT_EQ(vertices->maxCount(), 65535u);
  // Built from the same format as the array, so it finds the components at the same offsets the
  // array was sized for.
  const Draw::CompiledFVF layout(0x745);
  void* memory = vertices->lock(Draw::SimpleVertexArray::kRewrite);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(vertices->lock(Draw::SimpleVertexArray::kRead), nullptr) << "locked already";
  for (unsigned int i = 0; i < 10; ++i) {
    // The vertex number goes into the first coordinate and the second texture coordinate, so
    // vertices that overlapped through a wrong stride would spoil each other's values.
    layout.getCoord(layout.index(memory, i)) = Maths::Vec3<float>(float(i), 1.0f, 2.0f);
    layout.getTexCoord(layout.index(memory, i), 0) = Maths::Vec2<float>(0.5f, float(i));
  }
  vertices->unlock();
  const void* again = vertices->lock(Draw::SimpleVertexArray::kRead);
  ASSERT_NE(again, nullptr);
  for (unsigned int i = 0; i < 10; ++i) {
    EXPECT_EQ(layout.getCoord(layout.index(again, i)).x, float(i));
    EXPECT_EQ(layout.getTexCoord(layout.index(again, i), 0).y, float(i));
  }
  vertices->unlock();

  // One more than the maximum of 65535. The reference still holds the first array, so the check
  // shows that a refusal empties it.
  device->createVertexArray(0x1, 65536, vertices);
  EXPECT_FALSE(vertices) << "more than the maximum replaces the reference with nothing";
}

TEST_F(RecorderTest, ModelsCopyTheirIndicesAndPrimitiveArraysHoldTheirs) {
  std::unique_ptr<Draw::DisplayDevice> device = open();
  Draw::SimplePrimitiveArray* made = nullptr;
  device->createPrimitiveArray(Draw::kTriangleStrip, 4, &made);
  std::unique_ptr<Draw::SimplePrimitiveArray> primitives(made);
  ASSERT_NE(primitives, nullptr);
  // A strip needs two indices to start and one more for each triangle: 4 + 2 = 6.
  EXPECT_EQ(primitives->indexCount(), 6u);
  EXPECT_EQ(primitives->type(), unsigned(Draw::kTriangleStrip));
  unsigned short* indices = primitives->lock();
  ASSERT_NE(indices, nullptr);
  for (unsigned short i = 0; i < 6; ++i) indices[i] = i;
  EXPECT_FALSE(primitives->unlock());
  EXPECT_TRUE(primitives->unlock()) << "not locked";
  EXPECT_EQ(primitives->lock()[5], 5);
  primitives->unlock();

  Utils::Ref<Draw::SimpleVertexArray> vertices;
  device->createVertexArray(0x101, 6, vertices);
  Draw::SimpleModel* model = nullptr;
  // The index pointer is used after the unlock. That works because the array is still alive and
  // its vector does not change size.
  std::unique_ptr<Draw::SimpleModel> owned(device->createModel(vertices, indices, Draw::kTriangleStrip, 4, &model));
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->primitiveCount(), 4u);
  // Changed after the model was made: the render below must still list 0 first, not 9.
  indices[0] = 9;
  model->render(nullptr, nullptr, nullptr, 3);
  EXPECT_EQ(calls().back(), "model1.render(null, null, null, 3) type 5, 4 primitives, indices [0 1 2 3 4 5]")
      << "the model keeps its own copy";
  // Overwriting model with null loses nothing, since owned still holds the first model.
  EXPECT_EQ(device->createModel(vertices, indices, Draw::kParticles, 4, &model), nullptr);
  EXPECT_EQ(model, nullptr);
}

TEST_F(RecorderTest, RecordsCallsWithArgumentsAndMatricesAsTheyAreAtTheCall) {
  std::unique_ptr<Draw::DisplayDevice> device = open();
  JFastMaths::MathsManager* maths = JFastMaths::MathsManager::theMathsManager();
  const JFastMaths::MatrixHandle handle = maths->allocMatrix();
  float* stored = maths->matrixAt(handle);
  // The values run from 0 to 7.5 in halves, which a float holds exactly, so the recorded text
  // needs no rounding.
  for (int i = 0; i < 16; ++i) stored[i] = float(i) / 2;
  Draw::TandLPipeline* pipeline = device->pipeline();
  // Marks the end of the calls made so far, so that the comparison covers just the ones that
  // follow.
  const size_t start = calls().size();
  pipeline->setMatrix(handle, Draw::kViewMatrix);
  // Changes the matrix after the call; the expected text still starts with 0, so the recorder has
  // to write the values out at once and not keep the handle to read later.
  stored[0] = 99.0f;
  pipeline->setViewport(Maths::Box2<float>(0, 0, 640, 480));
  pipeline->setAmbient(Maths::Color4b(0xFF102030u));
  pipeline->setLightingOptions(Draw::kNormalizeNormals | Draw::kFogOn);
  pipeline->setFogEnd(250.5f);
  device->setCoordinateSystem(1);
  EXPECT_EQ(device->enable(Draw::kSixteenBitTextures), 0u);
  // The calls on the pipeline are recorded under the device's name. The handle is put in as text
  // because its number is chosen by the maths manager.
  const std::vector<std::string> expected = {
      "device1.setMatrix(" + std::to_string(handle) +
          ", view) [0 0.5 1 1.5 2 2.5 3 3.5 4 4.5 5 5.5 6 6.5 7 7.5]",
      "device1.setViewport(0, 0, 640, 480)",
      "device1.setAmbient(0xFF102030)",
      "device1.setLightingOptions(0xA0)",
      "device1.setFogEnd(250.5)",
      "device1.setCoordinateSystem(1)",
      "device1.enable(8)",
  };
  EXPECT_EQ(Recorder::theRecorder().callsSince(start), expected);
  // The maths manager is shared, so the matrix has to be handed back by the test.
  maths->freeMatrix(handle);
}

TEST_F(RecorderTest, ShadersKeepTheirStagesAndRecordTheirTextureByName) {
  std::unique_ptr<Draw::DisplayDevice> device = open();
  Draw::SimpleShader* made = nullptr;
  std::unique_ptr<Draw::SimpleShader> shader(device->createShader(&made));
  Utils::Ref<Draw::DisplayTexture> texture;
  device->createTexture(1, Image::Format::create(Image::Format::Rgb888), Draw::kColorMap, texture);
  Draw::ShaderStage stage(Draw::ShaderStage::State(6), nullptr, 1, 7);
  stage.texture = texture.get();
  shader->setStage(2, stage);
  // State 6 is recorded as the mask 1 << 6 = 0x40, and the texture by its recorded name instead of
  // its address.
  EXPECT_EQ(calls().back(), "shader1.setStage(2, set, texture1, 0x40, 1, 7, 0)");
  EXPECT_EQ(shader->stageCount(), 3u);
  Draw::ShaderStage out;
  shader->stage(2, out);
  EXPECT_EQ(out.texture, texture.get());
  EXPECT_EQ(out.second, 7u);
  Draw::ShaderStage untouched(nullptr);
  shader->stage(3, untouched);
  EXPECT_EQ(untouched.states, 3u) << "an index past the stages leaves the output";
  // Stage 0 was never set and exists because setting stage 2 grew the list. The output still holds
  // stage 2, so the default flag must come from the shader.
  shader->stage(0, out);
  EXPECT_TRUE(out.isDefault);
}

TEST_F(RecorderTest, LightsListsMaterialsAndDynamicModelsKeepWhatTheyAreGiven) {
  std::unique_ptr<Draw::DisplayDevice> device = open();
  Draw::TandLPipeline* pipeline = device->pipeline();
  Draw::SimpleLight* spotMade = nullptr;
  pipeline->createLight(Draw::kSpotLight, &spotMade);
  std::unique_ptr<Draw::SimpleLight> spot(spotMade);
  EXPECT_EQ(spot->type(), Draw::kSpotLight);
  spot->setDirection(Maths::Vec3<float>(0, 0, 1));
  spot->setOuterAngle(1.0f);
  EXPECT_EQ(spot->direction().z, 1.0f);
  EXPECT_EQ(spot->outerAngle(), 1.0f);
  Draw::SimpleLightList* listMade = nullptr;
  pipeline->createLightList(&listMade);
  std::unique_ptr<Draw::SimpleLightList> list(listMade);
  EXPECT_EQ(list->add(spot.get()), 0u);
  EXPECT_EQ(calls().back(), "lights1.add(light1)");
  EXPECT_TRUE(list->remove(spot.get()));
  // A light leaves the list at the first removal, so the second finds nothing.
  EXPECT_FALSE(list->remove(spot.get()));
  Draw::SimpleMaterial* materialMade = nullptr;
  pipeline->createMaterial(&materialMade);
  std::unique_ptr<Draw::SimpleMaterial> material(materialMade);
  material->setDiffuse(Maths::Vec4<float>(1, 0.5f, 0.25f, 1));
  material->setPower(15);
  EXPECT_EQ(material->diffuse().y, 0.5f);
  EXPECT_EQ(material->power(), 15.0f);

  Draw::SimpleDynamicModel* dynamicMade = nullptr;
  std::unique_ptr<Draw::SimpleDynamicModel> triangles(
      device->createDynamicModel(Draw::kTriangles, 0x1, &dynamicMade));
  // At three floats a vertex, 18 floats are enough for the larger add of 6 vertices.
  const float corners[18] = {};
  EXPECT_EQ(triangles->add(corners, 3), 1u);
  // The answer is the running total of triangles: 3 + 6 vertices make 9 / 3 = 3, where this call
  // alone would give 2.
  EXPECT_EQ(triangles->add(corners, 6), 3u);
  triangles->render(nullptr, material.get(), list.get(), 0);
  EXPECT_EQ(calls().back(), "dynamic1.render(null, material1, lights1, 0) type 2, 9 vertices");
  triangles->reset();
  // After a reset the total starts again: 1, not 4.
  EXPECT_EQ(triangles->add(corners, 3), 1u);
}

TEST_F(RecorderTest, InputDevicesPostTheScriptedEventsFromAThreadOfTheirOwn) {
  std::unique_ptr<Draw::DisplayDevice> device = open();
  Utils::Ref<Draw::DisplayBuffer> window;
  device->createBackBuffer(nullptr, "main", 8, 8, 32, false, window);
  // The events have to be in the script before the input device is opened, since that device is
  // what posts them. Each carries its number twice, as i and as i * 10, so a lost or reordered
  // event shows.
  for (uint32_t i = 1; i <= 40; ++i) script().inputEvents.push_back(Draw::Event{5, i, {i * 10, 0, 0, 0, 0}});
  ASSERT_TRUE(inputDriver()->ready());
  Utils::Ref<Draw::InputDevice> input =
      inputDriver()->open(window->osDevice(), reinterpret_cast<void*>(0x2A), events_.get());
  ASSERT_TRUE(input);
  EXPECT_TRUE(input->isOpen());
  EXPECT_EQ(calls().back(), "Recorder.openInput(buffer1, 0x2a) input1");
  for (uint32_t i = 1; i <= 40; ++i) {
    Draw::Event event{};
    events_->get(event, true);
    EXPECT_EQ(event.kind, 5u);
    EXPECT_EQ(event.subKind, i);
    EXPECT_EQ(event.data[0], i * 10);
  }
  inputDriver()->attach(window->osDevice(), nullptr, events_.get(), reinterpret_cast<void*>(7));
  EXPECT_EQ(calls().back(), "Recorder.attachInput(buffer1, 0x0, 0x7)");
}

TEST_F(RecorderTest, CloseLetsGoOfTheEventQueue) {
  std::unique_ptr<Draw::DisplayDevice> device = open();
  // One reference is the fixture's and one the device's. Closing must drop the device's at once,
  // while the device object itself still exists.
  EXPECT_EQ(events_->refCount(), 2u);
  device->close();
  EXPECT_EQ(events_->refCount(), 1u);
  EXPECT_EQ(calls().back(), "device1.close()");
}

}  // namespace
