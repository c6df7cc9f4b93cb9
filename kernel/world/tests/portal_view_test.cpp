// Drawing the world through portal views over the recording driver: the camera's cell through the whole clip
// box, the cell behind a transformed portal through the portal's rectangle under the portal's matrix, each
// body as its box model; an eye on the portal's plane sees through the whole clip box, one behind it nothing,
// and a portal smaller than a pixel opens no view; each cell drawn hands its microphones to the sound cache.
// The scene is also drawn headless through the "DX8" driver and its pixels read back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cube_geom.h"
#include "d3d8/testing.h"
#include "jdraw/buffer.h"
#include "jkworld/body.h"
#include "jkworld/camera_instance.h"
#include "jkworld/cell.h"
#include "jkworld/mover.h"
#include "jkworld/nbody.h"
#include "jkworld/polygon.h"
#include "jkworld/portal.h"
#include "jkworld/sound_manager.h"
#include "jkworld/sound_object.h"
#include "jkit_testing/front_buffer.h"
#include "jkit_testing/png_writer.h"
#include "portal_support.h"
#include "render_cache_fixture.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using Vec = Maths::Vec3<float>;
using WorldTest::translation;

// A regular polygon of `corners` corners round (x, 0, at), in the order of the square below.
JtPolygon* roundDoor(float x, float at, float radius, unsigned int corners) {
  JtPolygon* polygon = new JtPolygon;
  polygon->plane(Maths::Plane4f(Vec(0, 0, -1), at));
  for (unsigned int i = 0; i < corners; ++i) {
    const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(corners);
    polygon->add(Vec(x + radius * std::cos(angle), radius * std::sin(angle), at));
  }
  polygon->init();
  return polygon;
}

// A square of half-size `half` in the plane z = at, its normal towards -z (the camera's side).
JtProtector<JtPortal> doorAt(float at, float half) {
  JtPolygon* polygon = new JtPolygon;
  polygon->plane(Maths::Plane4f(Vec(0, 0, -1), at));
  polygon->add(Vec(-half, -half, at));
  polygon->add(Vec(half, -half, at));
  polygon->add(Vec(half, half, at));
  polygon->add(Vec(-half, half, at));
  polygon->init();
  JtProtector<JtPortal> portal(new JtPortal);
  portal->polygon(polygon);
  return portal;
}

}  // namespace

namespace RenderTest {

// Cell 0 holds the camera at the origin looking along +z, a cube 3 ahead and a door at z = 5; the door leads
// into cell 1 shifted 100 along x, where a cube stands 8 ahead of the camera's image.
class PortalViews : public RenderCacheFixture {
 protected:
  explicit PortalViews(float doorHalf = 1.0f, const char* driver = Recorder::kDriverName)
      : RenderCacheFixture(2, driver) {
    door = doorAt(5.0f, doorHalf);
    JtProtector<JtMover> doorMover = chain.moverIn(0);
    JtProtector<JtMover> farMover = chain.moverIn(1);
    farMover->position(JtOIDRef<JtMover>(), Vec(100, 0, 5));
    here = JtProtector<JtPortalInstance>(new JtPortalInstance(doorMover->self(), door->self()));
    there = JtProtector<JtPortalInstance>(new JtPortalInstance(farMover->self(), door->self()));
    here->neighbour(there->self());
    there->neighbour(here->self());
    movers = {doorMover, farMover, cameraMover, nearMover, beyondMover};
    cameraMover->parent(chain.cells[0]->root(), false, false);
    nearMover->parent(chain.cells[0]->root(), false, false);
    nearMover->position(JtOIDRef<JtMover>(), Vec(0, 0, 3));
    beyondMover->parent(chain.cells[1]->root(), false, false);
    beyondMover->position(JtOIDRef<JtMover>(), Vec(100, 0, 8));
    camera = JtProtector<JtCameraInstance>(new JtCameraInstance(cameraMover->self()));
    nearBody = JtProtector<JtBody>(new JtBody(nearMover->self(), cube->JtStorableBase::self()));
    beyondBody = JtProtector<JtBody>(new JtBody(beyondMover->self(), cube->JtStorableBase::self()));
    chain.refile();
    here->transform() = translation(Vec(100, 0, 0));
    nearBody->createRenderable(cache);
    beyondBody->createRenderable(cache);
  }

  // One render of the camera with the view of the camera's mover.
  std::vector<std::string> render() {
    Maths::Matrix4f view = cameraMover->worldMatrix();
    renderer->setMatrix(Draw::kViewMatrix, view);
    const Maths::Box2<float> screen = camera->frustumScreen();
    renderer->setPerspective(screen, camera->frontClip(), camera->farClip());
    const size_t from = mark();
    world->render(cache, camera->self(), screen);
    return callsSince(from);
  }
  static std::vector<std::string> with(const std::vector<std::string>& calls, const std::string& text) {
    std::vector<std::string> found;
    for (const std::string& call : calls) {
      if (call.find(text) != std::string::npos) found.push_back(call);
    }
    return found;
  }

