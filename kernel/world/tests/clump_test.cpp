// Clumps and their analysis: the collector's records and their pure-render rule, the merging of assets, the
// clumps built from the records with their report lines, keys, signatures and slices, the spans the preload
// reads, and the analysis of a generated volume with its failures.
#include "jkworld/clump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "jkkb/kb.h"
#include "jkkb/kb_slice.h"
#include "jkstore/oid_info.h"
#include "jkstore/store_iter.h"
#include "jkstore/store_state.h"
#include "jkworld/animation.h"
#include "jkworld/asset_collector.h"
#include "jkworld/cell.h"
#include "jkworld/clump_preload.h"
#include "jkworld/light.h"
#include "jkworld/mesh.h"
#include "jkworld/mover.h"
#include "jkworld/portal.h"
#include "jkworld/sound_object.h"
#include "jsys/file.h"
#include "store_files_support.h"
#include "store_test_support.h"
#include "stored_world_support.h"
#include "world_harness.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using StoreTest::LogCapture;

// Order is lost in the set, so the test that builds clumps checks the order of the first two lines
// on the printed text itself.
std::set<std::string> linesOf(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

// A creatable volume in a folder of its own, detached at the end.
class ClumpVolumeTest : public ::testing::Test {
 protected:
  // When the assertion in here fails, the test body is skipped but TearDown still runs, which is
  // why that one starts with a null check.
  void SetUp() override {
    path = folder.file("clumps.j");
    volume = attach(path, 4, JtVolume::kCreatable);
    ASSERT_NE(volume, nullptr);
  }
  void TearDown() override {
    if (!volume) return;
    // The knowledge base lets go of the volume before the store detaches it, so it does not keep a
    // scope that is gone. The detaching also matters to tests outside the fixture: the analysis
    // test further down asserts that the process has no volume open.
    JtKB::theKB().removeScope(volume);
    JtStoreState::theStoreState().detatchVol(volume);
  }

  template <class T>
  JtProtector<T> stored(T* object) {
    // The new object is put in a protector at once, so that it is pinned before the store sees it.
    return stored(JtProtector<T>(object));
  }
  template <class T>
  JtProtector<T> stored(const JtProtector<T>& pinned) {
    // Interns into the fixture's volume and gives the same pin back, so that a call can go
    // straight on with ->self().
    EXPECT_TRUE(JtStoreState::theStoreState().intern(pinned->self(), volume));
    return pinned;
  }

  // The root is interned before the cell that refers to it, and the name is given when both are in
  // the volume. The names show up again in the signatures and report lines of the clumps.
  JtProtector<JtCell> namedCell(const char* name) {
    JtProtector<JtCell> cell(new JtCell(0u));
    EXPECT_TRUE(JtStoreState::theStoreState().intern(cell->root(), volume));
    EXPECT_TRUE(JtStoreState::theStoreState().intern(cell->self(), volume));
    EXPECT_TRUE(JtKB::theKB().addObject(cell->self(), name, "JtCell"));
    return cell;
  }

  // The folder is a member, so it outlasts TearDown and the volume is detached before the file's
  // folder goes.
  StoreTest::TempFolder folder;
  std::string path;
  JtVolume* volume = nullptr;
};

using ClumpCollector = ClumpVolumeTest;

TEST_F(ClumpCollector, ThePureRenderBitStaysOnlyForAssetsThatDoNoMoreThanDraw) {
  JtProtector<JtCell> cell = namedCell("collectorCell");
  JtProtector<JtMesh> drawn(new JtMesh);
  drawn->setCaps(JtGeomCaps::kVisible);
  JtProtector<JtMesh> hit(new JtMesh);
  hit->setCaps(JtGeomCaps::kVisible | JtGeomCaps::kIntersectable);
  // Each case pairs an asset with whether it keeps the bit. A mover and a mesh that is just
  // visible keep it; being intersectable is enough for a mesh to lose it, and light, animation and
  // sound lose it by their class.
  const std::vector<std::pair<JtOIDRefBase, bool>> cases = {
      {stored(new JtMover)->self(), true},     {stored(drawn)->self(), true},
      {stored(hit)->self(), false},      {stored(new JtLight)->self(), false},
      {stored(new JtAnimation)->self(), false}, {stored(new JtSound)->self(), false},
  };
  JtAssetCollector collector;
  for (const auto& [asset, kept] : cases) {
    // The bit is asked for in each case, so the test shows the collector taking it away. The extra
    // 0x1 is there to show that the rest of the word is left as it was.
    ASSERT_TRUE(collector.add(cell->self(), asset, JtAssetCollectorRec::kPureRender | 0x1)) << asset.nameString();
  }
  const Utils::Vector<JtAssetCollectorRec>& records = collector.cells().at(cell->self());
  ASSERT_EQ(records.count(), cases.size());
  for (unsigned int i = 0; i < records.count(); ++i) {
    // Cases and records are compared by index, which works because the collector appends in the
    // order of the calls.
    EXPECT_TRUE(records[i].asset == cases[i].first) << "records keep their order";
    EXPECT_EQ((records[i].bits & JtAssetCollectorRec::kPureRender) != 0, cases[i].second) << i;
    EXPECT_EQ(records[i].bits & 0x1, 0x1u) << "other bits stay";
  }
  // Unlike the cases above, this mover was never interned; the collector answers false and takes
  // no record, just as for the null ref after it.
  JtProtector<JtMover> inMemory(new JtMover);
  EXPECT_FALSE(collector.add(cell->self(), inMemory->self(), 0)) << "an asset in no volume";
  EXPECT_FALSE(collector.add(cell->self(), JtOIDRefBase(), 0));
  // The same crossing given twice is kept once, and a cell may be both its source and its
  // destination.
  collector.addPortal(cell->self(), cell->self());
  collector.addPortal(cell->self(), cell->self());
  EXPECT_EQ(collector.crossings().count(), 1u);
}

TEST_F(ClumpCollector, AnAssetAddedTwiceIsMergedAndKeepsPureRenderOnlyWhenEveryRecordHasIt) {
  JtProtector<JtMover> first = stored(new JtMover);
  JtProtector<JtMover> second = stored(new JtMover);
  JtProtector<JtLight> lamp = stored(new JtLight);
  JtProtector<JtClump> clump(new JtClump);
  // addAsset answers the asset's index in the clump, so 0 here and again in the next call means
  // that the second record went into the first entry.
  EXPECT_EQ(clump->addAsset(JtAssetCollectorRec(first->self(), JtAssetCollectorRec::kPureRender), false), 0u);
  EXPECT_EQ(clump->assets()[0].flags, JtClumpAsset::kPureRender);
  // The bits of the two records are combined by and: set in the first, clear in the second, so
  // clear in the result. The no-data argument of the second call is true, yet the entry goes on
  // having data.
  EXPECT_EQ(clump->addAsset(JtAssetCollectorRec(first->self(), 0), true), 0u) << "merged into the first";
  EXPECT_EQ(clump->assets()[0].flags, 0u) << "a record without the bit takes it away; no-data is not merged";
  // Dependent and pure render are asked for together, and the entry keeps just the first. As this
  // asset is new, its no-data argument does take effect, unlike in the merge above.
  const unsigned int dependent = JtAssetCollectorRec::kDependent | JtAssetCollectorRec::kPureRender;
  EXPECT_EQ(clump->addAsset(JtAssetCollectorRec(second->self(), dependent), true), 1u);
  EXPECT_EQ(clump->assets()[1].flags, JtClumpAsset::kDependent | JtClumpAsset::kNoData)
      << "a dependent asset is never pure render";
  EXPECT_EQ(clump->addAsset(JtAssetCollectorRec(lamp->self(), 0), false), 2u);
  // Three assets but two classes: the movers share one entry and the light adds the second, which
  // the comparison of the indices below confirms.
  EXPECT_EQ(clump->metas().count(), 2u) << "one meta entry per class";
  EXPECT_EQ(clump->assets()[0].metaIndex, clump->assets()[1].metaIndex);
  EXPECT_NE(clump->assets()[0].metaIndex, clump->assets()[2].metaIndex);
  EXPECT_EQ(clump->internMetaAsset(JtOIDRefBase()), 0u);
}

TEST_F(ClumpCollector, ClumpsAreBuiltForEachCellAndEachCrossingWithAssetsOnBothSides) {
  JtProtector<JtCell> a = namedCell("cellA");
  JtProtector<JtCell> b = namedCell("cellB");
  JtProtector<JtCell> c = namedCell("cellC");
  JtProtector<JtCell> d = namedCell("cellD");
  JtProtector<JtCell> e = namedCell("cellE");
  JtProtector<JtMover> m1 = stored(new JtMover);
  JtProtector<JtMover> shared = stored(new JtMover);
  JtProtector<JtMover> m3 = stored(new JtMover);
  ASSERT_TRUE(JtKB::theKB().addObject(shared->self(), "sharedLamp", "JtMover"));
  JtAssetCollector collector;
  // The records by cell are a: m1, shared; b: shared, m3; c: m3. Cells d and e get none, which is
  // what the crossings with missing assets below are made from.
  for (const auto& [cell, asset] : std::vector<std::pair<JtProtector<JtCell>, JtOIDRefBase>>{
           {a, m1->self()}, {a, shared->self()}, {b, shared->self()}, {b, m3->self()}, {c, m3->self()}}) {
    ASSERT_TRUE(collector.add(cell->self(), asset, 0));
  }
  // One crossing for each outcome: (a, b) and (b, c) have assets on both sides and give clumps,
  // (c, d) lacks a destination, (d, a) a source, (d, e) both, and (null, a) is already served by
  // the initial clump of a. All six count in the printed number, but 3 + 2 = 5 clumps are made.
  const std::vector<std::pair<JtOIDRef<JtCell>, JtOIDRef<JtCell>>> crossings = {
      {a->self(), b->self()}, {b->self(), c->self()}, {c->self(), d->self()},
      {d->self(), a->self()}, {d->self(), e->self()}, {JtOIDRef<JtCell>(), a->self()}};
  for (const auto& [from, to] : crossings) collector.addPortal(from, to);

  JtProtector<JtClumpTree> tree(new JtClumpTree);
  JtOIDRef<JtClumpTree> treeRef = tree->self();
  Utils::Vector<JtOIDRef<JtClump>> made;
  ::testing::internal::CaptureStdout();
  // The clumps are registered in the tree and also listed in made, so the tree can be searched
  // while the list gives their number.
  collector.buildClumps(made, treeRef);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(linesOf(printed), (std::set<std::string>{"built 3 initial clumps",
                                                     "building clumps for 6 cell transitions",
                                                     "cellC -> cellD, no destination assets?",
                                                     "cellD -> cellA, no source assets?",
                                                     "cellD -> cellE, no source or destination assets!"}));
  // rfind with position 0 can match at the very start only, so this asks whether the text begins
  // with these two lines. The order of the remaining lines is left open.
  EXPECT_EQ(printed.rfind("built 3 initial clumps\nbuilding clumps for 6 cell transitions\n", 0), 0u);
  EXPECT_EQ(made.count(), 5u) << "three initial clumps, (a, b) and (b, c); (null, a) is not built twice";
  EXPECT_TRUE(collector.clumps().empty()) << "the tree took the map over";

  const JtClumpInfo* initial = tree->lookup(JtOIDRef<JtCell>(), a->self());
  ASSERT_NE(initial, nullptr);
  // A null source cell is written as 0 in the signature.
  EXPECT_EQ(initial->clump->signature(), String("0->cellA"));
  EXPECT_FALSE(initial->clump->fromCell().valid());
  const JtClumpInfo* crossing = tree->lookup(a->self(), b->self());
  ASSERT_NE(crossing, nullptr);
  EXPECT_EQ(crossing->clump->signature(), String("cellA->cellB"));
  // The records of b are shared and m3, walked from the back, which puts m3 first. The mover
  // shared is also recorded for a, so on the way from a it is listed without data; m3 is new and
  // has data.
  const Utils::Vector<JtClumpAsset>& assets = crossing->clump->assets();
  ASSERT_EQ(assets.count(), 2u);
  EXPECT_TRUE(assets[0].oid == m3->self().oid()) << "the destination's records, last first";
  EXPECT_EQ(assets[0].flags & JtClumpAsset::kNoData, 0u);
  EXPECT_TRUE(assets[1].oid == shared->self().oid());
  EXPECT_EQ(assets[1].flags & JtClumpAsset::kNoData, JtClumpAsset::kNoData) << "it comes with the source cell";
  EXPECT_EQ(tree->lookup(c->self(), d->self()), nullptr);

  JtProtector<JtKBSlice> slice(crossing->clump->kbSlice().demand());
  ASSERT_TRUE(slice.valid());
  std::vector<std::string> names;
  for (unsigned int i = 0; i < slice->nameCount(); ++i) names.push_back(static_cast<const char*>(slice->name(i)));
  // The name is searched for as a part of the slice's names, so the test does not depend on how
  // the slice writes them. The asset found is the one without data: its facts are still in the
  // slice.
  EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                          [](const std::string& name) { return name.find("sharedLamp") != std::string::npos; }))
      << "the slice holds the asset's facts: " << ::testing::PrintToString(names);
  // The slice exists but is empty, so a user of a clump does not have to deal with a missing one
  // here. The name of cell c itself does not appear, as the cell is not among its recorded assets.
  JtProtector<JtKBSlice> emptySlice(tree->lookup(JtOIDRef<JtCell>(), c->self())->clump->kbSlice().demand());
  ASSERT_TRUE(emptySlice.valid());
  EXPECT_EQ(emptySlice->nameCount(), 0u) << "no asset of cell c has a concept";
}

