// Intersection meshes, skins, transitions, level-of-detail holders and transition instances stored in a volume
// and read back by a fresh process: each comes back with what it stored and answers as before.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <random>
#include <string>

#include "jkit_testing/child_process.h"
#include "jkstore/oid_info.h"
#include "jkstore/store_state.h"
#include "jkworld/imesh.h"
#include "jkworld/intersection.h"
#include "jkworld/mover.h"
#include "jkworld/skin.h"
#include "jkworld/surface.h"
#include "jkworld/transition.h"
#include "store_files_support.h"
#include "store_test_support.h"
#include "stored_world_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using StoreTest::LogCapture;
using Vec3 = Maths::Vec3<float>;

// The parent passes the path of the volume to the child in this variable. The child finds the list
// of OIDs and the expected text beside the volume by adding ".oids" and ".text" to the same path.
const char* const kVolumeVariable = "JKWORLD_TEST_MEDIA_VOLUME";

// The %a format writes the float in hexadecimal without rounding, so equal texts mean equal
// values. A short decimal form could hide a difference in the last bits.
std::string hex(float value) {
  char text[32];
  snprintf(text, sizeof text, "%a", value);
  return text;
}

std::string describe(const JtIntersectionMesh& mesh) {
  std::string text = "imesh " + std::to_string(mesh.triangleCount()) + " nodes " + std::to_string(mesh.nodes().count()) +
                     " surfaces " + std::to_string(mesh.surfaceCount()) + " box " + hex(mesh.box().max.x) + "\n";
  // The fixed seed makes parent and child shoot the same 100 rays, so the text compares how the
  // stored mesh answers and not just its counts.
  std::mt19937 random(4);
  std::uniform_real_distribution<float> unit(-3.0f, 3.0f);
  for (unsigned int i = 0; i < 100; ++i) {
    // The rays start at height 8, above the mesh, whose corners reach no higher than 2.2, and aim
    // at points of the plane z = 0 within 3 units of the axes. A miss is written as "-", so it has
    // to come back as a miss too.
    const Vec3 from(unit(random), unit(random), 8.0f);
    Vec3 direction = Vec3(unit(random), unit(random), 0.0f) - from;
    direction.normalize();
    JtIntersection hit;
    // The hit starts at the far limit of the ray, so that no triangle within range is ruled out by
    // an earlier distance.
    hit.dist(1e30f);
    const bool met = mesh.rayIntersect(Maths::Rayf(from, direction), true, 0, hit, 0.0f, 1e30f);
    text += met ? hex(hit.dist()) + " " : "- ";
  }
  return text + "\n";
}

std::string describe(const JtSkin& skin) {
  std::string text = "skin " + std::to_string(skin.jointsPerWedge()) + " triangles " +
                     std::to_string(skin.triangleCount()) + " joints " + std::to_string(skin.jointCount()) + ":";
  // Every weight is written with its joint, so a lost, moved or changed entry alters the text.
  for (uint32_t i = 0; i < skin.weights().count(); ++i) {
    text += " " + std::to_string(skin.weights()[i].joint) + "/" + hex(skin.weights()[i].weight);
  }
  return text + "\n";
}

std::string describe(const JtTransition& transition) {
  std::string text = "transition " + std::to_string(transition.geomCount()) + " time " +
                     hex(transition.transitionTime()) + " caps " + std::to_string(transition.caps()) + " levels";
  // Only whether a level is set goes into the text, not which geom it holds. The child checks the
  // identity of the transition's own reference from the instance separately.
  for (unsigned int i = 0; i < transition.geomCount(); ++i) text += transition.geom(i).valid() ? " set" : " null";
  return text + "\n";
}

std::string describe(const JtLodHolder& holder) {
  // The cast selects the overload for JtTransition. Without it the call would choose this same
  // function again and never end.
  return describe(static_cast<const JtTransition&>(holder)) + "holder " + hex(holder.lodRange()) + " " +
         hex(holder.distLODBias()) + "\n";
}

std::string describe(const JtTransitionInstance& instance) {
  return "instance " + std::to_string(instance.level()) + " caps " + std::to_string(instance.caps()) + "\n";
}

