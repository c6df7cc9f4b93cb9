// The body index: moving keys with the portal instances left, entered and kept, pairing of lights and
// microphones, the range query's capability filter, the index box, the rebuild threshold, and rays through
// the index against testing every body.
#include "jkworld/nbody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "jkworld/body.h"
#include "jkworld/cell.h"
#include "jkworld/intersection.h"
#include "jkworld/media_bodies.h"
#include "jkworld/mover.h"
#include "jkworld/portal.h"
#include "cube_geom.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using Vec = Maths::Vec3<float>;
using Bodies = Utils::Vector<JtBody*>;
using WorldTest::CubeGeom;

const JtOIDRef<JtMover> kNone;

// The last argument is half the edge length: cubeAt(1, 0, 0) spans 0 to 2 on x and -1 to 1 on y
// and z.
Maths::Box3f cubeAt(float x, float y, float z, float half = 1.0f) {
  return Maths::Box3f(x - half, y - half, z - half, x + half, y + half, z + half);
}

// Boxes overlap when they share a point, a face or an edge included.
bool overlaps(const Maths::Box3f& a, const Maths::Box3f& b) {
  for (unsigned int i = 0; i < 3; ++i) {
    // One separated axis is enough to rule out an overlap. The comparisons are strict, so x ranges
    // 0 to 1 and 1 to 2 still count as overlapping.
    if (a.max[i] < b.min[i] || a.min[i] > b.max[i]) return false;
  }
  return true;
}

// Lets the tests compare a list with the expected bodies without depending on the order in which
// the index reports them.
std::set<JtBody*> asSet(const Bodies& bodies) {
  return std::set<JtBody*>(bodies.data(), bodies.data() + bodies.count());
}

class NBodyTest : public ::testing::Test {
 protected:
  // The returned pointer is plain; the protector in owned keeps the body alive until the fixture
  // goes, and growing the vector does not move the body itself.
  JtBody* withCaps(unsigned int caps) {
    owned.emplace_back(new JtBody);
    owned.back()->setCaps(caps);
    return &*owned.back();
  }
  JtBody* portal() {
    owned.emplace_back(new JtPortalInstance);
    owned.back()->setCaps(JtGeomCaps::kPortal);
    return &*owned.back();
  }
  // A missing old box means the body is being added, and a missing new box that it is being
  // removed.
  bool add(JtBody* body, const Maths::Box3f& box) { return move(body, nullptr, &box); }
  bool remove(JtBody* body, const Maths::Box3f& box) { return move(body, &box, nullptr); }
  bool move(JtBody* body, const Maths::Box3f* from, const Maths::Box3f* to) {
    // Emptied first so that after each call the lists hold the result of that update alone.
    leaving.clear();
    entering.clear();
    staying.clear();
    return index.update(body, from, to, leaving, entering, staying);
  }

  JtNBody index;
  std::vector<JtProtector<JtBody>> owned;
  Bodies leaving;
  Bodies entering;
  Bodies staying;
};

// Sends debug messages to a recording logger and switches the "render" category on for the length
// of a scope. The destructor puts back both the former logger and the former category state, so
// later tests log as before.
class DebugCapture {
 public:
  // The former logger is fetched in the initializer list, before the body replaces it.
  DebugCapture() : previous_(Utils::Log::theLog()->logger(Utils::MessageClass::Debug)) {
    Utils::Log::theLog()->setLogger(Utils::MessageClass::Debug, lines);
    const int render = Utils::Log::theLog()->getCategory("render");
    wasEnabled_ = Utils::Log::theLog()->enabled(render);
    Utils::Log::theLog()->setEnabled(render, true);
  }
  ~DebugCapture() {
    Utils::Log::theLog()->setEnabled(Utils::Log::theLog()->getCategory("render"), wasEnabled_);
    Utils::Log::theLog()->setLogger(Utils::MessageClass::Debug, previous_);
  }
  DebugCapture(const DebugCapture&) = delete;
  DebugCapture& operator=(const DebugCapture&) = delete;

  Utils::Ref<StoreTest::RecordingLogger> lines = new StoreTest::RecordingLogger;

 private:
  Utils::Ref<Utils::Logger> previous_;
  bool wasEnabled_;
};

