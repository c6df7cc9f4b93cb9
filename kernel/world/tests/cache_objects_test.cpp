// The render cache's objects: the stage set-up of shaders for each case of the table and the opacity their
// materials follow, the surface's link to its shader, lights set whole or only moved, and the texture
// priorities that rise with use and fall after the idle frames, the finer levels asked for one at a time and
// filled by the loader, the white texture rebuilt after losing its levels, and the environment with its sky box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "jdraw/renderer.h"
#include "jdraw/shader.h"
#include "jimage/format.h"
#include "cube_geom.h"
#include "image_clips.h"
#include "jkworld/body.h"
#include "jkworld/cache_light.h"
#include "jkworld/cache_shader.h"
#include "jkworld/cache_texture.h"
#include "jkworld/light.h"
#include "jkworld/media_assets.h"
#include "jkworld/mover.h"
#include "jkworld/surface.h"
#include "render_cache_fixture.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using DisplayRecorder::Recorder;
using RenderTest::RenderCacheFixture;
using Vec4 = Maths::Vec4<float>;

// A texture effect of one level made at once, with or without alpha.
class OneLevelTexture : public JtTexture {
 public:
  // The base is told of one level, and createRenderable() delivers that level straight away, so
  // these tests need no loader run.
  explicit OneLevelTexture(bool alpha) : JtTexture(1u), alpha_(alpha) {}
  bool hasAlpha() override { return alpha_; }
  unsigned int lowestLoadingLevel() override { return 0; }
  bool createRenderable(Draw::Renderer* renderer, Draw::Texture::Purpose purpose, TextureFill& fill) override {
    fill.texture = renderer->createTexture(1, Image::Format::create(static_cast<Image::Format::Type>(4)), purpose);
    // A renderer that gives no texture is reported as failure; otherwise fill keeps the reference
    // and carries the texture back to the caller.
    return fill.texture.get() != nullptr;
  }

 private:
  bool alpha_;
};

// Helpers that read a shader's state back from its drawing shader, so the tests check what the
// renderer was given and not just what CacheShader says of itself.
class CacheObjects : public RenderCacheFixture {
 protected:
  static Draw::ShaderStage stageOf(CacheShader& shader, unsigned int index) {
    Draw::ShaderStage stage;
    shader.shader()->getStage(index, stage);
    return stage;
  }
  // Bit 3 of the first stage's states, mask 8, is what these tests take as the sign of a
  // translucent shader.
  static bool translucent(CacheShader& shader) { return (stageOf(shader, 0).states & (1u << 3)) != 0; }
};

TEST_F(CacheObjects, ShadersSetUpTheirStagesByTheTable) {
  // The flags before first are the inputs of a case; first and second are the values expected in
  // stage 0, and the last two say whether the shader blends and wants depth writes.
  struct Case {
    const char* name;
    bool texture, alpha, alphaMask, additive, specular;
    unsigned int first, second;
    bool blended, depthWrite;
  };
  // Alpha turns blending on and depth writing off, with the pair 6 and 7. Additive changes the
  // second value to 1, giving 6 and 1. Without alpha, additive gives 1 and 1 and keeps depth
  // writing. An alpha mask cancels the effect of alpha: the pair is 1 and 0 again, as for an
  // opaque surface.
  const Case cases[] = {
      {"white texture", false, false, false, false, false, 1, 0, false, true},
      {"white texture, additive", false, false, false, true, false, 1, 1, true, true},
      {"alpha", true, true, false, false, false, 6, 7, true, false},
      {"alpha, additive", true, true, false, true, false, 6, 1, true, false},
      {"alpha mask", true, true, true, false, false, 1, 0, false, true},
      {"opaque with specular map", true, false, false, false, true, 1, 0, false, true},
  };
  for (const Case& c : cases) {
    // Names the case in each failure message, since all cases share the same lines.
    SCOPED_TRACE(c.name);
    JtProtector<OneLevelTexture> texture(new OneLevelTexture(c.alpha));
    // Made in each case but passed on only where the case asks for it. Both textures and the
    // surface are declared before the shader handle and so outlive it.
    JtProtector<OneLevelTexture> specular(new OneLevelTexture(false));
    JtProtector<JtSurface> surface(new JtSurface);
    surface->alphaMask(c.alphaMask);
    CacheRef<CacheShader> shader = new CacheShader(&*surface, c.texture ? &*texture : nullptr,
                                                   c.specular ? &*specular : nullptr, cache, c.additive, false, false);
    const Draw::ShaderStage stage = stageOf(*shader.get(), 0);
    EXPECT_EQ(stage.first, c.first);
    EXPECT_EQ(stage.second, c.second);
    EXPECT_EQ(shader->blended(), c.blended);
    EXPECT_EQ(shader->depthWriteWanted(), c.depthWrite);
    // The constructor alone makes the link in both directions: the cache finds the shader by its
    // surface, and the surface knows its shader.
    EXPECT_EQ(cache->findShader(surface->self()), shader.get());
    EXPECT_EQ(surface->cacheObject(), shader.get());
    // A specular map adds a second stage, set to 1 and 1, the same pair as the additive white
    // texture.
    if (c.specular) {
      EXPECT_EQ(stageOf(*shader.get(), 1).first, 1u);
      EXPECT_EQ(stageOf(*shader.get(), 1).second, 1u);
    }
  }
}

