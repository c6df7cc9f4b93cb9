/*
 * Checks how a rendering pipeline turns its settings into the values a draw reads from the
 * workspace: derived matrices, view-space lights, material and fog. The tests set state on the
 * pipeline, call update as a draw would, and compare the workspace with results worked out by
 * plain loops or by hand. Matrix and viewport setters mark the matrices as changed, and the next
 * update derives them and clears the mark, so the order of setter and update matters. The
 * parameterised tests run once per maths manager; the light and material tests use a pipeline
 * built without passing one.
 */
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "jmaths/maths_manager.h"
#include "jtandl/generic_pipeline.h"
#include "pipeline_fixture.h"

namespace JTandLTest {
namespace {

using Maths::Matrix4f;

// Elements are written directly, so the flags are set by hand; claiming all these kinds keeps
// flag-driven code from treating the matrix as a simpler one. The array is read row by row: e[12]
// to e[14] land in row 3, the translation for row vectors.
Matrix4f matrixOf(const float (&e)[16]) {
  Matrix4f m;
  m.setIdentity();
  for (unsigned int r = 0; r < 4; ++r) {
    for (unsigned int c = 0; c < 4; ++c) m[r][c] = e[4 * r + c];
  }
  m.setflags(Maths::kGeneral | Maths::kRotated | Maths::kTranslated | Maths::kSkewed);
  return m;
}

// Reference product in plain loops, independent of the managers under test. Vectors are rows, so a
// applies first: for kModel and kView, element [3][0] is 1 · 1 + 2 · 0 + 3 · 0 + 1 · (-4) = -3.
Matrix4f plainProduct(const Matrix4f& a, const Matrix4f& b) {
  Matrix4f p;
  p.setIdentity();
  for (unsigned int r = 0; r < 4; ++r) {
    for (unsigned int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (unsigned int k = 0; k < 4; ++k) sum += a[r][k] * b[k][c];
      p[r][c] = sum;
    }
  }
  return p;
}

// The tolerance is absolute, 1e-4 per element, which leaves room for rounding that differs from
// the plain loops.
void expectNear(const Matrix4f& expected, const Matrix4f& actual) {
  for (unsigned int r = 0; r < 4; ++r) {
    for (unsigned int c = 0; c < 4; ++c) EXPECT_NEAR(expected[r][c], actual[r][c], 1e-4f) << r << ", " << c;
  }
}

// A rotation about z, a z scale of 2 and a translation. The unequal scale makes the inverse
// transpose differ from the matrix itself, so the normal matrix check can tell the two apart.
const float kModel[16] = {0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
// Maps (x, y, z) to (x - 4, z + 5, -y - 6).
const float kView[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, -4, 5, -6, 1};
// The last column copies z into w, so a product that assumed a last column of 0, 0, 0, 1 would
// give wrong elements.
const float kProjection[16] = {1.5f, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1.1f, 1, 0, 0, -0.1f, 0};

enum class Manager { Generic, SSE };

class PipelineStateTest : public ::testing::TestWithParam<Manager> {
 protected:
  // A value other than Generic selects the SSE manager, so a new enumerator needs a branch of its
  // own here.
  void SetUp() override {
    if (GetParam() == Manager::Generic) {
      maths_.reset(new JFastMaths::GenericMathsManager);
    } else {
      maths_.reset(new JFastMaths::IntelSSEMathsManager);
    }
    pipeline_.reset(new TestPipeline(&device_, &workspace_, maths_.get()));
  }

  // Goes through the manager's current matrix, which it overwrites, and returns the handle that
  // the pipeline's setMatrix takes.
  unsigned short store(const Matrix4f& m) {
    const unsigned short handle = maths_->allocMatrix();
    maths_->setMatrix(m);
    maths_->storeMatrix(handle);
    return handle;
  }

  // Members are destroyed in reverse order: the pipeline goes first, while the manager, workspace
  // and device it was given by pointer still exist.
  RecordingDevice device_;
  Draw::GenericWorkspace workspace_;
  std::unique_ptr<JFastMaths::MathsManager> maths_;
  std::unique_ptr<TestPipeline> pipeline_;
};

TEST_P(PipelineStateTest, ViewportGivesTheWindowMatrixFlaggedTranslatedAndScaled) {
  // Clears any mark a new pipeline starts with, so the one seen below comes from setViewport.
  pipeline_->update(nullptr, nullptr);
  pipeline_->setViewport({0.0f, 0.0f, 640.0f, 480.0f});
  EXPECT_TRUE(pipeline_->matricesChanged());
  const Matrix4f& w = pipeline_->windowMatrix();
  // Half the width and height serve as both scale and offset, with y negated: y = 1 maps to -240 +
  // 240 = 0 and y = -1 to 480.
  EXPECT_EQ(w[0][0], 320.0f);
  EXPECT_EQ(w[1][1], -240.0f);
  EXPECT_EQ(w[3][0], 320.0f);
  EXPECT_EQ(w[3][1], 240.0f);
  EXPECT_EQ(w[2][2], 1.0f);
  EXPECT_EQ(w[3][3], 1.0f);
  EXPECT_EQ(w[0][1], 0.0f);
  EXPECT_EQ(w.getflags(), uint32_t{Maths::kTranslated | Maths::kNonUniformlyScaled});
}

TEST_P(PipelineStateTest, DerivedMatricesFollowAChangeAndOnlyAChange) {
  const Matrix4f model = matrixOf(kModel), view = matrixOf(kView), projection = matrixOf(kProjection);
  const unsigned short modelHandle = store(model);
  pipeline_->setMatrix(modelHandle, Draw::kModelMatrix);
  pipeline_->setMatrix(store(view), Draw::kViewMatrix);
  pipeline_->setMatrix(store(projection), Draw::kProjectionMatrix);
  pipeline_->setViewport({10.0f, 20.0f, 330.0f, 260.0f});
  pipeline_->update(nullptr, nullptr);
  EXPECT_FALSE(pipeline_->matricesChanged());

  // The expected products use the pipeline's own window matrix; the viewport test checks its
  // numbers.
  const Matrix4f window = pipeline_->windowMatrix();
  const Matrix4f modelView = plainProduct(model, view);
  expectNear(modelView, *workspace_.modelView);
  expectNear(plainProduct(plainProduct(modelView, projection), window), *workspace_.combined);
  expectNear(plainProduct(projection, window), *workspace_.projectionToWindow);
  // The normal matrix is the inverse transpose: its transpose times the 3 x 3 part is the identity.
  const Maths::Matrix3f& n = *workspace_.normal;
  for (unsigned int r = 0; r < 3; ++r) {
    for (unsigned int c = 0; c < 3; ++c) {
      float sum = 0.0f;
      for (unsigned int k = 0; k < 3; ++k) sum += n[k][r] * modelView[k][c];
      EXPECT_NEAR(sum, r == c ? 1.0f : 0.0f, 1e-5f);
    }
  }

  // A stored matrix changed behind the pipeline's back is not read again until a matrix is set.
  const Matrix4f before = *workspace_.combined;
  Matrix4f moved = model;
  moved[3][0] += 100.0f;
  maths_->setMatrix(moved);
  maths_->storeMatrix(modelHandle);
  pipeline_->update(nullptr, nullptr);
  // Exact equality, as nothing may be recomputed here. The earlier value had to be copied out,
  // because workspace_.combined is a pointer and would show any new result on both sides.
  EXPECT_TRUE(before == *workspace_.combined);
  // Setting the same handle again is enough to have it read: the model's x translation is now 101,
  // so modelView[3][0] goes from -3 to 97.
  pipeline_->setMatrix(modelHandle, Draw::kModelMatrix);
  pipeline_->update(nullptr, nullptr);
  expectNear(plainProduct(moved, view), *workspace_.modelView);
}

TEST_P(PipelineStateTest, AnUnknownMatrixTypeCopiesNothingButMarksTheMatricesChanged) {
  const unsigned short handle = store(matrixOf(kModel));
  pipeline_->update(nullptr, nullptr);
  const Matrix4f combined = *workspace_.combined;
  pipeline_->setMatrix(handle, static_cast<Draw::MatrixType>(4));
  EXPECT_TRUE(pipeline_->matricesChanged());
  // With the flag on, a matrix update publishes the texture matrix. Reading an identity below
  // shows both that the mark caused an update and that the stored model matrix did not land in the
  // texture slot.
  pipeline_->textureTransform(true);
  pipeline_->update(nullptr, nullptr);
  expectNear(combined, *workspace_.combined);
  Matrix4f identity;
  identity.setIdentity();
  expectNear(identity, *workspace_.texture);
}

// Switching the flag does not mark the matrices changed, so each switch is followed by
// matrixChanged and update. The first update uses up the mark left by setMatrix while the flag is
// still off.
TEST_P(PipelineStateTest, TheTextureMatrixIsThereOnlyWhileTheFlagIsOn) {
  const Matrix4f texture = matrixOf(kModel);
  pipeline_->setMatrix(store(texture), Draw::kTextureMatrix);
  pipeline_->update(nullptr, nullptr);
  EXPECT_EQ(workspace_.texture, nullptr);
  pipeline_->textureTransform(true);
  pipeline_->update(nullptr, nullptr);
  EXPECT_EQ(workspace_.texture, nullptr) << "the flag takes effect at the next matrix update";
  pipeline_->matrixChanged();
  pipeline_->update(nullptr, nullptr);
  ASSERT_NE(workspace_.texture, nullptr);
  expectNear(texture, *workspace_.texture);
  pipeline_->textureTransform(false);
  pipeline_->matrixChanged();
  pipeline_->update(nullptr, nullptr);
  EXPECT_EQ(workspace_.texture, nullptr);
}

TEST_P(PipelineStateTest, LightsReachTheWorkspaceInViewSpaceWithDirectionsForDirectionalAndSpotLights) {
  pipeline_->setMatrix(store(matrixOf(kView)), Draw::kViewMatrix);
  std::unique_ptr<Draw::SimpleLight> lights[3];
  const Draw::LightType types[3] = {Draw::kPointLight, Draw::kSpotLight, Draw::kDirectionalLight};
  Draw::SimpleLightList* made = nullptr;
  pipeline_->createLightList(&made);
  // Declared after the lights, so the list is destroyed before the lights it refers to.
  std::unique_ptr<Draw::SimpleLightList> list(made);
  for (unsigned int i = 0; i < 3; ++i) {
    Draw::SimpleLight* light = nullptr;
    pipeline_->createLight(types[i], &light);
    lights[i].reset(light);
    light->setPosition({1.0f + i, 2.0f, 3.0f});
    light->setDirection({0.0f, 0.0f, 1.0f});
    EXPECT_EQ(list->add(light), i);
  }
  // The light is already in the list, yet update sees the change, since it reads the lights at the
  // draw. A disabled light keeps its slot and is still transformed.
  lights[2]->setEnabled(false);
  pipeline_->update(nullptr, list.get());

  ASSERT_EQ(workspace_.lights.size(), 3u);
  for (unsigned int i = 0; i < 3; ++i) {
    const Draw::LightRecord& r = workspace_.lights[i];
    EXPECT_EQ(r.type, types[i]);
    // (x, 2, 3, 1) x view: (x - 4, 3 + 5, -2 - 6, 1).
    EXPECT_NEAR(r.viewPosition.x, 1.0f + i - 4.0f, 1e-6f);
    EXPECT_NEAR(r.viewPosition.y, 8.0f, 1e-6f);
    EXPECT_NEAR(r.viewPosition.z, -8.0f, 1e-6f);
    EXPECT_NEAR(r.viewPosition.w, 1.0f, 1e-6f);
  }
  EXPECT_EQ(workspace_.lights[2].enabled, 0);
  // (0, 0, 1) times the 3 x 3 part of the view is its third row, (0, 1, 0); the translation does
  // not apply to directions.
  for (unsigned int i : {1u, 2u}) {
    EXPECT_NEAR(workspace_.lights[i].viewDirection.x, 0.0f, 1e-6f);
    EXPECT_NEAR(workspace_.lights[i].viewDirection.y, 1.0f, 1e-6f);
    EXPECT_NEAR(workspace_.lights[i].viewDirection.z, 0.0f, 1e-6f);
  }
  // The point light was given the same direction, but its workspace record holds zeros.
  EXPECT_EQ(workspace_.lights[0].viewDirection.x, 0.0f);
  EXPECT_EQ(workspace_.lights[0].viewDirection.y, 0.0f);
  EXPECT_EQ(workspace_.lights[0].viewDirection.z, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(BothMathsManagers, PipelineStateTest, ::testing::Values(Manager::Generic, Manager::SSE));

class LightsAndMaterialsTest : public ::testing::Test {
 protected:
  // The fixture owns the light until the test ends, so tests must not delete the pointer.
  Draw::SimpleLight* newLight(Draw::LightType type) {
    Draw::SimpleLight* light = nullptr;
    pipeline_.createLight(type, &light);
    owned_.emplace_back(light);
    return light;
  }

  RecordingDevice device_;
  Draw::GenericWorkspace workspace_;
  TestPipeline pipeline_{&device_, &workspace_};
  std::vector<std::unique_ptr<Draw::SimpleLight>> owned_;
};

TEST_F(LightsAndMaterialsTest, ANewLightIsEnabledOfItsTypeAndZeroOtherwise) {
  Draw::SimpleLight* light = newLight(Draw::kSpotLight);
  EXPECT_EQ(light->type(), Draw::kSpotLight);
  EXPECT_TRUE(light->enabled());
  const Draw::LightRecord& r = static_cast<Draw::TLLightImpl*>(light)->record();
  // The cosines are 0 although the cosine of a zero angle is 1: derived fields are filled by the
  // setters, not at creation.
  const float fields[] = {r.color.x, r.position.x, r.position.w, r.direction.z, r.range, r.attenuation.x,
                          r.innerAngle, r.outerAngle, r.rangeSquared, r.cosInner, r.cosOuter, r.cosDifference};
  for (float f : fields) EXPECT_EQ(f, 0.0f);

  Draw::SimpleMaterial* made = nullptr;
  pipeline_.createMaterial(&made);
  std::unique_ptr<Draw::SimpleMaterial> material(made);
  EXPECT_EQ(material->diffuse().x, 0.0f);
  EXPECT_EQ(material->specular().w, 0.0f);
  EXPECT_EQ(material->power(), 0.0f);
  EXPECT_EQ(workspace_.clip.x1, 0.0f);
  EXPECT_EQ(workspace_.ambient.x, 0.0f);
  EXPECT_EQ(workspace_.fogEnd, 0.0f);
  EXPECT_EQ(pipeline_.maxLights(), 8u);
}

TEST_F(LightsAndMaterialsTest, PositionRangeAndConeAreStoredWithWhatTheyDerive) {
  Draw::SimpleLight* light = newLight(Draw::kSpotLight);
  light->setPosition({1.0f, 2.0f, 3.0f});
  const Maths::Vec3<float> p = light->position();
  EXPECT_EQ(p.x, 1.0f);
  EXPECT_EQ(p.y, 2.0f);
  EXPECT_EQ(p.z, 3.0f);
  // A reference to the live record, so the checks below see what later setters store.
  const Draw::LightRecord& r = static_cast<Draw::TLLightImpl*>(light)->record();
  EXPECT_EQ(r.position.w, 1.0f);
  light->setRange(3.0f);
  EXPECT_EQ(light->range(), 3.0f);
  EXPECT_EQ(r.rangeSquared, 9.0f);

  // Cone angles are whole angles across the cone: the cosines are of their halves.
  light->setOuterAngle(0.8f);
  light->setInnerAngle(0.3f);
  EXPECT_FLOAT_EQ(r.cosInner, std::cos(0.15f));
  EXPECT_FLOAT_EQ(r.cosOuter, std::cos(0.4f));
  EXPECT_FLOAT_EQ(r.cosDifference, std::cos(0.15f) - std::cos(0.4f));
  // The angles are set in the opposite order here: each setter has to refresh the difference,
  // about 0.989 - 0.921 = 0.068, whichever comes last.
  Draw::SimpleLight* other = newLight(Draw::kSpotLight);
  other->setInnerAngle(0.3f);
  other->setOuterAngle(0.8f);
  EXPECT_FLOAT_EQ(static_cast<Draw::TLLightImpl*>(other)->record().cosDifference, std::cos(0.15f) - std::cos(0.4f));
  EXPECT_EQ(other->innerAngle(), 0.3f);
  EXPECT_EQ(other->outerAngle(), 0.8f);
}

TEST_F(LightsAndMaterialsTest, TheListRemovesTheFirstEqualEntryAndClears) {
  Draw::TLLightListImpl list;
  Draw::SimpleLight* a = newLight(Draw::kPointLight);
  Draw::SimpleLight* b = newLight(Draw::kPointLight);
  list.add(a);
  list.add(b);
  // Duplicates are kept, and add returns the new entry's index. Removing from a, b, a drops index
  // 0 and closes the gap, leaving b, a.
  EXPECT_EQ(list.add(a), 2u);
  EXPECT_TRUE(list.remove(a));
  ASSERT_EQ(list.count(), 2u);
  EXPECT_EQ(list.at(0), b);
  EXPECT_EQ(list.at(1), a);
  list.clear();
  EXPECT_EQ(list.count(), 0u);
  EXPECT_FALSE(list.remove(a));
}

TEST_F(LightsAndMaterialsTest, DrawsCopyListsAndMaterialsAndKeepThePreviousMaterial) {
  Draw::SimpleLight* light = newLight(Draw::kPointLight);
  light->setColor({0.5f, 0.25f, 1.0f});
  Draw::TLLightListImpl list;
  list.add(light);
  list.add(light);
  Draw::WorkspaceMaterial material;
  material.setDiffuse({0.1f, 0.2f, 0.3f, 0.4f});
  material.setPower(7.0f);

  pipeline_.update(&material, &list);
  ASSERT_EQ(workspace_.lights.size(), 2u);
  EXPECT_EQ(workspace_.lights[1].color.x, 0.5f);
  EXPECT_EQ(workspace_.material.diffuse().z, 0.3f);

  light->setColor({0.0f, 0.0f, 0.0f});
  material.setPower(1.0f);
  EXPECT_EQ(workspace_.lights[0].color.x, 0.5f) << "a light changed after a draw affects only later draws";
  // The two nulls differ: a null list empties the workspace's lights, while a null material leaves
  // the last one, with power 7, in place.
  pipeline_.update(nullptr, nullptr);
  EXPECT_TRUE(workspace_.lights.empty());
  EXPECT_EQ(workspace_.material.power(), 7.0f);
  pipeline_.update(&material, &list);
  EXPECT_EQ(workspace_.lights[0].color.x, 0.0f);
  EXPECT_EQ(workspace_.material.power(), 1.0f);
}

TEST_F(LightsAndMaterialsTest, AmbientFogAndOptionsAreStored) {
  pipeline_.setAmbient(Maths::Color4b(128, 64, 0, 255));
  // Channels scale by 1/256, not 1/255: 128 gives exactly 0.5 and 64 gives 0.25.
  EXPECT_EQ(workspace_.ambient.x, 0.5f);
  EXPECT_EQ(workspace_.ambient.y, 0.25f);
  pipeline_.setFogColor(Maths::Color4b(0x80102030u));
  EXPECT_EQ(pipeline_.fogColor(), 0x80102030u);
  pipeline_.setFogStart(2.0f);
  pipeline_.setFogEnd(9.0f);
  EXPECT_EQ(workspace_.fogStart, 2.0f);
  EXPECT_EQ(workspace_.fogEnd, 9.0f);
  pipeline_.setLightingOptions(Draw::kFogOn | Draw::kLocalViewer);
  EXPECT_EQ(pipeline_.lightingOptions(), 0x90u);
  pipeline_.setPaletteMatrix(200, 77);
  EXPECT_EQ(pipeline_.paletteMatrix(200), 77);
  EXPECT_EQ(pipeline_.paletteMatrix(199), 0);
  // A copy takes over the palette table but shares the workspace, so a draw through either
  // pipeline overwrites what the other left there.
  TestPipeline copy(pipeline_);
  EXPECT_EQ(copy.paletteMatrix(200), 77);
  EXPECT_EQ(&copy.workspace(), &workspace_);
}

}  // namespace
}  // namespace JTandLTest