TEST_F(NBodyTest, RefusedUpdatesChangeNothing) {
  JtBody* body = withCaps(0);
  const Maths::Box3f box = cubeAt(0, 0, 0);
  {
    DebugCapture debug;
    // Identical old and new boxes are refused, and so are two missing ones in the next call; each
    // refusal logs one line, hence the two expected.
    EXPECT_FALSE(move(body, &box, &box));
    EXPECT_FALSE(move(body, nullptr, nullptr));
    EXPECT_EQ(debug.lines->lines.size(), 2u);
    EXPECT_TRUE(StoreTest::LogCapture::mentions(debug.lines->lines, "NBody update old box and new box the same"));
  }
  EXPECT_TRUE(add(body, box));
  // The copy has equal values at another address, so the second add is refused for what the box
  // holds, not for its pointer.
  EXPECT_FALSE(add(body, Maths::Box3f(box)));
  Maths::Box3f almost = box;
  // Moves one side from 1 to the next larger float. The old box must match the filed key exactly,
  // so even this difference makes the removal fail.
  almost.max.y = std::nextafter(almost.max.y, 2.0f);
  EXPECT_FALSE(remove(body, almost));
  EXPECT_EQ(index.changes(), 1u);
  EXPECT_EQ(index.size(), 1u);
  // Two bodies may share one box: the body is part of the key, so removing the first leaves the
  // twin in place.
  JtBody* twin = withCaps(0);
  EXPECT_TRUE(add(twin, box));
  EXPECT_TRUE(remove(body, box));
  EXPECT_EQ(index.size(), 1u);
  EXPECT_FALSE(remove(body, box));
  EXPECT_TRUE(remove(twin, box));
  // Two adds and two removals were accepted; the refused calls did not count as changes.
  EXPECT_EQ(index.changes(), 4u);
}

// Portal instances scattered over a grid; a body moves between two boxes and each list must hold exactly the
// instances the geometry says, whether the sets are compared by linear search or through a balanced set.
TEST_F(NBodyTest, TheThreeListsFollowTheGeometryForSmallAndLargeSets) {
  // The fixed seed repeats the same layout on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> at(-12, 12);
  for (const unsigned int portals : {4u, 60u}) {
    JtNBody fresh;
    std::vector<std::pair<JtBody*, Maths::Box3f>> placed;
    for (unsigned int i = 0; i < portals; ++i) {
      JtBody* instance = portal();
      const Maths::Box3f box = cubeAt(static_cast<float>(at(random)), static_cast<float>(at(random)), 0.0f, 1.5f);
      Bodies l, e, s;
      ASSERT_TRUE(fresh.update(instance, nullptr, &box, l, e, s));
      placed.emplace_back(instance, box);
    }
    EXPECT_EQ(fresh.portals().count(), portals);
    JtBody* body = withCaps(JtGeomCaps::kVisible);
    // With half sizes of 4 and 1.5, the body and an instance overlap when their centres are at
    // most 5.5 apart on both x and y. Centres are whole numbers, so in practice 5 overlaps and 6
    // does not.
    Maths::Box3f from = cubeAt(0, 0, 0, 4.0f);
    Bodies l, e, s;
    ASSERT_TRUE(fresh.update(body, nullptr, &from, l, e, s));
    for (int step = 0; step < 10; ++step) {
      const Maths::Box3f to = cubeAt(static_cast<float>(at(random)), static_cast<float>(at(random)), 0.0f, 4.0f);
      std::set<JtBody*> wantLeaving, wantEntering, wantStaying;
      for (const auto& p : placed) {
        // The expectation comes from testing each instance against both boxes directly. An
        // instance that overlaps neither belongs in none of the three lists.
        const bool before = overlaps(p.second, from);
        const bool after = overlaps(p.second, to);
        if (before && after) wantStaying.insert(p.first);
        if (before && !after) wantLeaving.insert(p.first);
        if (!before && after) wantEntering.insert(p.first);
      }
      l.clear();
      e.clear();
      s.clear();
      ASSERT_TRUE(fresh.update(body, &from, &to, l, e, s));
      EXPECT_EQ(asSet(l), wantLeaving) << portals;
      EXPECT_EQ(asSet(e), wantEntering) << portals;
      EXPECT_EQ(asSet(s), wantStaying) << portals;
      // The next update must name the box under which the body is filed now, or it would be
      // refused.
      from = to;
    }
  }
}