TEST_F(CacheObjects, TwoSurfacesOfOneTextureEffectShareOneTextureObject) {
  JtProtector<OneLevelTexture> texture(new OneLevelTexture(false));
  JtProtector<JtSurface> a(new JtSurface);
  JtProtector<JtSurface> b(new JtSurface);
  CacheRef<CacheShader> first = new CacheShader(&*a, &*texture, nullptr, cache, false, false, false);
  CacheRef<CacheShader> second = new CacheShader(&*b, &*texture, nullptr, cache, false, false, false);
  EXPECT_EQ(first->texture(), second->texture());
  EXPECT_EQ(texture->cacheObject(), first->texture());
  // One use for each shader. The second shader finds the object through the texture effect instead
  // of making another, so the count goes up and the object stays the same.
  EXPECT_EQ(first->texture()->useCount(), 2u);
}

TEST_F(CacheObjects, TheDiffuseAlphaDecidesOpacityRoundingTiesToEven) {
  struct Case {
    float alpha;
    bool translucent;
  };
  // The last two alphas are written as 256ths so that, multiplied by 256, they fall exactly on
  // halves. To even, 254.5 goes down to 254 and is translucent, and 255.5 goes up to 256 and is
  // opaque. Rounding halves upward would give 255 for the first.
  for (const Case& c :
       {Case{1.0f, false}, Case{0.99f, true}, Case{254.5f / 256.0f, true}, Case{255.5f / 256.0f, false}}) {
    JtProtector<JtSurface> surface(new JtSurface);
    surface->diffuse(Vec4(1, 1, 1, c.alpha));
    CacheRef<CacheShader> shader = new CacheShader(&*surface, nullptr, nullptr, cache, false, true, false);
    EXPECT_EQ(translucent(*shader.get()), c.translucent) << c.alpha;
    // The rounding serves the choice of opacity alone: the material keeps the alpha as it was
    // given.
    EXPECT_FLOAT_EQ(shader->material()->diffuse().w, c.alpha);
  }
}

TEST_F(CacheObjects, ASurfacesColourChangesReachItsShaderAndClearingUpDropsIt) {
  JtProtector<JtSurface> surface(new JtSurface);
  // A plain pointer on purpose: no handle holds the shader, so the surface's clean-up below can
  // let it go.
  CacheShader* shader = new CacheShader(&*surface, nullptr, nullptr, cache, false, true, false);
  EXPECT_FALSE(translucent(*shader));
  // Changing the surface is enough: the existing shader takes on the new opacity and material
  // colour without being made again.
  surface->diffuse(Vec4(1, 1, 1, 0.5f));
  EXPECT_TRUE(translucent(*shader));
  EXPECT_FLOAT_EQ(shader->material()->diffuse().w, 0.5f);
  // From here on the shader pointer must not be used. The checks ask the surface and the cache
  // instead.
  surface->clearUp();
  EXPECT_EQ(surface->cacheObject(), nullptr);
  EXPECT_EQ(cache->findShader(surface->self()), nullptr) << "no handle held it: it went";
}

