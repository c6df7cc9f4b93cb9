// End to end: a chain of cells stored in a volume is analysed and mastered by one process; a fresh process
// opens the volume, adds its clump tree and loads the camera's scope, whose cells come in through their
// clumps: spans pre-read, assets interned under their cell, the slices plugged in, the type-7 messages sent;
// moving the camera through a portal brings the cell beyond in through its own clump, and a cell left behind
// has its slice taken out. Loads inside a finished pre-read make no system read, and a clump does not start
// reading while another reads. An analysis is refused by a volume of the older version, and stops at its
// bound when path seeds stay live.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "jkit_testing/child_process.h"
#include "jkkb/kb.h"
#include "jkkb/kb_scope.h"
#include "jkstore/jt_volume.h"
#include "jkstore/store_state.h"
#include "jkworld/body.h"
#include "jkworld/cell.h"
#include "jkworld/clump.h"
#include "jkworld/clump_preload.h"
#include "jkworld/load_object.h"
#include "jkworld/scope.h"
#include "jkworld/light.h"
#include "jkworld/mastering.h"
#include "jkworld/mesh.h"
#include "jkworld/mover.h"
#include "jkworld/portal.h"
#include "jkworld/surface.h"
#include "jsys/file_test_hooks.h"
#include "mesh_shapes.h"
#include "store_files_support.h"
#include "store_test_support.h"
#include "stored_world_support.h"
#include "volume_test_support.h"
#include "world_harness.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using StoreTest::LogCapture;
using WorldTest::WorldHarness;

// The parent tests pass these as NAME=value strings to runTestsInChild, and the child-side tests
// look them up with getenv. The last two count as set by being present, since just the pointer is
// tested and their value is not read.
const char* const kClumpVolume = "JKWORLD_TEST_CLUMP_VOLUME";
const char* const kUnmastered = "JKWORLD_TEST_CLUMP_UNMASTERED";
const char* const kStoreOnly = "JKWORLD_TEST_CLUMP_STORE_ONLY";
// Other numbers follow from the chain's length: 3 cells give 3 initial clumps and 2 * (3 - 1) = 4
// directed crossings, so 7 clumps, and a side file of 1 + 3 lines. The literal counts in the
// master test and the literal cell indices 0 to 2 have to be changed along with it.
const unsigned int kCells = 3;

// An empty answer means the variable is not set. The child-side tests take that as the sign that
// no parent test started them, and skip.
std::string volumePath() {
  const char* path = getenv(kClumpVolume);
  return path ? std::string(path) : std::string();
}

// Three named cells in a chain, a lamp body and a body of a sphere mesh of some 100 KB in each, and the
// camera's mover in the first; the OIDs of the camera and the cells go to the side file.
void storeChain(JtVolume* volume, const std::string& path) {
  JtStoreState& state = JtStoreState::theStoreState();
  JtProtector<JtPortal> portal(new JtPortal);
  JtProtector<JtLight> lamp(new JtLight);
  JtProtector<JtSurface> surface(new JtSurface);
  // Movers are listed apart because they are interned first: the root of a cell, the holder of a
  // body and the root under a portal instance are then in the volume before the object built on
  // them is interned.
  std::vector<JtOIDRefBase> movers;
  std::vector<JtOIDRefBase> others = {portal->self(), lamp->self(), surface->self()};
  // The lists above hold refs, and the protectors made inside the loops end with each pass, so
  // these copies pin the objects until the intern loops have run.
  std::vector<JtProtectorBase> pins;
  std::vector<JtProtector<JtCell>> cells;
  for (unsigned int i = 0; i < kCells; ++i) {
    cells.push_back(JtProtector<JtCell>(new JtCell(0u)));
    movers.push_back(cells.back()->root());
    others.push_back(cells.back()->self());
    JtProtector<JtMesh> sphere(new JtMesh);
    sphere->addSurface(surface->self());
    MeshShapes::addSphere(*sphere, 16, 32, 1.0f);
    others.push_back(sphere->JtStorableBase::self());
    pins.push_back(sphere);
    // Each cell gets two holders, one with a body of the lamp and one with a body of the cell's
    // own sphere. Lamp and surface are single objects shared by the three cells, while each sphere
    // belongs to one cell and gives that cell's clump data of its own.
    for (const JtOIDRefBase& geom : {JtOIDRefBase(lamp->self()), sphere->JtStorableBase::self()}) {
      JtProtector<JtMover> holder(new JtMover);
      holder->parent(cells.back()->root(), false, false);
      JtProtector<JtBody> body(new JtBody(holder->self(), JtOIDRef<JtGeom>(geom)));
      body->setCaps(JtGeomCaps::kVisible);
      movers.push_back(holder->self());
      others.push_back(body->self());
      pins.push_back(holder);
      pins.push_back(body);
    }
  }
  // Written as i + 1 < kCells so that nothing is subtracted from an unsigned count. With 3 cells
  // it links (0, 1) and (1, 2). Each link is two instances that name each other as neighbour, one
  // under either root, so it can be crossed both ways and counts as two transitions in the
  // analysis.
  for (unsigned int i = 0; i + 1 < kCells; ++i) {
    JtProtector<JtPortalInstance> forward(new JtPortalInstance(cells[i]->root(), portal->self()));
    JtProtector<JtPortalInstance> back(new JtPortalInstance(cells[i + 1]->root(), portal->self()));
    forward->neighbour(back->self());
    back->neighbour(forward->self());
    others.push_back(forward->self());
    others.push_back(back->self());
    pins.push_back(forward);
    pins.push_back(back);
  }
  // The camera hangs under the first cell's root, so a scope loaded for it starts in cell 0 and
  // sees cell 1 through one portal.
  JtProtector<JtMover> camera(new JtMover);
  camera->parent(cells[0]->root(), false, false);
  movers.push_back(camera->self());
  // ASSERT_TRUE leaves by a plain return, which needs a void function; the results are therefore
  // handed on through the side file and not as a return value.
  for (const JtOIDRefBase& object : movers) ASSERT_TRUE(state.intern(object, volume));
  for (const JtOIDRefBase& object : others) ASSERT_TRUE(state.intern(object, volume));
  for (unsigned int i = 0; i < kCells; ++i) {
    ASSERT_TRUE(JtKB::theKB().addObject(cells[i]->self(), ("runCell" + std::to_string(i)).c_str(), "JtCell"));
  }
  // The line order is a format shared with the readers: the camera first, then the cells in chain
  // order, read back as oids[0] and oids[1 + i]. OIDs are written as text because refs of this
  // process mean nothing in the next one.
  std::ofstream oids(path + ".oids");
  oids << camera->self().oid().asText() << "\n";
  for (const JtProtector<JtCell>& cell : cells) oids << cell->self().oid().asText() << "\n";
}

