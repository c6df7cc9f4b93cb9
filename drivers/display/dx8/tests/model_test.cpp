/*
 * Draws dynamic, particle, static and skinned models and checks them by pixels, by vertex contents
 * or by the Direct3D calls recorded. The fixture opens a device with a buffer, makes one shader
 * and hands out matrices that it frees after the test. Picture checks go through frame(), which
 * clears to blue, draws, presents and reads the result. The particle tests share two helpers that
 * must run in order: the checking one reads the vertices that the drawing one left in the model.
 */
#include <cstring>
#include <functional>

#include "dx8_fixture.h"
#include "jdisplaydx8/light.h"
#include "jdisplaydx8/model.h"
#include "jdisplaydx8/shader.h"
#include "jmaths/maths_manager.h"

namespace DX8Testing {
namespace {

constexpr unsigned int kColorFormat = 0x101;  // position and primary colour
constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kGreen = 0xFF00FF00;
constexpr D3DCOLOR kBlue = 0xFF0000FF;

// Sixteen bytes without padding, so a model's vertices can be read through it and compared byte by
// byte.
struct ColorVertex {
  float x, y, z;
  uint32_t color;
  bool operator==(const ColorVertex& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
};

// Copies the vertices out, so the result doesn't depend on what the model does with its memory
// afterwards.
std::vector<ColorVertex> frameOf(const Draw::DX8DynamicModel& model) {
  const auto* first = reinterpret_cast<const ColorVertex*>(model.frameVertices());
  return {first, first + model.verticesUsed()};
}

class ModelTest : public DX8Test {
 protected:
  void SetUp() override {
    DX8Test::SetUp();
    // If this fails, the test body is skipped but TearDown() still runs, with a null shader and no
    // matrices to free.
    ASSERT_NE(openWithBuffer(), nullptr);
    // With culling off, the triangles below show whatever their winding.
    device_->direct3DDevice()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    shader_ = std::make_unique<Draw::DX8Shader>(device_);
    Draw::ShaderStage colours;
    colours.isDefault = false;
    colours.states = 1;  // the vertex colours
    shader_->setStage(0, colours);
    shader_->disableState(Draw::SimpleShader::kDepthTest);
    maths_ = JFastMaths::MathsManager::theMathsManager();
  }

  void TearDown() override {
    // The shader was made on device_, so it goes before the base class does its own teardown.
    shader_.reset();
    for (unsigned short handle : matrices_) maths_->freeMatrix(handle);
    DX8Test::TearDown();
  }

  // Copies the sixteen floats into a newly allocated matrix. The handle is remembered, so a test
  // must not free it itself.
  unsigned short matrix(const float (&values)[16]) {
    const unsigned short handle = maths_->allocMatrix();
    std::memcpy(maths_->matrixAt(handle), values, sizeof values);
    matrices_.push_back(handle);
    return handle;
  }

  // Blue marks every pixel the drawing left alone. The front is read after present(), so the
  // picture is the finished frame.
  std::vector<unsigned char> frame(const std::function<void()>& draw) {
    buffer_->setClearColor(kBlue);
    buffer_->clear(Draw::kClearTarget);
    draw();
    device_->present();
    return readFront();
  }