TEST_F(CacheObjects, AFadeVariantIsBlendedAndKeptOutOfTheShaderMap) {
  JtProtector<JtSurface> surface(new JtSurface);
  CacheRef<CacheShader> shader = new CacheShader(&*surface, nullptr, nullptr, cache, false, true, false);
  JtFadeData fade;
  fade.factor = 0.5f;
  // Fade data makes startRendering() hand out the variant's drawing shader in place of the
  // shader's own.
  Draw::Shader* drawn = shader->startRendering(nullptr, &fade);
  ASSERT_NE(shader->fadeVariant(), nullptr);
  EXPECT_EQ(drawn, shader->fadeVariant()->shader());
  // The value the table gives for textures with alpha, although this surface is opaque and has no
  // texture.
  EXPECT_EQ(stageOf(*shader->fadeVariant(), 0).first, 6u);
  // Given the same fade data as the start, so that the call ends the drawing of the variant.
  EXPECT_EQ(shader->endRendering(&fade), 0u);
  // The variant is built on the same surface. If it entered the map, later look-ups for the
  // surface would return a half-faded shader.
  EXPECT_EQ(cache->findShader(surface->self()), shader.get());
  // The variant still exists, yet without fade data the plain shader is used.
  EXPECT_EQ(shader->startRendering(nullptr, nullptr), shader->shader());
}

TEST_F(CacheObjects, ALightIsSetWholeOnceThenOnlyMovedAndSwitchedOffAndOnWithItsBody) {
  JtProtector<JtLight> geom(new JtLight);
  JtProtector<JtMover> mover = chain.moverIn(0);
  JtProtector<JtBody> body(new JtBody(mover->self(), geom->self()));
  // Brings the mover's matrix up to date before the light reads its place; the same is done after
  // each later move.
  mover->upToDate();
  size_t from = mark();
  CacheLight* light = cache->addLight(&*body);
  const std::vector<std::string> whole = callsSince(from);
  // Looks for two of the set-up calls without fixing the whole list. The checks further down
  // compare complete lists, so one extra call there fails the test.
  EXPECT_NE(std::find(whole.begin(), whole.end(), "light1.setEnabled(true)"), whole.end());
  EXPECT_NE(std::find(whole.begin(), whole.end(), "light1.setRange(10)"), whole.end());
  EXPECT_EQ(cache->addLight(&*body), light) << "one light object per light body";

  // Ends the frame, so that each update() below falls into a frame of its own.
  cache->finish();
  mover->position(JtOIDRef<JtMover>(), Maths::Vec3<float>(1, 2, 3));
  mover->upToDate();
  // Marked after the mover has changed, so that the list holds nothing but what update() itself
  // sends.
  from = mark();
  light->update();
  EXPECT_EQ(callsSince(from), std::vector<std::string>({"light1.setPosition(1, 2, 3)"}));

  cache->finish();
  body->setDisabled(true);
  from = mark();
  light->update();
  // Switching off sends one call: the light's other settings are not repeated.
  EXPECT_EQ(callsSince(from), std::vector<std::string>({"light1.setEnabled(false)"}));
  cache->finish();
  body->setDisabled(false);
  from = mark();
  light->update();
  // Being switched on again counts as a fresh set-up: all five calls are sent, with the position
  // (1, 2, 3) from the earlier move.
  EXPECT_EQ(callsSince(from),
            std::vector<std::string>({"light1.setEnabled(true)", "light1.setPosition(1, 2, 3)", "light1.setRange(10)",
                                      "light1.setColor(1, 1, 1)", "light1.setAttenuation(0.4, 0, 0.016)"}))
      << "on again with the settings it had";
}

