// The active group's tripod over the sample scene, drawn headless and driven by scripted pointer events: its
// parts, meshes and colours in both modes and its size; the hovered handle highlighted and put back;
// a dim tripod that ignores the pointer in a read-only file; the shared meshes made again once for
// every tripod; drags of an axis, a plane and a ring in each coordinate system, each one undo step, none for a
// drag back to the start; a group deleted in the middle of a drag and a press at a ring's centre.
#include <algorithm>
#include <cmath>

#include "group/group_tripod.h"
#include "group/group_vis.h"
#include "group/tripod_meshes.h"
#include "control/transform_history.h"
#include "jejwidgets/lookups.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/prefs_page.h"
#include "jemanager/property_bag.h"
#include "jeplugcore/grid_snap.h"
#include "jewidgets/maths_helpers.h"
#include "jewidgets/vis_helpers.h"
#include "jmaths/matrix3f.h"
#include "jmaths/quat4f.h"
#include "jserver/list.h"
#include "prefs_pages.h"
#include "tripod_support.h"

namespace JDataTest {
namespace {

using JEditor::Controller;
using JEditor::GroupTripod;
using JEditor::Placement;
using JEditor::TripodMeshes;

constexpr float kPi = 3.14159265f;

// A point on each handle in the tripod's unit space: along the axes, on the XY bracket, on the Z ring.
const Vec3 kOnXRod(0.8f, 0.0f, 0.0f);
const Vec3 kOnXYBracket(0.5f, 0.945f, 0.0f);
// The point lies on the unit circle in the plane z = 0, at 135 degrees: 0.7071 squared twice gives
// 1.
const Vec3 kOnZRing(-0.70710678f, 0.70710678f, 0.0f);

// The axis may have any length but zero, since a copy of it is normalized first; the angle is in
// radians.
Maths::Quat4f turnAbout(const Vec3& axis, float angle) {
  Vec3 unit = axis;
  unit.normalize();
  return Maths::Quat4f(unit, angle);
}

// The order matters: the ring test puts the turn on the left of the start orientation, so that the
// turn is about an axis given in the zone and not in the group's own space.
Maths::Quat4f product(const Maths::Quat4f& a, const Maths::Quat4f& b) {
  Maths::Quat4f result;
  result.mult(a, b);
  return result;
}

// One tolerance serves both the position and the orientation, so a caller that loosens it for one
// loosens it for the other.
bool nearPlacement(const Placement& a, const Placement& b, float tolerance = 1e-4f) {
  return a.position.equals(b.position, tolerance) && a.orientation.equal(b.orientation, tolerance);
}

// Finds the plinth for each test but makes no tripod: a test sets the mode or the coordinate
// system first where it needs one, then constructs the GroupTripod itself.
class Tripod : public TripodScene {
 protected:
  void SetUp() override {
    // A fatal failure in the base's SetUp leaves only that function, so it is passed on here by
    // hand.
    ASSERT_NO_FATAL_FAILURE(TripodScene::SetUp());
    // A skip, too, returns only from the base's SetUp; without this line the lookup below would go
    // on without a scene and turn the skip into a failure.
    if (IsSkipped()) return;
    plinth_ = group("plinth");
    ASSERT_TRUE(plinth_.valid());
  }

  // Hovers the point, presses there, moves in steps to each of the points after it and lets go.
  void drag(GroupTripod& tripod, const std::vector<Vec2>& path, int steps = 4) {
    // The pick is made once, before any event, and serves both the hover and the press.
    const J::RayInfo hit = pickAt(path.front());
    tripod.onMouseOver(pointerAt(path.front()), true, &hit);
    tripod.onButtonPress(pointerAt(path.front()), &hit);
    // Each leg starts with step 1, so its first point is not sent twice, and ends with share 1 on
    // its last point. A path of three points with 4 steps gives 8 moves, at shares 0.25, 0.5, 0.75
    // and 1 of each leg.
    for (size_t leg = 1; leg < path.size(); ++leg) {
      for (int step = 1; step <= steps; ++step) {
        const float share = float(step) / float(steps);
        const Vec2 at(path[leg - 1].x + (path[leg].x - path[leg - 1].x) * share,
                      path[leg - 1].y + (path[leg].y - path[leg - 1].y) * share);
        tripod.onPosition(pointerAt(at));
      }
    }
    tripod.onButtonRelease(pointerAt(path.back()));
  }

