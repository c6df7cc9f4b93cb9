// Bodies: initialisation from the geom, the capability setters, surface overrides, lights, the per-frame
// update of the sweep box with its scope messages, and ray and sphere tests in world units; cameras.
#include "jkworld/body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "jkflow/msg_sender.h"
#include "jkworld/api_message.h"
#include "jkworld/camera_instance.h"
#include "jkworld/geom.h"
#include "jkworld/intersection.h"
#include "jkworld/media_assets.h"
#include "jkworld/world.h"
#include "cube_geom.h"
#include "store_test_support.h"
#include "world_update_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using Vec = Maths::Vec3<float>;
using WorldUpdateTest::drain;
using WorldUpdateTest::flattenCell;

// An invalid mover reference. The tests pass it to create a body without a mover, and as the first
// argument when they set a mover's position, velocity or orientation.
const JtOIDRef<JtMover> kNone;

using WorldTest::CubeGeom;

// Keeps the scope messages it hears: their subjects and first arguments.
class ScopeListener : public JtMsgListener {
 public:
  // arg1 is 1 when the body was filed in a cell and 0 when it was taken out again.
  struct Heard {
    JtOIDRefBase subject;
    float arg1;
  };
  // Called from the sender's pump(), so heard stays empty until a test pumps. Messages of other
  // classes and types are passed over.
  void receive(const JtMessage& message) override {
    const JtAPIMessage* api = dynamic_cast<const JtAPIMessage*>(&message);
    if (api && api->type() == JtAPIMessage::kScope) heard.push_back({api->subject(), api->arg1()});
  }
  std::vector<Heard> heard;
};

// Compares all six sides with a tolerance of 1e-4, since the boxes come out of float matrix
// arithmetic.
void expectBox(const Maths::Box3f& actual, const Maths::Box3f& expected) {
  for (int side = 0; side < 2; ++side) {
    for (unsigned int axis = 0; axis < 3; ++axis) EXPECT_NEAR(actual[side][axis], expected[side][axis], 1e-4f);
  }
}

// The draws of the body's sweep generator, computed here from its definition.
class SweepDraws {
 public:
  // The state advances modulo 2^32 by unsigned overflow. Its low 23 bits become the mantissa of a
  // float with the exponent of 2.0, giving a value in [2, 4), and subtracting 3 moves that to [-1,
  // 1). From state 0 the first state is 1013904223 and the first draw about 0.734.
  float next() {
    state_ = state_ * 1664525u + 1013904223u;
    const uint32_t bits = 0x40000000u | (state_ & 0x007FFFFFu);
    float value;
    // Copying the bytes is the defined way to read the bits as a float; a pointer cast would break
    // the aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value - 3.0f;
  }

 private:
  // The draws match the body's only if both begin at 0 and advance together, one draw for each
  // sweep that reaches along a velocity.
  uint32_t state_ = 0;
};

// The message sender is shared by the whole process, so each test adds its own listener and has to
// leave the queue empty for the next one.
class BodyTest : public ::testing::Test {
 protected:
  BodyTest() { JtMsgSender::theSender().addListener(&listener); }
  ~BodyTest() override {
    // Pumped while the listener is still registered. Messages left waiting would spoil the
    // waiting() counts of the next test. The listener is removed here, before the member itself is
    // destroyed.
    JtMsgSender::theSender().pump();
    JtMsgSender::theSender().removeListener(&listener);
  }

  // Uses EXPECT because a fatal ASSERT can't be used in a function that returns a value.
  JtProtector<JtMover> newChild(const JtProtector<JtMover>& parent) {
    JtProtector<JtMover> child(new JtMover);
    EXPECT_EQ(child->parent(parent->self(), false, false), 0u);
    return child;
  }

  // The bodies made here share the one cube geom, so a change to the cube's capabilities reaches
  // all of them.
  JtProtector<JtBody> cubeOn(const JtProtector<JtMover>& mover) {
    return JtProtector<JtBody>(new JtBody(mover->self(), cube->self()));
  }

  // Runs one frame over the cell's update list. The tests call flattenCell before it when movers
  // are new or were placed by hand; a mover with a velocity goes on moving in later frames without
  // that.
  void frame(float elapsed, JtUpdateState* state = nullptr) { drain(*cell->updateList(), &*cell, elapsed, state); }