TEST_F(ClumpVolumeTest, AnAssetWhosePositionIsNotTheIndexsLoadsThroughTheIndex) {
  JtOIDRefBase moverRef;
  JtOIDRefBase lampRef;
  {
    // The pins end with this block and refs alone remain. The objects can then be displaced below,
    // which the test needs in order to load them from the file.
    JtProtector<JtMover> mover = stored(new JtMover);
    mover->position(JtOIDRef<JtMover>(), Maths::Vec3<float>(5.0f, 6.0f, 7.0f));
    moverRef = mover->self();
    lampRef = stored(new JtLight)->self();
  }
  JtProtector<JtClump> clump(new JtClump);
  clump->addAsset(JtAssetCollectorRec(moverRef, 0), false);
  clump->addAsset(JtAssetCollectorRec(lampRef, 0), false);
  // The flush writes both objects, so that their index records name real elements. It has to come
  // before the displacing and before the lamp's place is read.
  JtStoreState::theStoreState().flush();
  // With the copy in memory gone, loadObject has to build the object from stored bytes, and cannot
  // pass by answering with what was there.
  ASSERT_TRUE(moverRef.displace());
  ASSERT_TRUE(lampRef.displace());
  const OIDInfo* lampRecord = lampRef.info();
  // The mover's recorded place is the lamp's element, as after an edit that moved the elements.
  clump->setPPos(0, lampRecord->pPos(), lampRecord->pSize());
  // The lamp gets its true place, the same one the mover was given wrongly, so the two loads below
  // differ only in whether the place matches the asset.
  clump->setPPos(1, lampRecord->pPos(), lampRecord->pSize());
  JtProtectorBase pin;
  clump->loadObject(0, moverRef.info(), pin);
  ASSERT_TRUE(pin.valid());
  // The exact class is checked first, because the cast further down relies on it.
  ASSERT_TRUE(jtIsExactly<JtMover>(**pin)) << "the index's element, not the other object's bytes";
  EXPECT_TRUE(pin->self() == moverRef);
  // The 5.0 was set before the flush, so finding it again shows that the mover's own element was
  // read, and not just an empty object of the right class.
  EXPECT_EQ(static_cast<JtMover*>(*pin)->position().x, 5.0f);
  JtProtectorBase lampPin;
  clump->loadObject(1, lampRef.info(), lampPin);
  ASSERT_TRUE(lampPin.valid());
  EXPECT_TRUE(jtIsExactly<JtLight>(**lampPin)) << "a true position loads from it";
  EXPECT_TRUE(lampPin->self() == lampRef);
}