  // The layer point nearest the tripod's unit point, within two pixels, whose pick meets the part: thin
  // handles fall between the rays of whole pixels.
  Vec2 aimAtPart(const Parts& parts, int part, const Vec3& unit) {
    const Vec2 centre = aim(onTripod(parts, unit));
    // The width of the layer divided by the width of the view in pixels is the size of one pixel
    // in layer units, the units in which aim and pickAt work.
    const float pixel = J::CameraLayer::cast(*layer()).extent().x / float(view_->width());
    // The square grows from the centre point to 3 by 3 and then 5 by 5 pixels, so a nearer square
    // wins. The inner points are picked again in each larger square, which costs time but changes
    // nothing: at most 1 + 9 + 25 = 35 picks.
    for (int ring = 0; ring <= 2; ++ring) {
      for (int dy = -ring; dy <= ring; ++dy) {
        for (int dx = -ring; dx <= ring; ++dx) {
          const Vec2 at(centre.x + float(dx) * pixel, centre.y + float(dy) * pixel);
          if (pickAt(at).instance == parts.instances.at(part)) return at;
        }
      }
    }
    // ASSERT macros cannot stand in a function that returns a value, so the failure is only
    // recorded; the caller goes on with the centre and the test fails in the end.
    ADD_FAILURE() << "part " << part << " is not under the pointer";
    return centre;
  }

