// The render cache's core: the cache of the process, the contexts and their frusta, the sharing of one
// renderable per geom with its holders and load markers, the bodies' renderables and the load requests they
// post, eviction above the high mark, and the merging of portal views.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cube_geom.h"
#include "jkworld/body.h"
#include "jkworld/cache_body.h"
#include "jkworld/cache_shader.h"
#include "jkworld/cell.h"
#include "jkworld/mover.h"
#include "render_cache_fixture.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using RenderTest::RenderCacheFixture;

// A geom whose renderable writes what happens to it into the geom's log.
class LoggingGeom : public WorldTest::CubeGeom {
 public:
  // The log is the geom's, held by reference, so what a renderable wrote, its own deletion
  // included, can still be read from the geom once the renderable is gone.
  class Renderable : public CacheGeom {
   public:
    Renderable(JtGeomCache* cache, LoggingGeom* geom) : CacheGeom(cache, geom->self()), log_(geom->log) {}
    ~Renderable() override { log_.push_back("deleted"); }
    void render(CacheBody*, unsigned int part, const JtFadeData*, bool) override {
      log_.push_back("render " + std::to_string(part));
    }
    void bodyRemoved(CacheBody*) override { log_.push_back("bodyRemoved"); }

   private:
    std::vector<std::string>& log_;
  };

  LoggingGeom() : CubeGeom(JtGeomCaps::kVisible | JtGeomCaps::kIntersectable) {}
  // Turns the reference of the storable base into the JtOIDRef<JtGeom> with which the tests call
  // the cache's lookups.
  JtOIDRef<JtGeom> self() const { return JtOIDRef<JtGeom>(JtStorableBase::self()); }
  // Logs before building, so the number of "made" entries counts how often a renderable was asked
  // for; the sharing tests rest on that count.
  CacheGeom* createRenderable(JtGeomCache* cache) override {
    log.push_back("made");
    return new Renderable(cache, this);
  }

  std::vector<std::string> log;
};

class GeomCache : public RenderCacheFixture {
 protected:
  // Each test starts at context depth 1. The check is an EXPECT because gtest's ASSERT macros
  // return from the function, which a constructor does not allow.
  GeomCache() { EXPECT_TRUE(cache->pushContext()); }
  // Pops until the stack is empty rather than once, since a test that stops at a failed ASSERT may
  // leave contexts of its own.
  ~GeomCache() override {
    while (cache->contextDepth() > 0) cache->popContext();
  }

  // The body is built from the mover's reference alone, so the protector stored in `movers` keeps
  // hold of the mover after this function returns.
  JtProtector<JtBody> bodyIn(unsigned int cell, JtGeom* placed) {
    JtProtector<JtMover> mover = chain.moverIn(cell);
    movers.push_back(mover);
    return JtProtector<JtBody>(new JtBody(mover->self(), JtOIDRef<JtGeom>(placed->JtStorableBase::self())));
  }
  // The slot of a body can be null, a load marker or a real renderable. The cast is made for the
  // last alone; the other two give null.
  static CacheBody* renderableOf(const JtProtector<JtBody>& body) {
    return jtHoldsObject(body->cacheObject()) ? static_cast<CacheBody*>(body->cacheObject()) : nullptr;
  }

  JtProtector<LoggingGeom> geom{new LoggingGeom};
  std::vector<JtProtector<JtMover>> movers;
};

// Deleting the current cache does not fall back to an older one: the fixture's cache still exists
// at the last line, yet current() is null.
TEST_F(GeomCache, TheLastCacheBuiltIsCurrentUntilItGoesEvenWhenAnEarlierOneGoesFirst) {
  EXPECT_EQ(JtGeomCache::current(), cache);
  JtGeomCache* first = new JtGeomCache(renderer.get());
  JtGeomCache* second = new JtGeomCache(renderer.get());
  delete first;
  EXPECT_EQ(JtGeomCache::current(), second);
  delete second;
  EXPECT_EQ(JtGeomCache::current(), nullptr);
}

TEST_F(GeomCache, MakesAWhiteTextureOfOneLevelAndADefaultShaderOverIt) {
  CacheTexture* white = cache->whiteTexture();
  ASSERT_NE(white, nullptr);
  ASSERT_NE(white->texture(), nullptr);
  EXPECT_EQ(white->texture()->levels(), 1);
  // A null source yields the shared white texture itself, the same pointer, not a new texture.
  EXPECT_EQ(cache->createTexture(nullptr, Draw::kColorMap, false), white);
  ASSERT_NE(cache->defaultShader(), nullptr);
  EXPECT_EQ(cache->defaultShader()->texture(), white);
}