TEST(ClumpTree, ACopyKeepsEveryCrossingAndAStreamItCannotHoldIsRefused) {
  JtProtector<JtCell> a(new JtCell(0u));
  JtProtector<JtCell> b(new JtCell(0u));
  JtProtector<JtClump> initial(new JtClump(JtOIDRef<JtCell>(), a->self()));
  JtProtector<JtClump> crossing(new JtClump(a->self(), b->self()));
  JtProtector<JtClumpTree> tree(new JtClumpTree);
  // The keys are ordered pairs of source and destination; the null source marks the crossing from
  // nowhere.
  JtCellPair nowhere{JtOIDRef<JtCell>(), a->self()};
  JtCellPair across{a->self(), b->self()};
  JtClumpInfo info;
  info.clump = initial->self();
  tree->tree().insert(nowhere, info);
  info.clump = crossing->self();
  tree->tree().insert(across, info);
  // A positive answer means that the left pair sorts earlier.
  EXPECT_GT(nowhere.compare(across), 0) << "a crossing from nowhere comes first";

  JtProtector<JtClumpTree> copy(new JtClumpTree(*tree));
  ASSERT_NE(copy->lookup(a->self(), b->self()), nullptr);
  EXPECT_TRUE(copy->lookup(a->self(), b->self())->clump == crossing->self());
  ASSERT_NE(copy->lookup(JtOIDRef<JtCell>(), a->self()), nullptr);
  // The reversed pair was not inserted and must not be found, since direction belongs to the key.
  EXPECT_EQ(copy->lookup(b->self(), a->self()), nullptr);

  DStream truncated;
  // A count of a million with no entries behind it. After the rewind, unpack reads the count first
  // and has to hold it against what the stream contains before it touches the entries it has.
  truncated.put(1000000u);
  truncated.restart();
  EXPECT_NE(copy->unpack(truncated), 0u) << "a count the stream cannot hold";
  EXPECT_NE(copy->lookup(a->self(), b->self()), nullptr) << "a refused stream leaves the tree as it was";
}