  J::Group plinth_;
};

// The part is an index both into the tripod's instances and into the shared meshes; the two
// colours belong to the two manipulation modes.
struct PartColour {
  int part;
  Maths::Color4b move;
  Maths::Color4b rotate;
};

// An index changes its meaning with the mode: 3 is the XY bracket when moving but the ring about x
// when rotating, and 5 is the ring about z. Parts 0 to 2 have no triangles when rotating, so their
// second colour is left at its default and not read.
const PartColour kColours[] = {
    {0, {165, 0, 0}, {}},          {1, {0, 165, 0}, {}},           {2, {0, 0, 165}, {}},
    {3, {165, 165, 0}, {165, 0, 0}}, {4, {0, 165, 165}, {0, 165, 0}}, {5, {165, 0, 165}, {0, 0, 165}},
    {6, {255, 255, 255}, {255, 255, 255}},
};

TEST_F(Tripod, ShowsTheSharedPartsOfEachModeInTheirColoursAtTheSizeOfTheGroupsBox) {
  GroupTripod tripod(plinth_);
  Parts parts = partsOf(plinth_);
  ASSERT_EQ(parts.instances.size(), 7u);
  const float length = JEditor::groupVis()->tripodLengthSize();
  const Vec3 sides = JEditor::VisHelpers::heavyPickBox(plinth_, true).dimensions();
  // The tripod takes the longest side of the group's box, but no less than the length from the
  // settings.
  const float boxed = std::max({length, sides.x, sides.y, sides.z});
  // Were the box not the larger one, the scale check below would pass even if the box were
  // ignored.
  EXPECT_GT(boxed, length) << "the crate is larger than the tripod's length";
  EXPECT_FLOAT_EQ(parts.inner.scaleVec().x, boxed);

  for (const bool rotating : {false, true}) {
    SCOPED_TRACE(rotating ? "rotate" : "move");
    controller_->setManipMode(rotating ? Controller::Rotate : Controller::Move);
    parts = partsOf(plinth_);
    ASSERT_EQ(parts.instances.size(), 7u);
    for (const PartColour& expected : kColours) {
      const J::Mesh mesh = J::Mesh::cast(parts.instances[expected.part].geom());
      // Comparing the handles asks for the very same shared mesh, not for one that merely looks
      // alike.
      EXPECT_EQ(mesh, TripodMeshes::shared().mesh(expected.part, rotating)) << expected.part;
      // The rods stay as instances with an empty mesh when rotating, so the tripod keeps its seven
      // parts and their indices in both modes.
      const bool empty = rotating && expected.part < 3;
      EXPECT_EQ(mesh.triangleCount() == 0, empty) << expected.part;
      if (empty) continue;
      const Maths::Color4b colour = rotating ? expected.rotate : expected.move;
      // This holds only because uniformShader hands out the same shader each time it is asked for
      // the same colour.
      EXPECT_EQ(mesh.triangles().shader(), JEditor::VisHelpers::uniformShader(colour)) << expected.part;
    }
  }
  // The loop ended with the rotate mode, so this picture shows the rings.
  const QImage rings = picture();
  EXPECT_GT(count(rings, near(0, 0, 165)), 20) << "the ring about z faces the camera";
  EXPECT_EQ(count(rings, near(165, 165, 0)), 0) << "no bracket";
  controller_->setManipMode(Controller::Move);
  const QImage handles = picture();
  // These three accept a range of brightness but still tell the handles apart: (165, 0, 0) is
  // reddish, while the bracket's (165, 165, 0) fails on its green.
  const auto reddish = [](QRgb pixel) { return qRed(pixel) > 140 && qGreen(pixel) < 40 && qBlue(pixel) < 40; };
  const auto greenish = [](QRgb pixel) { return qGreen(pixel) > 140 && qRed(pixel) < 40 && qBlue(pixel) < 40; };
  const auto bluish = [](QRgb pixel) { return qBlue(pixel) > 140 && qRed(pixel) < 40 && qGreen(pixel) < 40; };
  EXPECT_GT(count(handles, reddish), 20) << "the x rod";
  EXPECT_GT(count(handles, greenish), 20) << "the y rod";
  EXPECT_GT(count(handles, near(165, 165, 0)), 100) << "the XY bracket, facing the camera";
  // The z rod has a blue shader in this mode as well, so a count of zero also means that none of
  // it shows from this camera.
  EXPECT_EQ(count(handles, bluish), 0) << "no ring";

  // The living tripod has to follow the setting at once: no new one is made before its scale is
  // read again.
  JEditor::groupVis()->setSizeToBox(false);
  EXPECT_FLOAT_EQ(partsOf(plinth_).inner.scaleVec().x, length);
}

TEST_F(Tripod, HoveringHighlightsTheHandleUnderThePointerAndLeavingPutsItBack) {
  GroupTripod tripod(plinth_);
  const Parts parts = partsOf(plinth_);
  ASSERT_EQ(parts.instances.size(), 7u);
  const Vec2 onBracket = aimAtPart(parts, 3, kOnXYBracket);
  // Taken before the first hover, as the measure for both later comparisons; whole pictures are
  // compared, so any trace of a highlight would show.
  const QImage plain = picture();
  J::RayInfo hit = pickAt(onBracket);
  tripod.onMouseOver(pointerAt(onBracket), true, &hit);
  const QImage lit = picture();
  EXPECT_GT(count(lit, near(255, 255, 0)), 100) << "the XY bracket highlighted";
  EXPECT_EQ(count(lit, near(165, 165, 0)), 0);
  const J::RayInfo crate = pickAt(aim(plinth_.position(zone("hall").root())));
  // Makes sure that the ray meets the crate and not a part of the tripod in front of it, or the
  // next hover would test something else.
  ASSERT_EQ(crate.instance, instance("crate"));
  // The pointer stays on the bracket and only the hit differs, which shows that the hit's instance
  // decides what is highlighted.
  tripod.onMouseOver(pointerAt(onBracket), true, &crate);
  EXPECT_EQ(picture(), plain) << "another object under the pointer: nothing highlighted";
  tripod.onMouseOver(pointerAt(onBracket), true, &hit);
  // The hit still names the bracket; the false alone, for a pointer that has left, must take the
  // highlight away.
  tripod.onMouseOver(pointerAt(onBracket), false, &hit);
  EXPECT_EQ(picture(), plain) << "back as it was";

  controller_->setManipMode(Controller::Rotate);
  const Parts rings = partsOf(plinth_);
  const Vec2 onRing = aimAtPart(rings, 5, kOnZRing);
  hit = pickAt(onRing);
  tripod.onMouseOver(pointerAt(onRing), true, &hit);
  // In this mode part 5 is the only one with this blue, so zero pixels mean that the whole ring
  // changed its colour.
  EXPECT_EQ(count(picture(), near(0, 0, 165)), 0) << "the z ring in the z axis's highlight";
}

// Two tripods are alive during the change: if each of them made the meshes again, the generation
// would rise by two instead of one.
TEST_F(Tripod, AThicknessChangeMakesTheSharedMeshesOnceAndEveryTripodShowsTheNewOnes) {
  GroupTripod first(plinth_);
  GroupTripod second(group("doorway"));
  const int made = TripodMeshes::generation();
  // This handle does not keep the mesh alive, so it can tell afterwards whether the old mesh was
  // destroyed.
  const J::Mesh oldRod = TripodMeshes::shared().mesh(0, false);
  JEditor::groupVis()->setTripodThickness(4);
  EXPECT_EQ(TripodMeshes::generation(), made + 1);
  EXPECT_FALSE(oldRod.valid()) << "the old meshes are gone";
  for (const char* name : {"plinth", "doorway"}) {
    const Parts parts = partsOf(group(name));
    ASSERT_EQ(parts.instances.size(), 7u) << name;
    for (int part = 0; part < 7; ++part) {
      EXPECT_EQ(parts.instances[part].geom(), TripodMeshes::shared().mesh(part, false)) << name << part;
    }
  }
  JEditor::groupVis()->setTripodThickness(4);
  EXPECT_EQ(TripodMeshes::generation(), made + 1) << "the same value makes nothing";
}

// The tripod's axes in the zone for each system: the world's, the group's own, the camera's.
struct SystemCase {
  Controller::Coordinate system;
  // Becomes the end of the test's name, so it must be unique and made of letters and digits.
  const char* name;
};

const SystemCase kSystems[] = {{Controller::World, "World"}, {Controller::Local, "Local"}, {Controller::Camera, "Camera"}};

// Each system in an editor of its own.
class TripodDrags : public Tripod, public ::testing::WithParamInterface<SystemCase> {
 protected:
  // Turns the plinth and the camera so that the three systems differ, and makes the tripod in the system.
  void prepare(Controller::Coordinate system) {
    // Call this before constructing the tripod. Both turns are about y, by 0.2 and -0.5 radians,
    // so the systems differ in x and z but share the same y axis.
    const J::Group viewpoint = J::Camera::find("camera").group();
    Placement camera = Placement::of(viewpoint);
    camera.orientation = turnAbout(Vec3(0, 1, 0), 0.2f);
    // The copy is a second handle to the same group, needed because the first is const.
    J::Group cameraGroup = viewpoint;
    camera.applyTo(cameraGroup);
    Placement turned = Placement::of(plinth_);
    turned.orientation = turnAbout(Vec3(0, 1, 0), -0.5f);
    turned.applyTo(plinth_);
    controller_->setCoordinateSystem(system);
    switch (system) {
      case Controller::World: axes_.setIdentity(); break;
      case Controller::Local: axes_ = Maths::Matrix3f(turned.orientation); break;
      case Controller::Camera: axes_ = Maths::Matrix3f(camera.orientation); break;
    }
  }