TEST_F(CacheObjects, ATextureRisesInPriorityWhenUsedAndDropsAfterFiftyIdleFrames) {
  JtProtector<OneLevelTexture> effect(new OneLevelTexture(false));
  CacheRef<CacheTexture> texture = cache->createTexture(&*effect, Draw::kColorMap, false);
  // Makes sure the effect got a texture of its own, not the shared white one.
  ASSERT_NE(texture.get(), cache->whiteTexture());
  size_t from = mark();
  // Two uses within one frame: the first raises the priority and the second finds it raised.
  texture->markUsed();
  texture->markUsed();
  EXPECT_EQ(callsWith(from, "setPriority(").size(), 1u) << "once per frame";
  EXPECT_EQ(cache->usedTextures(), 1u);
  // The loop runs kIdleFrames + 1 times because of the <=. The first finish() closes the frame in
  // which the texture was used, and the rest are idle. With a limit of 50 that makes 51 calls, and
  // the texture still counts as in use; the next call drops it.
  for (int frame = 0; frame <= CacheTexture::kIdleFrames; ++frame) cache->finish();
  EXPECT_TRUE(texture->inUse());
  from = mark();
  cache->finish();
  // Compares all priority calls of this frame with those that set 0, so a call with another value
  // makes the lists differ.
  EXPECT_EQ(callsWith(from, "setPriority("), std::vector<std::string>({callsWith(from, "setPriority(0)")}));
  EXPECT_FALSE(texture->inUse());
}

TEST_F(CacheObjects, TheEnvironmentSetsAmbientFogAndTheBackdropOncePerContext) {
  ASSERT_TRUE(cache->pushContext());
  JtViewFrustum frustum;
  cache->frustum(frustum);
  size_t from = mark();
  // Without an environment the ambient light still gets set, to a fixed default grey.
  cache->setEnvironment(nullptr, &*chain.cells[0]);
  EXPECT_EQ(callsWith(from, "setAmbient("), std::vector<std::string>({"device1.setAmbient(0xFF9A9A9A)"}));
  JtProtector<JtEnvironment> environment(new JtEnvironment);
  environment->fogging(true);
  environment->fogStart(10.0f);
  environment->fogEnd(50.0f);
  // A context takes its environment once, so the second one needs a new context, and the frustum
  // has to be given again for it.
  cache->popContext();
  ASSERT_TRUE(cache->pushContext());
  cache->frustum(frustum);
  from = mark();
  cache->setEnvironment(&*environment, &*chain.cells[0]);
  EXPECT_EQ(callsWith(from, "setFogStart(").size(), 1u);
  EXPECT_EQ(callsWith(from, "setFogEnd(").size(), 1u);
  EXPECT_EQ(callsWith(from, "setFogColor(").size(), 1u);
  EXPECT_TRUE(cache->fogging());
  const size_t drawn = callsWith(from, "render(").size();
  EXPECT_EQ(drawn, 1u) << "the backdrop";
  from = mark();
  cache->setEnvironment(&*environment, &*chain.cells[0]);
  EXPECT_EQ(callsWith(from, "render(").size(), 0u) << "the backdrop is drawn once per context";
  cache->popContext();
}

TEST_F(CacheObjects, TheWhiteTextureIsMadeWhiteAgainAfterLosingItsLevels) {
  Draw::Texture* white = cache->whiteTexture()->texture();
  ASSERT_NE(white, nullptr);
  // Makes the recorded display keep no levels, so that levels() reports 0 for a texture that had
  // one.
  Recorder::theRecorder().script().levelsKept = 0;
  ASSERT_EQ(white->levels(), 0) << "the display took the level back";
  // The largest unsigned value lifts the limit. It has to be lifted before finish(), or the
  // rebuilt level would be taken away as well.
  Recorder::theRecorder().script().levelsKept = ~0u;
  // The end of the frame is where the loss is noticed and repaired; nothing else is called in
  // between.
  cache->finish();
  ASSERT_EQ(white->levels(), 1);
  Image::Pixmap* level = white->lockLevel(0);
  ASSERT_NE(level, nullptr);
  const auto* bytes = static_cast<const unsigned char*>(level->data());
  // depth() is in bits, so depth() / 8 is the byte size of one pixel. That many bytes are read
  // from the start of the level, and each must be 0xFF.
  EXPECT_EQ(std::count(bytes, bytes + level->depth() / 8, 0xFF), level->depth() / 8) << "white again";
  white->unlockLevel(0);
  const size_t from = mark();
  cache->finish();
  EXPECT_TRUE(callsWith(from, "addLevels(").empty()) << "a whole white texture is left alone";
}