  JtProtector<WorldTest::CubeGeom> cube{new WorldTest::CubeGeom(JtGeomCaps::kVisible)};
  JtProtector<JtPortal> door;
  JtProtector<JtPortalInstance> here;
  JtProtector<JtPortalInstance> there;
  JtProtector<JtMover> cameraMover{new JtMover};
  JtProtector<JtMover> nearMover{new JtMover};
  JtProtector<JtMover> beyondMover{new JtMover};
  std::vector<JtProtector<JtMover>> movers;
  JtProtector<JtCameraInstance> camera;
  JtProtector<JtBody> nearBody;
  JtProtector<JtBody> beyondBody;
};

// The call without the handle of the stored matrix it sets, which depends on what the process stored before.
std::string withoutMatrixHandle(const std::string& call) {
  const std::string setMatrix = "setMatrix(";
  const size_t open = call.find(setMatrix);
  if (open == std::string::npos) return call;
  return call.substr(0, open + setMatrix.size()) + call.substr(call.find(", ", open) + 2);
}

// The calls that show the views: clip boxes, view matrices and model draws.
std::vector<std::string> viewCalls(const std::vector<std::string>& calls) {
  std::vector<std::string> kept;
  for (const std::string& call : calls) {
    if (call.find("setClip(") != std::string::npos || call.find("view)") != std::string::npos ||
        call.find("model1.render(") != std::string::npos)
      kept.push_back(withoutMatrixHandle(call));
  }
  return kept;
}

TEST_F(PortalViews, TheCameraCellThroughTheClipBoxThenTheNeighbourThroughThePortalUnderItsMatrix) {
  world->resetBodiesDrawn();
  const size_t from = mark();
  const std::vector<std::string> calls = render();
  EXPECT_EQ(viewCalls(calls), std::vector<std::string>({
                                  "device1.setClip(0, 0, 640, 480)",
                                  "model1.render(shader1, null, null, 0)",
                                  "device1.setClip(0, 0, 640, 480)",
                                  "device1.setClip(224, 144, 416, 336)",
                                  "device1.setMatrix(view)",
                                  "model1.render(shader1, null, null, 0)",
                                  "device1.setMatrix(view)",
                                  "device1.setClip(0, 0, 640, 480)",
                              }));
  EXPECT_EQ(world->bodiesDrawnCount(), 2u);
  EXPECT_EQ(cache->contextDepth(), 0) << "the render popped its context";
  std::vector<std::string> views;
  for (const std::string& call : Recorder::theRecorder().callsSince(from)) {
    const std::string set = withoutMatrixHandle(call);
    if (set.rfind("device1.setMatrix(view)", 0) == 0 || set.rfind("device1.setMatrix(model)", 0) == 0)
      views.push_back(call.substr(call.find('[')));
  }
  EXPECT_EQ(views,
            std::vector<std::string>({"[1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1]", "[1 0 0 0 0 1 0 0 0 0 1 0 0 0 3 1]",
                                      "[1 0 0 0 0 1 0 0 0 0 1 0 -100 -0 -0 1]", "[1 0 0 0 0 1 0 0 0 0 1 0 100 0 8 1]",
                                      "[1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1]"}))
      << "the near cube where it stands, then the view shifted back by the portal over the far cube";
}

TEST_F(PortalViews, AnEyeOnThePortalsPlaneSeesTheWholeClipBoxAndOneBehindItNothing) {
  struct Case {
    float z;
    const char* secondClip;
  };
  for (const Case& c : {Case{5.0f, "device1.setClip(0, 0, 640, 480)"}, Case{5.02f, nullptr}}) {
    cameraMover->position(JtOIDRef<JtMover>(), Vec(0, 0, c.z));
    cameraMover->upToDate();
    const std::vector<std::string> clips = with(render(), "setClip(");
    if (c.secondClip) {
      ASSERT_EQ(clips.size(), 4u) << c.z;
      EXPECT_EQ(clips[2], c.secondClip) << c.z;
    } else {
      EXPECT_EQ(clips.size(), 2u) << c.z << ": seen from behind, no view opens";
    }
  }
}

TEST_F(PortalViews, EachDrawnCellHandsItsMicrophonesToTheSoundCacheOnce) {
  JtProtector<JtMover> hereMover{new JtMover};
  JtProtector<JtMover> thereMover{new JtMover};
  hereMover->parent(chain.cells[0]->root(), false, false);
  hereMover->position(JtOIDRef<JtMover>(), Vec(1, 0, 2));
  thereMover->parent(chain.cells[1]->root(), false, false);
  thereMover->position(JtOIDRef<JtMover>(), Vec(100, 0, 7));
  movers.push_back(hereMover);
  movers.push_back(thereMover);
  JtProtector<JtMicrophone> nearEar(new JtMicrophone(hereMover->self()));
  JtProtector<JtMicrophone> farEar(new JtMicrophone(thereMover->self()));
  chain.refile();
  JtSoundCache& sounds = JtSoundCache::theCache();
  sounds.start();
  render();
  EXPECT_EQ(sounds.microphoneCount(), 2u) << "the camera's cell and the one seen through the door";
  render();
  EXPECT_EQ(sounds.microphoneCount(), 2u) << "each microphone is kept once";
  sounds.start();
  cameraMover->position(JtOIDRef<JtMover>(), Vec(0, 0, 5.02f));
  cameraMover->upToDate();
  render();
  EXPECT_EQ(sounds.microphoneCount(), 1u) << "the door seen from behind opens no view of the far cell";
  sounds.start();
}

class TinyPortal : public PortalViews {
 protected:
  TinyPortal() : PortalViews(0.001f) {}
};

TEST_F(TinyPortal, ARectangleUnderAPixelOpensNoView) { EXPECT_EQ(with(render(), "setClip(").size(), 2u); }

// A round door of 64 corners that reaches past the right of the screen is clipped whole: its upper half is
// its first 32 corners, its lower half the others, and the view's rectangle holds both.
TEST_F(PortalViews, APolygonOfMoreThan32CornersIsClippedOnEveryCorner) {
  for (unsigned int corners : {24u, 64u, 100u}) {
    door->polygon(roundDoor(2.0f, 5.0f, 2.0f, corners));
    cache->portalArray(door->self(), nullptr);
    const std::vector<std::string> clips = with(render(), "setClip(");
    ASSERT_EQ(clips.size(), 4u) << corners;
    EXPECT_EQ(clips[2], "device1.setClip(320, 48, 640, 432)") << corners;
  }
}

// The same scene drawn headless through the "DX8" driver, the frame read back: the near cube stands aside, the
// far cube shows through the door, and a second far cube beside it, whose box lies outside the door's rectangle,
// is culled. (The display device draws what it is given whole: the rectangle culls, it does not cut.)
class HeadlessPortalViews : public PortalViews {
 protected:
  static constexpr unsigned int kBackground = 0xFF102030;

