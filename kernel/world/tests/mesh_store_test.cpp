// Meshes stored in a volume and read back by a fresh process: the tables, tree and leaf list come back as
// saved and answer the same rays without a rebuild; a stored mesh whose indices leave their tables is refused.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <random>
#include <string>

#include "jkit_testing/child_process.h"
#include "jkstore/dstream.h"
#include "jkstore/oid_info.h"
#include "jkstore/store_state.h"
#include "jkworld/intersection.h"
#include "jkworld/mesh.h"
#include "jkworld/surface.h"
#include "mesh_shapes.h"
#include "store_files_support.h"
#include "store_test_support.h"
#include "stored_world_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using StoreTest::LogCapture;
using Vec3 = Maths::Vec3<float>;

// The parent test hands the volume's path to its child process in this environment variable. Where
// it is unset, the child test skips itself, so a plain run of all tests does not fail on it.
const char* const kVolumeVariable = "JKWORLD_TEST_MESH_VOLUME";

// The saved mesh: a sphere, a box and a rod on two surfaces, with holes left by deletes.
void fill(JtMesh& mesh, const JtOIDRef<JtSurface>& first, const JtOIDRef<JtSurface>& second) {
  // On an empty mesh the first surface gets index 0, the index addSphere passes for its triangles,
  // so this must come before the sphere.
  mesh.addSurface(first);
  MeshShapes::addSphere(mesh, 12, 16, 2.0f);
  mesh.addBox(Maths::Box3f(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f), second);
  mesh.addRod(Vec3(-3, 0, 0), Vec3(3, 1, 0), 0.2f, first);
  // The argument is a position in the live list, which shrinks with each call. The sphere gives
  // 352 triangles, the box and the rod 12 each, so 376 go down to 346. The positions 0, 11 up to
  // 319 all hold sphere triangles when deleted, and the list's last triangles, at first those of
  // the rod, move into the gaps.
  for (unsigned int i = 0; i < 30; ++i) mesh.triangleDelete((i * 11) % mesh.triangleCount());
}

// The answers of a fixed set of rays, one line each.
std::string rayAnswers(const JtMesh& mesh) {
  // The seed is fixed because parent and child must draw the same rays for their texts to compare
  // equal.
  std::mt19937 random(5);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::string answers;
  for (unsigned int i = 0; i < 300; ++i) {
    // Rays start on the plane z = 6, above the mesh, and aim at a point of the square from -1 to 1
    // at z = 0, so many of them meet the sphere or the box.
    const Vec3 from(unit(random) * 5, unit(random) * 5, 6.0f);
    Vec3 direction = Vec3(unit(random), unit(random), 0.0f) - from;
    direction.normalize();
    JtIntersection hit;
    // A triangle farther away than the distance already in the hit is rejected, so the search has
    // to start from a huge one.
    hit.dist(1e30f);
    const bool met = mesh.rayIntersect(Maths::Rayf(from, direction), true, JtGeom::kFillWedge, hit, 0.0f, 1e30f);
    char line[160];
    // After a miss the hit holds no answer, so zeros are printed in place of its fields.
    snprintf(line, sizeof line, "%d %.6g %u %.6g %.6g\n", met ? 1 : 0, met ? hit.dist() : 0.0f, met ? hit.index() : 0,
             met ? hit.wedge().normal().x : 0.0f, met ? hit.wedge().texco().y : 0.0f);
    answers += line;
  }
  return answers;
}