  JtProtector<CubeGeom> cube{new CubeGeom(JtGeomCaps::kVisible | JtGeomCaps::kIntersectable |
                                          JtGeomCaps::kCollidee)};
  JtProtector<JtCell> cell{new JtCell(0u)};
  // Initialised from cell, so it must stay declared after it.
  JtProtector<JtMover> root{cell->root().demand()};
  ScopeListener listener;
};

// The constructor copies the box, brand and capabilities from the geom and adds the body to its
// mover. The sweep box and the host cell wait for the first update.
TEST_F(BodyTest, ABodyIsInitialisedFromItsGeomAndJoinsItsMover) {
  JtProtector<JtMover> carrier = newChild(root);
  JtProtector<JtBody> body = cubeOn(carrier);
  EXPECT_TRUE(body->box() == cube->box());
  EXPECT_EQ(body->geomBrand(), cube->brand());
  EXPECT_EQ(body->caps(), cube->caps());
  EXPECT_FALSE(body->sweepBox().valid());
  EXPECT_EQ(body->generation(), 0);
  EXPECT_TRUE(carrier->body(0) == body->self());
  EXPECT_TRUE(body->computeBox() == cube->box());

  // Without a geom the box is all zeros and the brand 0, yet the body still joins the mover and
  // counts there.
  JtProtector<JtBody> bare(new JtBody(carrier->self(), JtOIDRef<JtGeom>()));
  EXPECT_TRUE(bare->box() == Maths::Box3f(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(bare->geomBrand(), 0u);
  EXPECT_EQ(carrier->bodyCount(), 2u);

  JtProtector<JtBody> loose(new JtBody(kNone, cube->self()));
  EXPECT_FALSE(loose->mover().valid());
  EXPECT_TRUE(loose->box() == cube->box());

  JtProtector<JtMover> other = newChild(root);
  // Changing the mover takes the body off the old one, which leaves just the bare body on the
  // carrier. That is why the clone made below lands at index 1.
  EXPECT_EQ(body->mover(other->self()), 0u);
  EXPECT_EQ(carrier->bodyCount(), 1u);
  EXPECT_TRUE(other->body(0) == body->self());
  const JtOIDRef<JtBody> copy = body->clone(carrier->self());
  JtProtector<JtBody> copyPin(copy.demand());
  EXPECT_TRUE(copyPin->geom() == cube->self());
  EXPECT_EQ(copyPin->caps(), body->caps());
  EXPECT_TRUE(carrier->body(1) == copy);
}

// forces tells whether the setter takes the body out of its cell. The other setters change the
// capabilities and mark the body modified, but leave the sweep box and the filing as they are.
TEST_F(BodyTest, VisibleIntersectableAndLightableTakeTheBodyOutOfItsCellFirst) {
  struct Case {
    unsigned int (JtGeomCaps::*set)(bool);
    unsigned int bit;
    bool forces;
  };
  const Case cases[] = {
      {&JtGeomCaps::setVisible, JtGeomCaps::kVisible, true},
      {&JtGeomCaps::setIntersectable, JtGeomCaps::kIntersectable, true},
      {&JtGeomCaps::setLightable, JtGeomCaps::kLightable, true},
      {&JtGeomCaps::setCollider, JtGeomCaps::kCollider, false},
      {&JtGeomCaps::setCollidee, JtGeomCaps::kCollidee, false},
      {&JtGeomCaps::setBoundsEvent, JtGeomCaps::kBoundsEvent, false},
  };
  JtProtector<JtMover> carrier = newChild(root);
  JtProtector<JtBody> body = cubeOn(carrier);
  for (const Case& c : cases) {
    // The body is filed again in each round, because the round before may have taken it out. The
    // mover's record of its bodies holds the cell as well and has to agree with the body.
    flattenCell(*cell, *root);
    frame(0.1f);
    ASSERT_TRUE(body->hostCell() == cell->self());
    ASSERT_TRUE(carrier->bodiesRecord()->cell == cell->self());
    body->modified(false);
    JtGeomCaps& caps = *body;
    // Called through a pointer to a JtGeomCaps member on the base reference, and the body's own
    // handling must still run. The cube gave the body kVisible and kIntersectable from the start,
    // so those two take it out of the cell even though no bit changes.
    EXPECT_EQ((caps.*c.set)(true), 0u);
    EXPECT_NE(body->caps() & c.bit, 0u);
    EXPECT_TRUE(body->modified());
    EXPECT_EQ(body->sweepBox().valid(), !c.forces) << c.bit;
    EXPECT_EQ(body->hostCell().valid(), !c.forces) << c.bit;
    EXPECT_EQ(carrier->bodiesRecord()->cell.valid(), !c.forces) << c.bit;
  }
  body->setDisabled(true);
  // Exactly one entry also shows that none of the setters above told the geom anything.
  ASSERT_EQ(cube->told.size(), 1u);
  EXPECT_TRUE(cube->told[0].off);
  EXPECT_EQ(cube->told[0].body, &*body);
  EXPECT_TRUE(body->disabled());
}

// An override whose first surface is invalid is a wildcard and applies to each surface without an
// exact entry of its own. The order of setting doesn't matter: wildcards set before and after the
// exact one both lose to it.
TEST_F(BodyTest, AnExactOverrideWinsOverWildcardsAroundIt) {
  JtProtector<JtBody> body(new JtBody);
  const JtOIDRef<JtSurface> asked((new JtSurface)->JtStorableBase::self());
  const JtOIDRef<JtSurface> exact((new JtSurface)->JtStorableBase::self());
  const JtOIDRef<JtSurface> first((new JtSurface)->JtStorableBase::self());
  const JtOIDRef<JtSurface> last((new JtSurface)->JtStorableBase::self());
  const JtOIDRef<JtSurface> any;
  EXPECT_FALSE(body->getOverride(asked).valid());
  body->modified(false);
  body->setOverride(any, first);
  EXPECT_TRUE(body->modified());
  EXPECT_TRUE(body->getOverride(asked) == first);
  body->setOverride(asked, exact);
  body->setOverride(any, last);
  // The second wildcard replaced the first, so there are two entries and not three.
  EXPECT_EQ(body->overrideCount(), 2u);
  EXPECT_TRUE(body->getOverride(asked) == exact);
  // The surface named exact is the target of an override but has no entry of its own, so asking
  // for it gives the wildcard's result.
  EXPECT_TRUE(body->getOverride(exact) == last);
  body->removeOverride(asked);
  EXPECT_TRUE(body->getOverride(asked) == last);
  EXPECT_TRUE(body->overridden(0).to == last);
  body->clearOverrides();
  // With nothing left the list itself is null, so callers must test it before use.
  EXPECT_EQ(body->surfaceOverrides(), nullptr);
  EXPECT_FALSE(body->getOverride(asked).valid());
}

// Among stored overrides an exact entry beats a wildcard, but here a shown wildcard beats a stored
// exact entry. Shown ones are left out of overrideCount and of the packed stream, and removing
// them brings the stored one back.
TEST_F(BodyTest, ShownOverridesComeFirstAndAreNeitherMarkedNorPacked) {
  JtProtector<JtBody> body(new JtBody);
  const JtOIDRef<JtSurface> asked((new JtSurface)->JtStorableBase::self());
  const JtOIDRef<JtSurface> stored((new JtSurface)->JtStorableBase::self());
  const JtOIDRef<JtSurface> shown((new JtSurface)->JtStorableBase::self());
  body->setOverride(asked, stored);
  DStream before;
  ASSERT_EQ(body->pack(before), 0u);
  body->modified(false);
  body->showOverride(JtOIDRef<JtSurface>(), shown);
  EXPECT_FALSE(body->modified());
  EXPECT_TRUE(body->getOverride(asked) == shown);
  EXPECT_EQ(body->overrideCount(), 1u);
  DStream after;
  ASSERT_EQ(body->pack(after), 0u);
  EXPECT_EQ(after.size(), before.size());
  body->clearShownOverrides();
  EXPECT_FALSE(body->modified());
  EXPECT_TRUE(body->getOverride(asked) == stored);
  body->clearOverrides();
  EXPECT_FALSE(body->hasOverrides());
}

// Each add raises the generation, even the repeated one, so three adds give 3 while the list holds
// two lights. The first removal of lamp only takes back one of its two adds; the second takes it
// off the list and gives 4.
TEST_F(BodyTest, ALightAddedTwiceNeedsTwoRemovalsAndOnlyTheLastChangesTheGeneration) {
  JtProtector<JtBody> body(new JtBody);
  JtProtector<JtBody> lamp(new JtBody);
  JtProtector<JtBody> torch(new JtBody);
  body->addLight(lamp);
  body->addLight(lamp);
  body->addLight(torch);
  EXPECT_EQ(body->lightCount(), 2u);
  EXPECT_EQ(body->generation(), 3);
  body->removeLight(lamp);
  EXPECT_EQ(body->lightCount(), 2u);
  EXPECT_EQ(body->generation(), 3);
  body->removeLight(lamp);
  EXPECT_EQ(body->lightCount(), 1u);
  EXPECT_EQ(body->generation(), 4);
  EXPECT_TRUE(body->light(0) == torch);
  // Removing a light that is no longer there changes neither the list nor the generation.
  body->removeLight(lamp);
  EXPECT_EQ(body->generation(), 4);
  // unplug drops the lights that are left and sets the generation back to 0, so a generation can
  // repeat an earlier value.
  body->unplug();
  EXPECT_EQ(body->lightCount(), 0u);
  EXPECT_EQ(body->generation(), 0);
}

TEST_F(BodyTest, AnUnmovedBodysSecondUpdateChangesAndPostsNothing) {
  JtProtector<JtMover> carrier = newChild(root);
  carrier->position(kNone, Vec(3.0f, 0.0f, 0.0f));
  JtProtector<JtBody> body = cubeOn(carrier);
  JtWorld& world = *JtWorld::theWorld();
  // The world's counters run on across tests, so only their growth from here is compared.
  const unsigned int swept = world.bodiesSweptCount();
  const unsigned int updated = world.bodiesUpdatedCount();
  flattenCell(*cell, *root);
  frame(0.1f);
  expectBox(body->sweepBox(), Maths::Box3f(2.0f, -1.0f, -1.0f, 4.0f, 1.0f, 1.0f));
  EXPECT_TRUE(body->hostCell() == cell->self());
  EXPECT_EQ(world.bodiesSweptCount(), swept + 1);
  // The first filing posts one scope message, which waits in the queue until pump() is called.
  EXPECT_EQ(JtMsgSender::theSender().waiting(), 1u);
  flattenCell(*cell, *root);
  frame(0.1f);
  // The second frame does update the body, so this count rises by two. Its corners are still
  // inside the sweep box, so it isn't swept again and posts no second message.
  EXPECT_EQ(world.bodiesUpdatedCount(), updated + 2);
  EXPECT_EQ(world.bodiesSweptCount(), swept + 1);
  EXPECT_EQ(JtMsgSender::theSender().waiting(), 1u);
  JtMsgSender::theSender().pump();
  ASSERT_EQ(listener.heard.size(), 1u);
  EXPECT_TRUE(listener.heard[0].subject == body->JtStorableBase::self());
  EXPECT_EQ(listener.heard[0].arg1, 1.0f);
}

// The first sweep is the plain world box: at x = 8 the cube fills 7 to 9, with no reach and no
// margin. Later sweeps add both.
TEST_F(BodyTest, AMovingBodysSweepBoxReachesAlongItsVelocityAndGrowsOnEverySide) {
  JtProtector<JtMover> carrier = newChild(root);
  JtProtector<JtBody> body = cubeOn(carrier);
  carrier->velocity(kNone, Vec(8.0f, 0.0f, 0.0f));
  flattenCell(*cell, *root);
  frame(1.0f);
  expectBox(body->sweepBox(), Maths::Box3f(7.0f, -1.0f, -1.0f, 9.0f, 1.0f, 1.0f));

  SweepDraws draws;
  const struct {
    float x;
    float velocity;
  } frames[] = {{16.0f, 1.0f}, {24.0f, 1.875f}};
  // The expected velocities approach the true 8 by an eighth of the difference in each frame: 0 +
  // 8 / 8 = 1, then 1 + 7 / 8 = 1.875. The body moves 8 units a frame, leaves its box each time
  // and so is swept, and takes a draw, in both frames.
  for (const auto& f : frames) {
    JtUpdateState state(nullptr);
    frame(1.0f, &state);
    EXPECT_NEAR(state.velocity.x, f.velocity, 1e-5f);
    // In the first of these frames the draw of about 0.734 makes the reach 1.073, so x runs from
    // 15 to 18.073. The margin is 5 percent of that size on each side, about 0.154 in x and 0.1 in
    // y and z, and is taken after the reach is added.
    const float reach = f.velocity * (1.0f + 0.1f * draws.next());
    Maths::Box3f expected(f.x - 1.0f, -1.0f, -1.0f, f.x + 1.0f + reach, 1.0f, 1.0f);
    const Vec margin = expected.dimensions() * 0.05f;
    expected.min -= margin;
    expected.max += margin;
    expectBox(body->sweepBox(), expected);
  }
  // Only the first filing posted a message; being swept again inside the same cell posts none.
  EXPECT_EQ(JtMsgSender::theSender().waiting(), 1u);
}

// A body stepped towards the edge of its sweep box, turned and scaled, a few units in the last place at a
// time: it is swept again exactly when its corners, as the maths engine transforms them, leave the box.
TEST_F(BodyTest, ABodyIsSweptAgainExactlyWhenItsCornersLeaveItsSweepBox) {
  JtProtector<JtMover> carrier = newChild(root);
  JtProtector<JtBody> body = cubeOn(carrier);
  carrier->velocity(kNone, Vec(8.0f, 0.0f, 0.0f));
  flattenCell(*cell, *root);
  frame(1.0f);
  // The second frame gives the sweep box its reach and margin. After the first frame alone the box
  // would fit tightly, and the slightest step would leave it.
  frame(1.0f);
  // With no velocity left, only the positions set in the loop move the body.
  EXPECT_EQ(carrier->velocity(kNone, Vec(0.0f, 0.0f, 0.0f)), 0u);
  EXPECT_EQ(carrier->rotationAxis(kNone, Vec(0.0f, 0.0f, 1.0f)), 0u);
  EXPECT_EQ(carrier->scale(0.75f), 0u);
  JtWorld& world = *JtWorld::theWorld();
  JFastMaths::MathsManager* maths = JFastMaths::MathsManager::theMathsManager();
  float x = carrier->position().x;
  unsigned int sweeps = 0;
  for (unsigned int step = 0; step < 400; ++step) {
    // Copied before the frame, since the frame may replace the box that the corners must be tested
    // against.
    const Maths::Box3f sweep = body->sweepBox();
    // The first 200 steps cover about 2 units; after that x moves to the next float at a time,
    // which checks the edge to the last bit.
    x = step < 200 ? x + 0.01f : std::nextafter(x, 100.0f);
    carrier->position(kNone, Vec(x, 0.0f, 0.0f));
    Maths::Quat4f turned;
    turned.setRotation(Vec(0.0f, 0.0f, 1.0f), 0.001f * static_cast<float>(step));
    carrier->orientation(kNone, turned);
    flattenCell(*cell, *root);
    const unsigned int before = world.bodiesSweptCount();
    // A frame with no elapsed time brings the matrices up to date without adding any motion.
    frame(0.0f);
    Maths::Box3f corners;
    // The matrix is read after the frame, when it holds this step's position, and must be loaded
    // before transformBox, which uses the loaded one.
    maths->loadMatrix(carrier->worldMatrixValue());
    maths->transformBox(body->box(), corners);
    const bool swept = world.bodiesSweptCount() != before;
    ASSERT_EQ(swept, !sweep.contains(corners)) << step;
    sweeps += swept ? 1 : 0;
  }
  // Both outcomes must have occurred, or the comparison in the loop would have tested just one
  // side.
  EXPECT_GT(sweeps, 0u);
  EXPECT_LT(sweeps, 400u);
}

// Taking a body out while its message of arrival still waits leaves the count at two. The listener
// hears only the latest state of that body, 0, and 1 for the other.
TEST_F(BodyTest, RemovingFromTheTreesPostsAScopeMessageThatReplacesAWaitingOne) {
  JtProtector<JtMover> carrier = newChild(root);
  JtProtector<JtBody> body = cubeOn(carrier);
  JtProtector<JtBody> other = cubeOn(carrier);
  flattenCell(*cell, *root);
  frame(0.1f);
  EXPECT_EQ(JtMsgSender::theSender().waiting(), 2u);
  body->removeFromTrees();
  EXPECT_FALSE(body->sweepBox().valid());
  EXPECT_FALSE(body->hostCell().valid());
  EXPECT_EQ(JtMsgSender::theSender().waiting(), 2u);
  JtMsgSender::theSender().pump();
  ASSERT_EQ(listener.heard.size(), 2u);
  // The order in which the two bodies' messages arrive isn't part of the check.
  EXPECT_TRUE(listener.heard[0].subject == other->JtStorableBase::self() ||
              listener.heard[1].subject == other->JtStorableBase::self());
  for (const ScopeListener::Heard& heard : listener.heard) {
    EXPECT_EQ(heard.arg1, heard.subject == body->JtStorableBase::self() ? 0.0f : 1.0f);
  }

  // Filed again, the body says so once more.
  flattenCell(*cell, *root);
  frame(0.1f);
  JtMsgSender::theSender().pump();
  // One message more than before: the other body never left its cell, so filing the cell again
  // posts nothing for it.
  ASSERT_EQ(listener.heard.size(), 3u);
  EXPECT_TRUE(listener.heard[2].subject == body->JtStorableBase::self());
  EXPECT_EQ(listener.heard[2].arg1, 1.0f);
}

// The scale of 2 turns the cube's half size of 1 into 2, so at x = 10 it spans 8 to 12. In the
// geom's space the ray starts at -5 and meets the face at -1 after 4 units, which must come back
// as 8.
TEST_F(BodyTest, RaysOnAScaledMoverComeBackInWorldUnitsAndSkipTheExcludedSubtree) {
  JtProtector<JtMover> parent = newChild(root);
  JtProtector<JtMover> carrier = newChild(parent);
  JtProtector<JtMover> elsewhere = newChild(root);
  carrier->position(kNone, Vec(10.0f, 0.0f, 0.0f));
  carrier->scale(2.0f);
  JtProtector<JtBody> body = cubeOn(carrier);
  flattenCell(*cell, *root);
  frame(0.1f);
  expectBox(body->sweepBox(), Maths::Box3f(8.0f, -2.0f, -2.0f, 12.0f, 2.0f, 2.0f));

  const Maths::Rayf ray(Vec(0.0f, 0.0f, 0.0f), Vec(1.0f, 0.0f, 0.0f));
  JtIntersection hit;
  // The record's distance is set beforehand because it holds the nearest hit so far; a hit has to
  // lower it.
  hit.dist(1000.0f);
  ASSERT_TRUE(body->rayIntersect(ray, true, JtGeom::kFillBody | JtGeom::kFillWedge, &*elsewhere, hit, 0.0f, 1000.0f));
  EXPECT_NEAR(hit.dist(), 8.0f, 1e-4f);
  EXPECT_NEAR(hit.point().x, 8.0f, 1e-4f);
  EXPECT_TRUE(hit.body() == body->JtStorableBase::self());
  // The normal comes back scaled with the mover, with a length of 2, so code that needs a unit
  // normal must normalise it.
  EXPECT_NEAR(hit.wedge().normal().x, -2.0f, 1e-4f);

  struct Miss {
    Maths::Rayf ray;
    const JtMover* exclude;
    float far;
  };
  // The first two leave out the mover itself and its parent, since an exclusion covers the whole
  // subtree. Then come a far limit of 7 short of the face at 8, a ray pointing away, and a ray
  // that starts inside the cube.
  const Miss misses[] = {
      {ray, &*carrier, 1000.0f},
      {ray, &*parent, 1000.0f},
      {ray, nullptr, 7.0f},
      {Maths::Rayf(Vec(0.0f, 0.0f, 0.0f), Vec(-1.0f, 0.0f, 0.0f)), nullptr, 1000.0f},
      {Maths::Rayf(Vec(10.0f, 0.0f, 0.0f), Vec(1.0f, 0.0f, 0.0f)), nullptr, 1000.0f},
  };
  for (const Miss& miss : misses) {
    JtIntersection record;
    record.dist(500.0f);
    EXPECT_FALSE(body->rayIntersect(miss.ray, true, JtGeom::kFillBody, miss.exclude, record, 0.0f, miss.far));
    // A miss must leave the record as it was, so that one record can be passed along many bodies.
    EXPECT_EQ(record.dist(), 500.0f);
    EXPECT_FALSE(record.body().valid());
  }
  JtIntersection near;
  near.dist(1000.0f);
  // The near limit of 9 lies past the face at 8 and inside the cube, and with mode 0 the hit is
  // reported at that limit.
  EXPECT_TRUE(body->rayIntersect(ray, true, 0, nullptr, near, 9.0f, 1000.0f));
  EXPECT_NEAR(near.dist(), 9.0f, 1e-3f);
}

TEST_F(BodyTest, SpheresMeetCollideeBodiesInTheGeomsSpace) {
  JtProtector<JtMover> carrier = newChild(root);
  carrier->position(kNone, Vec(10.0f, 0.0f, 0.0f));
  carrier->scale(2.0f);
  JtProtector<JtBody> body = cubeOn(carrier);
  carrier->upToDate();
  JtIntersection hit;
  EXPECT_TRUE(body->sphereIntersect(Maths::Sphere3f(Vec(10.0f, 0.0f, 3.0f), 1.5f), hit));
  EXPECT_FALSE(body->sphereIntersect(Maths::Sphere3f(Vec(10.0f, 0.0f, 7.0f), 1.5f), hit));
  // The body and its geom must both be collidees. Each is switched off while the other stays on,
  // which shows that the body's setter doesn't change the geom.
  body->setCollidee(false);
  EXPECT_FALSE(body->sphereIntersect(Maths::Sphere3f(Vec(10.0f, 0.0f, 3.0f), 1.5f), hit));
  body->setCollidee(true);
  cube->setCollidee(false);
  EXPECT_FALSE(body->sphereIntersect(Maths::Sphere3f(Vec(10.0f, 0.0f, 3.0f), 1.5f), hit));
}

// A camera is a body without a geom: its box is all zeros and its capabilities are 0, but it takes
// its place on the mover like any other.
TEST_F(BodyTest, ACameraHasItsDefaultFrustumClonesAndIsNeverHit) {
  JtProtector<JtMover> eye = newChild(root);
  JtProtector<JtCameraInstance> camera(new JtCameraInstance(eye->self()));
  EXPECT_EQ(camera->frontClip(), 0.3f);
  EXPECT_EQ(camera->farClip(), 100.0f);
  const Maths::Box2<float> screen = camera->frustumScreen();
  EXPECT_EQ(screen.x0, -0.2f);
  EXPECT_EQ(screen.y0, -0.2f);
  EXPECT_EQ(screen.x1, 0.2f);
  EXPECT_EQ(screen.y1, 0.2f);
  EXPECT_EQ(camera->caps(), 0u);
  EXPECT_TRUE(camera->box() == Maths::Box3f(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_TRUE(eye->body(0) == camera->JtStorableBase::self());

  camera->modified(false);
  // Four different values, so that two sides swapped on the way in or out would be noticed.
  EXPECT_EQ(camera->frustumScreen(Maths::Box2<float>(-0.4f, -0.1f, 0.3f, 0.25f)), 0u);
  EXPECT_TRUE(camera->modified());
  const Maths::Box2<float> back = camera->frustumScreen();
  EXPECT_EQ(back.x0, -0.4f);
  EXPECT_EQ(back.y0, -0.1f);
  EXPECT_EQ(back.x1, 0.3f);
  EXPECT_EQ(back.y1, 0.25f);
  EXPECT_EQ(camera->frontClip(0.5f), 0u);
  EXPECT_EQ(camera->farClip(50.0f), 0u);
  // The qualified name calls the JtGeomCaps version itself, without virtual dispatch.
  camera->JtGeomCaps::setCaps(JtGeomCaps::kListener);

  JtProtector<JtMover> other = newChild(root);
  JtProtector<JtCameraInstance> copy(camera->clone(other->self()).demand());
  ASSERT_TRUE(copy.valid());
  // The brand shows that the clone is a camera again and not a plain body. It takes over the
  // clips, frustum and capabilities, but sits on the mover it was given.
  EXPECT_EQ(copy->brand(), JtCameraInstance::mybrand());
  EXPECT_EQ(copy->frontClip(), 0.5f);
  EXPECT_EQ(copy->farClip(), 50.0f);
  EXPECT_EQ(copy->frustum().left, -0.4f);
  EXPECT_EQ(copy->frustum().top, 0.25f);
  EXPECT_EQ(copy->caps(), JtGeomCaps::kListener);
  EXPECT_TRUE(copy->mover() == other->self());

  flattenCell(*cell, *root);
  frame(0.1f);
  JtIntersection hit;
  hit.dist(1000.0f);
  // The ray passes straight through the camera, which is still at the origin, so a miss isn't due
  // to the aim.
  const Maths::Rayf ray(Vec(0.0f, 0.0f, -5.0f), Vec(0.0f, 0.0f, 1.0f));
  for (unsigned int mode : {0u, 1u, 2u, 8u}) {
    EXPECT_FALSE(camera->intersect(ray, true, mode, hit));
    EXPECT_FALSE(camera->rayIntersect(ray, true, mode, nullptr, hit, 0.0f, 1000.0f));
  }
  // None of the calls may have touched the distance, just as with a missed body.
  EXPECT_EQ(hit.dist(), 1000.0f);
}

}  // namespace