TEST_F(NBodyTest, LightsAndMicrophonesArePairedWhileTheyOverlapEvenFaceToFace) {
  JtBody* lamp = withCaps(JtGeomCaps::kLightSource);
  JtBody* lit = withCaps(JtGeomCaps::kLightable | JtGeomCaps::kVisible);
  // Lightable but not visible: it overlaps the lamp just as the other body does, yet must not be
  // paired with it.
  JtBody* dark = withCaps(JtGeomCaps::kLightable);
  ASSERT_TRUE(add(lit, Maths::Box3f(0, 0, 0, 1, 1, 1)));
  ASSERT_TRUE(add(dark, Maths::Box3f(0, 0, 0, 1, 1, 1)));
  // Shares only the face x = 1 with the two unit boxes, which is enough for a pairing.
  const Maths::Box3f touching(1, 0, 0, 2, 1, 1);
  ASSERT_TRUE(add(lamp, touching));
  // A pairing is counted on both sides, so the lamp and the lit body each report one, and both
  // drop to zero when the lamp moves away.
  EXPECT_EQ(lit->lightCount(), 1u);
  EXPECT_EQ(lamp->lightCount(), 1u);
  EXPECT_EQ(dark->lightCount(), 0u);
  const Maths::Box3f away(5, 5, 5, 6, 6, 6);
  ASSERT_TRUE(move(lamp, &touching, &away));
  EXPECT_EQ(lit->lightCount(), 0u);
  EXPECT_EQ(lamp->lightCount(), 0u);

  owned.emplace_back(new JtMicrophone);
  JtMicrophone& ear = static_cast<JtMicrophone&>(*owned.back());
  owned.emplace_back(new JtSoundInstance);
  JtBody* sound = &*owned.back();
  ASSERT_TRUE(add(&ear, Maths::Box3f(10, 0, 0, 12, 2, 2)));
  EXPECT_EQ(index.microphones().count(), 1u);
  ASSERT_TRUE(add(sound, Maths::Box3f(11, 1, 1, 13, 3, 3)));
  ASSERT_EQ(ear.soundCount(), 1u);
  EXPECT_EQ(ear.sound(0), sound);
  EXPECT_EQ(ear.soundUses(0), 1u);
  // Taking the microphone out must end its sound pairings as well as drop it from the index's own
  // list.
  ASSERT_TRUE(remove(&ear, Maths::Box3f(10, 0, 0, 12, 2, 2)));
  EXPECT_EQ(ear.soundCount(), 0u);
  EXPECT_EQ(index.microphones().count(), 0u);
}

TEST_F(NBodyTest, TheRangeQueryCallsOnlyForCollisionAndPortalBodies) {
  const unsigned int reported[] = {JtGeomCaps::kCollider, JtGeomCaps::kCollidee, JtGeomCaps::kBoundsEvent,
                                   JtGeomCaps::kPortal};
  const unsigned int skipped[] = {0, JtGeomCaps::kVisible, JtGeomCaps::kLightSource, JtGeomCaps::kAudible};
  std::set<JtBody*> want;
  for (unsigned int caps : reported) {
    JtBody* body = withCaps(caps);
    want.insert(body);
    ASSERT_TRUE(add(body, cubeAt(0, 0, 0)));
  }
  for (unsigned int caps : skipped) ASSERT_TRUE(add(withCaps(caps), cubeAt(0, 0, 0)));
  // Has a reported capability but spans 9 to 11 on x, well outside the query box, so it must stay
  // out of the result.
  ASSERT_TRUE(add(withCaps(JtGeomCaps::kCollider), cubeAt(10, 0, 0)));
  std::set<JtBody*> seen;
  index.rangeQuery(
      Maths::Box3f(1, 1, 1, 2, 2, 2),
      [](const JtBodyKey& key, void* data) {
        static_cast<std::set<JtBody*>*>(data)->insert(&*key.body);
        return true;
      },
      &seen);
  EXPECT_EQ(seen, want);
}

TEST_F(NBodyTest, TheIndexBoxHoldsOnlyLiveKeysAndIsZeroWhenEmpty) {
  EXPECT_TRUE(index.box() == Maths::Box3f(0, 0, 0, 0, 0, 0));
  JtBody* body = withCaps(0);
  const Maths::Box3f first(-5, -4, -3, 5, 4, 3);
  // Reaches past the first box on y and z. If the old key still counted after the move, the index
  // box would be the union of both instead of this one.
  const Maths::Box3f second(1, 2, 3, 4, 5, 6);
  ASSERT_TRUE(add(body, first));
  EXPECT_TRUE(index.box() == first);
  ASSERT_TRUE(move(body, &first, &second));
  EXPECT_TRUE(index.box() == second);
  ASSERT_TRUE(remove(body, second));
  // Removing the last key does not reset hasData, so it cannot serve as a test for an empty index;
  // the box is zero all the same.
  EXPECT_TRUE(index.hasData());
  EXPECT_TRUE(index.box() == Maths::Box3f(0, 0, 0, 0, 0, 0));
}