TEST(ClumpAnalysis, WithoutAStoredCellClassItAnswersAtOnceAndLeavesNoCollector) {
  // The answer below depends on this: with no volume open there is no stored cell class to find,
  // so a volume left attached by an earlier test would change the case.
  ASSERT_EQ(JtStoreState::theStoreState().nVols(), 0u);
  EXPECT_EQ(JtClump::performClumpAnalysis(), JtClump::kNoCellClass);
  EXPECT_EQ(JtWorld::theWorld()->assetCollector(), nullptr);
}

// Assets at the given places, their span set around them, in no volume (so nothing is pre-read).
JtProtector<JtClump> clumpWithAssets(const std::vector<std::pair<unsigned int, unsigned int>>& places,
                                     const std::vector<JtProtector<JtMover>>& movers) {
  JtProtector<JtClump> clump(new JtClump);
  for (unsigned int i = 0; i < places.size(); ++i) {
    // A length of 0 marks an asset without data. The movers must be different objects, because a
    // repeated one would be merged and its place would overwrite that of the earlier entry.
    const unsigned int index = clump->addAsset(JtAssetCollectorRec(movers[i]->self(), 0), places[i].second == 0);
    clump->setPPos(index, places[i].first, places[i].second);
  }
  // The span runs from the first place to one past the last, so the first and last entries must be
  // assets with data, listed in the order of their positions.
  clump->start(places.front().first);
  clump->end(places.back().first + places.back().second);
  return clump;
}