// Storing and loading run in separate processes, so that the loading tests cannot find objects the
// analysis left in memory. The master run is asserted because the others need the volume it
// writes; the two after it are only expected, so a failure of one does not hide the result of the
// other.
TEST(ClumpRun, AnAnalysedAndMasteredVolumeLoadsItsCellsThroughTheirClumpsInAFreshProcess) {
  LogCapture log;
  StoreTest::TempFolder folder;
  const std::string variable = std::string(kClumpVolume) + "=" + folder.file("chain.j");
  ASSERT_EQ(JkitTesting::runTestsInChild("ClumpRunMaster.*", {variable}), 0);
  EXPECT_EQ(JkitTesting::runTestsInChild("ClumpRunLoad.*", {variable}), 0);
  EXPECT_EQ(JkitTesting::runTestsInChild("ClumpRunFlush.*", {variable}), 0);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
}

// With the second variable set the master child runs the analysis but leaves out the mastering.
// The volume then holds clumps and their tree, but no clump has its span, and the loading child
// must get the cell in all the same.
TEST(ClumpRun, ClumpsWhoseSpansWereNeverSetLoadTheirAssetsThroughTheIndex) {
  LogCapture log;
  StoreTest::TempFolder folder;
  const std::string variable = std::string(kClumpVolume) + "=" + folder.file("chain.j");
  ASSERT_EQ(JkitTesting::runTestsInChild("ClumpRunMaster.*", {variable, std::string(kUnmastered) + "=1"}), 0);
  EXPECT_EQ(JkitTesting::runTestsInChild("ClumpRunInactive.*", {variable}), 0);
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
}