  // Filled by prepare with the axes a drag is expected to follow, given in the zone: index 0 is x,
  // 1 is y and 2 is z.
  Maths::Matrix3f axes_;
};

TEST_P(TripodDrags, AnAxisHandleMovesAlongItsAxisAndAPlaneHandleInItsPlaneEachDragOneStep) {
  prepare(GetParam().system);
  GroupTripod tripod(plinth_);
  const Parts parts = partsOf(plinth_);
  ASSERT_EQ(parts.instances.size(), 7u);
  const Vec3 x = axes_[0];
  const Vec3 y = axes_[1];

  const int steps = undoCount();
  const Placement start = Placement::of(plinth_);
  const Vec2 onRod = aimAtPart(parts, 0, kOnXRod);
  const Vec3 rodHit = pickAt(onRod).point;
  // The target is the point actually hit, shifted by 0.4 along the axis and projected to the
  // layer, so the group should move by just that amount wherever on the rod the press landed.
  drag(tripod, {onRod, aim(rodHit + x * 0.4f)});
  const Placement alongX = Placement::of(plinth_);
  EXPECT_TRUE(alongX.position.equals(start.position + x * 0.4f, 1e-3f)) << "along x only";
  EXPECT_EQ(undoCount(), steps + 1);

  // The tripod moved along with the group, so the bracket has to be aimed at again.
  const Vec2 onBracket = aimAtPart(parts, 3, kOnXYBracket);
  const Vec3 bracketHit = pickAt(onBracket).point;
  // The shift has a part along each of the plane's axes, so a handle that dropped one of them
  // would be noticed.
  drag(tripod, {onBracket, aim(bracketHit + x * 0.3f - y * 0.2f)});
  EXPECT_TRUE(Placement::of(plinth_).position.equals(alongX.position + x * 0.3f - y * 0.2f, 1e-3f)) << "in XY";
  EXPECT_EQ(undoCount(), steps + 2);

  const Vec2 back = aimAtPart(parts, 0, kOnXRod);
  // The group does move in between; what counts for the history is that it ends where it began.
  drag(tripod, {back, aim(pickAt(back).point + x * 0.5f), back});
  EXPECT_EQ(undoCount(), steps + 2) << "a drag back to the start is no step";

  JEditor::HistoryManager& history = *JEditor::Manager::instance()->historyManager();
  // Two undos must lead back to the very start, and a single redo only to the end of the first
  // drag; this shows that each drag is one whole step and not one per pointer move.
  history.undo();
  history.undo();
  EXPECT_TRUE(nearPlacement(Placement::of(plinth_), start, 1e-3f));
  history.redo();
  EXPECT_TRUE(nearPlacement(Placement::of(plinth_), alongX, 1e-3f));
  history.undo();
}

TEST_P(TripodDrags, ARingTurnsTheGroupAboutItsAxisWithTheAidsShownWhileItRuns) {
  controller_->setManipMode(Controller::Rotate);
  prepare(GetParam().system);
  GroupTripod tripod(plinth_);
  const Parts parts = partsOf(plinth_);
  ASSERT_EQ(parts.instances.size(), 7u);
  // The parent of the scaled inner group carries the tripod's axes without its size, so the angle
  // can be worked out in its space.
  const J::Group marker = parts.inner.parent();
  const int steps = undoCount();
  const Placement start = Placement::of(plinth_);
  const Vec2 onRing = aimAtPart(parts, 5, kOnZRing);
  const J::RayInfo hit = pickAt(onRing);
  Vec3 local = JEditor::MathsHelpers::localPos(hit.point, marker);
  // The hit lies on the surface of the ring and so may be slightly off its plane; flattening it
  // keeps the target in the plane of the turn.
  local.z = 0.0f;
  const float turn = kPi / 6.0f;
  // A plain rotation by 30 degrees about z. In units of the ring's radius, (-0.7071, 0.7071) at
  // 135 degrees becomes (-0.9659, 0.2588) at 165 degrees.
  const Vec3 turnedLocal(local.x * std::cos(turn) - local.y * std::sin(turn),
                         local.x * std::sin(turn) + local.y * std::cos(turn), 0.0f);
  const Vec2 to = aim(JEditor::MathsHelpers::worldPos(turnedLocal, marker));

  // The events are sent one by one instead of through drag, because the aids can only be counted
  // between the press and the release.
  tripod.onMouseOver(pointerAt(onRing), true, &hit);
  tripod.onButtonPress(pointerAt(onRing), &hit);
  // One of the two children is the tripod itself, so a count of one after the release means that
  // no aid is left.
  EXPECT_EQ(plinth_.children(0).size(), 2u) << "the yellow aid rides on the group";
  for (int step = 1; step <= 4; ++step) {
    // The product with step is formed first and is a float, so the division by 4 keeps its
    // fraction.
    tripod.onPosition(pointerAt(Vec2(onRing.x + (to.x - onRing.x) * step / 4, onRing.y + (to.y - onRing.y) * step / 4)));
  }
  tripod.onButtonRelease(pointerAt(to));
  EXPECT_EQ(plinth_.children(0).size(), 1u) << "the aids go with the drag";

  const Placement turned = Placement::of(plinth_);
  EXPECT_TRUE(turned.position.equals(start.position, 1e-5f)) << "a turn keeps the place";
  // The turn stands on the left because axes_[2] is given in the zone.
  EXPECT_TRUE(turned.orientation.equal(product(turnAbout(axes_[2], turn), start.orientation), 2e-3f))
      << "a sixth of half a turn about the tripod's z";
  EXPECT_EQ(undoCount(), steps + 1);
  JEditor::HistoryManager& history = *JEditor::Manager::instance()->historyManager();
  history.undo();
  EXPECT_TRUE(nearPlacement(Placement::of(plinth_), start, 1e-3f));
  history.redo();
  EXPECT_TRUE(nearPlacement(Placement::of(plinth_), turned, 1e-3f));
  // Puts the group back to its start, so that the target point computed above fits the second drag
  // as well.
  history.undo();

  const Vec2 again = aimAtPart(partsOf(plinth_), 5, kOnZRing);
  drag(tripod, {again, to, again});
  EXPECT_EQ(undoCount(), steps) << "a turn back to the start is no step";
}

// The camera looks along z at the height of the ring about y: the ring is seen edge-on, and the drag goes on
// in the plane that touches the ring at the pressed point.
TEST_F(Tripod, ARingSeenEdgeOnIsDraggedInItsTangentPlane) {
  controller_->setManipMode(Controller::Rotate);
  GroupTripod tripod(plinth_);
  const Parts parts = partsOf(plinth_);
  ASSERT_EQ(parts.instances.size(), 7u);
  const Placement start = Placement::of(plinth_);
  const int steps = undoCount();
  // The point has length 1 (0.25 + 0.75) and y = 0, so it is on the ring about y, which is part 4
  // in this mode.
  const Vec2 onRing = aimAtPart(parts, 4, Vec3(-0.5f, 0.0f, -0.8660254f));
  // The pointer goes sideways only and very far, compared with the fractions of a unit used
  // elsewhere; the angle reached is therefore not checked, only that there is one.
  drag(tripod, {onRing, Vec2(onRing.x + 60.0f, onRing.y)});
  const Placement turned = Placement::of(plinth_);
  EXPECT_FALSE(turned.orientation.equal(start.orientation, 1e-3f)) << "it turned";
  // A turn about y leaves the up vector alone, while a turn about any other axis would tilt it.
  EXPECT_TRUE(Maths::Matrix3f(turned.orientation).up().equals(Vec3(0, 1, 0), 1e-4f)) << "about y";
  EXPECT_EQ(undoCount(), steps + 1);
}

TEST_F(Tripod, WithMoveSnapOnAnAxisDragInTheWorldsSystemLandsOnTheGrid) {
  Utils::Ref<JEditor::PropertyBag> snap = JEditor::PropertyBag::create();
  snap->setString("MoveSnap", "1");
  auto* page = appPrefsPage<JEditor::PrefsPageBuilder>("Core/Grid and Snap");
  ASSERT_NE(page, nullptr);
  // The setting goes in through the preferences page, by the same call that reads stored values.
  page->read(snap);
  GroupTripod tripod(plinth_);
  const Parts parts = partsOf(plinth_);
  ASSERT_EQ(parts.instances.size(), 7u);
  const Placement start = Placement::of(plinth_);
  const Vec2 onRod = aimAtPart(parts, 0, kOnXRod);
  drag(tripod, {onRod, aim(pickAt(onRod).point + Vec3(0.7f, 0.0f, 0.0f))});
  const Placement snapped = Placement::of(plinth_);
  // The position itself is rounded, not the distance: a start at 0.4 would go to 1.1 and land on
  // 1, where a rounded distance would give 1.4. The comparison is exact because a snapped value is
  // a whole number.
  EXPECT_EQ(snapped.position.x, std::round(start.position.x + 0.7f));
  // The other two coordinates must stay exactly as they were, even if they are off the grid.
  EXPECT_EQ(snapped.position.y, start.position.y);
  EXPECT_EQ(snapped.position.z, start.position.z);
}

// Runs both parameterized tests once for each of the three systems, six tests in all, with names
// that end in World, Local or Camera.
INSTANTIATE_TEST_SUITE_P(EverySystem, TripodDrags, ::testing::ValuesIn(kSystems),
                         [](const ::testing::TestParamInfo<SystemCase>& named) { return std::string(named.param.name); });

TEST_F(Tripod, AGroupDeletedInTheMiddleOfADragEndsItWithoutAStep) {
  // Held by pointer so that the test can destroy the tripod while its group is deleted, before the
  // undo brings the group back.
  auto tripod = std::make_unique<GroupTripod>(plinth_);
  const Parts parts = partsOf(plinth_);
  ASSERT_EQ(parts.instances.size(), 7u);
  const Vec2 onRod = aimAtPart(parts, 0, kOnXRod);
  const J::RayInfo hit = pickAt(onRod);
  tripod->onMouseOver(pointerAt(onRod), true, &hit);
  tripod->onButtonPress(pointerAt(onRod), &hit);
  // A small move makes sure that the drag is under way and has something to lose when the group
  // goes.
  tripod->onPosition(pointerAt(Vec2(onRod.x + 0.05f, onRod.y)));
  ASSERT_TRUE(tool()->deleteObject(plinth_));
  ASSERT_FALSE(group("plinth").valid());
  // Counted after the delete, which has a step of its own, so whatever the events below added
  // would show.
  const int steps = undoCount();
  // The move, the leave and the release still reach a tripod whose group is gone, and the hit
  // names an instance picked before the delete; none of them may crash or record a step.
  tripod->onPosition(pointerAt(Vec2(onRod.x + 0.1f, onRod.y)));
  tripod->onMouseOver(pointerAt(onRod), false, &hit);
  tripod->onButtonRelease(pointerAt(Vec2(onRod.x + 0.1f, onRod.y)));
  EXPECT_EQ(undoCount(), steps) << "the delete's step only";
  tripod.reset();
  JEditor::Manager::instance()->historyManager()->undo();
  EXPECT_TRUE(group("plinth").valid());
}

TEST_F(Tripod, APressAtARingsCentreStartsNoTurn) {
  controller_->setManipMode(Controller::Rotate);
  GroupTripod tripod(plinth_);
  const Parts parts = partsOf(plinth_);
  ASSERT_EQ(parts.instances.size(), 7u);
  const Placement start = Placement::of(plinth_);
  const int steps = undoCount();
  // The hit is put together by hand, since a ray through the middle of a ring passes through its
  // hole and cannot report the ring.
  J::RayInfo centre;
  centre.hit = true;
  centre.instance = parts.instances[5];
  // At the centre there is no direction from the axis to the pressed point, so no angle could be
  // measured from it.
  centre.point = start.position;
  const Vec2 at = aim(start.position);
  tripod.onMouseOver(pointerAt(at), true, &centre);
  tripod.onButtonPress(pointerAt(at), &centre);
  EXPECT_EQ(plinth_.children(0).size(), 1u) << "no aids";
  // Had the press started a drag, this move would turn the group.
  tripod.onPosition(pointerAt(Vec2(at.x + 0.1f, at.y + 0.1f)));
  tripod.onButtonRelease(pointerAt(Vec2(at.x + 0.1f, at.y + 0.1f)));
  EXPECT_TRUE(nearPlacement(Placement::of(plinth_), start, 1e-6f));
  EXPECT_EQ(undoCount(), steps);
}

// The editor with a grid-snap tool that shows the constraint it is told, in place of the core plug-in's.
class TripodSnapConstraints : public SceneTree {
 protected:
  // Both folders go into one string separated by a semicolon; the second one brings the tool that
  // constraint() asks.
  QString pluginsPath() const override {
    return QStringList{JEPLUGJDATA_FOLDER, JEPLUGJDATA_SNAP_PLUGIN_FOLDER}.join(';');
  }

