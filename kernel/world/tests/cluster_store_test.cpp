// Clusters and instances stored in a volume and read back by a fresh process: the cluster answers the same
// box and rays, the instance recomputes its overridden transforms and box; stored indices that leave their
// tables, and parent cycles, are refused.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "jkit_testing/child_process.h"
#include "jkstore/dstream.h"
#include "jkstore/store_state.h"
#include "jkworld/cluster.h"
#include "jkworld/mover.h"
#include "cluster_support.h"
#include "store_files_support.h"
#include "store_test_support.h"
#include "stored_world_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using ClusterTest::boxMesh;
using ClusterTest::still;
using ClusterTest::turn;
using ClusterTest::unitBox;
using StoreTest::LogCapture;
using Vec3 = Maths::Vec3<float>;

// The parent test hands the volume's path to the child process through this variable; the child
// test skips itself when it is unset.
const char* const kVolumeVariable = "JKWORLD_TEST_CLUSTER_VOLUME";

// Uneven scales sit above turned children in the chain, so a wrong order of scale, turn and parent
// would change the answers. Item 2 carries two attachments, which makes five in all and lets the
// tree and the attachment table differ from the item list.
void fill(JtCluster& cluster) {
  cluster.addItem(Vec3(0, 0, 0), Vec3(1, 2, 1), still(), 0xFFFF);
  cluster.addItem(Vec3(2, 0, 0), Vec3(1, 1, 3), turn(Vec3(0, 1, 1), 0.7f), 0);
  cluster.addItem(Vec3(0, 3, 1), Vec3(1, 1, 1), turn(Vec3(1, 0, 0), 1.2f), 1);
  cluster.addItem(Vec3(-4, 0, 0), Vec3(0.5f, 0.5f, 0.5f), still(), 0xFFFF);
  for (unsigned int i = 0; i < 4; ++i) cluster.add(i, unitBox());
  cluster.add(2, boxMesh(Maths::Box3f(0, 0, 0, 2, 0.5f, 0.5f)));
}

std::string boxText(const Maths::Box3f& box) {
  char line[128];
  snprintf(line, sizeof line, "%.5g %.5g %.5g %.5g %.5g %.5g\n", box.min.x, box.min.y, box.min.z, box.max.x, box.max.y,
           box.max.z);
  return line;
}

// The fixed seed makes parent and child cast the same 200 rays. The order in which constructor
// arguments are evaluated is the compiler's choice, so the rays repeat within one build but may
// differ between compilers.
std::string rayAnswers(const JtCluster& cluster) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::string answers;
  for (unsigned int i = 0; i < 200; ++i) {
    // Rays start on the plane z = 9 within 8 of the axis and aim at a point within 3 of the origin
    // on z = 0, giving slanted rays with both hits and misses possible.
    const Vec3 from(unit(random) * 8, unit(random) * 8, 9.0f);
    Vec3 direction = Vec3(unit(random) * 3, unit(random) * 3, 0.0f) - from;
    direction.normalize();
    JtIntersection hit;
    hit.dist(1e30f);
    const bool met = cluster.rayIntersect(Maths::Rayf(from, direction), true, 0, hit, 0.0f, 1e30f);
    char line[64];
    // A miss prints zeros, so whatever the hit record still holds cannot make two equal answers
    // differ.
    snprintf(line, sizeof line, "%d %.5g %u\n", met ? 1 : 0, met ? hit.dist() : 0.0f, met ? hit.index() : 0);
    answers += line;
  }
  return answers;
}

// The box and every transform's matrix.
std::string pose(const JtClusterInstance& instance) {
  // The box is computed before the matrices are read, in the parent and in the child alike; keep
  // the order the same for both.
  std::string text = boxText(instance.computeBox());
  for (unsigned int i = 0; i < instance.transformCount(); ++i) {
    Maths::Matrix4f m;
    instance.transform(i)->getMatrix(m);
    char line[160];
    // Three diagonal entries and three of the last row stand for each matrix, rounded to four
    // digits.
    snprintf(line, sizeof line, "%.4g %.4g %.4g %.4g %.4g %.4g\n", m[0][0], m[1][1], m[2][2], m[3][0], m[3][1],
             m[3][2]);
    text += line;
  }
  return text;
}