// A texture of four authored levels loading down to level 1: a frame that used it asks for level 2 alone, the
// loader reads it from its bitmap, and only then, once the level is counted, may level 3 be asked for.
TEST_F(CacheObjects, AUsedTextureAsksForOneFinerLevelAtATimeWhichTheLoaderFillsFromItsBitmap) {
  JtProtector<JtTexture> effect(new JtTexture(4u));
  std::vector<Utils::Ref<Image::Pixmap>> images;
  for (unsigned int level = 0; level < 4; ++level) {
    // Level 0 is the coarsest: the sizes are 1, 2, 4 and 8 pixels a side. The pixmaps stay in
    // images for comparison with what the loader writes, which can be exact because PNG loses
    // nothing.
    images.push_back(ImageClips::patternPixmap(1u << level, 1u << level, Image::Format::Rgb888));
    ASSERT_EQ(effect->mip(level, ImageClips::bitmapOf(ImageClips::imageClip(images.back().get(), "image/png"))), 0u);
  }
  // Levels 0 and 1 are made at once, so two of the four are present and 2 and 3 are left to be
  // asked for.
  effect->lowestLoadingLevel(1);
  CacheRef<CacheTexture> texture = cache->createTexture(&*effect, Draw::kColorMap, false);
  ASSERT_EQ(texture->levelsPresent(), 2u);
  ASSERT_EQ(texture->totalLevels(), 4u);
  cache->finish();
  EXPECT_EQ(world->loadTask().queued(), 0u) << "an unused texture asks for nothing";

  // Use is what earns a finer level: the same finish() without it queued nothing.
  texture->markUsed();
  size_t from = mark();
  cache->finish();
  // The first check counts all requests for levels; the second makes sure that the one found asks
  // for a single level.
  EXPECT_EQ(callsWith(from, "addLevels(").size(), 1u);
  EXPECT_NE(callsWith(from, "addLevels(1)").size(), 0u);
  EXPECT_TRUE(texture->loading());
  EXPECT_EQ(world->loadTask().queued(), 1u);
  // While a level is on its way a further request is refused, and the queue stays at one.
  EXPECT_FALSE(texture->loadMoreLevels());
  EXPECT_EQ(world->loadTask().queued(), 1u) << "one level request at a time";

  // Fills level 2, but the texture does not count it yet. That happens at the end of a later
  // frame.
  runLoader();
  Image::Pixmap* level = texture->texture()->lockLevel(2);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(ImageClips::pixelsOf(level), ImageClips::pixelsOf(images[2].get()));
  texture->texture()->unlockLevel(2);

  texture->markUsed();
  // This frame counts the finished level and clears the loading state without asking for the next;
  // it takes one more used frame to do that.
  cache->finish();
  EXPECT_EQ(texture->levelsPresent(), 3u);
  EXPECT_FALSE(texture->loading());
  texture->markUsed();
  from = mark();
  cache->finish();
  EXPECT_NE(callsWith(from, "addLevels(1)").size(), 0u) << "then the last level";
  EXPECT_EQ(world->loadTask().queued(), 1u);
  // Works off the last request, so that nothing is left queued when the fixture is torn down.
  runLoader();
}

