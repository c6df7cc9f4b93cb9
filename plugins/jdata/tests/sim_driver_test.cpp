// The simulators' drivers: where a circle and a line put a group at given times, the editing tolerance of
// their setters, the group put back on stop, the parameter bag in the bag's six digits, and the parameters
// that describe no motion, which leave the group where it started with finite positions.
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include <cmath>

#include "jdata_test_support.h"
#include "jserver/list.h"
#include "jserver/zone.h"
#include "simulation/sim_driver.h"

namespace {

using JEditor::CircleSimDriver;
using JEditor::LineSimDriver;
using JEditor::PropertyBag;
using JEditor::SimDriver;
using Maths::Vec3f;

// A zone whose root holds a frame group turned a quarter about Y and offset, with the moved group below it,
// so that zone-root terms differ from the parent's.
class SimDrivers : public JDataTest::Editor {
 protected:
  // Builds the zone from the top down. The frame is placed before the mover because a group below
  // it is carried along by any later move, which would take the mover away from kStart.
  void SetUp() override {
    Editor::SetUp();
    database_ = J::Database::open(path("drivers.j").toUtf8().constData(), J::Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
    zone_ = J::Zone::create("yard", database_);
    frame_ = J::Group::create("frame", zone_.root(), database_);
    frame_.setPosition(Vec3f(10.0f, 0.0f, 0.0f));
    frame_.setOrientation(Maths::Quat4f(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    mover_ = J::Group::create("mover", frame_, database_);
    // Made after the mover, so the frame's children are "mover" and then "sibling". The test of
    // stop relies on that order.
    sibling_ = J::Group::create("sibling", frame_, database_);
    // Given in the zone root's terms: the mover lies (-9, 2, 3) from the frame's origin before the
    // frame's turn is undone. A driver that mixed up the two spaces would put it somewhere else.
    mover_.setPosition(kStart, root());
  }
  J::Group root() const { return zone_.root(); }
  Vec3f place() const { return mover_.position(root()); }
  // Compares in the zone root's terms with a small tolerance, since each position passes through
  // the frame's rotation and picks up rounding. A NaN coordinate fails as well, so a match also
  // proves that the position is finite.
  void expectPlace(const Vec3f& expected, const char* what) const {
    const Vec3f at = place();
    EXPECT_NEAR(at.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(at.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(at.z, expected.z, 1e-4f) << what;
  }
  // Keeps the order of the list, so a comparison checks the group's place among its siblings and
  // not just its presence.
  QStringList childNames(const J::Group& group) const {
    QStringList names;
    const J::List children = group.children(0);
    for (unsigned int i = 0; i < children.size(); ++i) {
      names << QString::fromUtf8(static_cast<const char*>(children.at(i).name()));
    }
    return names;
  }

  // Three different coordinates, so that swapped axes cannot go unnoticed.
  const Vec3f kStart{1.0f, 2.0f, 3.0f};
  J::Database database_;
  J::Zone zone_;
  J::Group frame_, mover_, sibling_;
};

// With radius 1, axis Y and a speed of 2 pi radians per second the offset at time t is (sin 2 pi
// t, 0, -cos 2 pi t): (1, 0, 0) at 0.25 s, (0, 0, 1) at 0.5 s, and back at (0, 0, -1) after 1 s.
TEST_F(SimDrivers, TheDefaultCircleStartsOneRadiusAwayAndTurnsOncePerSecond) {
  CircleSimDriver circle;
  // Starting already moves the group onto the circle, before the first tick.
  circle.start(mover_);
  expectPlace(kStart + Vec3f(0.0f, 0.0f, -1.0f), "at the start");
  const struct {
    float seconds;
    Vec3f offset;
  } kTimes[] = {{0.25f, {1.0f, 0.0f, 0.0f}}, {0.5f, {0.0f, 0.0f, 1.0f}}, {1.0f, {0.0f, 0.0f, -1.0f}}};
  for (const auto& time : kTimes) {
    // A tick takes the time since the start, not a step: if the times were added up, the second
    // tick would stand at 0.75 s, on the opposite side in X.
    circle.tick(time.seconds);
    expectPlace(kStart + time.offset, std::to_string(time.seconds).c_str());
  }
  circle.setSpeed(0.0f);
  circle.tick(0.37f);
  expectPlace(kStart + Vec3f(0.0f, 0.0f, -1.0f), "speed 0 stays at the starting point");
}

TEST_F(SimDrivers, AnAxisNearPlusXTurnsInThePlaneOfYAndZ) {
  CircleSimDriver circle;
  circle.setAxis(Vec3f(1.0f, 0.05f, 0.0f));
  circle.start(mover_);
  const Vec3f offset = place() - kStart;
  EXPECT_NEAR(offset.modulus(), 1.0f, 1e-4f);
  // A unit offset perpendicular to (1, 0.05, 0) can have an X of at most 0.05 / 1.00125, about
  // 0.0499, hence the limit of 0.06.
  EXPECT_NEAR(std::fabs(offset.x), 0.0f, 0.06f) << "perpendicular to the axis";
}

// The line starts with direction +Z, distance 1, speed 1 and Repeat, so 1.25 s is a quarter of the
// way into the second pass.
TEST_F(SimDrivers, TheLineRepeatsAndBouncesAtTheGivenTimes) {
  LineSimDriver line;
  line.start(mover_);
  line.tick(0.5f);
  expectPlace(kStart + Vec3f(0.0f, 0.0f, 0.5f), "repeat at 0.5 s");
  line.tick(1.25f);
  expectPlace(kStart + Vec3f(0.0f, 0.0f, 0.25f), "repeat at 1.25 s");
  // The line is changed while it runs, and the next tick uses the new values. The direction has
  // length 5 but counts only as a direction: after 1 s the group is 1 away, not 5.
  line.setDistance(2.0f);
  line.setMode(LineSimDriver::Bounce);
  line.setDirection(Vec3f(0.0f, 0.0f, 5.0f));
  // A bounce over distance 2 at speed 1 takes 4 s there and back. At 3 s the group is on its way
  // back, 4 - 3 = 1 from the start; at 5.5 s it is 1.5 out on the second trip.
  const struct {
    float seconds, out;
  } kBounce[] = {{1.0f, 1.0f}, {3.0f, 1.0f}, {3.5f, 0.5f}, {5.5f, 1.5f}};
  for (const auto& time : kBounce) {
    line.tick(time.seconds);
    expectPlace(kStart + Vec3f(0.0f, 0.0f, time.out), std::to_string(time.seconds).c_str());
  }
  // The time is beyond the range of a signed 32-bit integer. Neighbouring floats are 256 apart at
  // this size, so only a finite result is asked for and not a particular place.
  line.tick(3.0e9f);
  EXPECT_TRUE(std::isfinite(place().z)) << "a long run keeps the parity without overflow";
  line.setSpeed(0.0f);
  line.tick(7.0f);
  expectPlace(kStart, "speed 0 stays at the start");
}

TEST_F(SimDrivers, SettersIgnoreChangesWithinTheToleranceAndSignalTheOthers) {
  CircleSimDriver circle;
  QSignalSpy circleChanges(&circle, &SimDriver::changed);
  circle.setRadius(1.0009f);
  // Each component is within 0.001 of the default (0, 1, 0), although the whole difference is
  // about 0.0013 long, so the tolerance applies to each component and not to the length.
  circle.setAxis(Vec3f(0.0005f, 1.0008f, -0.0009f));
  circle.setSpeed(6.2837f);
  EXPECT_EQ(circleChanges.count(), 0);
  circle.setRadius(1.002f);
  circle.setAxis(Vec3f(0.0f, 1.0f, 0.0015f));
  EXPECT_EQ(circleChanges.count(), 2);
  EXPECT_FLOAT_EQ(circle.radius(), 1.002f);

  LineSimDriver line;
  QSignalSpy lineChanges(&line, &SimDriver::changed);
  line.setMode(LineSimDriver::Repeat);
  line.setDistance(0.9995f);
  EXPECT_EQ(lineChanges.count(), 0);
  // The mode has no tolerance: setting the one already held was silent above, and a different one
  // signals.
  line.setMode(LineSimDriver::Bounce);
  line.setSpeed(3.0f);
  EXPECT_EQ(lineChanges.count(), 2);
}

TEST_F(SimDrivers, StopPutsTheGroupBackUnderItsParentInItsPlaceAndKeepsTheSiblingOrder) {
  const Maths::Quat4f turned = mover_.orientation(root());
  // Both rounds use the same group, so the second also depends on the first stop having put
  // everything back.
  for (bool reparent : {false, true}) {
    LineSimDriver line;
    line.start(mover_);
    line.tick(0.5f);
    // Scale and orientation are changed from outside the driver, which only moves the group, so
    // stop has to restore what was there at the start and not just undo its own moves.
    mover_.setScale(Vec3f(2.0f, 3.0f, 4.0f));
    mover_.setOrientation(Maths::Quat4f(0.0f, 0.0f, 0.0f, 1.0f), root());
    if (reparent) mover_.setParent(zone_.root());
    line.stop();
    EXPECT_TRUE(mover_.parent() == frame_) << reparent;
    expectPlace(kStart, reparent ? "after a re-parent" : "after a move");
    const Maths::Quat4f back = mover_.orientation(root());
    // Compares x, y, z and w one by one, which is stricter than comparing rotations: the negated
    // quaternion turns the same way but would fail here.
    for (unsigned int i = 0; i < 4; ++i) EXPECT_NEAR((&back.x)[i], (&turned.x)[i], 1e-4f) << i;
    EXPECT_NEAR(mover_.scaleVec().y, 1.0f, 1e-5f);
    // The order is checked only for the group that stayed under its parent. After a re-parent the
    // test asks for the right parent and placement, not for the old place in the list.
    if (!reparent) {
      EXPECT_EQ(childNames(frame_), (QStringList{"mover", "sibling"})) << "the group keeps its place";
    }
  }
  EXPECT_TRUE(mover_.zone() == zone_);
}

TEST_F(SimDrivers, TheBagRoundTripsInSixDigitsAndOnlyExactTypeNamesMakeDrivers) {
  const Utils::Ref<SimDriver> circle = SimDriver::create("Circle", CircleSimDriver().write());
  ASSERT_TRUE(circle);
  EXPECT_EQ(circle->typeName(), "Circle");
  // The bag's text rounds 2 pi to 6.28319. That is some nine float steps from 6.2831855, more than
  // the four this comparison allows, so it tells the rounded value from the unrounded one.
  EXPECT_FLOAT_EQ(static_cast<CircleSimDriver&>(*circle).speed(), 6.28319f);
  EXPECT_FLOAT_EQ(static_cast<CircleSimDriver&>(*circle).axis().y, 1.0f);

  LineSimDriver bouncing;
  bouncing.setMode(LineSimDriver::Bounce);
  bouncing.setDistance(2.5f);
  const Utils::Ref<SimDriver> line = SimDriver::create("Line", bouncing.write());
  ASSERT_TRUE(line);
  EXPECT_EQ(static_cast<LineSimDriver&>(*line).mode(), LineSimDriver::Bounce);
  EXPECT_FLOAT_EQ(static_cast<LineSimDriver&>(*line).distance(), 2.5f);

  const Utils::Ref<PropertyBag> odd = PropertyBag::create();
  odd->setString("Mode", "bounce");
  const Utils::Ref<SimDriver> kept = SimDriver::create("Line", odd);
  EXPECT_EQ(static_cast<LineSimDriver&>(*kept).mode(), LineSimDriver::Repeat) << "other mode texts keep Repeat";

  // Emptied so that the warning looked for below can only come from the next call.
  log_->clear();
  EXPECT_FALSE(SimDriver::create("circle", odd));
  EXPECT_TRUE(log_->warningMentions("Unrecognised Simulation type 'circle'"));
  // A correct type name is not enough: without a bag no driver is made.
  EXPECT_FALSE(SimDriver::create("Circle", Utils::Ref<PropertyBag>()));
}

// Each bad set of parameters goes through start, tick and stop on the same group, and stop hands
// it back at kStart for the next one.
TEST_F(SimDrivers, ParametersThatDescribeNoMotionLeaveTheGroupWhereItStarted) {
  const struct {
    const char* what;
    Vec3f axis;
    float radius;
  } kCircles[] = {{"zero axis", {0, 0, 0}, 1.0f}, {"radius 0", {0, 1, 0}, 0.0f}, {"NaN radius", {0, 1, 0}, NAN}};
  for (const auto& bad : kCircles) {
    CircleSimDriver circle;
    circle.setAxis(bad.axis);
    circle.setRadius(bad.radius);
    circle.start(mover_);
    circle.tick(0.3f);
    expectPlace(kStart, bad.what);
    circle.stop();
  }
  // This axis is valid, unlike those above: it points exactly against X, and the group must still
  // be one radius away.
  CircleSimDriver minusX;
  minusX.setAxis(Vec3f(-1.0f, 0.0f, 0.0f));
  minusX.start(mover_);
  minusX.tick(0.1f);
  const Vec3f offset = place() - kStart;
  EXPECT_NEAR(offset.modulus(), 1.0f, 1e-4f) << "an axis along -X turns about it";
  minusX.stop();

  // The period is distance over speed, so the second row gives 0 / 1 = 0 and the third 0 / 0,
  // which is NaN. The first row has a usable period but no direction to move in.
  const struct {
    const char* what;
    Vec3f direction;
    float distance, speed;
  } kLines[] = {{"zero direction", {0, 0, 0}, 1.0f, 1.0f},
                {"period 0", {0, 0, 1}, 0.0f, 1.0f},
                {"period NaN", {0, 0, 1}, 0.0f, 0.0f}};
  for (const auto& bad : kLines) {
    LineSimDriver line;
    line.setDirection(bad.direction);
    line.setDistance(bad.distance);
    line.setSpeed(bad.speed);
    line.start(mover_);
    line.tick(0.7f);
    expectPlace(kStart, bad.what);
    line.stop();
  }
}

}  // namespace