  HeadlessPortalViews() : PortalViews(1.0f, "DX8") {
    nearMover->position(JtOIDRef<JtMover>(), Vec(-4, 0, 8));
    asideMover->parent(chain.cells[1]->root(), false, false);
    asideMover->position(JtOIDRef<JtMover>(), Vec(104, 0, 8));
    movers.push_back(asideMover);
    asideBody = JtProtector<JtBody>(new JtBody(asideMover->self(), cube->JtStorableBase::self()));
    chain.refile();
    asideBody->createRenderable(cache);
  }

  std::vector<unsigned char> drawFrame() {
    renderer->windowBuffer()->setClearColor(kBackground);
    renderer->clear(Draw::kClearTarget | Draw::kClearDepth);
    render();
    renderer->flush();
    renderer->swap();
    return JkitTesting::readFrontBuffer(D3D8Test::newestDevice(), kWidth, kHeight);
  }
  static unsigned int pixel(const std::vector<unsigned char>& frame, unsigned int x, unsigned int y) {
    const unsigned char* p = &frame[(y * kWidth + x) * 4];
    return 0xFF000000u | unsigned(p[2]) << 16 | unsigned(p[1]) << 8 | p[0];
  }

  JtProtector<JtMover> asideMover{new JtMover};
  JtProtector<JtBody> asideBody;
};

TEST_F(HeadlessPortalViews, TheFarCellShowsThroughTheDoorAndNothingOfItBesideTheDoor) {
  ASSERT_NE(D3D8Test::newestDevice(), nullptr) << "the renderer opened the DX8 driver";
  world->resetBodiesDrawn();
  const std::vector<unsigned char> frame = drawFrame();
  ASSERT_EQ(frame.size(), kWidth * kHeight * 4u);
  JkitTesting::writePng("world_portal_view.png", frame, kWidth, kHeight);
  EXPECT_EQ(world->bodiesDrawnCount(), 2u) << "the near cube and the far cube";
  const unsigned int body = pixel(frame, kWidth / 2, kHeight / 2);
  EXPECT_NE(body, kBackground) << "the far cube through the door";
  EXPECT_EQ(pixel(frame, 100, 240), body) << "the near cube, unlit white as the far one";
  EXPECT_EQ(pixel(frame, 540, 240), kBackground) << "the cube beside the door, out of the door's view";
  EXPECT_EQ(pixel(frame, 200, 160), kBackground) << "beside the near cube";
  EXPECT_EQ(pixel(frame, 320, 40), kBackground);
}

}  // namespace RenderTest