TEST_F(NBodyTest, AnUnforcedCloseRebuildsOnlyPastTwoHundredChanges) {
  JtBody* body = withCaps(0);
  Maths::Box3f box = cubeAt(0, 0, 0);
  ASSERT_TRUE(add(body, box));
  // A key that takes its new box where it stands leaves the tree as balanced as it was.
  const Maths::Box3f next = cubeAt(1, 0, 0);
  ASSERT_TRUE(move(body, &box, &next));
  box = next;
  ASSERT_EQ(index.changes(), 1u);
  for (unsigned int i = 0; i < 100; ++i) {
    // Each round adds two changes, one for the removal and one for the add, so 100 rounds take the
    // count from 1 to 201.
    ASSERT_TRUE(remove(body, box));
    ASSERT_TRUE(add(body, box));
  }
  ASSERT_EQ(index.changes(), 201u);
  ASSERT_TRUE(remove(body, box));
  ASSERT_TRUE(add(body, box));
  // Going past the threshold does not rebuild during an update; the count simply goes on growing
  // until a close.
  ASSERT_EQ(index.changes(), 203u);

  JtNBody small;
  Bodies l, e, s;
  for (unsigned int i = 0; i < 200; ++i) {
    const Maths::Box3f at = cubeAt(static_cast<float>(i), 0, 0);
    ASSERT_TRUE(small.update(withCaps(0), nullptr, &at, l, e, s));
  }
  small.close(false);
  EXPECT_EQ(small.changes(), 200u);
  small.open();
  small.close(false);
  // Exactly 200 changes is not yet past the threshold, so an unforced close leaves the count alone
  // but still closes the index.
  EXPECT_EQ(small.changes(), 200u);
  EXPECT_FALSE(small.isOpen());
  const Maths::Box3f more = cubeAt(500, 0, 0);
  ASSERT_TRUE(small.update(withCaps(0), nullptr, &more, l, e, s));
  small.open();
  small.close(false);
  // The 201st change makes the close rebuild, which sets the count back to zero and keeps all 201
  // keys.
  EXPECT_EQ(small.changes(), 0u);
  EXPECT_EQ(small.size(), 201u);
}

// Rays need bodies with sweep boxes, so the bodies are filed through a cell's update.
class NBodyRayTest : public ::testing::Test {
 protected:
  // Hangs a mover under the cell's root and makes a body that pairs it with the shared geometry.
  // The tests call the cell's update afterwards, and only then cast rays through the index.
  JtProtector<JtBody> cubeAtPosition(const Vec& position, JtGeom& geom) {
    JtProtector<JtMover> mover(new JtMover);
    EXPECT_EQ(mover->parent(root->self(), false, false), 0u);
    mover->position(kNone, position);
    movers.push_back(mover);
    JtProtector<JtBody> body(new JtBody(mover->self(), geom.self()));
    bodies.push_back(body);
    return body;
  }

  // Every body tested on its own, the nearest kept.
  bool bruteForce(const Maths::Rayf& ray, float limit, JtIntersection& best) {
    bool found = false;
    best.dist(limit);
    for (const auto& body : bodies) {
      JtIntersection hit;
      // Each test starts from the nearest distance so far, which is also passed as the far limit,
      // so a later body replaces the best hit only within that distance.
      hit.dist(best.dist());
      if (body->rayIntersect(ray, true, JtGeom::kFillBody, nullptr, hit, 0.0f, best.dist())) {
        best = hit;
        found = true;
      }
    }
    return found;
  }

  JtProtector<CubeGeom> cube{new CubeGeom(JtGeomCaps::kVisible | JtGeomCaps::kIntersectable)};
  JtProtector<JtCell> cell{new JtCell(0u)};
  JtProtector<JtMover> root{cell->root().demand()};
  std::vector<JtProtector<JtMover>> movers;
  std::vector<JtProtector<JtBody>> bodies;
};