// Everything the mesh stores, as text.
std::string tables(const JtMesh& mesh) {
  std::string text = "flags " + std::to_string(mesh.meshFlags()) + " caps " + std::to_string(mesh.caps()) +
                     " free " + std::to_string(mesh.firstFreeTriangle()) + " surfaces " +
                     std::to_string(mesh.surfaceCount()) + "\n";
  // This goes over slots, not the live list, so freed slots and what they hold would show up in
  // the text as well.
  for (unsigned int slot = 0; slot < mesh.triangleSpace(); ++slot) {
    const JtTriangle t = mesh.triangle(slot);
    text += std::to_string(t.flags()) + "," + std::to_string(t.surface()) + "," + std::to_string(t.wedge(0)) + "," +
            std::to_string(t.wedge(1)) + "," + std::to_string(t.wedge(2)) + " ";
  }
  text += "\nlist";
  for (unsigned int i = 0; i < mesh.triangleCount(); ++i) text += " " + std::to_string(mesh.triangleList(i));
  text += "\nnodes";
  for (unsigned int i = 0; i < mesh.treeNodes().count(); ++i) {
    text += " " + std::to_string(mesh.treeNodes()[i].word0) + ":" + std::to_string(mesh.treeNodes()[i].word1);
  }
  text += "\nleaves";
  for (unsigned int i = 0; i < mesh.treeLeaves().count(); ++i) text += " " + std::to_string(mesh.treeLeaves()[i]);
  text += "\nvertices";
  for (unsigned int i = 0; i < mesh.vertexCount(); ++i) {
    char entry[64];
    // The %a format writes a float exactly in hexadecimal, so equal text means equal coordinates,
    // with no rounding to hide a difference.
    snprintf(entry, sizeof entry, " %a,%a,%a", mesh.vertex(i).x, mesh.vertex(i).y, mesh.vertex(i).z);
    text += entry;
  }
  text += "\nwedges";
  for (unsigned int i = 0; i < mesh.wedgeCount(); ++i) {
    const JtWedge w = mesh.wedge(i);
    char entry[96];
    // One component each of the normal and the texture coordinate goes in here; rayAnswers prints
    // normal x and texture y.
    snprintf(entry, sizeof entry, " %u,%x,%a,%a", w.vertex(), w.color().value(), w.normal().z, w.texco().x);
    text += entry;
  }
  const Maths::Box3f box = mesh.box();
  char line[96];
  snprintf(line, sizeof line, "\nbox %a %a %a %a %a %a\n", box.min.x, box.min.y, box.min.z, box.max.x, box.max.y,
           box.max.z);
  return text + line;
}

// The parent saves a mesh and writes its object id, tables and ray answers as text files beside
// the volume. The child attaches the volume, loads the mesh by that id and compares it with the
// files.
TEST(MeshStore, AMeshComesBackInAFreshProcessWithItsTreeAndAnswers) {
  LogCapture log;
  StoreTest::TempFolder folder;
  const std::string path = folder.file("meshes.j");
  {
    JtStoreState& state = JtStoreState::theStoreState();
    JtVolume* volume = attach(path, 4, JtVolume::kCreatable);
    ASSERT_NE(volume, nullptr);
    JtProtector<JtSurface> first(new JtSurface);
    JtProtector<JtSurface> second(new JtSurface);
    JtProtector<JtMesh> mesh(new JtMesh);
    fill(*mesh, first->self(), second->self());
    // The unqualified self() gives the typed reference that fill takes; the base class's version
    // gives the untyped one needed here.
    const JtOIDRefBase objects[] = {first->JtStorableBase::self(), second->JtStorableBase::self(),
                                    mesh->JtStorableBase::self()};
    for (const JtOIDRefBase& object : objects) ASSERT_TRUE(state.intern(object, volume));
    state.flush();
    ASSERT_EQ(mesh->triangleSpace(), mesh->triangleCount()) << "saving optimised the mesh";
    // The expected texts are written after the flush, because saving renumbers the slots: texts
    // made earlier would hold the old slot numbers and the holes.
    std::ofstream(path + ".oid") << mesh->JtStorableBase::self().oid().asText() << "\n";
    std::ofstream(path + ".tables") << tables(*mesh);
    std::ofstream(path + ".rays") << rayAnswers(*mesh);
    // The parent lets go of the volume before the child attaches the same file.
    ASSERT_TRUE(state.detatchVol(volume));
  }
  EXPECT_EQ(JkitTesting::runTestsInChild("MeshStoreChild.*", {std::string(kVolumeVariable) + "=" + path}), 0);
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
}