  std::unique_ptr<Draw::DX8Shader> shader_;
  JFastMaths::MathsManager* maths_ = nullptr;
  std::vector<unsigned short> matrices_;
};

TEST_F(ModelTest, QuadsSplitIntoTrianglePairsWhetherGivenAtOnceOrTwoAtATime) {
  std::vector<ColorVertex> corners;
  // Position and colour both carry the index, so a misplaced or repeated corner shows in the
  // comparison.
  for (int i = 0; i < 8; ++i) corners.push_back({static_cast<float>(i), 0, 0, 0xFF000000u + i});
  Draw::DX8DynamicModel atOnce(Draw::kQuads, kColorFormat, device_);
  EXPECT_EQ(atOnce.add(corners.data(), 8), 4u);
  Draw::DX8DynamicModel inPairs(Draw::kQuads, kColorFormat, device_);
  // The first pair completes nothing and the second completes corners 0 to 3, so the model has to
  // hold a half quad between calls.
  for (int i = 0; i < 8; i += 2) inPairs.add(&corners[i], 2);
  // A quad a, b, c, d becomes a, b, c and a, c, d; corners 4 to 7 thus give 4, 5, 6 and 4, 6, 7.
  const int order[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
  std::vector<ColorVertex> expected;
  for (int i : order) expected.push_back(corners[i]);
  EXPECT_EQ(frameOf(atOnce), expected);
  EXPECT_EQ(frameOf(inPairs), expected);
  EXPECT_EQ(inPairs.primitiveCount(), 4u);
  EXPECT_EQ(atOnce.direct3DType(), static_cast<uint32_t>(D3DPT_TRIANGLELIST));

  Draw::DX8DynamicModel triangles(Draw::kTriangles, kColorFormat, device_);
  // Seven vertices make two whole triangles; the one left over still counts as used.
  EXPECT_EQ(triangles.add(corners.data(), 7), 2u);
  EXPECT_EQ(triangles.verticesUsed(), 7u);
  triangles.reset();
  // Had reset() kept the seven, there would be ten vertices and the result would be 3.
  EXPECT_EQ(triangles.add(corners.data(), 3), 1u);
}

TEST_F(ModelTest, ADynamicModelThatGrowsMidFrameDrawsEveryVertexAdded) {
  Draw::DX8DynamicModel model(Draw::kTriangles, kColorFormat, device_);
  const std::vector<ColorVertex> left = {{-1, 1, 0.5f, kRed}, {-0.5f, 1, 0.5f, kRed}, {-1, -1, 0.5f, kRed}};
  ASSERT_EQ(model.add(left.data(), 3), 1u);
  // Sixty vertices at once: beyond twice the capacity; the last triangle lies on the right.
  std::vector<ColorVertex> many(60, ColorVertex{0, 0, 0.5f, kRed});
  // The other 57 vertices coincide at the centre, so their triangles have no area and the middle
  // of the picture stays blue.
  many[57] = {0.5f, 1, 0.5f, kGreen};
  many[58] = {1, 1, 0.5f, kGreen};
  many[59] = {1, -1, 0.5f, kGreen};
  // The result covers the whole frame, not just this call: 3 + 60 vertices are 21 triangles.
  EXPECT_EQ(model.add(many.data(), 60), 21u);
  EXPECT_GE(model.capacity(), 63u);
  const std::vector<unsigned char> picture = frame([&] { model.render(shader_.get(), nullptr, nullptr, 0); });
  // Red on the left shows that the triangle added before the growth survived it.
  expectColor(picture, 2, 4, kRed);
  expectColor(picture, kWidth - 2, 4, kGreen);
  expectColor(picture, kWidth / 2, kHeight / 2, kBlue);
}

TEST_F(ModelTest, ParticleFractionsRoundToEvenAndAFullWidthKeepsItsLastColumn) {
  struct Case {
    float value;
    uint16_t stored;
  };
  // The results are those of dropping the whole part and scaling by 65536: 1.5 gives 32768, and
  // -0.25 counts as 0.75, giving 49152. Exactly 1 is the exception, stored as 65535 and not 0.
  // Ties go to the even neighbour, so 0.5 steps become 0 and 1.5 steps become 2. 65535.5 steps
  // would round to 65536, which 16 bits can't hold, so 65535 is stored.
  const Case cases[] = {{0, 0},           {0.5f, 32768},          {1.0f, 65535},           {1.5f, 32768},
                        {2.0f, 0},        {-0.25f, 49152},        {0.5f / 65536, 0},       {1.5f / 65536, 2},
                        {65535.5f / 65536, 65535}};
  for (const Case& c : cases) {
    EXPECT_EQ(Draw::DX8DynamicParticleModel::fraction(c.value), c.stored) << c.value;
  }
}

// Nine particles, the first at (2, 3, 4) of size 0.5, the others along x; drawn.
void addAndDrawNine(Draw::DX8DynamicParticleModel& model, Draw::SimpleShader* shader) {
  using Particle = Draw::DX8DynamicParticleModel::Particle;
  std::vector<Particle> particles(9, Particle{0, 0, 0, 1, 0, 0xFFFFFFFF, 0, 0, 1, 1});
  for (unsigned int i = 0; i < particles.size(); ++i) particles[i].x = static_cast<float>(10 * i);
  // Set after the loop, which would otherwise overwrite its x with 0.
  particles[0] = {2, 3, 4, 0.5f, 0, 0xFF336699, 0.25f, 0.5f, 1.0f, 0.75f};
  EXPECT_EQ(model.add(particles.data(), 1), 1u);
  // The first particle is already stored when these eight arrive, so growing must carry it along.
  // The result is the total, 9.
  EXPECT_EQ(model.add(particles.data() + 1, 8), 9u);
  EXPECT_GE(model.capacity(), 9u);
  EXPECT_EQ(model.particles()[8].x, 80.0f);
  // The texture edge at 1.0 is stored as 65535, and expectFacingTheOrigin() meets that value again
  // in the vertices.
  EXPECT_EQ(model.particles()[0].ub, 65535);
  model.render(shader, nullptr, nullptr, 0);
}

// The drawn particles of addAndDrawNine face a camera at the origin looking along z.
void expectFacingTheOrigin(Draw::DX8DynamicParticleModel& model) {
  // The plane's axes are the camera's side and up.
  Maths::Matrix4f facing;
  facing.setIdentity();
  facing.setRotation(Maths::Vec3<float>(0, 0, -1), Maths::Vec3<float>(0, 1, 0));
  // Mirrors the layout of the locked memory. A particle takes six of these, so the ninth starts at
  // index 48 and its c0, drawn last, is at 53.
  struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
  };
  const auto* vertices = static_cast<const Vertex*>(model.vertexArray()->lock(Draw::SimpleVertexArray::kRead));
  ASSERT_NE(vertices, nullptr);
  // c0 (-s, -s), c1 (-s, s), c2 (s, s), c3 (s, -s); drawn c3, c2, c1, c3, c1, c0.
  const float plane[6][2] = {{0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {-0.5f, -0.5f}};
  // u falls as the first axis rises: c2 and c3, at +s, have 0.25, and c0 and c1 have 65535 /
  // 65536, the stored form of 1.0. v rises with the second axis, from 0.5 to 0.75.
  const float uv[6][2] = {{0.25f, 0.5f}, {0.25f, 0.75f}, {65535 / 65536.0f, 0.75f},
                          {0.25f, 0.5f}, {65535 / 65536.0f, 0.75f}, {65535 / 65536.0f, 0.5f}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(::testing::Message() << "vertex " << i);
    const float offset[3] = {vertices[i].x - 2, vertices[i].y - 3, vertices[i].z - 4};
    // Projecting the offset from the centre onto both axes turns a corner back into plane
    // coordinates. A size of 0.5 gives 0.5 to either side, so the size is half an edge.
    const float along[2] = {offset[0] * facing[0][0] + offset[1] * facing[0][1] + offset[2] * facing[0][2],
                            offset[0] * facing[1][0] + offset[1] * facing[1][1] + offset[2] * facing[1][2]};
    EXPECT_NEAR(along[0], plane[i][0], 1e-5f);
    EXPECT_NEAR(along[1], plane[i][1], 1e-5f);
    EXPECT_EQ(vertices[i].color, 0xFF336699u);
    EXPECT_FLOAT_EQ(vertices[i].u, uv[i][0]);
    EXPECT_FLOAT_EQ(vertices[i].v, uv[i][1]);
  }
  // The last particle, added after the store grew, is there: its c0 is (-1, -1) in the plane.
  EXPECT_FLOAT_EQ(vertices[6 * 8 + 5].x, 80 - facing[0][0] - facing[1][0]);
  model.vertexArray()->unlock();
}

TEST_F(ModelTest, ParticlesFaceTheCameraWithTheirCornersInOrderAndGrowWithoutLosingAny) {
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The identity as view matrix stands for the camera at the origin that the expected corners
  // assume.
  device_->setMatrix(matrix(identity), Draw::kViewMatrix);
  Draw::DX8DynamicParticleModel model(device_);
  addAndDrawNine(model, shader_.get());
  expectFacingTheOrigin(model);
}

TEST_F(ModelTest, BeforeAnyViewMatrixParticlesFaceACameraAtTheOriginWhateverTheFirstStoredMatrixHolds) {
  // An engine of the test's own, whose first stored matrix is all zeros.
  JFastMaths::GenericMathsManager engine;
  // The previous manager has to be put back before this local engine is destroyed. maths_ still
  // points to the previous one.
  JFastMaths::MathsManager* const previous = JFastMaths::MathsManager::exchange(&engine);
  const unsigned short first = engine.allocMatrix();
  // Handle 0 has to be the zeroed matrix: a model that took an unset view handle of 0 at its word
  // would read only zeros and get no axes.
  ASSERT_EQ(first, 0u);
  std::memset(engine.matrixAt(first), 0, 16 * sizeof(float));
  ASSERT_FALSE(device_->hasViewMatrix());
  Draw::DX8DynamicParticleModel model(device_);
  addAndDrawNine(model, shader_.get());
  expectFacingTheOrigin(model);
  engine.freeMatrix(first);
  JFastMaths::MathsManager::exchange(previous);
}

TEST_F(ModelTest, AfterAParticleDrawTheNextModelWithThatLightListIsLitAgain) {
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  device_->setMatrix(matrix(identity), Draw::kViewMatrix);
  Draw::SimpleLight* light = nullptr;
  Draw::SimpleLightList* lights = nullptr;
  device_->createLight(Draw::kDirectionalLight, &light);
  device_->createLightList(&lights);
  lights->add(light);
  Draw::DX8DynamicParticleModel particles(device_);
  const Draw::DX8DynamicParticleModel::Particle one{0, 0, 0.5f, 0.1f, 0, 0xFFFFFFFF, 0, 0, 1, 1};
  particles.add(&one, 1);
  device_->setLightList(lights);
  particles.render(shader_.get(), nullptr, lights, 0);
  // Setting the current, unchanged list again makes no calls, so a LightEnable after this point
  // shows that the particle draw had taken the list out of use.
  recorder().clear();
  device_->setLightList(lights);
  EXPECT_EQ(recorder().callsNamed("LightEnable").size(), 1u);
  EXPECT_EQ(recorder().callsNamed("LightEnable").at(0).arguments.at(1), 1u);
  // The list goes before the light that was added to it.
  delete lights;
  delete light;
}

TEST_F(ModelTest, AStaticModelValidatesAfterAResetAndDrawsAgainOnceRefilled) {
  Utils::Ref<Draw::SimpleVertexArray> vertices;
  device_->createVertexArray(kColorFormat, 3, vertices);
  const ColorVertex triangle[3] = {{-1, 1, 0.5f, kRed}, {1, 1, 0.5f, kRed}, {-1, -1, 0.5f, kRed}};
  auto fill = [&] {
    // Each fill writes the whole array, so it needs nothing of the old contents and serves just as
    // well after a reset.
    void* memory = vertices->lock(Draw::SimpleVertexArray::kRewrite);
    ASSERT_NE(memory, nullptr);
    std::memcpy(memory, triangle, sizeof triangle);
    vertices->unlock();
  };
  fill();
  const unsigned short indices[3] = {0, 1, 2};
  auto model = std::make_unique<Draw::DX8Model>(vertices, indices, Draw::kTriangles, 1, device_);
  EXPECT_EQ(model->primitiveCount(), 1u);
  EXPECT_EQ(model->lowestIndex(), 0u);
  EXPECT_EQ(model->highestIndex(), 2u);
  EXPECT_EQ(model->validate(), 0u);
  // Kept whole, to be compared with the picture drawn after the reset.
  const std::vector<unsigned char> first = frame([&] { EXPECT_EQ(model->render(shader_.get(), nullptr, nullptr, 0), 0u); });
  expectColor(first, 2, 2, kRed);

  D3D8Test::loseDevice(device_->direct3DDevice(), 0);
  EXPECT_TRUE(device_->present());
  // The vertices are lost too by now, but the index loss is reported first. The vertex loss shows
  // only when a new model brings its indices back.
  EXPECT_EQ(model->validate(), Draw::kIndexDataLost);
  EXPECT_EQ(model->render(shader_.get(), nullptr, nullptr, 0), Draw::kIndexDataLost);
  model = std::make_unique<Draw::DX8Model>(vertices, indices, Draw::kTriangles, 1, device_);
  EXPECT_EQ(model->validate(), Draw::kVertexDataLost);
  fill();
  EXPECT_EQ(model->validate(), 0u);
  EXPECT_EQ(frame([&] { model->render(shader_.get(), nullptr, nullptr, 0); }), first);

  // Without indices there is nothing to validate or draw.
  Draw::DX8Model empty(vertices, nullptr, Draw::kTriangles, 1, device_);
  // The primitive count of 1 passed above is ignored when there are no indices.
  EXPECT_EQ(empty.primitiveCount(), 0u);
  EXPECT_EQ(empty.validate(), 0u);
  recorder().clear();
  EXPECT_EQ(empty.render(shader_.get(), nullptr, nullptr, 0), 0u);
  EXPECT_EQ(recorder().count("DrawIndexedPrimitive"), 0u);
}

TEST_F(ModelTest, ASkinnedModelIsSkinnedOnlyWhenAMatrixChanged) {
  // The translation starts at element 12, so this bone moves the model by -0.5 along x.
  float bone[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.5f, 0, 0, 1};
  const unsigned short handle = matrix(bone);
  device_->setPaletteMatrix(0, handle);
  // Copied into the vertex array as raw bytes, so the fields must follow the format passed to
  // createVertexArray(). Weight 1 on bone 0 makes a corner follow palette matrix 0 entirely.
  struct SkinnedCorner {
    float x, y, z, weight;
    uint32_t bones;
    float u, v;
  };
  const SkinnedCorner corners[4] = {{-0.4f, -1, 0.5f, 1, 0, 0, 0},
                                    {-0.4f, 1, 0.5f, 1, 0, 0, 0},
                                    {0.4f, -1, 0.5f, 1, 0, 0, 0},
                                    {0.4f, 1, 0.5f, 1, 0, 0, 0}};
  Utils::Ref<Draw::SimpleVertexArray> vertices;
  device_->createVertexArray(0x1 | (1 << 2) | 0x20 | 0x400, 4, vertices);
  void* memory = vertices->lock(Draw::SimpleVertexArray::kRewrite);
  ASSERT_NE(memory, nullptr);
  std::memcpy(memory, corners, sizeof corners);
  vertices->unlock();
  const unsigned short strip[4] = {0, 1, 2, 3};
  Draw::DX8Model model(vertices, strip, Draw::kTriangleStrip, 2, device_);
  model.prepare();
  auto draw = [&] { return frame([&] { model.render(shader_.get(), nullptr, nullptr, 0); }); };
  const std::vector<unsigned char> left = draw();
  // The quad spans x from -0.4 to 0.4, and moved by -0.5 it covers -0.9 to -0.1. A quarter of the
  // width is x = -0.5, inside it; three quarters is 0.5, outside. The vertices carry no colour,
  // which Direct3D takes as white.
  expectColor(left, kWidth / 4, kHeight / 2, 0xFFFFFF);
  expectColor(left, 3 * kWidth / 4, kHeight / 2, kBlue);
  // The matrix moves without the device being told: the skinned vertices stay.
  bone[12] = 0.5f;
  std::memcpy(maths_->matrixAt(handle), bone, sizeof bone);
  EXPECT_EQ(draw(), left);
  // The handle is the one already set: telling the device again is what counts as a change, not a
  // comparison of the contents.
  device_->setPaletteMatrix(0, handle);
  const std::vector<unsigned char> right = draw();
  expectColor(right, kWidth / 4, kHeight / 2, kBlue);
  expectColor(right, 3 * kWidth / 4, kHeight / 2, 0xFFFFFF);
}

}  // namespace
}  // namespace DX8Testing
