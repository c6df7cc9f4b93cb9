// What a load request carries out: the letters of the trace for every kind of target and request, the
// dependencies of movers, cells and environments, and knowledge-base links that list each other.
#include "jkworld/load_object.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "jkfs/clip.h"
#include "jkkb/kb.h"
#include "jkkb/kb_value.h"
#include "jkworld/animation.h"
#include "jkworld/body.h"
#include "jkworld/client.h"
#include "jkworld/light.h"
#include "jkworld/media_assets.h"
#include "jkworld/media_bodies.h"
#include "jkworld/media_geoms.h"
#include "jkworld/portal.h"
#include "jkworld/region.h"
#include "jkworld/scope.h"
#include "jkworld/world.h"
#include "cube_geom.h"
#include "store_test_support.h"
#include "world_chain.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using WorldTest::CellChain;
using WorldTest::CubeGeom;

// Works on a request made through the same factory as a real one, so the factory picks the request
// kind from the target. The request is neither posted nor executed, so no loader has to be
// started. The caller must hold the object, because the references made here end with the call.
char letterFor(JtStorableBase* object) {
  JtOIDRefBase target = object->self();
  Utils::Ref<JtLoadObject> request(JtLoadObject::create(0, JtLoadObject::kScopeCell, nullptr, target, nullptr, 0));
  return request->toChar();
}

// A source of no particular shape: the brand of every particle source.
class PlainSource : public JtFxSource {
 public:
  // The tests here ask this source only for its letter, so there is no atom to set up.
  void initialiseAtom(JtFxAtom, const Maths::Matrix4f&, const Maths::Vec3<float>&) override {}
  Maths::Box3f box() const override { return Maths::Box3f(); }
};

// Letters are not unique: a cell and an environment share 'X', a body and a microphone share 'I',
// and both texture kinds give 'T'. PlainSource gives 'f' while JtFxSourceCuboid gives 'g', the
// letter CubeGeom has too, so a letter in the trace narrows the target down but need not name its
// class.
TEST(LoadObjects, EachKindOfTargetHasItsLetterInTheTrace) {
  // The table holds functions that make the objects rather than the objects, so each one is
  // created in its own turn of the loop and pinned straight away.
  const std::vector<std::pair<std::function<JtStorableBase*()>, char>> cases = {
      {[] { return new JtPortalInstance; }, 'P'},   {[] { return new JtFxInstance; }, 'F'},
      {[] { return new JtClusterInstance; }, 'C'},  {[] { return new JtSoundInstance; }, 'S'},
      {[] { return new JtMicrophone; }, 'I'},       {[] { return new JtBody(JtOIDRef<JtGeom>()); }, 'I'},
      {[] { return new JtMover; }, 'G'},            {[] { return new JtSurface; }, '^'},
      {[] { return new JtFxClassSequence; }, 'Q'},  {[] { return new JtAnimation; }, 'A'},
      {[] { return new JtAnimationBundle; }, 'a'},  {[] { return new JtTexture; }, 'T'},
      {[] { return new JtFrameTexture; }, 'T'},     {[] { return new JtBitmap; }, 'B'},
      {[] { return new JtClip; }, 'L'},             {[] { return new JtClump; }, 'K'},
      {[] { return new JtCell; }, 'X'},             {[] { return new JtEnvironment; }, 'X'},
      {[] { return new JtLight; }, 'l'},            {[] { return new JtRegion; }, 'r'},
      {[] { return new PlainSource; }, 'f'},        {[] { return new JtFxSourceCuboid; }, 'g'},
      {[] { return new JtMesh; }, 'm'},             {[] { return new JtSkin; }, 'k'},
      {[] { return new JtTransition; }, 't'},       {[] { return new JtLodHolder; }, 'h'},
      {[] { return new JtPortal; }, 'p'},           {[] { return new JtSound; }, 's'},
      {[] { return new JtCluster; }, 'c'},          {[] { return new JtIntersectionMesh; }, 'i'},
      {[] { return new CubeGeom(0); }, 'g'},
  };
  for (const auto& [make, letter] : cases) {
    JtStorableBase* object = make();
    // The pin has to outlast letterFor: the failure message asks the object for its class name
    // after the request and its references are gone.
    JtProtectorBase pin(object);
    EXPECT_EQ(letterFor(object), letter) << object->className();
  }
  JtProtector<JtMover> mover(new JtMover);
  // These requests are not chosen by create from a target's kind; each has its own factory or
  // constructor, so they are checked apart from the table.
  Utils::Ref<JtLoadObject> event(JtLoadObject::createLoadedEvent(0, JtLoadObject::kScopeCell, nullptr, mover->self()));
  Utils::Ref<JtLoadObject> scope(new JtScopeProcessObject(JtOIDRefBase()));
  Utils::Ref<JtLoadObject> callback(
      new JtCallbackLoadObject(0, JtLoadObject::kClumpReading, nullptr, nullptr, nullptr, JtProtectorBase()));
  Utils::Ref<JtLoadObject> geom(new JtCallbackInternGeom(0, JtLoadObject::kScopeCell, nullptr, nullptr));
  Utils::Ref<JtLoadObject> body(new JtCallbackInternBody(0, JtLoadObject::kScopeCell, nullptr, nullptr));
  // The empty string in front turns each + into appending a character. Without it the chars would
  // be added up as integers. Both intern callbacks answer 'g', which is why the expected text ends
  // in two of them.
  EXPECT_EQ(std::string() + event->toChar() + scope->toChar() + callback->toChar() + geom->toChar() + body->toChar(),
            "ESbgg");
}