TEST(MediaStore, TheFiveClassesComeBackInAFreshProcess) {
  LogCapture log;
  StoreTest::TempFolder folder;
  const std::string path = folder.file("media.j");
  {
    JtStoreState& state = JtStoreState::theStoreState();
    // The volume is created here and given up again at the end of the block, before the child
    // attaches it by its path.
    JtVolume* volume = attach(path, 4, JtVolume::kCreatable);
    ASSERT_NE(volume, nullptr);
    JtProtector<JtSurface> first(new JtSurface);
    JtProtector<JtSurface> second(new JtSurface);
    JtProtector<JtIntersectionMesh> mesh(new JtIntersectionMesh);
    std::mt19937 random(2);
    std::uniform_real_distribution<float> unit(-2.0f, 2.0f);
    for (unsigned int i = 0; i < 80; ++i) {
      const Vec3 at(unit(random), unit(random), unit(random));
      // The 80 triangles alternate between the two surfaces, 40 each, so the stored mesh has to
      // keep more than one surface and which triangle uses which.
      mesh->addTriangle(at, at + Vec3(1, 0, 0.1f), at + Vec3(0, 1, 0.2f), (i % 2 ? second : first)->self());
    }
    JtProtector<JtSkin> skin(new JtSkin(3));
    skin->addBox(Maths::Box3f(-1, -1, -1, 1, 1, 1), first->self());
    // The joints cycle through 0 to 4, so neighbouring wedges have different entries and a shifted
    // table would show.
    for (unsigned int w = 0; w < skin->wedgeCount(); ++w) ASSERT_EQ(skin->weight(w, w % 5, 0.5f), 0u);
    JtProtector<JtTransition> transition(new JtTransition);
    // Level 1 stays empty between two set levels, so the gap has to survive storing as well. The
    // levels also hold geoms of different classes, a skin and an intersection mesh.
    transition->geom(0, JtOIDRef<JtGeom>(skin->JtStorableBase::self()));
    transition->geom(2, JtOIDRef<JtGeom>(mesh->JtStorableBase::self()));
    transition->transitionTime(1.5f);
    JtProtector<JtLodHolder> holder(new JtLodHolder);
    holder->geom(0, JtOIDRef<JtGeom>(transition->JtStorableBase::self()));
    holder->lodRange(25.0f);
    holder->distLODBias(-2.0f);
    JtProtector<JtMover> mover(new JtMover);
    JtProtector<JtTransitionInstance> instance(new JtTransitionInstance(mover->self(), transition->self()));
    instance->level(2);
    // The order is a contract with the child. The surfaces come first and are left out of the list
    // of OIDs; the five objects after them are written from index 2 to 6, and the child reads them
    // as 0 to 4 in the same order.
    const JtOIDRefBase objects[] = {first->JtStorableBase::self(),      second->JtStorableBase::self(),
                                    mesh->JtStorableBase::self(),       skin->JtStorableBase::self(),
                                    transition->JtStorableBase::self(), holder->JtStorableBase::self(),
                                    instance->JtStorableBase::self()};
    // Interning comes before the OIDs are written out, since the child can only find the objects
    // by their OIDs in the volume.
    for (const JtOIDRefBase& object : objects) ASSERT_TRUE(state.intern(object, volume));
    state.flush();
    // This stream closes at the end of the block, before the child starts, so the child finds the
    // whole list. The stream for the text is a temporary and closes at the end of its statement.
    std::ofstream oids(path + ".oids");
    for (unsigned int i = 2; i < 7; ++i) oids << objects[i].oid().asText() << "\n";
    std::ofstream(path + ".text") << describe(*mesh) << describe(*skin) << describe(*transition) << describe(*holder)
                                  << describe(*instance);
    ASSERT_TRUE(state.detatchVol(volume));
  }
  EXPECT_EQ(JkitTesting::runTestsInChild("MediaStoreChild.*", {std::string(kVolumeVariable) + "=" + path}), 0);
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
}

std::string contents(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The OID is first turned into a reference, and demand then gives the object itself. The protector
// returned keeps it held for the caller.
template <class T>
JtProtector<T> load(const std::string& oid) {
  JtOIDRefBase ref;
  JtStoreState::theStoreState().queryObject(OID(oid.c_str()), ref, nullptr);
  return JtProtector<T>(ref.demand());
}

// Run by the test above in a child process.
TEST(MediaStoreChild, ReadsTheFiveClasses) {
  const char* path = getenv(kVolumeVariable);
  // An ordinary run of this test program has no variable set, and the test is skipped instead of
  // building a string from a null path.
  if (!path) GTEST_SKIP() << "run by the parent test only";
  LogCapture log;
  JtVolume* volume = attach(path, 0, 0);
  ASSERT_NE(volume, nullptr);
  std::ifstream oids(std::string(path) + ".oids");
  std::string oid[5];
  for (std::string& line : oid) oids >> line;
  {
    // The protectors live in an inner block so that all five are released before the volume is
    // detached.
    JtProtector<JtIntersectionMesh> mesh = load<JtIntersectionMesh>(oid[0]);
    JtProtector<JtSkin> skin = load<JtSkin>(oid[1]);
    JtProtector<JtTransition> transition = load<JtTransition>(oid[2]);
    JtProtector<JtLodHolder> holder = load<JtLodHolder>(oid[3]);
    JtProtector<JtTransitionInstance> instance = load<JtTransitionInstance>(oid[4]);
    ASSERT_TRUE(mesh.valid() && skin.valid() && transition.valid() && holder.valid() && instance.valid());
    EXPECT_EQ(describe(*mesh) + describe(*skin) + describe(*transition) + describe(*holder) + describe(*instance),
              contents(std::string(path) + ".text"));
    // The transition reached through the instance must be the same object as the one loaded by its
    // own OID, not a second copy.
    EXPECT_TRUE(instance->geom() == JtOIDRef<JtGeom>(transition->JtStorableBase::self()));
    // The transition answers with the joint count of the skin, which the parent set as its level
    // 0, so this reads through a stored reference.
    EXPECT_EQ(transition->jointCount(), skin->jointCount());
  }
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
  JtStoreState::theStoreState().detatchVol(volume);
}

}  // namespace
