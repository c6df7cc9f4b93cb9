// Transitions and level-of-detail holders: their geom operations, joint counts and stored form, and their
// renderables over the recording driver with the game clock stepped: the level choice, the first draw, blends,
// levels that are still loading, switches without a transition time and the states of removed bodies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jkservices/game_clock.h"
#include "jkstore/dstream.h"
#include "jkworld/cache_body.h"
#include "jkworld/cache_shader.h"
#include "jkworld/cache_transition.h"
#include "jkworld/intersection.h"
#include "jkworld/mesh.h"
#include "jkworld/mover.h"
#include "jkworld/skin.h"
#include "jkworld/transition.h"
#include "cube_geom.h"
#include "render_cache_fixture.h"
#include "store_test_support.h"

namespace {

using RenderTest::RenderCacheFixture;
using Vec3 = Maths::Vec3<float>;

// A function-local static gives every renderable the same list, so entries stand in draw order
// whichever level wrote them. It outlives a single test, which is why the fixture clears it when
// it is built and draws() empties it on each read.
std::vector<std::string>& drawLog() {
  static std::vector<std::string> log;
  return log;
}

// A level geom whose renderable writes each draw, with its fade, into the draw log.
class LevelGeom : public WorldTest::CubeGeom {
 public:
  class Renderable : public CacheGeom {
   public:
    // The name is copied here, so drawing never has to reach back into the geom.
    Renderable(JtGeomCache* cache, LevelGeom* geom)
        : CacheGeom(cache, JtOIDRef<JtGeom>(geom->JtStorableBase::self())), name_(geom->name) {}
    void render(CacheBody*, unsigned int, const JtFadeData* fade, bool) override {
      // A draw without fade data is logged as the bare name. With it, the factor's text is cut to
      // four characters: 0.25 prints as "0.250000" and is logged as "0.25". The text is cut and
      // not rounded, so the tests choose clock steps whose factors two decimals hold exactly.
      drawLog().push_back(fade ? name_ + " fade " + std::to_string(fade->factor).substr(0, 4) : name_);
    }
    // Nothing is kept per body at this level, so a removed body leaves nothing to drop; the states
    // belong to the transition's renderable.
    void bodyRemoved(CacheBody*) override {}

   private:
    std::string name_;
  };

  explicit LevelGeom(const std::string& levelName) : CubeGeom(JtGeomCaps::kVisible), name(levelName) {}
  CacheGeom* createRenderable(JtGeomCache* cache) override { return new Renderable(cache, this); }

  std::string name;
};

// The assertion leaves only this helper when it fails; the calling test goes on. The clock is not
// reset between tests, so they may rely on the time between steps but not on its absolute value.
void stepClock(double seconds) { ASSERT_TRUE(JtGameClock::theGameClock().step(Utils::Time(seconds))); }

class Transitions : public RenderCacheFixture {
 protected:
  Transitions() {
    // A constructor cannot use the ASSERT macros, since they return from the function, so this is
    // an EXPECT. The push has to come first because the next lines write into the context it
    // makes.
    EXPECT_TRUE(cache->pushContext());
    // With the camera at the origin, the translation that a test puts into the model matrix is
    // itself the distance to the body.
    cache->context()->cameraPosition = Vec3(0, 0, 0);
    cache->context()->xAngle = 1.0f;
    drawLog().clear();
  }
  // Popping down to depth zero also removes contexts that a test pushed and left behind when it
  // ended early.
  ~Transitions() override {
    while (cache->contextDepth() > 0) cache->popContext();
  }