// compare answers 1 when the receiver is to be served first, so priority 5 against 7 gives 1 and
// the reverse gives -1. The <= operator goes by the key itself: the later key is not <= the
// earlier one, although compare calls the earlier one greater.
TEST(LoadObjects, KeysCompareByClassThenPriorityAndTheSequenceCounts) {
  const JtSimpleLoadObject early(5, JtLoadObject::kScopeCell, nullptr, JtOIDRefBase(), nullptr, 0);
  const JtSimpleLoadObject late(7, JtLoadObject::kScopeCell, nullptr, JtOIDRefBase(), nullptr, 0);
  const JtSimpleLoadObject urgent(9, JtLoadObject::kUrgent, nullptr, JtOIDRefBase(), nullptr, 0);
  EXPECT_EQ(early.compare(late), 1);
  EXPECT_EQ(late.compare(early), -1);
  // The class decides before the priority: the urgent request has the larger number, 9 against 5,
  // and still comes first.
  EXPECT_EQ(urgent.compare(early), 1);
  EXPECT_EQ(early.compare(early), 0);
  EXPECT_TRUE(early <= early);
  EXPECT_FALSE(late <= early);
  // Each call draws a new number, so the two calls must follow one another with nothing between
  // them that draws one too.
  const unsigned int next = JtLoadObject::sequence();
  EXPECT_EQ(JtLoadObject::sequence(), next + 1);
  EXPECT_FALSE(early.needsExecuting()) << "no target";
}

// The world and its loader are shared by the whole process. Marking the loader started makes it
// accept requests, but nothing runs them until a test calls service(), so what one execution posts
// can be counted in the queue.
class Dependencies : public ::testing::Test {
 protected:
  // The member world is already set here, because default member initialisers run before the
  // constructor's body.
  Dependencies() { world->loadTask().started(true); }
  ~Dependencies() override {
    // The queue outlives the fixture. Requests left in it would be met by the next test, and the
    // test of the cyclic links services the queue until it is empty and counts those runs.
    world->loadTask().flush();
    world->loadTask().started(false);
  }

  // Carries out one request for the target and gives how many it posted.
  unsigned int postedBy(const JtOIDRefBase& target, unsigned int flags, JtActivePathSeed* seed = nullptr) {
    // Requests from earlier calls in the same test stay queued, so the result is the growth of the
    // queue and not its length.
    const unsigned int before = world->loadTask().queued();
    Utils::Ref<JtLoadObject> request(JtLoadObject::create(1, JtLoadObject::kScopeCell, seed, target, nullptr, flags));
    EXPECT_FALSE(request->execute()) << "the target was in memory";
    return world->loadTask().queued() - before;
  }

  JtWorld* world = JtWorld::theWorld();
  JtProtector<CubeGeom> cube{new CubeGeom(JtGeomCaps::kVisible)};
};

// A parent asks only for its first child, and each child asks for its next sibling, so a whole
// family is reached by following the chain. The bodies have no such chain and are posted one
// request each.
TEST_F(Dependencies, AMoverPostsItsNextSiblingItsBodiesAndItsFirstChild) {
  JtProtector<JtMover> parent(new JtMover);
  JtProtector<JtMover> mover(new JtMover);
  JtProtector<JtMover> sibling(new JtMover);
  JtProtector<JtMover> child(new JtMover);
  mover->parent(parent->self(), false, false);
  sibling->parent(parent->self(), false, false);
  child->parent(mover->self(), false, false);
  JtProtector<JtBody> one(new JtBody(mover->self(), cube->self()));
  JtProtector<JtBody> two(new JtBody(mover->self(), cube->self()));
  // Which of the two children comes first is not assumed; the expected count is worked out from
  // the one found. If it is mover, that is 1 sibling + 2 bodies + 1 child = 4; if it is sibling, 1
  // + 0 + 0 = 1.
  const JtOIDRefBase first = parent->firstChild();
  JtProtector<JtMover> pinnedFirst(first.demand());
  const unsigned int expected = (pinnedFirst->nextSibling().valid() ? 1 : 0) + pinnedFirst->bodyCount() +
                                (pinnedFirst->firstChild().valid() ? 1 : 0);
  EXPECT_EQ(postedBy(first, 0), expected);
  // The 3 is made of the bodies one and two and the mover child. The next sibling is counted
  // apart, because it depends on the order of the children.
  EXPECT_EQ(postedBy(mover->self(), 0), (mover->nextSibling().valid() ? 1u : 0u) + 3u);
  EXPECT_EQ(postedBy(one->self(), JtSimpleLoadObject::kLoadGeoms), 1u) << "a body with its geoms: the geom";
  EXPECT_EQ(postedBy(one->self(), 0), 0u);
  EXPECT_EQ(postedBy(cube->self(), JtSimpleLoadObject::kLoadGeoms), 0u);
}