// The sky box's bodies are drawn at the camera under a perspective of their own, once per context, and the
// camera's perspective comes back after them.
TEST_F(CacheObjects, TheSkyBoxIsDrawnOncePerContextAroundTheCameraUnderItsOwnPerspective) {
  JtProtector<WorldTest::CubeGeom> cube(new WorldTest::CubeGeom(JtGeomCaps::kVisible));
  JtProtector<JtMover> sky(new JtMover);
  sky->position(JtOIDRef<JtMover>(), Maths::Vec3<float>(7, 8, 9));
  sky->upToDate();
  JtProtector<JtBody> dome(new JtBody(sky->self(), cube->JtStorableBase::self()));
  // Made ahead of time, so that the sky box has something to draw when the environment is set.
  dome->createRenderable(cache);
  JtProtector<JtEnvironment> environment(new JtEnvironment);
  environment->skyBox(sky->self());
  Maths::Matrix4f view;
  view.setIdentity();
  // The camera stands apart from the sky box and is not turned, so the two places can be told
  // apart in the recorded view matrices.
  view.position() = Maths::Vec3<float>(1, 2, 3);
  renderer->setMatrix(Draw::kViewMatrix, view);
  ASSERT_TRUE(cache->pushContext());
  JtViewFrustum frustum;
  frustum.front = 1.0f;
  frustum.far = 100.0f;
  frustum.left = -1.0f;
  frustum.right = 1.0f;
  frustum.bottom = -0.75f;
  frustum.top = 0.75f;
  cache->frustum(frustum);
  // The matrices set and the models drawn, without the matrices' pool handles.
  auto drawing = [this](size_t from) {
    std::vector<std::string> kept;
    for (const std::string& call : Recorder::theRecorder().callsSince(from)) {
      // The text after the first comma starts with the matrix's name, which leaves out a handle
      // that may differ between runs. Render calls are cut after their closing bracket for the
      // same reason: what follows is of no interest here.
      if (call.find(".setMatrix(") != std::string::npos) kept.push_back(call.substr(call.find(", ") + 2));
      if (call.find(".render(") != std::string::npos) kept.push_back(call.substr(0, call.find(')') + 1));
    }
    return kept;
  };
  size_t from = mark();
  cache->setEnvironment(&*environment, &*chain.cells[0]);
  std::vector<std::string> calls = drawing(from);
  // Six calls in order: projection, view, model and render for the sky box, then view and
  // projection to put the camera back. The size is asserted first because the checks below index
  // the list.
  ASSERT_EQ(calls.size(), 6u);
  // The depth terms follow from near 0.075 and far 1: 1 / (1 - 0.075) = 1.08108, and -0.075 times
  // that is -0.0810811. The side terms equal the camera's own, so the angle of view does not
  // change.
  EXPECT_EQ(calls[0], "projection) [1 0 0 0 0 1.77778 0 0 0 0 1.08108 1 0 0 -0.0810811 0]")
      << "near 0.075 times the frustum's front over its right, far 1";
  // The last eleven characters are the matrix's final row. It moves the world by (-7, -8, -9), and
  // the dome's model matrix moves it by (7, 8, 9), so the dome ends up centred on the eye wherever
  // the camera stands.
  EXPECT_EQ(calls[1].substr(calls[1].size() - 11), "-7 -8 -9 1]") << "the camera's turn at the sky box's place";
  EXPECT_EQ(calls[2], "model) [1 0 0 0 0 1 0 0 0 0 1 0 7 8 9 1]");
  EXPECT_EQ(calls[3], "model1.render(shader1, null, null, 0)");
  EXPECT_EQ(calls[4], "view) [1 0 0 0 0 1 0 0 0 0 1 0 -1 -2 -3 1]");
  // With front 1 and far 100 the depth terms are 100 / 99 = 1.0101 and -1.0101. Without this call,
  // what is drawn next would be clipped at the sky box's far distance of 1.
  EXPECT_EQ(calls[5], "projection) [1 0 0 0 0 1.77778 0 0 0 0 1.0101 1 0 0 -1.0101 0]") << "the camera's own again";
  EXPECT_FALSE(cache->fogging());
  from = mark();
  cache->setEnvironment(&*environment, &*chain.cells[0]);
  EXPECT_TRUE(drawing(from).empty()) << "once per context";
  cache->popContext();

  // A new context forgets that the sky box was drawn, so the same environment draws it again.
  ASSERT_TRUE(cache->pushContext());
  cache->frustum(frustum);
  from = mark();
  cache->setEnvironment(&*environment, &*chain.cells[0]);
  EXPECT_EQ(callsWith(from, ".render(").size(), 1u) << "and again in the next context";
  cache->popContext();
}

}  // namespace