// A set drops order and repeats, so the report is compared by its distinct lines alone.
std::set<std::string> linesOf(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

// Run by the test above in a child process.
TEST(ClumpRunMaster, AnalysesTheChainAndMastersItsClumps) {
  const std::string path = volumePath();
  if (path.empty()) GTEST_SKIP() << "run by the parent test only";
  JtVolume* volume = attach(path, 4, JtVolume::kCreatable);
  ASSERT_NE(volume, nullptr);
  storeChain(volume, path);
  // A volume with the chain but no clumps is the start for the children that run an analysis
  // themselves. The flush is repeated here because the early return passes by the one at the end,
  // and the next process sees what is in the file, not what this one holds in memory.
  if (getenv(kStoreOnly)) {
    JtStoreState::theStoreState().flush();
    return;
  }
  {
    // The harness lives in this block alone, so its world is gone before the mastering starts.
    WorldHarness harness;
    ::testing::internal::CaptureStdout();
    // Zero is the answer of an analysis that went through; the failures tested further down answer
    // with constants such as kNotStored or kPreloadStalled.
    EXPECT_EQ(JtClump::performClumpAnalysis(), 0u);
    const std::set<std::string> printed = linesOf(::testing::internal::GetCapturedStdout());
    // Four transitions are the two links taken in both directions. That no third line was printed
    // matters too: a crossing that lacks assets on one side would be reported with a line of its
    // own.
    EXPECT_EQ(printed, (std::set<std::string>{"built 3 initial clumps", "building clumps for 4 cell transitions"}));
    // The collector is on the world just for the run of the analysis, and must be off it again on
    // success as on failure.
    EXPECT_EQ(harness.world->assetCollector(), nullptr);
  }
  if (!getenv(kUnmastered)) {
    EXPECT_EQ(JtMastering::masterClumps(volume), 7u) << "three initial clumps and four crossings";
  }
  JtStoreState::theStoreState().flush();
}

// Counts the system reads of the volume file, and those of them that reach into a span of it: the worker's
// (hook), or also the reads that go to the file itself past the read cache (callHook, for a read-only
// volume's element reads, which are those unless a pre-read holds the element).
struct ReadCounter {
  // The default span of 0 to 0 is empty: no unsigned offset is below 0, so inSpan stays 0 and
  // reads alone is of use.
  ReadCounter(uint32_t from = 0, uint32_t to = 0) : spanStart(from), spanEnd(to) {}
  static void hook(void* data, uint32_t offset, uint32_t size) {
    ReadCounter* counter = static_cast<ReadCounter*>(data);
    ++counter->reads;
    // Both ranges exclude their end. For a span of 100 to 200, a read of 50 bytes at 50 stops at
    // 100 and is not counted, while one of 51 bytes is.
    if (offset < counter->spanEnd && offset + size > counter->spanStart) ++counter->inSpan;
  }
  // Goes through hook so that both kinds of read end up in the same two counters. The file handle
  // is dropped, as reads are told apart by offset alone.
  static void callHook(void* data, JIF_FileHandle*, uint32_t offset, int32_t count) {
    hook(data, offset, static_cast<uint32_t>(count));
  }
  uint32_t spanStart;
  uint32_t spanEnd;
  unsigned int reads = 0;
  unsigned int inSpan = 0;
};

// Whether the knowledge base looks facts up in the scope.
bool plugged(const JtProtector<JtKBScope>& scope) {
  const JtKB& kb = JtKB::theKB();
  for (unsigned int i = 0; i < kb.scopeCount(); ++i) {
    if (&*kb.scope(i) == &*scope) return true;
  }
  return false;
}

TEST(ClumpRunLoad, LoadsTheScopeThroughItsClumpsAndTheNextCellAfterACrossing) {
  const std::string path = volumePath();
  if (path.empty()) GTEST_SKIP() << "run by the parent test only";
  LogCapture log;
  JtVolume* volume = attach(path, 0, 0);
  ASSERT_NE(volume, nullptr);
  const std::vector<std::string> oids = words(path + ".oids");
  // Checked before the indexing below: one line for the camera and one for each of the 3 cells.
  ASSERT_EQ(oids.size(), 1 + kCells);
  std::vector<JtOIDRef<JtCell>> cells;
  for (unsigned int i = 0; i < kCells; ++i) cells.push_back(found(oids[1 + i]));
  const JtOIDRef<JtMover> camera = found(oids[0]);
  // Finding a ref by its OID does not bring the object in. The later checks that a cell is
  // resident mean something because of this starting point.
  EXPECT_FALSE(cells[0].resident());

  WorldHarness harness;
  JtWorld* world = harness.world;
  world->addVolumeClumpTree(volume);
  ASSERT_EQ(world->clumpTrees().count(), 1u);
  // A null source cell is the key of the initial clump, the one used when a cell is entered
  // without a crossing. The pointer is kept for the whole test: active, kbScope and bytesLoaded
  // change in this entry as the clump is loaded and purged.
  const JtClumpInfo* initial = world->findClump(JtOIDRef<JtCell>(), cells[0]);
  ASSERT_NE(initial, nullptr);
  JtProtector<JtClump> initialClump(initial->clump.demand());
  ASSERT_TRUE(initialClump->active()) << "mastered: the span is set";
  for (unsigned int i = 0; i < initialClump->assets().count(); ++i) {
    const JtClumpAsset& asset = initialClump->assets()[i];
    // An asset without data has no place in the span, so its position is not compared.
    if (asset.flags & JtClumpAsset::kNoData) continue;
    EXPECT_GE(asset.position, initialClump->start());
    // The end is one past the last byte, so the last asset may reach it exactly: in a span of 100
    // to 300, an asset of 100 bytes at 200 still fits.
    EXPECT_LE(asset.position + asset.length, initialClump->end());
  }

  ReadCounter counter;
  // Set after the tree was added and the clump demanded, so that the reads for those two are not
  // taken for reads of the scope's load.
  JIF_SetReadHook(&ReadCounter::hook, &counter);
  const JtOIDRef<JtScope> scope = harness.loadScope(camera, 0);
  ASSERT_TRUE(scope.valid()) << "the scope's type-3 message came";
  // Two messages are awaited, one for the cell the camera is in and one for the crossing out of
  // it. The bound on the rounds turns a message that never comes into a failure of the check below
  // instead of a hang.
  for (unsigned int round = 0; round < WorldHarness::kPumpRounds && harness.listener.of(7).size() < 2; ++round)
    harness.frame(0.2f);
  // The hook holds a pointer to the local counter, so it is taken off before the counter is looked
  // at and long before it goes out of scope.
  JIF_SetReadHook(nullptr, nullptr);
  const std::vector<WorldTest::ApiListener::Heard> preloaded = harness.listener.of(JtAPIMessage::kClumpPreloaded);
  ASSERT_GE(preloaded.size(), 2u) << "the cell's clump and the crossing's clump into the next cell";
  // The order counts: the clump of the camera's own cell is reported before the one that leads to
  // the neighbour.
  EXPECT_TRUE(preloaded[0].subject == initial->clump);
  EXPECT_TRUE(world->inScope(cells[0]));
  EXPECT_TRUE(initial->active);
  EXPECT_TRUE(initial->kbScope.valid()) << "the slice is plugged in";
  EXPECT_GT(initial->bytesLoaded, 0u);
  EXPECT_TRUE(world->assetManager().known(cells[0])) << "the assets are interned under their cell";
  EXPECT_TRUE(cells[1].resident()) << "the crossing's clump brought the next cell's assets";
  EXPECT_GT(counter.reads, 0u);

  // Hanging the camera under another root is all it takes to change its cell. From cell 1 the
  // scope reaches cell 2 by one crossing, and the frames that follow have to notice this and load
  // it.
  camera->parent(JtOIDRef<JtMover>(cells[1]->root()), false, false);
  for (unsigned int round = 0; round < WorldHarness::kPumpRounds && !cells[2].resident(); ++round)
    harness.frame(0.2f);
  EXPECT_TRUE(cells[2].resident()) << "the cell beyond the crossing came in";
  // Direction is part of the key: the pair (cell 2, cell 1) belongs to a different clump, which
  // this move does not need.
  const JtClumpInfo* beyond = world->findClump(cells[1], cells[2]);
  ASSERT_NE(beyond, nullptr);
  EXPECT_TRUE(beyond->active);

  // Two cells on, the first leaves the scope and its assets are purged.
  const JtProtector<JtKBScope> slice = initial->kbScope;
  // Shows that plugged can answer true for this slice; without it the false expected after the
  // purge would prove nothing.
  ASSERT_TRUE(plugged(slice));
  camera->parent(JtOIDRef<JtMover>(cells[2]->root()), false, false);
  // The purge takes several frames, and the field turning invalid is the sign that it reached this
  // clump.
  for (unsigned int round = 0; round < WorldHarness::kPumpRounds && initial->kbScope.valid(); ++round)
    harness.frame(0.2f);
  EXPECT_FALSE(initial->kbScope.valid()) << "the purge takes the slice out";
  EXPECT_FALSE(plugged(slice));
  EXPECT_FALSE(initial->active) << "the clump may load again";
  EXPECT_FALSE(world->assetManager().known(cells[0]));
  EXPECT_TRUE(beyond->active) << "clumps into cells still in scope stay";
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
}

// The child starts from the chain without clumps. A tree count of 0 at its end therefore says that
// its own analysis stored nothing.
TEST(ClumpRun, AnAnalysisThatCannotStoreItsClumpsStoresNoTree) {
  LogCapture log;
  StoreTest::TempFolder folder;
  const std::string variable = std::string(kClumpVolume) + "=" + folder.file("chain.j");
  ASSERT_EQ(JkitTesting::runTestsInChild("ClumpRunMaster.*", {variable, std::string(kStoreOnly) + "=1"}), 0);
  EXPECT_EQ(JkitTesting::runTestsInChild("ClumpRunReadOnly.*", {variable}), 0);
}

TEST(ClumpRunReadOnly, AnswersNotStoredAndTheVolumeHoldsNoTree) {
  if (volumePath().empty()) GTEST_SKIP() << "run by the parent test only";
  JtVolume* volume = attach(volumePath(), 0, 0);
  ASSERT_NE(volume, nullptr);
  WorldHarness harness;
  ::testing::internal::CaptureStdout();
  // The volume was attached with 0 for its mode, unlike in the master test, so the clumps the
  // analysis builds cannot be interned in it. The captured output is dropped, as the report is not
  // under test here.
  EXPECT_EQ(JtClump::performClumpAnalysis(), JtClump::kNotStored);
  ::testing::internal::GetCapturedStdout();
  harness.world->addVolumeClumpTree(volume);
  EXPECT_EQ(harness.world->clumpTrees().count(), 0u);
}

TEST(ClumpRun, AVolumeOfTheOlderVersionAllowsNoAnalysis) {
  StoreTest::TempFolder folder;
  const std::string path = folder.file("chain.j");
  const std::string variable = std::string(kClumpVolume) + "=" + path;
  ASSERT_EQ(JkitTesting::runTestsInChild("ClumpRunMaster.*", {variable, std::string(kStoreOnly) + "=1"}), 0);
  std::string file;
  {
    // The stream is closed at the end of this block, before the same path is opened again and
    // truncated. Both streams are binary so that no byte is translated on the way.
    std::ifstream in(path, std::ios::binary);
    file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Comes before the writes into the string, so that the header bytes they change are there.
  ASSERT_GT(file.size(), 67u);
  VolumeTest::putWord(file, 43, 904);
  // The header is sealed again after its word was changed. The child then asserts that the volume
  // still attaches, so that the refusal it sees comes from the analysis and not from the opening.
  VolumeTest::resealHeader(file);
  // The stream is a temporary and closes at the end of the statement, so the whole file is written
  // before the child opens it.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
  EXPECT_EQ(JkitTesting::runTestsInChild("ClumpRunOldVersion.*", {variable}), 0);
}

TEST(ClumpRunOldVersion, AnswersNoClumpsAllowedAndStartsNoCollector) {
  if (volumePath().empty()) GTEST_SKIP() << "run by the parent test only";
  JtVolume* volume = attach(volumePath(), 0, 0);
  ASSERT_NE(volume, nullptr);
  // The ground for the refusal. If the changed header did not lead here, the answer below would be
  // that of some other failure.
  ASSERT_FALSE(volume->vol().allowClumps());
  WorldHarness harness;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(JtClump::performClumpAnalysis(), JtClump::kNoClumpsAllowed);
  // No output means that the refusal came before a single clump was built.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(harness.world->assetCollector(), nullptr);
}

TEST(ClumpRun, AnAnalysisWhoseSeedsStayLiveStopsAtItsBound) {
  StoreTest::TempFolder folder;
  const std::string variable = std::string(kClumpVolume) + "=" + folder.file("chain.j");
  ASSERT_EQ(JkitTesting::runTestsInChild("ClumpRunMaster.*", {variable, std::string(kStoreOnly) + "=1"}), 0);
  EXPECT_EQ(JkitTesting::runTestsInChild("ClumpRunStalled.*", {variable}), 0);
}

// A bound of no preload at all: the seeds the first preload leaves live are taken as stalled.
TEST(ClumpRunStalled, LogsTheLiveSeedsFreesTheCollectorAndStoresNoTree) {
  if (volumePath().empty()) GTEST_SKIP() << "run by the parent test only";
  LogCapture log;
  JtVolume* volume = attach(volumePath(), 4, 0);
  ASSERT_NE(volume, nullptr);
  WorldHarness harness;
  ::testing::internal::CaptureStdout();
  // The master test shows that the same chain is analysed to the end with the default bound, so
  // the argument of 0 alone makes the difference. The volume is attached as in that test, which
  // keeps a failure to store from being the cause.
  EXPECT_EQ(JtClump::performClumpAnalysis(0), JtClump::kPreloadStalled);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "no clump was built";
  // The message is checked in two pieces around the number of seeds, which the test leaves open.
  EXPECT_TRUE(log.errorMentions("The clump analysis stopped: ")) << ::testing::PrintToString(log.errors->lines);
  EXPECT_TRUE(log.errorMentions(" path seeds stay live"));
  EXPECT_EQ(harness.world->assetCollector(), nullptr);
  harness.world->addVolumeClumpTree(volume);
  EXPECT_EQ(harness.world->clumpTrees().count(), 0u);
}

// The chain's volume opened again, its clump tree in use, and the objects the side file names.
struct OpenedChain {
  // The harness is a member, so its world exists before this body attaches the volume. Being
  // declared last it is also destroyed first, while the refs to the camera and the cells are still
  // there.
  OpenedChain() {
    volume = attach(volumePath(), 0, 0);
    const std::vector<std::string> oids = words(volumePath() + ".oids");
    // A constructor cannot use the fatal assertions, so a failure is shown by leaving cells empty
    // and the tree not added. Each test has to assert valid() before it indexes cells.
    if (!volume || oids.size() != 1 + kCells) return;
    camera = found(oids[0]);
    for (unsigned int i = 0; i < kCells; ++i) cells.push_back(found(oids[1 + i]));
    harness.world->addVolumeClumpTree(volume);
  }
  bool valid() const { return volume && cells.size() == kCells; }

  JtVolume* volume = nullptr;
  JtOIDRef<JtMover> camera;
  std::vector<JtOIDRef<JtCell>> cells;
  WorldHarness harness;
};

TEST(ClumpRunInactive, EndsTheReadingAndLoadsTheCellThroughTheIndex) {
  if (volumePath().empty()) GTEST_SKIP() << "run by the parent test only";
  LogCapture log;
  OpenedChain chain;
  ASSERT_TRUE(chain.valid());
  const JtClumpInfo* initial = chain.harness.world->findClump(JtOIDRef<JtCell>(), chain.cells[0]);
  ASSERT_NE(initial, nullptr);
  EXPECT_FALSE(JtProtector<JtClump>(initial->clump.demand())->active()) << "never mastered";
  // The reading request has to finish even though there is no span to read; if it stayed open, the
  // scope's message would not come and the returned ref would be invalid.
  const JtOIDRef<JtScope> scope = chain.harness.loadScope(chain.camera, 0);
  ASSERT_TRUE(scope.valid()) << "the reading of the clump came to an end";
  const std::vector<WorldTest::ApiListener::Heard> preloaded =
      chain.harness.listener.of(JtAPIMessage::kClumpPreloaded);
  ASSERT_FALSE(preloaded.empty());
  // The message is sent for an inactive clump as well, so a listener need not know whether
  // anything was read ahead.
  EXPECT_TRUE(preloaded[0].subject == initial->clump);
  EXPECT_EQ(initial->bytesLoaded, 0u) << "nothing was read ahead";
  JtProtector<JtCell> cell(chain.cells[0].demand());
  EXPECT_TRUE(cell->root().resident()) << "the clump's assets came in through the index";
  EXPECT_TRUE(chain.harness.world->assetManager().known(chain.cells[0]));
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
}

TEST(ClumpRunFlush, AFlushAtAnyStepOfAClumpLoadLeavesTheNextLoadWorking) {
  if (volumePath().empty()) GTEST_SKIP() << "run by the parent test only";
  LogCapture log;
  OpenedChain chain;
  ASSERT_TRUE(chain.valid());
  JtWorld* world = chain.harness.world;
  const JtClumpInfo* initial = world->findClump(JtOIDRef<JtCell>(), chain.cells[0]);
  ASSERT_NE(initial, nullptr);
  // The number of pumps between the start of the load and the flush grows from 0 to 3, so each
  // round breaks the load off at a later step.
  for (unsigned int steps = 0; steps < 4; ++steps) {
    const JtOIDRef<JtScope> scope = (new JtScope(chain.camera, 0))->self();
    scope->startLoad();
    // Pumping stops at the moment the entry is marked active, which fixes the point from which the
    // steps below are counted.
    for (unsigned int round = 0; round < WorldHarness::kPumpRounds && !initial->active; ++round)
      chain.harness.pump();
    ASSERT_TRUE(initial->active) << "the clump's load started";
    for (unsigned int i = 0; i < steps; ++i) chain.harness.pump();
    // Once the message is out the clump's reading is over, and a flush would no longer interrupt
    // it, so later rounds are left out.
    if (!chain.harness.listener.of(JtAPIMessage::kClumpPreloaded).empty()) break;
    world->flushLoadQueue();
    // The flag is shared by all clumps. If a flush in the middle of a pre-read left it up, the
    // clumps after it would go on waiting for a read that no longer exists.
    EXPECT_FALSE(JtCallbackLoadObject::someoneWaits()) << steps;
    // Were active still set, the wait in the next round would end at once without a load having
    // started.
    EXPECT_FALSE(initial->active) << "the clump may be loaded again, after " << steps << " steps";
  }
  // The last load runs to its end without a flush, and shows that the broken-off ones left nothing
  // behind that blocks it.
  const JtOIDRef<JtScope> scope = chain.harness.loadScope(chain.camera, 0);
  ASSERT_TRUE(scope.valid());
  EXPECT_FALSE(chain.harness.listener.of(JtAPIMessage::kClumpPreloaded).empty()) << "the clump was loaded";
  EXPECT_TRUE(initial->kbScope.valid());
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
}

// The clump's assets with data, each loaded from its known place; the reads the loads made.
ReadCounter loadAssets(JtClump& clump, unsigned int from, unsigned int to) {
  JtStoreState& store = JtStoreState::theStoreState();
  // The objects for the assets' classes are brought in before the hooks are set, so that their
  // reads are not counted as reads of the assets.
  for (unsigned int i = 0; i < clump.metas().count(); ++i) {
    JtOIDRefBase meta;
    store.queryObject(clump.metas()[i], meta, nullptr);
    meta.demand();
  }
  ReadCounter counter(clump.start(), clump.end());
  JIF_SetReadHook(&ReadCounter::hook, &counter);
  // Both hooks feed one counter: a load without a pre-read goes to the file by the call and not
  // through the worker, and would be missed by the first hook alone.
  JIF_SetReadCallHook(&ReadCounter::callHook, &counter);
  for (unsigned int i = from; i < to; ++i) {
    const JtClumpAsset& asset = clump.assets()[i];
    if (asset.flags & JtClumpAsset::kNoData) continue;
    JtOIDRefBase object;
    store.queryObject(asset.oid, object, nullptr);
    // The pin ends with each pass, so an asset is held no longer than its own check.
    JtProtectorBase pin;
    clump.loadObject(i, object.info(), pin);
    EXPECT_TRUE(pin.valid()) << i;
  }
  // The hooks point at the local counter, so both are cleared before it is returned.
  JIF_SetReadCallHook(nullptr, nullptr);
  JIF_SetReadHook(nullptr, nullptr);
  return counter;
}

TEST(ClumpRun, ReadsInsideAFinishedPreReadAndOneClumpReadingAtATime) {
  StoreTest::TempFolder folder;
  const std::string variable = std::string(kClumpVolume) + "=" + folder.file("chain.j");
  ASSERT_EQ(JkitTesting::runTestsInChild("ClumpRunMaster.*", {variable}), 0);
  EXPECT_EQ(JkitTesting::runTestsInChild("ClumpRunPreRead.*", {variable}), 0);
  EXPECT_EQ(JkitTesting::runTestsInChild("ClumpRunOneReader.*", {variable}), 0);
}

TEST(ClumpRunPreRead, LoadsInsideAFinishedPreReadMakeNoSystemRead) {
  if (volumePath().empty()) GTEST_SKIP() << "run by the parent test only";
  OpenedChain chain;
  ASSERT_TRUE(chain.valid());
  const JtClumpInfo* first = chain.harness.world->findClump(JtOIDRef<JtCell>(), chain.cells[0]);
  const JtClumpInfo* last = chain.harness.world->findClump(JtOIDRef<JtCell>(), chain.cells[2]);
  ASSERT_TRUE(first && last);
  JtProtector<JtClump> clump(first->clump.demand());
  ASSERT_TRUE(clump->active());
  // Given the clump's span, so that inSpan counts the worker's reads of this clump and leaves out
  // others.
  ReadCounter preRead(clump->start(), clump->end());
  JIF_SetReadHook(&ReadCounter::hook, &preRead);
  JtClumpPreloadState state;
  // The worker may have read the span before the preload looks: then no read is left pending.
  if (!clump->preload(&state)) {
    // Passing true waits until the pending read is done, so the loads below start from a finished
    // pre-read.
    EXPECT_TRUE(clump->preloadStatus(&state, true));
  }
  JIF_SetReadHook(nullptr, nullptr);
  EXPECT_GT(preRead.inSpan, 0u) << "the span is read ahead";
  // readAt is the index of the first asset not yet covered. As it equals the asset count, one call
  // covered the whole clump, and the loads below stay inside what was read.
  ASSERT_EQ(state.readAt(), clump->assets().count()) << "the small clump is one span";
  EXPECT_EQ(loadAssets(*clump, 0, state.readAt()).inSpan, 0u);

  // The counterpart to the check above: cell 2's clump has a sphere of its own and was not read
  // ahead. That its loads do count reads shows that the 0 before is not due to hooks that see
  // nothing.
  JtProtector<JtClump> unread(last->clump.demand());
  EXPECT_GT(loadAssets(*unread, 0, unread->assets().count()).inSpan, 0u) << "without a pre-read, loads read";
}

// Holds the worker's first system read that reaches into the clump's span until the test lets it go.
class HeldRead {
 public:
  // The bounds are copied so that the hook, which runs on the worker's thread, need not touch the
  // clump. The hook is set in the body, when mutex, condition and flags have been built, because a
  // read may call it at once.
  explicit HeldRead(const JtClump& held) : heldStart_(held.start()), heldEnd_(held.end()) {
    JIF_SetReadHook(&HeldRead::hook, this);
  }
  // Letting go comes first: a worker still blocked in the hook would otherwise wait on members
  // that are about to be destroyed. It also covers a test that leaves early by a failed assertion.
  ~HeldRead() {
    letGo();
    JIF_SetReadHook(nullptr, nullptr);
  }
  // The flag changes under the mutex, so the hook cannot miss it between its check and its wait.
  // It is not set back, so later reads of the span pass without a stop.
  void letGo() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  // Returns at once if the worker is already in the hook, since the flag is tested before waiting.
  void waitUntilHeld() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return holding_; });
  }

 private:
  static void hook(void* data, uint32_t offset, uint32_t size) {
    HeldRead* self = static_cast<HeldRead*>(data);
    // The overlap test of ReadCounter turned round: a read that ends at the span's start or begins
    // at its end goes on without taking the lock.
    if (offset >= self->heldEnd_ || offset + size <= self->heldStart_) return;
    std::unique_lock<std::mutex> lock(self->mutex_);
    self->holding_ = true;
    self->changed_.notify_all();
    // Waiting gives the mutex up, which is what lets waitUntilHeld and letGo take it while the
    // read is stopped.
    self->changed_.wait(lock, [self] { return self->released_; });
  }

  const uint32_t heldStart_, heldEnd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
  bool released_ = false;
};

