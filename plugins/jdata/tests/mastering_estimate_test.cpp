// The mastering tool's estimate over small scopes built in a test database: levels and groups by the scope
// radius, the claims of shared assets, the entry disk, luxury levels of textures and level-of-detail holders,
// texture chains, and a start zone whose scope has no clumps.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/za_progress_dlg.h"
#include "jdata_test_support.h"
#include "jejwidgets/j_file_item.h"
#include "jserver/clip.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/lodholder.h"
#include "jserver/mesh.h"
#include "jserver/portal.h"
#include "jserver/shader.h"
#include "mastering/clumper_estimate.h"
#include "mastering/clumper_items.h"
#include "mastering/clumper_limits.h"
#include "mastering/clumper_sizes.h"
#include "mastering/clumper_zone_display_filter.h"
#include "mastering/zone_list.h"
#include "mastering_support.h"

namespace JDataTest {
namespace {

using ClumperHelpers::ClumperItem;
using ClumperHelpers::ZoneItem;
using Vec3 = Maths::Vec3<float>;

// Runs the estimate over a chain of zones, hall to yard to cellar, joined by doors, with the attic
// reached by none. A test puts its assets into the zones first; calculate() then adds rows to
// list_ and leaves the levels and clumps of that run in estimate_, and the checks compare the two.
// A test that calculates twice clears list_ in between, which ends the pointers from row().
// limits_ and filter_ are declared before list_, which is given pointers to them, and so are
// destroyed after it.
class MasteringEstimate : public Editor {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Editor::SetUp());
    copyBuiltDatabase("base.j", "scopes.j");
    openProject(writeProject("scopes.jep", {path("scopes.j")}));
    ASSERT_EQ(handler().itemCount(), 1u);
    database_ = dynamic_cast<JEditor::JFileItem*>(handler().item(0).get())->database();
    for (const char* name : {"hall", "yard", "cellar", "attic"}) ASSERT_TRUE(J::Zone::create(name, database_).valid());
    link("hall", "yard");
    link("yard", "cellar");
    filter_ = std::make_unique<JEditor::ClumperZoneDisplayFilter>(nullptr, nullptr, Qt::WindowFlags());
    list_ = std::make_unique<ClumperHelpers::ZoneList>(nullptr, "ZoneList", &limits_, filter_.get());
    progress_ = std::make_unique<JEditor::ZAProgressDlgImpl>();
  }