  // A transition (or holder) over three level geoms named "level 0" to "level 2".
  template <class T>
  JtProtector<T> withLevels(float time) {
    JtProtector<T> transition(new T);
    for (unsigned int i = 0; i < 3; ++i) {
      // The names restart at "level 0" on each call, but the vector keeps growing, so after a
      // second call its levels stand at indices 3 to 5.
      levels.push_back(JtProtector<LevelGeom>(new LevelGeom("level " + std::to_string(i))));
      transition->geom(i, JtOIDRef<JtGeom>(levels.back()->JtStorableBase::self()));
    }
    transition->transitionTime(time);
    return transition;
  }
  // The cast is unchecked, so only a transition or a level-of-detail holder may be passed. A null
  // from the cache stays null, which the first test looks for.
  CacheTransition* renderableOf(JtGeom& geom) {
    return static_cast<CacheTransition*>(cache->internGeom(JtOIDRef<JtGeom>(geom.JtStorableBase::self())));
  }
  // Interning the level's geom gives it a renderable ahead of time, so a draw need not wait for
  // the loader. The index counts through all levels made so far: 0 to 2 mean those of the first
  // withLevels call.
  void loadLevel(unsigned int i) {
    ASSERT_NE(cache->internGeom(JtOIDRef<JtGeom>(levels[i]->JtStorableBase::self())), nullptr);
  }
  // The renderable of a body of the geom on a mover in the first cell.
  CacheBody* bodyOf(JtGeom& geom) {
    // Mover and body go into the fixture's vectors because the caller gets only a plain pointer to
    // the renderable, and nothing else here would hold them.
    movers.push_back(chain.moverIn(0));
    bodies.push_back(JtProtector<JtBody>(new JtBody(movers.back()->self(), JtOIDRef<JtGeom>(geom.JtStorableBase::self()))));
    return bodies.back()->createRenderable(cache);
  }
  // Reading also empties the log, so each expectation sees just the draws since the last one.
  std::vector<std::string> draws() {
    std::vector<std::string> taken = drawLog();
    drawLog().clear();
    return taken;
  }