// A reading request of the clump with a state of its own, run by the test rather than by the loader.
Utils::Ref<JtCallbackLoadObject> readerOf(JtClump& clump, JtClumpPreloadState* state) {
  Utils::Ref<JtCallbackLoadObject> reader(new JtCallbackLoadObject(
      0, JtLoadObject::kClumpReading, nullptr, &JtClumpLoad::readingCallback, nullptr, JtProtectorBase(&clump)));
  reader->context(state);
  // The reader gets the state as a bare pointer, so a hold is taken on its behalf. The state must
  // therefore be made with new, and each reader must be passed to JtClumpLoad::cleanup at the end.
  state->hold();
  return reader;
}

TEST(ClumpRunOneReader, AClumpDoesNotStartReadingWhileAnotherReads) {
  if (volumePath().empty()) GTEST_SKIP() << "run by the parent test only";
  LogCapture log;
  OpenedChain chain;
  ASSERT_TRUE(chain.valid());
  JtWorld* world = chain.harness.world;
  JtProtector<JtClump> first(world->findClump(JtOIDRef<JtCell>(), chain.cells[0])->clump.demand());
  // Cells 0 and 2 are chosen so that the two clumps have different spans, each with its own
  // sphere; holding a read of the first then says nothing about the second's data.
  JtProtector<JtClump> second(world->findClump(JtOIDRef<JtCell>(), chain.cells[2])->clump.demand());
  ASSERT_TRUE(first->active() && second->active());
  JtClumpPreloadState* firstState = new JtClumpPreloadState;
  JtClumpPreloadState* secondState = new JtClumpPreloadState;
  Utils::Ref<JtCallbackLoadObject> firstReader = readerOf(*first, firstState);
  Utils::Ref<JtCallbackLoadObject> secondReader = readerOf(*second, secondState);
  {
    // Set up before the first callback, since the worker may begin to read as soon as that has
    // asked for the span.
    HeldRead held(*first);
    JtClumpLoad::readingCallback(firstReader.get());
    // Makes sure that the first read has begun and cannot end while the second clump is tried.
    // Without this wait it might be over already, and the second would rightly start.
    held.waitUntilHeld();
    EXPECT_TRUE(firstState->reading());
    EXPECT_TRUE(JtCallbackLoadObject::someoneWaits()) << "a pre-read is in flight";
    // The callback comes back without having asked for anything, so the same request can simply be
    // run again later.
    JtClumpLoad::readingCallback(secondReader.get());
    EXPECT_FALSE(secondState->reading()) << "the second clump waits its turn";
    EXPECT_EQ(secondState->readAt(), 0u);
    EXPECT_EQ(secondState->bytesLoaded(), 0u) << "nothing asked of the file";

    held.letGo();
    EXPECT_TRUE(first->preloadStatus(firstState, true));
    // The status call waits for the read, but the reader acts on it when its callback runs again;
    // the flag is checked after that run and not before.
    JtClumpLoad::readingCallback(firstReader.get());
    EXPECT_FALSE(firstState->reading());
    EXPECT_FALSE(JtCallbackLoadObject::someoneWaits()) << "the flag is down once the read is over";
    JtClumpLoad::readingCallback(secondReader.get());
    EXPECT_GT(secondState->bytesLoaded(), 0u) << "now the second clump reads";
    // The read may already be done when the callback looks. If it is not, it is waited for, so
    // that no read is under way when the states are given up.
    if (secondState->reading()) {
      EXPECT_TRUE(second->preloadStatus(secondState, true));
    }
  }
  // Run after the block, when the hook is off and both reads have ended.
  JtClumpLoad::cleanup(*firstReader);
  JtClumpLoad::cleanup(*secondReader);
  world->flushLoadQueue();
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
}

}  // namespace