// A missing file reads as an empty string, which never equals the text of tables or rayAnswers, so
// the comparison fails.
std::string contents(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Run by the test above in a child process.
TEST(MeshStoreChild, ReadsTheTablesAndAnswersWithoutARebuild) {
  const char* path = getenv(kVolumeVariable);
  if (!path) GTEST_SKIP() << "run by the parent test only";
  LogCapture log;
  JtVolume* volume = attach(path, 0, 0);
  ASSERT_NE(volume, nullptr);
  std::string oid;
  std::ifstream(std::string(path) + ".oid") >> oid;
  {
    JtOIDRefBase ref;
    JtStoreState::theStoreState().queryObject(OID(oid.c_str()), ref, nullptr);
    JtProtector<JtMesh> mesh(ref.demand());
    ASSERT_TRUE(mesh.valid());
    // Checked before tables and rayAnswers run, since their queries could bring the mesh up to
    // date and hide a rebuild that was still due.
    EXPECT_EQ(mesh->meshFlags() & JtMesh::kNeedsInit, 0u) << "nothing is left to rebuild";
    EXPECT_EQ(tables(*mesh), contents(std::string(path) + ".tables"));
    EXPECT_EQ(rayAnswers(*mesh), contents(std::string(path) + ".rays"));
    EXPECT_TRUE(mesh->surface(0).valid());
  }
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
  // The block above has ended, so the reference and the protector have released the mesh before
  // its volume goes.
  JtStoreState::theStoreState().detatchVol(volume);
}

// A packed mesh with one word of its stream replaced: each of these is refused and the mesh keeps its tables.
TEST(MeshStore, StoredIndicesOutOfTheirTablesAreRefused) {
  JtMesh source;
  source.addSurface(JtOIDRef<JtSurface>((new JtSurface)->JtStorableBase::self()));
  MeshShapes::addSoup(source, 40, 2.0f, 0.3f, 11);
  source.triangleDelete(3);
  // Two deletes leave two free slots, so the packed form has a free list to carry, and box() then
  // brings the tree up to date before packing.
  source.triangleDelete(5);
  source.box();
  DStream packed;
  ASSERT_EQ(source.pack(packed), 0u);
  {
    JtMesh read(static_cast<JtRegBlank*>(nullptr));
    // The intact stream is the control: it has to be rewound after packing and must unpack, or the
    // refusals below would prove nothing.
    packed.pos(0);
    ASSERT_EQ(read.unpack(packed), 0u);
    EXPECT_EQ(read.triangleCount(), source.triangleCount());
    EXPECT_EQ(read.treeNodes().count(), source.treeNodes().count());
  }
  const std::string bytes(packed.data(), packed.size());
  std::mt19937 random(3);
  unsigned int refused = 0;
  for (unsigned int trial = 0; trial < 3000; ++trial) {
    std::string damaged = bytes;
    const size_t at = random() % damaged.size();
    // One byte is replaced per trial. It may equal the old one or fall in a coordinate, so a trial
    // that is accepted is no failure.
    damaged[at] = static_cast<char>(random());
    DStream stream;
    for (char c : damaged) stream.putChar(c);
    stream.pos(0);
    LogCapture log;
    JtMesh read(static_cast<JtRegBlank*>(nullptr));
    if (read.unpack(stream) != 0) {
      ++refused;
      // The mesh was blank before the call, and a refusal must leave no half-read triangles in it.
      EXPECT_EQ(read.triangleSpace(), 0u);
      continue;
    }
    // Whatever was accepted answers rays and sphere queries inside its tables.
    JtIntersection hit;
    hit.dist(1e30f);
    // The results are not compared, as a changed coordinate may alter them; the queries only have
    // to run to their end.
    read.rayIntersect(Maths::Rayf(Vec3(0, 0, 5), Vec3(0.01f, 0.02f, -1)), true, JtGeom::kFillWedge, hit, 0, 1e30f);
    read.sphereIntersect(Maths::Sphere3f(Vec3(0, 0, 0), 0.5f), hit);
  }
  EXPECT_GT(refused, 100u);
}

}  // namespace