TEST(ClumpSpans, SpansStayBelowTheLimitAndAnAssetAsLongAsTheLimitIsReadOnItsOwn) {
  const unsigned int limit = JtClumpLoad::spanLimit(JIF_FileCacheSize());
  // Fixes the limit for the cache size in use. The places below are built from the variable and
  // not the literal, so a different size would fail here first.
  EXPECT_EQ(limit, 943718u);
  std::vector<JtProtector<JtMover>> movers;
  for (int i = 0; i < 6; ++i) movers.push_back(JtProtector<JtMover>(new JtMover));
  // Two small assets, one without data, one as long as the limit, then two that fit together.
  const std::vector<std::pair<unsigned int, unsigned int>> places = {
      {100, 1000}, {1100, 2000}, {0, 0}, {3100, limit}, {3100 + limit, 500}, {3600 + limit, 700}};
  JtProtector<JtClump> clump = clumpWithAssets(places, movers);
  ASSERT_TRUE(clump->active());
  JtClumpPreloadState state;
  // The first span takes 1000 + 2000 = 3000 bytes. The entry without data adds nothing and does
  // not end it, so the index moves past it to 3; the long asset no longer fits. The call answers
  // true because without a volume no read is left pending.
  ASSERT_TRUE(clump->preload(&state));
  EXPECT_EQ(state.readAt(), 3u) << "the asset without data ends where the span ended";
  EXPECT_EQ(state.bytesLoaded(), 3000u);
  // The index moves on by one while the byte count stays at 3000, as an asset this long is left to
  // its own load.
  ASSERT_TRUE(clump->preload(&state));
  EXPECT_EQ(state.readAt(), 4u) << "the long asset alone, not read ahead";
  EXPECT_EQ(state.bytesLoaded(), 3000u);
  // 500 + 700 = 1200 more bytes bring the total to 4200, and the index reaches the number of
  // assets, which marks the end of the reading.
  ASSERT_TRUE(clump->preload(&state));
  EXPECT_EQ(state.readAt(), 6u) << "the next span starts after it";
  EXPECT_EQ(state.bytesLoaded(), 4200u);
  EXPECT_TRUE(clump->preloadStatus(&state, false)) << "no read pending";
}

// Neither start nor end is set, which is what makes the clump inactive. The index must still reach
// the asset count, here 1: left at 0, the reading request would look unfinished however often it
// is run.
TEST(ClumpSpans, AClumpWithoutASpanIsReadAsOneWithoutData) {
  JtProtector<JtClump> clump(new JtClump);
  JtProtector<JtMover> mover(new JtMover);
  clump->addAsset(JtAssetCollectorRec(mover->self(), 0), false);
  ASSERT_FALSE(clump->active());
  JtClumpPreloadState state;
  EXPECT_TRUE(clump->preload(&state));
  EXPECT_EQ(state.readAt(), 1u) << "the reading moves to the end, so the request ends";
  EXPECT_EQ(state.bytesLoaded(), 0u);
}

}  // namespace