  // Members are destroyed in reverse order: bodies first, then their movers, then the levels, all
  // after the destructor has popped the contexts.
  std::vector<JtProtector<LevelGeom>> levels;
  std::vector<JtProtector<JtMover>> movers;
  std::vector<JtProtector<JtBody>> bodies;
};

TEST_F(Transitions, TheFirstDrawOfABodyMakesItsStateAtLevelZeroAndDrawsNothing) {
  JtProtector<JtTransition> transition = withLevels<JtTransition>(1.0f);
  CacheTransition* renderable = renderableOf(*transition);
  ASSERT_NE(renderable, nullptr);
  EXPECT_TRUE(renderable->holder(2)->hasRenderable()) << "the last level is built at once";
  EXPECT_FALSE(renderable->holder(0)->hasRenderable());
  CacheBody* body = bodyOf(*transition);
  renderable->render(body, 0, nullptr, false);
  // Level 2 could be drawn by now, but the draw that makes the state skips its turn. A state made
  // beforehand by setLevel does draw on its first render, as the next test shows.
  EXPECT_TRUE(draws().empty());
  ASSERT_NE(renderable->state(body, 0), nullptr);
  EXPECT_EQ(renderable->state(body, 0)->shown, 0u);
  EXPECT_EQ(renderable->state(body, 0)->target, 0u);
  // Asking for the state of a key that was never drawn gives null and does not make one.
  EXPECT_EQ(renderable->state(body, 1), nullptr) << "one state per key";
}

TEST_F(Transitions, ABlendDrawsTheOldLevelThenTheNewOneFadedInOnTheGameClock) {
  JtProtector<JtTransition> transition = withLevels<JtTransition>(2.0f);
  CacheTransition* renderable = renderableOf(*transition);
  // Levels 0 and 1 are loaded by hand and level 2 comes with the renderable, so no loading
  // disturbs the fades measured below.
  for (unsigned int i = 0; i < 2; ++i) loadLevel(i);
  CacheBody* body = bodyOf(*transition);
  renderable->setLevel(body, 0, 0);
  renderable->render(body, 0, nullptr, false);
  EXPECT_EQ(draws(), std::vector<std::string>({"level 0"}));
  renderable->setLevel(body, 0, 1);
  // Half a second of the two-second transition gives a factor of 0.5 / 2 = 0.25.
  stepClock(0.5);
  renderable->render(body, 0, nullptr, false);
  EXPECT_EQ(draws(), std::vector<std::string>({"level 0", "level 1 fade 0.25"}));
  // The target changes in the middle of a blend. Level 1 was never fully shown, so it is dropped,
  // level 0 stays underneath, and the timer starts anew: one more second gives 1.0 / 2 = 0.50,
  // where a timer that ran on would give 0.75.
  renderable->setLevel(body, 0, 2);
  EXPECT_EQ(renderable->state(body, 0)->shown, 0u) << "a new target keeps the shown level";
  stepClock(1.0);
  renderable->render(body, 0, nullptr, false);
  EXPECT_EQ(draws(), std::vector<std::string>({"level 0", "level 2 fade 0.50"})) << "the timer restarted";
  // The time since the last change is now 1.0 + 1.5 = 2.5 seconds, past the transition time. This
  // render ends the blend: the target becomes the shown level and is drawn alone, without a fade.
  stepClock(1.5);
  renderable->render(body, 0, nullptr, false);
  EXPECT_EQ(draws(), std::vector<std::string>({"level 2"}));
  EXPECT_EQ(renderable->state(body, 0)->shown, 2u);
}

TEST_F(Transitions, ATargetNotYetLoadedIsAskedForWhileTheOldLevelIsDrawn) {
  JtProtector<JtTransition> transition = withLevels<JtTransition>(2.0f);
  CacheTransition* renderable = renderableOf(*transition);
  loadLevel(0);
  CacheBody* body = bodyOf(*transition);
  renderable->setLevel(body, 0, 0);
  renderable->setLevel(body, 0, 1);
  // The count is taken just before the draw because earlier setup may have queued work of its own;
  // only the difference of one belongs to this render.
  const unsigned int queued = world->loadTask().queued();
  renderable->render(body, 0, nullptr, false);
  EXPECT_EQ(draws(), std::vector<std::string>({"level 0"}));
  EXPECT_EQ(world->loadTask().queued(), queued + 1) << "level 1 was asked for";
  runLoader();
  ASSERT_TRUE(renderable->holder(1)->hasRenderable());
  // The clock has not moved since the target was set, so this step alone counts: 1.0 of 2.0
  // seconds gives 0.50.
  stepClock(1.0);
  renderable->render(body, 0, nullptr, false);
  EXPECT_EQ(draws(), std::vector<std::string>({"level 0", "level 1 fade 0.50"})) << "the blend's timer ran meanwhile";
}

TEST_F(Transitions, WithoutATransitionTimeALevelChangeSwitchesAtOnce) {
  JtProtector<JtTransition> transition = withLevels<JtTransition>(0.0f);
  CacheTransition* renderable = renderableOf(*transition);
  for (unsigned int i = 0; i < 2; ++i) loadLevel(i);
  CacheBody* body = bodyOf(*transition);
  renderable->setLevel(body, 0, 0);
  renderable->setLevel(body, 0, 1);
  // The state is checked before any render, which shows that setLevel itself makes the switch when
  // the time is 0.
  EXPECT_EQ(renderable->state(body, 0)->shown, 1u);
  renderable->render(body, 0, nullptr, false);
  EXPECT_EQ(draws(), std::vector<std::string>({"level 1"}));
  // Three levels have the indices 0 to 2, so 7 is held at 2 and not refused.
  renderable->setLevel(body, 0, 7);
  EXPECT_EQ(renderable->state(body, 0)->shown, 2u) << "past the last level is the last";
}

TEST_F(Transitions, AShownLevelThatCannotDrawFallsBackToTheFirstThatCan) {
  JtProtector<JtTransition> transition = withLevels<JtTransition>(0.0f);
  CacheTransition* renderable = renderableOf(*transition);
  // Level 1 is loaded here and level 2 came with the renderable, so two levels can draw in place
  // of level 0. The expected draw is level 1, because the search starts from the lowest index.
  loadLevel(1);
  CacheBody* body = bodyOf(*transition);
  renderable->setLevel(body, 0, 0);
  renderable->render(body, 0, nullptr, false);
  EXPECT_EQ(draws(), std::vector<std::string>({"level 1"}));
}

TEST_F(Transitions, ARemovedBodyLosesEveryStateOfItsKeys) {
  JtProtector<JtTransition> transition = withLevels<JtTransition>(1.0f);
  CacheTransition* renderable = renderableOf(*transition);
  CacheBody* first = bodyOf(*transition);
  CacheBody* second = bodyOf(*transition);
  // The two bodies' states are made in turn under the same keys, so the removal has to select by
  // body; matching on the key alone would hit the second body too.
  for (unsigned int key = 0; key < 3; ++key) {
    renderable->setLevel(first, key, 1);
    renderable->setLevel(second, key, 1);
  }
  renderable->bodyRemoved(first);
  for (unsigned int key = 0; key < 3; ++key) {
    EXPECT_EQ(renderable->state(first, key), nullptr);
    EXPECT_NE(renderable->state(second, key), nullptr);
  }
}

TEST_F(Transitions, TheLevelFollowsTheDistanceInRangesShiftedByTheLodFactor) {
  JtProtector<JtLodHolder> holder = withLevels<JtLodHolder>(1.0f);
  holder->lodRange(10.0f);
  CacheLod* renderable = static_cast<CacheLod*>(renderableOf(*holder));
  EXPECT_EQ(renderable->inverseRange(), 0.1f);
  CacheBody* body = bodyOf(*holder);
  struct Row {
    float distance;
    float lodFactor;
    unsigned int level;
  };
  // The distance is multiplied by 0.1 and cut to a whole level: 19.99 gives 1.999 and stays at
  // level 1, while 20 reaches 2. A lod factor of 0.4 moves distance 0 up to level 1, and a factor
  // of 1 moves it to the last level. The final row's product is about 1e37, more than an unsigned
  // int holds, and must still end at level 2.
  const Row rows[] = {{0.0f, 0, 0},   {9.99f, 0, 0},   {10.0f, 0, 1},  {19.99f, 0, 1}, {20.0f, 0, 2},
                      {5000.0f, 0, 2}, {0.0f, 1, 2},   {9.0f, 1, 2},   {0.0f, 0.4f, 1}, {1e38f, 0, 2}};
  // Each row uses a fresh key, so its target comes from this one choice and not from a state an
  // earlier row left.
  unsigned int key = 0;
  for (const Row& row : rows) {
    cache->lodFactor(row.lodFactor);
    Maths::Matrix4f at;
    at.setIdentity();
    at[3] = Maths::Vec4<float>(row.distance, 0, 0, 1);
    // chooseLevel gets only the body and the key, so the position comes from the model matrix on
    // the renderer's stack. The pop comes before the assertion, so a failing row does not leave
    // its matrix behind.
    renderer->pushMatrix(Draw::kModelMatrix, at);
    renderable->chooseLevel(body, key);
    renderer->popMatrix(Draw::kModelMatrix);
    ASSERT_NE(renderable->state(body, key), nullptr);
    EXPECT_EQ(renderable->state(body, key)->target, row.level) << row.distance << " " << row.lodFactor;
    ++key;
  }
  // The factor is put back explicitly, so the part below does not depend on which row happens to
  // stand last in the table.
  cache->lodFactor(0.0f);
  // No lodRange is set on this holder, so it keeps its default range of 0. The keys simply count
  // on from the table's.
  JtProtector<JtLodHolder> flat = withLevels<JtLodHolder>(1.0f);
  CacheLod* rangeless = static_cast<CacheLod*>(renderableOf(*flat));
  for (float distance : {0.0f, 3.0f}) {
    Maths::Matrix4f at;
    at.setIdentity();
    at[3] = Maths::Vec4<float>(distance, 0, 0, 1);
    renderer->pushMatrix(Draw::kModelMatrix, at);
    rangeless->chooseLevel(body, key);
    renderer->popMatrix(Draw::kModelMatrix);
    EXPECT_EQ(rangeless->state(body, key)->target, 2u) << "a range of 0 gives the last level at " << distance;
    ++key;
  }
}

TEST(Transition, WithoutLevelsItHasTheZeroBoxAndNoHitsAndLevelZeroGivesItsCaps) {
  JtTransition empty;
  EXPECT_EQ(empty.caps(), 0x7Eu);
  EXPECT_EQ(empty.box(), Maths::Box3f(0, 0, 0, 0, 0, 0));
  JtIntersection hit;
  // The limit is set far out so that the misses below come from the lack of levels and not from
  // distance.
  hit.dist(1e30f);
  EXPECT_FALSE(empty.rayIntersect(Maths::Rayf(Vec3(0, 0, 5), Vec3(0, 0, -1)), true, 0, hit, 0, 1e30f));
  EXPECT_FALSE(empty.sphereIntersect(Maths::Sphere3f(Vec3(0, 0, 0), 100.0f), hit));
  EXPECT_EQ(empty.jointCount(), 0u);

  JtProtector<JtMesh> mesh(new JtMesh);
  mesh->addBox(Maths::Box3f(-1, -1, -1, 1, 1, 1), JtOIDRef<JtSurface>());
  mesh->setVisible(false);
  JtProtector<JtTransition> transition(new JtTransition);
  JtProtector<WorldTest::CubeGeom> coarse(new WorldTest::CubeGeom(JtGeomCaps::kVisible));
  // Setting index 2 on an empty transition grows it to three levels and leaves 0 and 1 as invalid
  // references, so code that walks the levels has to expect gaps.
  EXPECT_EQ(transition->geom(2, JtOIDRef<JtGeom>(coarse->JtStorableBase::self())), 0u);
  EXPECT_EQ(transition->geomCount(), 3u);
  EXPECT_FALSE(transition->geom(0).valid());
  EXPECT_EQ(transition->caps(), 0x7Eu) << "a level other than 0 leaves the caps";
  // Level 0 is filled after level 2, and only now do the caps change. From here the two ends share
  // the work: level 0 answers for caps and rays, the last level for the box and for disabling.
  transition->geom(0, JtOIDRef<JtGeom>(mesh->JtStorableBase::self()));
  EXPECT_EQ(transition->caps(), mesh->caps());
  EXPECT_EQ(transition->box(), coarse->box()) << "the last level's box";
  EXPECT_TRUE(transition->rayIntersect(Maths::Rayf(Vec3(0.1f, 0.2f, 5), Vec3(0, 0, -1)), true, 0, hit, 0, 1e30f))
      << "rays ask level 0";
  transition->disabled(true, nullptr);
  EXPECT_EQ(coarse->told.size(), 1u) << "disabling goes to the last level";
}

TEST(Transition, TheJointCountIsTheLargestOfTheLevelsSkinsThroughNestedTransitions) {
  JtProtector<JtSkin> skin(new JtSkin(2));
  // Joint 8 is the highest index used, so the count is 8 + 1 = 9.
  ASSERT_EQ(skin->weight(0, 8, 0.5f), 0u);
  JtProtector<JtTransition> inner(new JtTransition);
  // The skin sits at level 1 and level 0 stays empty, so the count has to step over an invalid
  // level to find it.
  inner->geom(1, JtOIDRef<JtGeom>(skin->JtStorableBase::self()));
  JtProtector<JtLodHolder> outer(new JtLodHolder);
  outer->geom(0, JtOIDRef<JtGeom>(inner->JtStorableBase::self()));
  EXPECT_EQ(inner->jointCount(), 9u);
  EXPECT_EQ(outer->jointCount(), 9u);
  // Now inner's level 0 leads to outer and outer's level 0 leads back to inner. The count must
  // stop following the circle and still find the skin at inner's level 1.
  inner->geom(0, JtOIDRef<JtGeom>(outer->JtStorableBase::self()));
  EXPECT_EQ(outer->jointCount(), 9u) << "a cycle of transitions ends";
}

TEST(Transition, TheThreeClassesComeBackFromTheirStreams) {
  JtProtector<WorldTest::CubeGeom> level(new WorldTest::CubeGeom(JtGeomCaps::kVisible));
  JtLodHolder holder;
  // Only level 1 is set, so the stored form also has to keep the empty level 0: the count read
  // back is 2. The three numbers below differ from one another, so fields read in the wrong order
  // would show.
  holder.geom(1, JtOIDRef<JtGeom>(level->JtStorableBase::self()));
  holder.transitionTime(0.75f);
  holder.lodRange(12.0f);
  holder.distLODBias(3.0f);
  DStream packed;
  ASSERT_EQ(holder.pack(packed), 0u);
  packed.pos(0);
  // The cast names the constructor overload that takes a JtRegBlank pointer; unpack then fills the
  // object.
  JtLodHolder read(static_cast<JtRegBlank*>(nullptr));
  ASSERT_EQ(read.unpack(packed), 0u);
  EXPECT_EQ(read.geomCount(), 2u);
  EXPECT_EQ(read.transitionTime(), 0.75f);
  EXPECT_EQ(read.lodRange(), 12.0f);
  EXPECT_EQ(read.distLODBias(), 3.0f);
  EXPECT_EQ(read.caps(), holder.caps());

  JtTransitionInstance instance;
  // This instance has neither a geom nor a renderable, so there is nothing to hold the level
  // against, and 2 is kept as given.
  instance.level(2);
  DStream body;
  ASSERT_EQ(instance.pack(body), 0u);
  body.pos(0);
  JtTransitionInstance back(static_cast<JtRegBlank*>(nullptr));
  ASSERT_EQ(back.unpack(body), 0u);
  EXPECT_EQ(back.level(), 2u);
}

TEST_F(Transitions, AnInstanceHandsItsLevelToItsRenderableAndItsCloneKeepsIt) {
  JtProtector<JtTransition> transition = withLevels<JtTransition>(0.0f);
  for (unsigned int i = 0; i < 3; ++i) loadLevel(i);
  CacheTransition* renderable = renderableOf(*transition);
  JtProtector<JtMover> mover = chain.moverIn(0);
  JtProtector<JtTransitionInstance> instance(new JtTransitionInstance(mover->self(), transition->self()));
  // A value set by hand makes the later comparison with the clone's caps mean something.
  instance->setCaps(0x6);
  EXPECT_EQ(instance->level(), 0u);
  CacheBody* body = instance->createRenderable(cache);
  ASSERT_NE(body, nullptr);
  // The level is set after the renderable was made, so the call has to pass it on. It arrives as
  // the target under key 0, and the 0 returned here reports success.
  EXPECT_EQ(instance->level(1), 0u);
  ASSERT_NE(renderable->state(body, 0), nullptr);
  EXPECT_EQ(renderable->state(body, 0)->target, 1u);
  JtProtector<JtBody> copy(instance->clone(mover->self()).demand());
  ASSERT_TRUE(copy.valid());
  // The cast is unchecked and relies on clone making an object of the instance's own class, not a
  // plain body.
  EXPECT_EQ(static_cast<JtTransitionInstance&>(*copy).level(), 1u);
  EXPECT_EQ(copy->caps(), instance->caps());
  EXPECT_EQ(copy->geom(), instance->geom());
}

}  // namespace