std::string contents(const std::string& path) {
  // A file that cannot be opened gives an empty string, so the comparison fails instead of the
  // read.
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ClusterStore, AClusterAndAnInstanceWithOverridesComeBackInAFreshProcess) {
  LogCapture log;
  StoreTest::TempFolder folder;
  const std::string path = folder.file("clusters.j");
  {
    JtStoreState& state = JtStoreState::theStoreState();
    JtVolume* volume = attach(path, 4, JtVolume::kCreatable);
    ASSERT_NE(volume, nullptr);
    JtProtector<JtCluster> cluster(new JtCluster);
    fill(*cluster);
    JtProtector<JtMover> mover(new JtMover);
    JtProtector<JtClusterInstance> instance(new JtClusterInstance(mover->self(), cluster->self()));
    CompressedTransform lifted;
    lifted.setValues(CompressedVec3f(Vec3(2, 0, 5)), CompressedVec3f(Vec3(1, 1, 1)), CompressedQuat4f(still()));
    // Item 2 hangs from item 1, so this override also moves a transform that has none itself; the
    // child must work that one out again.
    instance->transform(1, lifted);
    // What is referred to goes into the volume first: each mesh's surface, then the mesh, and
    // after the loop the cluster, the mover and the instance that names both.
    for (unsigned int i = 0; i < cluster->geomMap().geomCount(); ++i) {
      const JtProtector<JtMesh> mesh(cluster->geomMap().geom(i).demand());
      ASSERT_TRUE(state.intern(mesh->surface(0), volume));
      ASSERT_TRUE(state.intern(mesh->JtStorableBase::self(), volume));
    }
    for (const JtOIDRefBase& object : {cluster->JtStorableBase::self(), mover->JtStorableBase::self(),
                                       instance->JtStorableBase::self()}) {
      ASSERT_TRUE(state.intern(object, volume));
    }
    state.flush();
    // The cluster's id comes first and the instance's second, the order in which the child takes
    // them. Each temporary stream closes at the end of its statement, so both files are complete
    // before the child starts.
    std::ofstream(path + ".oids") << cluster->JtStorableBase::self().oid().asText() << "\n"
                                  << instance->JtStorableBase::self().oid().asText() << "\n";
    std::ofstream(path + ".answers") << boxText(cluster->box()) << rayAnswers(*cluster) << pose(*instance);
    // The volume is let go before the child process attaches the same file.
    ASSERT_TRUE(state.detatchVol(volume));
  }
  EXPECT_EQ(JkitTesting::runTestsInChild("ClusterStoreChild.*", {std::string(kVolumeVariable) + "=" + path}), 0);
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
}

// Run by the test above in a child process.
TEST(ClusterStoreChild, ReadsTheClusterAndTheInstanceWithTheSameAnswers) {
  const char* path = getenv(kVolumeVariable);
  if (!path) GTEST_SKIP() << "run by the parent test only";
  LogCapture log;
  // Attached without kCreatable, since the volume must already be there.
  JtVolume* volume = attach(path, 0, 0);
  ASSERT_NE(volume, nullptr);
  const std::vector<std::string> oids = words(std::string(path) + ".oids");
  ASSERT_EQ(oids.size(), 2u);
  {
    // The inner block ends the protectors' lives before the volume is detached below.
    JtProtector<JtCluster> cluster(found(oids[0]).demand());
    JtProtector<JtClusterInstance> instance(found(oids[1]).demand());
    ASSERT_TRUE(cluster.valid() && instance.valid());
    // Checked before box() and the rays are asked for, as those calls could do a pending rebuild
    // and hide it.
    EXPECT_EQ(cluster->updateFlags(), 0u) << "nothing is left to rebuild";
    EXPECT_NE(instance->transform(1)->transform(), nullptr);
    // The pieces are joined in the order the parent wrote them. Comparing text means equality to
    // the printed digits, not bit for bit.
    EXPECT_EQ(boxText(cluster->box()) + rayAnswers(*cluster) + pose(*instance),
              contents(std::string(path) + ".answers"));
  }
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
  JtStoreState::theStoreState().detatchVol(volume);
}