TEST_F(Dependencies, ACellPostsItsRootAndEnvironmentAndAnEnvironmentItsSkyBox) {
  CellChain chain(1);
  JtProtector<JtEnvironment> environment(new JtEnvironment);
  JtProtector<JtMover> sky(new JtMover);
  // The setter answers 0 when it has taken the value; the overload without an argument reads it
  // back.
  EXPECT_EQ(environment->skyBox(sky->self()), 0u);
  EXPECT_TRUE(environment->skyBox() == sky->self());
  EXPECT_EQ(postedBy(chain.cells[0]->self(), 1), 1u) << "the root; no environment";
  // The sky box mover is the one request. An environment without a sky box posts none, rather than
  // a request with an empty target.
  EXPECT_EQ(postedBy(environment->self(), 1), 1u);
  EXPECT_EQ(postedBy((new JtEnvironment)->self(), 1), 0u);
}

TEST_F(Dependencies, AssetsThatListEachOtherArePostedOncePerSeed) {
  JtKB& kb = JtKB::theKB();
  JtProtector<JtMover> a(new JtMover);
  JtProtector<JtMover> b(new JtMover);
  // Links run between concepts and not between objects, so both movers must be entered in the
  // knowledge base before findConcept can give the two ends of a connection.
  ASSERT_TRUE(kb.addObject(a->self(), "cycleA", "JtMover"));
  ASSERT_TRUE(kb.addObject(b->self(), "cycleB", "JtMover"));
  JtOIDRef<JtConcept> conceptA;
  JtOIDRef<JtConcept> conceptB;
  kb.findConcept(a->self(), conceptA);
  kb.findConcept(b->self(), conceptB);
  ASSERT_TRUE(conceptA.valid() && conceptB.valid());
  const JtOIDRef<JtConcept>& assets = kb.stdCon(JtKBScope::assetsCon);
  ASSERT_TRUE(kb.addConnection(conceptA, assets, JtKBValue(conceptB), false));
  ASSERT_TRUE(kb.addConnection(conceptB, assets, JtKBValue(conceptA), false));

  CellChain chain(1);
  JtClient client(nullptr, nullptr, "");
  // The seed ends the cycle. Executing a posts b; b, when run, posts a; a, when run again with the
  // same seed, finds its link to b already posted and adds nothing, so the queue empties.
  Utils::Ref<JtActivePathSeed> seed = JtActivePathSeed::create(chain.cells[0], &client);
  EXPECT_EQ(postedBy(a->self(), 0, seed.get()), 1u) << "b, listed by a";
  unsigned int runs = 0;
  // The limit of 50 turns an endless cycle into a failed check below instead of a test that hangs.
  // Both targets are in memory, and a run goes on past such cheap answers, so one service() may
  // carry out both requests; the bound of 2 is therefore an upper one.
  while (world->loadTask().queued() > 0 && runs < 50) {
    world->loadTask().service();
    ++runs;
  }
  EXPECT_EQ(world->loadTask().queued(), 0u) << "the loader ran dry";
  EXPECT_LE(runs, 2u) << "b, then a once more, whose links were posted already";
  EXPECT_EQ(postedBy(a->self(), 0), 0u) << "without a seed, a resident target posts no links";
  seed->expired(true);
  // The knowledge base belongs to the process, so the entries are taken out again and later tests
  // do not find them.
  kb.removeObject(a->self());
  kb.removeObject(b->self());
}

// The clump has a listed asset and the request has a seed, the same conditions under which a mover
// posts its link in the test before. The count of 0 therefore comes from the target being a clump.
// postedBy also checks that execute answers false.
TEST_F(Dependencies, AClumpTargetAnswersFalseAndPostsNothingNotEvenItsLinks) {
  JtKB& kb = JtKB::theKB();
  JtProtector<JtClump> clump(new JtClump);
  JtProtector<JtMover> asset(new JtMover);
  ASSERT_TRUE(kb.addObject(clump->self(), "clumpWithAsset", "JtClump"));
  ASSERT_TRUE(kb.addObject(asset->self(), "assetOfClump", "JtMover"));
  JtOIDRef<JtConcept> clumpConcept;
  JtOIDRef<JtConcept> assetConcept;
  kb.findConcept(clump->self(), clumpConcept);
  kb.findConcept(asset->self(), assetConcept);
  ASSERT_TRUE(clumpConcept.valid() && assetConcept.valid());
  ASSERT_TRUE(kb.addConnection(clumpConcept, kb.stdCon(JtKBScope::assetsCon), JtKBValue(assetConcept), false));

  CellChain chain(1);
  JtClient client(nullptr, nullptr, "");
  Utils::Ref<JtActivePathSeed> seed = JtActivePathSeed::create(chain.cells[0], &client);
  EXPECT_EQ(postedBy(clump->self(), 0, seed.get()), 0u);
  seed->expired(true);
  kb.removeObject(clump->self());
  kb.removeObject(asset->self());
}

}  // namespace