  // Gives -1 when the tool is missing or of another type, which differs from 0 for no constraint
  // and from the codes 1 to 6, so a failed load cannot pass as an unconstrained tool.
  static int constraint() {
    const Utils::Ref<JEditor::Tool> tool =
        JEditor::Manager::instance()->pluginManager()->tool(QString::fromUtf8(JEditor::GridSnap::kToolKey));
    auto* snap = dynamic_cast<JEditor::GridSnap*>(tool.get());
    return snap ? snap->property("constraint").toInt() : -1;
  }
};

TEST_F(TripodSnapConstraints, AHoveredMoveHandleConstrainsItsAxesOrPlaneAndNothingElseDoes) {
  ASSERT_TRUE(startFixedStepRunTime());
  ASSERT_TRUE(openSample().valid());
  auto* controller = dynamic_cast<JEditor::ControllerImpl*>(JEditor::getController());
  ASSERT_NE(controller, nullptr);
  const J::Group plinth = group("plinth");
  GroupTripod tripod(plinth);
  ASSERT_EQ(constraint(), 0);
  const struct {
    Controller::ManipMode mode;
    // One code for each part. When moving, the code is the part's index plus one: the rods give 1
    // to 3 and the brackets 4 to 6, so the XY bracket, part 3, gives 4. Part 6 and all parts when
    // rotating give 0.
    int codes[7];
  } modes[] = {{Controller::Move, {1, 2, 3, 4, 5, 6, 0}}, {Controller::Rotate, {0, 0, 0, 0, 0, 0, 0}}};
  for (const auto& mode : modes) {
    controller->setManipMode(mode.mode);
    // Goes down from the group to the tripod, from there to its scaled inner group and then to the
    // seven parts; each level must hold exactly one child for the indices to be right.
    const J::List groups = plinth.children(0);
    ASSERT_EQ(groups.size(), 1u);
    const J::List inner = J::Group::cast(groups.at(0)).children(0);
    ASSERT_EQ(inner.size(), 1u);
    const J::List parts = J::Group::cast(inner.at(0)).instances();
    ASSERT_EQ(parts.size(), 7u);
    for (unsigned int part = 0; part < 7; ++part) {
      // A made-up hit and an empty pointer event are enough, because the constraint follows from
      // the instance alone.
      J::RayInfo over;
      over.hit = true;
      over.instance = J::Instance::cast(parts.at(part));
      tripod.onMouseOver(JEditor::PointerEvent(), true, &over);
      EXPECT_EQ(constraint(), mode.codes[part]) << "mode " << mode.mode << " part " << part;
      // Leaving before the next part is hovered brings the constraint back to 0, so no code can be
      // a leftover from the part before.
      tripod.onMouseOver(JEditor::PointerEvent(), false, &over);
      EXPECT_EQ(constraint(), 0) << "left";
    }
  }
}

// Runs the same set-up with the sample opened for reading only; the base fixture gets the access
// from the override.
class ReadOnlyTripod : public Tripod {
 protected:
  const char* access() const override { return "read"; }
};

TEST_F(ReadOnlyTripod, IsDrawnDimAndIgnoresThePointer) {
  GroupTripod tripod(plinth_);
  const Parts parts = partsOf(plinth_);
  ASSERT_EQ(parts.instances.size(), 7u);
  const QImage dim = picture();
  // The bracket's 165 becomes 48 in both channels, and the next check makes sure that none of it
  // keeps the full colour.
  EXPECT_GT(count(dim, near(48, 48, 0)), 100) << "the XY bracket dimmed";
  EXPECT_EQ(count(dim, near(165, 165, 0)), 0);
  const Placement start = Placement::of(plinth_);
  const int steps = undoCount();
  const Vec2 onRod = aim(onTripod(parts, kOnXRod));
  // The whole run of hover, press, moves and release is sent, so each of these events has to be
  // ignored.
  drag(tripod, {onRod, Vec2(onRod.x + 0.2f, onRod.y)});
  EXPECT_TRUE(nearPlacement(Placement::of(plinth_), start, 1e-6f));
  EXPECT_EQ(undoCount(), steps);
  EXPECT_EQ(picture(), dim) << "nothing highlighted";
}

}  // namespace
}  // namespace JDataTest