TEST_F(NBodyRayTest, TheNearestHitAgreesWithTestingEveryBodyAndAFirstHitIsAHit) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> at(-60.0f, 60.0f);
  // Scaling z by 0.015 keeps it within 0.9 of zero. The cubes reach 1 from their centres, so every
  // one of them crosses the plane z = 0 in which the rays run.
  for (int i = 0; i < 150; ++i) cubeAtPosition(Vec(at(random), at(random), at(random) * 0.015f), *cube);
  cell->update(0.1f);
  std::uniform_real_distribution<float> turn(0.0f, 6.2831853f);
  int hits = 0;
  for (int r = 0; r < 100; ++r) {
    const float angle = turn(random);
    const Vec origin(at(random), at(random), 0.0f);
    // Sine and cosine of one angle give a direction of length 1, so hit distances are in world
    // units.
    const Maths::Rayf ray(origin, Vec(std::cos(angle), std::sin(angle), 0.0f));
    JtIntersection expected;
    const bool wanted = bruteForce(ray, 80.0f, expected);
    JtIntersection nearest;
    nearest.dist(80.0f);
    ASSERT_EQ(cell->nbody()->intersect(ray, true, JtGeom::kFillBody, nullptr, nearest), wanted) << r;
    JtIntersection first;
    first.dist(80.0f);
    ASSERT_EQ(cell->nbody()->intersect(ray, false, JtGeom::kFillBody, nullptr, first), wanted) << r;
    if (!wanted) continue;
    ++hits;
    EXPECT_FLOAT_EQ(nearest.dist(), expected.dist()) << r;
    // Without the nearest flag any hit will do: it has to exist exactly when a nearest one does,
    // and may lie farther off but not closer, apart from rounding.
    EXPECT_GE(first.dist(), nearest.dist() - 1e-4f) << r;
  }
  // Guards against a layout in which nearly all rays miss and the comparisons above prove little.
  EXPECT_GT(hits, 20);
}

// Records the segment of every test it is asked for.
class SegmentGeom : public CubeGeom {
 public:
  SegmentGeom() : CubeGeom(JtGeomCaps::kVisible | JtGeomCaps::kIntersectable) {}
  bool rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, JtIntersection& hit, float near,
                    float far) const override {
    // Records the segment before handing the test on, so misses are listed too. One geometry
    // serves all the bodies, which puts their tests into one list in the order they were made.
    segments.push_back({near, far});
    return CubeGeom::rayIntersect(ray, nearest, mode, hit, near, far);
  }
  // Mutable because the overridden method is const.
  mutable std::vector<std::pair<float, float>> segments;
};

TEST_F(NBodyRayTest, ASegmentHoldingMoreThanThirtyTwoCandidatesIsHalvedBeforeAnyTest) {
  JtProtector<SegmentGeom> counted(new SegmentGeom);
  // The centres lie between z = 0 and 0.32, so the ray at z = 0 passes through all 33 cubes and
  // each is a candidate.
  for (int i = 0; i < 33; ++i) cubeAtPosition(Vec(0.0f, 0.0f, 0.01f * static_cast<float>(i)), *counted);
  cell->update(0.1f);
  const Maths::Rayf ray(Vec(-100.0f, 0.0f, 0.0f), Vec(1.0f, 0.0f, 0.0f));
  JtIntersection hit;
  hit.dist(200.0f);
  ASSERT_TRUE(cell->nbody()->intersect(ray, true, JtGeom::kFillBody, nullptr, hit));
  // The ray starts at x = -100 and meets the front faces at x = -1.
  EXPECT_FLOAT_EQ(hit.dist(), 99.0f);
  ASSERT_FALSE(counted->segments.empty());
  // The first segment handed to a body is already shorter than kShortSegment, so the 200 units
  // were divided before any geometry was tested.
  EXPECT_LT(counted->segments[0].second - counted->segments[0].first, JtNBody::kShortSegment);

  // Leaves 32 candidates, the most that are tested without halving. The cell is updated again
  // before the next ray.
  ASSERT_TRUE(bodies.back()->setIntersectable(false) == 0);
  cell->update(0.1f);
  counted->segments.clear();
  // The previous hit shortened this distance to 99, so it has to be set back for the full length
  // to be searched.
  hit.dist(200.0f);
  ASSERT_TRUE(cell->nbody()->intersect(ray, true, JtGeom::kFillBody, nullptr, hit));
  // One test for each remaining body, and the first of them covers the whole ray from 0 to 200.
  ASSERT_EQ(counted->segments.size(), 32u);
  EXPECT_EQ(counted->segments[0].first, 0.0f);
  EXPECT_EQ(counted->segments[0].second, 200.0f);
}

}  // namespace