// A stored cluster written word by word: items with the given parents, one attachment on `attachedItem`
// (none when negative), and a one-node tree whose word is given.
DStream crafted(const std::vector<unsigned short>& parents, int attachedItem, uint32_t treeWord0) {
  // The fields must follow the order and widths that unpack reads. The casts choose put's
  // overload, so dropping one would shift everything after it.
  DStream stream;
  stream.put(0x7Eu);
  stream.put(static_cast<unsigned int>(parents.size()));
  for (unsigned short parent : parents) {
    stream.put(parent);
    for (float f : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f}) stream.put(f);
    for (unsigned short q : {0, 0, 0, 16384}) stream.put(q);
  }
  stream.put(1u);
  // The geom table has one entry and it is a null reference, so no mesh is needed to test the
  // indices.
  stream.put(JtOIDRefBase::nullRef());
  stream.put(attachedItem < 0 ? 0u : 1u);
  if (attachedItem >= 0) {
    // Written as given, without a check, so that a case can point past the last item.
    stream.put(static_cast<unsigned int>(attachedItem));
    stream.put(static_cast<unsigned char>(0));
    stream.put(static_cast<unsigned char>(0));
    stream.put(static_cast<unsigned short>(0));
    for (float f : {0.0f, 0.0f, 0.0f, 1.0f}) stream.put(f);
  }
  for (float f : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f}) stream.put(f);
  stream.put(1u);
  stream.put(treeWord0);
  stream.put(0u);
  stream.put(0u);
  // Rewound so that unpack starts at the first word.
  stream.pos(0);
  return stream;
}

TEST(ClusterStore, ParentCyclesAndIndicesOutsideTheirTablesAreRefused) {
  struct Case {
    const char* what;
    std::vector<unsigned short> parents;
    int attachedItem;
    uint32_t treeWord0;
    bool accepted;
  };
  // The value is 3. The same word is accepted when there is one attachment and refused when there
  // is none; the last case uses 0 instead, for an inner node.
  const uint32_t kLeafOfFirst = 1u | (1u << 1);
  const Case cases[] = {
      {"a chain", {0xFFFF, 0, 1}, 2, kLeafOfFirst, true},
      {"a cycle", {1, 0}, 0, kLeafOfFirst, false},
      {"its own parent", {0xFFFF, 1}, 0, kLeafOfFirst, false},
      {"an attachment past the last item", {0xFFFF}, 1, kLeafOfFirst, false},
      {"a leaf past the attachments", {0xFFFF}, -1, kLeafOfFirst, false},
      {"a child that is not below its parent", {0xFFFF}, 0, 0u, false},
  };
  for (const Case& c : cases) {
    LogCapture log;
    DStream stream = crafted(c.parents, c.attachedItem, c.treeWord0);
    // The cast picks the constructor that takes a JtRegBlank pointer; a new object is made for
    // each case so nothing carries over.
    JtCluster read(static_cast<JtRegBlank*>(nullptr));
    EXPECT_EQ(read.unpack(stream) == 0, c.accepted) << c.what;
    // A refused stream logs exactly one error and leaves no items behind; an accepted one logs
    // nothing.
    EXPECT_EQ(log.errors->lines.size(), c.accepted ? 0u : 1u) << c.what;
    EXPECT_EQ(read.itemCount(), c.accepted ? c.parents.size() : 0u) << c.what;
  }
}

TEST(ClusterStore, DamagedStreamsAreRefusedOrAnswerInsideTheirTables) {
  JtProtector<JtCluster> source(new JtCluster);
  fill(*source);
  // Asking for the box first brings the cluster up to date before it is packed.
  source->box();
  DStream packed;
  ASSERT_EQ(source->pack(packed), 0u);
  const std::string raw(packed.data(), packed.size());
  std::mt19937 random(3);
  unsigned int refused = 0;
  for (unsigned int trial = 0; trial < 3000; ++trial) {
    std::string damaged = raw;
    // One byte is replaced per trial. The new value may equal the old or fall in a harmless float,
    // so being accepted is not a failure.
    damaged[random() % damaged.size()] = static_cast<char>(random());
    DStream stream;
    for (char c : damaged) stream.putChar(c);
    stream.pos(0);
    LogCapture log;
    JtCluster read(static_cast<JtRegBlank*>(nullptr));
    if (read.unpack(stream) != 0) {
      ++refused;
      EXPECT_EQ(read.itemCount(), 0u);
      continue;
    }
    // Whatever was accepted keeps its parents before their items and answers inside its tables.
    for (unsigned int i = 0; i < read.itemCount(); ++i) {
      // A parent index below the item's own rules out cycles: in {1, 0}, item 0 names a later
      // item.
      const unsigned short parent = read.item(i)->parent();
      EXPECT_TRUE(parent == 0xFFFF || parent < i);
    }
    JtIntersection hit;
    hit.dist(1e30f);
    // The results are not compared, since damaged floats may give any answer; the calls only have
    // to finish using the accepted indices.
    read.rayIntersect(Maths::Rayf(Vec3(0, 0, 9), Vec3(0.01f, 0.02f, -1)), true, 0, hit, 0, 1e30f);
    read.box();
  }
  // More than 100 of the 3000 trials must be refused, which shows that the damage does reach the
  // checks.
  EXPECT_GT(refused, 100u);
}

}  // namespace