TEST_F(GeomCache, KeepsTheLodFactorWithinZeroAndOneAndDerivesTheCameraAngle) {
  for (const auto& [given, kept] : std::vector<std::pair<float, float>>{{-0.5f, 0.0f}, {2.0f, 1.0f}, {0.25f, 0.25f}}) {
    cache->lodFactor(given);
    EXPECT_EQ(cache->lodFactor(), kept) << given;
  }
  // An off-centre frustum makes both sides count: 0.25 / 0.5 = 0.5 on the left and 0.75 / 0.5 =
  // 1.5 on the right, so neither side alone gives the expected 1.0.
  JtViewFrustum frustum;
  frustum.front = 0.5f;
  frustum.left = -0.25f;
  frustum.right = 0.75f;
  cache->frustum(frustum);
  EXPECT_FLOAT_EQ(cache->xAngle(), 1.0f);
}

TEST_F(GeomCache, AThirdNestedRenderIsRefusedAndTheStackKeepsItsTwoContexts) {
  JtRenderContext* outer = cache->context();
  EXPECT_TRUE(cache->pushContext());
  EXPECT_EQ(cache->contextDepth(), 2);
  // The fixture's context and the push above fill the stack. A refused push adds nothing and must
  // not be matched by a pop: the single pop below already returns to `outer`.
  EXPECT_FALSE(cache->pushContext());
  EXPECT_EQ(cache->contextDepth(), 2);
  cache->popContext();
  EXPECT_EQ(cache->context(), outer);
}

TEST_F(GeomCache, InterningAGeomTwiceGivesOneRenderableRebuiltAfterEviction) {
  const JtOIDRef<JtGeom> ref = geom->self();
  CacheGeom* made = cache->internGeom(ref);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(cache->internGeom(ref), made);
  EXPECT_EQ(cache->findInMap(ref), made);
  EXPECT_EQ(cache->resourceCount(), 1u);
  EXPECT_EQ(geom->log, std::vector<std::string>({"made"}));

  cache->resourceHighMark(0);
  cache->finish();
  EXPECT_EQ(cache->resourceCount(), 1u) << "a high mark of 0 evicts nothing";
  // One resource against a mark of 1 is evicted, so reaching the mark is enough. Setting the mark
  // removes nothing by itself here; the count is checked after finish().
  cache->resourceHighMark(1);
  cache->finish();
  EXPECT_EQ(cache->resourceCount(), 0u);
  EXPECT_EQ(cache->findInMap(ref), nullptr) << "the renderable left the geom map";
  // `made` now points to a deleted object, and a new one might get the same address, so the
  // rebuild is proved by the log and not by comparing pointers.
  ASSERT_NE(cache->internGeom(ref), nullptr);
  EXPECT_EQ(geom->log, std::vector<std::string>({"made", "deleted", "made"}));
}

TEST_F(GeomCache, BodiesAskForTheirLoadOnceAndShareTheirGeomsRenderableWhenItArrives) {
  JtProtector<JtBody> first = bodyIn(0, &*geom);
  JtProtector<JtBody> second = bodyIn(1, &*geom);
  // The first render finds no renderable for the geom, so it draws nothing, leaves a load marker
  // in the body and posts one request.
  first->render(cache, false);
  EXPECT_TRUE(jtIsLoadMarker(first->cacheObject()));
  EXPECT_EQ(world->loadTask().queued(), 1u);
  first->render(cache, false);
  EXPECT_EQ(world->loadTask().queued(), 1u) << "a body awaiting its load asks once";
  runLoader();
  ASSERT_NE(renderableOf(first), nullptr);
  EXPECT_NE(cache->findInMap(geom->self()), nullptr);

  // Counting starts afresh here, so the 2 expected below comes from the next two renders alone.
  world->resetBodiesDrawn();
  first->render(cache, false);
  second->render(cache, false);
  ASSERT_NE(renderableOf(second), nullptr) << "the geom was known: the second body's renderable is made at once";
  EXPECT_EQ(renderableOf(first)->geom(), renderableOf(second)->geom());
  EXPECT_EQ(world->bodiesDrawnCount(), 2u);
  EXPECT_EQ(std::count(geom->log.begin(), geom->log.end(), "made"), 1);
  EXPECT_EQ(std::count(geom->log.begin(), geom->log.end(), "render 0"), 2);
  EXPECT_EQ(world->loadTask().queued(), 0u);
}

TEST_F(GeomCache, ABodyWithoutAPathSeedStaysUnmarkedSoALaterFrameAsksAgain) {
  JtProtector<JtCell> lone(new JtCell(0u));
  JtProtector<JtMover> mover(new JtMover);
  mover->parent(lone->root(), false, false);
  JtProtector<JtBody> body(new JtBody(mover->self(), geom->self()));
  body->render(cache, false);
  // A marker here would make the body wait for a load that was never posted. Null lets the next
  // render try again, which succeeds once the mover hangs in a cell of the chain.
  EXPECT_EQ(body->cacheObject(), nullptr);
  EXPECT_EQ(world->loadTask().queued(), 0u);

  mover->parent(chain.cells[0]->root(), false, false);
  body->render(cache, false);
  EXPECT_TRUE(jtIsLoadMarker(body->cacheObject()));
  EXPECT_EQ(world->loadTask().queued(), 1u);
  // The loader has not run, so the body is unplugged while its request is still queued.
  body->unplug();
  EXPECT_EQ(body->cacheObject(), nullptr) << "unplugging forgets the marker";
}