  // A door between the two zones' roots, seen from both sides.
  void link(const char* from, const char* to) {
    const Vec3 square[] = {{0.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {0.0f, 2.0f, 2.0f}, {0.0f, 0.0f, 2.0f}};
    const std::string name = std::string(from) + "_" + to;
    J::Portal door = J::Portal::create(name.c_str(), database_);
    ASSERT_EQ(door.setPolygon(4, square, Vec3(1.0f, 0.0f, 0.0f)), 0u);
    // Each side hangs its own portal instance under its zone's root, but both place the same
    // J::Portal. A door is thereby an asset shared by two zones, which the claim test relies on.
    J::PortalInstance there =
        J::PortalInstance::create((name + "_there").c_str(), door, J::Zone::find(from).root(), database_);
    J::PortalInstance back =
        J::PortalInstance::create((name + "_back").c_str(), door, J::Zone::find(to).root(), database_);
    ASSERT_EQ(there.setNeighbour(back), 0u);
    ASSERT_EQ(back.setNeighbour(there), 0u);
  }

  // A square image clip of that side.
  J::Clip imageClip(const char* name, int side) { return JDataTest::imageClip(name, side, side, database_); }

  // In the hall: a crate painted with a two-level image texture (levels 1 and 2) and a specular map of one.
  void furnishHall() {
    paint_ = J::Texture::create("paintTex", 3, database_);
    // The side is 1 << level, 2 texels for level 1 and 4 for level 2. Level 0 of the three gets no
    // bitmap, so the lowest load level set below is 1.
    for (unsigned int level : {1u, 2u}) {
      const std::string name = "paint" + std::to_string(level);
      const J::Bitmap bitmap = J::Bitmap::create(name.c_str(), imageClip(name.c_str(), 1 << level), database_);
      ASSERT_EQ(paint_.setLevel(level, bitmap), 0u);
    }
    ASSERT_EQ(paint_.setLowestLoadLevel(1), 0u);
    shine_ = J::Texture::create("shineTex", 1, database_);
    ASSERT_EQ(shine_.setLevel(0, J::Bitmap::create("shine0", imageClip("shine0c", 1), database_)), 0u);
    shader_ = J::Shader::create("paint", paint_, database_);
    ASSERT_EQ(shader_.setSpecularMap(shine_), 0u);
    crate_ = J::Mesh::create("crate", database_);
    crate_.addBox(Maths::Box3f(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f), shader_);
    // Placing the crate is what brings the rest into the hall: the instance leads to the mesh, the
    // mesh to its shader, and the shader to both textures with their bitmaps and clips.
    ASSERT_TRUE(J::Instance::create("crate1", crate_, J::Zone::find("hall").root(), database_).valid());
  }

  static bool contains(const std::vector<J::Object>& objects, const J::Object& object) {
    return std::find(objects.begin(), objects.end(), object) != objects.end();
  }
  static uint64_t memoryOf(const std::vector<J::Object>& objects) {
    uint64_t sum = 0;
    for (const J::Object& object : objects) sum += JEditor::clumperMemorySize(object);
    return sum;
  }
  static uint64_t diskOf(const J::List& objects) {
    uint64_t sum = 0;
    for (unsigned int i = 0; i < objects.size(); ++i) sum += JEditor::clumperDiskSize(objects.at(i));
    return sum;
  }
  // The clump of the last run from the zone ("" for none) into the other.
  const J::Clump* clump(const char* from, const char* to) const {
    for (const J::Clump& built : estimate_.clumps()) {
      // The clump that enters the start zone comes from no zone, and the empty from name finds it.
      if (std::string(built.fromZone().name()) == from && std::string(built.toZone().name()) == to) return &built;
    }
    return nullptr;
  }

  // Whatever the estimate writes to stdout is captured and dropped. The test framework allows one
  // such capture at a time, so a test must not hold its own around this call.
  void calculate(const char* zone, unsigned int radius) {
    ::testing::internal::CaptureStdout();
    estimate_.calculateZone(*list_, J::Zone::find(zone), radius, *progress_, 0);
    ::testing::internal::GetCapturedStdout();
  }

  // The rows as "name" (top level) and "  name" (one level down) and so on, in the list's order.
  QStringList rows() const {
    QStringList texts;
    for (QTreeWidgetItemIterator at(list_.get()); *at; ++at) {
      int depth = 0;
      for (const QTreeWidgetItem* up = (*at)->parent(); up; up = up->parent()) ++depth;
      texts.append(QString(2 * depth, QLatin1Char(' ')) + (*at)->text(0));
    }
    return texts;
  }
  ZoneItem* row(const char* zone) const {
    for (QTreeWidgetItemIterator at(list_.get()); *at; ++at) {
      // The cast passes over summary and group rows, which are not ZoneItems. A null result means
      // that the zone has no row.
      auto* item = dynamic_cast<ZoneItem*>(*at);
      if (item && item->text(0) == zone) return item;
    }
    return nullptr;
  }

  J::Database database_;
  NoLimits limits_;
  std::unique_ptr<JEditor::ClumperZoneDisplayFilter> filter_;
  std::unique_ptr<ClumperHelpers::ZoneList> list_;
  std::unique_ptr<JEditor::ZAProgressDlgImpl> progress_;
  ClumperHelpers::ClumperEstimate estimate_;
  J::Texture paint_;
  J::Texture shine_;
  J::Shader shader_;
  J::Mesh crate_;
};

// Zones up to the radius in steps from the start are in scope, the ones a step further are fringe,
// and farther ones get no row: at radius 0 the cellar, two doors away, is missing, and at radius 1
// it is the fringe.
TEST_F(MasteringEstimate, TheRadiusPutsZonesInScopeAndTheNextStepUnderFringe) {
  const struct {
    unsigned int radius;
    const char* rows;
  } cases[] = {
      {0, "Zone hall|  In-Scope (load time 0s)|    hall|  Fringe (load time 0s)|    yard"},
      {1, "Zone hall|  In-Scope (load time 0s)|    hall|    yard|  Fringe (load time 0s)|    cellar"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.radius);
    list_->clear();
    calculate("hall", test.radius);
    EXPECT_EQ(rows().join("|"), test.rows);
    EXPECT_EQ(row("hall")->level(), 0u);
    EXPECT_EQ(row("yard")->level(), 1u);
    for (QTreeWidgetItemIterator at(list_.get()); *at; ++at) {
      if (!dynamic_cast<ZoneItem*>(*at)) {
        EXPECT_TRUE((*at)->isExpanded());
      }
    }
  }
  EXPECT_EQ(estimate_.levels().at(J::Zone::find("cellar")), 2u);
  EXPECT_EQ(estimate_.levels().count(J::Zone::find("attic")), 0u) << "not reached";
}

// Memory and texture sizes count an asset once in a summary, for the zone that claimed it first,
// while disk counts it for each zone that reads it. The asset lists keep it in both zones.
TEST_F(MasteringEstimate, ASharedAssetIsClaimedByTheFirstZoneAndStillReadIntoTheSecond) {
  furnishHall();
  // The second instance uses the very same mesh, so the yard needs everything the hall has already
  // claimed with the crate.
  J::Instance::create("crate2", crate_, J::Zone::find("yard").root(), database_);
  calculate("hall", 1);
  ZoneItem* hall = row("hall");
  ZoneItem* yard = row("yard");
  ASSERT_TRUE(hall && yard);
  ClumperHelpers::SummaryItem* summary = hall->summary();
  const J::Object door = J::Object::find("hall_yard", J::Portal::classType(), database_);
  EXPECT_EQ(summary->owner(door), hall->zone());
  EXPECT_EQ(summary->owner(crate_), hall->zone());
  EXPECT_TRUE(contains(yard->essentialAssets(), door) && contains(yard->essentialAssets(), crate_));

  EXPECT_EQ(hall->size(ClumperItem::kEssentialMemory), memoryOf(hall->essentialAssets()))
      << "the start zone claims all it enters with";
  uint64_t yardOwn = 0;
  for (const J::Object& asset : yard->essentialAssets()) {
    if (summary->owner(asset) == yard->zone()) yardOwn += JEditor::clumperMemorySize(asset);
  }
  EXPECT_EQ(yard->size(ClumperItem::kEssentialMemory), yardOwn);
  // Checks the same from the other side: the yard's own memory plus each asset it shares with the
  // hall makes up its whole essential list. An asset counted twice or wrongly left out would break
  // the sum. The second paint level is not among them, being luxury.
  EXPECT_EQ(yard->size(ClumperItem::kEssentialMemory) + JEditor::clumperMemorySize(door) +
                JEditor::clumperMemorySize(crate_) + JEditor::clumperMemorySize(shader_) +
                JEditor::clumperMemorySize(paint_) + JEditor::clumperMemorySize(shine_) +
                memoryOf({paint_.level(1), J::Clip::find("paint1", "image"), shine_.level(0),
                          J::Clip::find("shine0c", "image")}),
            memoryOf(yard->essentialAssets()))
      << "the hall's assets are left out of the yard's memory";

  const J::Clump* fromHall = clump("hall", "yard");
  ASSERT_TRUE(fromHall);
  // Disk is the full asset list of the clump from the hall to the yard, with no asset left out for
  // being claimed already.
  EXPECT_EQ(yard->size(ClumperItem::kEssentialDisk), diskOf(fromHall->assets()));
  EXPECT_GE(yard->size(ClumperItem::kEssentialDisk), J::Clip::find("paint1", "image").size())
      << "shared data is still read on entry";
  EXPECT_EQ(yard->size(ClumperItem::kEssentialTexture), 0u);
  EXPECT_EQ(yard->size(ClumperItem::kLuxuryMemory), 0u);
  EXPECT_EQ(yard->luxuryAssets(), (std::vector<J::Object>{paint_.level(2), J::Clip::find("paint2", "image")}))
      << "listed, though counted for the hall";
  EXPECT_EQ(hall->size(ClumperItem::kKnowledge), clump("", "hall")->knowledge().memorySize());

  // A summary adds up its fringe as well, so the cellar is in the sum although the radius is 1.
  for (int counter = 0; counter < ClumperItem::kCounterCount; ++counter) {
    const auto which = static_cast<ClumperItem::Counter>(counter);
    uint64_t zones = 0;
    for (const char* name : {"hall", "yard", "cellar"}) zones += row(name)->size(which);
    EXPECT_EQ(summary->size(which), zones) << "counter " << counter;
  }
}

TEST_F(MasteringEstimate, TextureChainsSplitIntoTheFirstLoadedLevelAndTheLevelsAbove) {
  furnishHall();
  calculate("hall", 0);
  const ZoneItem* hall = row("hall");
  ASSERT_TRUE(hall);
  // Diffuse: levels 1 and 2 at 4 bytes a texel, 5 and 21 texels; specular: its one level, one byte a texel.
  EXPECT_EQ(hall->size(ClumperItem::kEssentialTexture), 5u * 4 + 1);
  // What is left of the chain is the top level's 16 texels, 64 bytes; the specular map has no
  // level above its essential one.
  EXPECT_EQ(hall->size(ClumperItem::kLuxuryTexture), (21u - 5) * 4);
  const J::Bitmap top = paint_.level(2);
  const J::Clip topClip = J::Clip::find("paint2", "image");
  EXPECT_EQ(hall->luxuryAssets(), (std::vector<J::Object>{top, topClip}));
  EXPECT_EQ(hall->size(ClumperItem::kLuxuryMemory), memoryOf({top, topClip}));
  EXPECT_EQ(hall->size(ClumperItem::kLuxuryDisk),
            JEditor::clumperDiskSize(top) + JEditor::clumperDiskSize(topClip));
  EXPECT_GT(hall->size(ClumperItem::kLuxuryDisk), topClip.diskSize()) << "with the clip's data";

  list_->clear();
  // With level 2 as the lowest loaded, the whole chain is essential, 21 texels at 4 bytes plus 1
  // for the specular map, 85 bytes, and no level remains above it. The row is looked up again
  // because clearing the list deleted the one in hall.
  ASSERT_EQ(paint_.setLowestLoadLevel(2), 0u);
  calculate("hall", 0);
  EXPECT_EQ(row("hall")->size(ClumperItem::kEssentialTexture), 21u * 4 + 1) << "the chain from the lowest loaded";
  EXPECT_EQ(row("hall")->size(ClumperItem::kLuxuryTexture), 0u);
}

TEST_F(MasteringEstimate, DetailAboveTheFirstLevelIsLuxury) {
  furnishHall();
  const auto lods = [this](const char* name, unsigned int count) {
    J::LodHolder holder = J::LodHolder::create(name, database_);
    std::vector<J::Object> levels;
    for (unsigned int level = 0; level < count; ++level) {
      J::Mesh lod = J::Mesh::create((std::string(name) + std::to_string(level)).c_str(), database_);
      // A lambda that returns a value cannot use ASSERT, which returns nothing, so a failure here
      // is recorded and the levels are still built.
      EXPECT_EQ(holder.addLod(level, lod), 0u);
      levels.push_back(lod);
    }
    return std::make_pair(holder, levels);
  };
  const auto [three, threeLevels] = lods("tree", 3);
  const auto [one, oneLevel] = lods("bush", 1);
  // In a holder the last level is the essential one, so of three levels 0 and 1 are luxury, and a
  // single level leaves none. Textures run the other way, with luxury above the first loaded
  // level.
  EXPECT_EQ(ZoneItem::luxuryDependants(three), (std::vector<J::Object>{threeLevels[0], threeLevels[1]}));
  EXPECT_TRUE(ZoneItem::luxuryDependants(one).empty());
  EXPECT_EQ(ZoneItem::luxuryDependants(paint_),
            (std::vector<J::Object>{paint_.level(2), J::Clip::find("paint2", "image")}));
  EXPECT_TRUE(ZoneItem::luxuryDependants(shine_).empty()) << "one image level, the essential one";
  EXPECT_TRUE(ZoneItem::luxuryDependants(J::Texture::create("bare", 2, database_)).empty()) << "no bitmaps";
  EXPECT_TRUE(ZoneItem::luxuryDependants(crate_).empty());
}

TEST_F(MasteringEstimate, AStartZoneWithoutClumpsHasNoRows) {
  calculate("attic", 1);
  // With no door the fringe has no zones, but both group rows are still made.
  EXPECT_EQ(rows().join("|"), "Zone attic|  In-Scope (load time 0s)|    attic|  Fringe (load time 0s)");
  list_->clear();
  ::testing::internal::CaptureStdout();
  // An invalid zone adds not even a summary row. calculate() looks zones up by name, so this call
  // and its capture are written out here.
  estimate_.calculateZone(*list_, J::Zone(), 1, *progress_, 0);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(list_->topLevelItemCount(), 0);
}

}  // namespace
}  // namespace JDataTest