TEST_F(GeomCache, AHolderMarksItsGeomOnceAndDrawsThroughTheRenderableTheLoaderMakes) {
  // The holder is rendered without a body, so a view of a chain cell is made current first.
  cache->addPortalView(
      new JtPortalView(chain.cells[0]->self(), Maths::Box2<float>(0, 0, 640, 480), JtOIDRef<JtPortalInstance>()));
  cache->currentPortalView(static_cast<JtPortalView*>(cache->portalViews().first()));
  GeomHolder* holder = cache->getGeomHolder(geom->self());
  // The fourth argument decides whether a missing renderable is requested: false leaves the slot
  // null, true puts the marker there and posts the load. The third call finds the marker and posts
  // no second request.
  EXPECT_FALSE(holder->render(nullptr, 3, nullptr, false, false));
  EXPECT_EQ(holder->renderable(), nullptr) << "not asked to load";
  EXPECT_FALSE(holder->render(nullptr, 3, nullptr, true, false));
  EXPECT_TRUE(jtIsLoadMarker(holder->renderable()));
  EXPECT_FALSE(holder->render(nullptr, 3, nullptr, true, false));
  EXPECT_EQ(world->loadTask().queued(), 1u);
  runLoader();
  ASSERT_TRUE(holder->hasRenderable());
  EXPECT_TRUE(holder->render(nullptr, 3, nullptr, true, false));
  // The three failed renders logged nothing, and the part number 3 reached the renderable
  // unchanged.
  EXPECT_EQ(geom->log, std::vector<std::string>({"made", "render 3"}));
}

TEST_F(GeomCache, EvictionTakesBodiesBeforeTheirGeomsAndEachIsRebuiltOnItsNextUse) {
  JtProtector<JtBody> body = bodyIn(0, &*geom);
  // Makes the body's renderable directly, without the loader, so the render that follows draws at
  // once.
  body->createRenderable(cache);
  body->render(cache, false);
  cache->resourceHighMark(1);
  cache->finish();
  // The order matters: the geom's renderable must still be alive to receive bodyRemoved when its
  // body's renderable goes, and only then may it be deleted itself.
  EXPECT_EQ(geom->log, std::vector<std::string>({"made", "render 0", "bodyRemoved", "deleted"}));
  EXPECT_EQ(body->cacheObject(), nullptr);
  EXPECT_EQ(cache->findInMap(geom->self()), nullptr);

  body->render(cache, false);
  EXPECT_TRUE(jtIsLoadMarker(body->cacheObject())) << "the geom is unknown again: the body asks for its load";
  runLoader();
  body->render(cache, false);
  // One "made" comes from the direct creation at the start, the other from the loader after
  // eviction.
  EXPECT_EQ(std::count(geom->log.begin(), geom->log.end(), "made"), 2);
}

TEST_F(GeomCache, ViewsOfOneCellMergeAndViewsOfCellsOutOfScopeAreDropped) {
  cache->addPortalView(
      new JtPortalView(chain.cells[1]->self(), Maths::Box2<float>(0, 0, 10, 10), JtOIDRef<JtPortalInstance>()));
  // The merged rectangle is the smallest one around both: (0, 0, 10, 10) and (5, 5, 20, 30) give
  // (0, 0, 20, 30), which also takes in points that neither view covered, such as (15, 2).
  cache->addPortalView(
      new JtPortalView(chain.cells[1]->self(), Maths::Box2<float>(5, 5, 20, 30), JtOIDRef<JtPortalInstance>()));
  // This cell stands outside the fixture's chain, so its view must not add a second entry.
  JtProtector<JtCell> lone(new JtCell(0u));
  cache->addPortalView(new JtPortalView(lone->self(), Maths::Box2<float>(0, 0, 10, 10), JtOIDRef<JtPortalInstance>()));
  ASSERT_EQ(cache->portalViews().size(), 1u);
  const auto* view = static_cast<const JtPortalView*>(cache->portalViews().first());
  EXPECT_EQ(view->rectangle.x0, 0.0f);
  EXPECT_EQ(view->rectangle.y0, 0.0f);
  EXPECT_EQ(view->rectangle.x1, 20.0f);
  EXPECT_EQ(view->rectangle.y1, 30.0f);
}

}  // namespace
