// The mastering tool's zone list and its rows: sizes added through the tree and shown in kilobytes, the claim
// map of a summary row, colours against the memory limit, load times at the access speed, the in-scope group
// above the fringe in every ascending sort, and the Properties button that follows the selection.
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>

#include <memory>

#include "jdata_test_support.h"
#include "jejwidgets/j_file_item.h"
#include "mastering/clumper_items.h"
#include "mastering/clumper_limits.h"
#include "mastering/clumper_zone_display_filter.h"
#include "mastering/zone_list.h"

namespace JDataTest {
namespace {

using ClumperHelpers::ClumperItem;
using ClumperHelpers::FringeItem;
using ClumperHelpers::InScopeItem;
using ClumperHelpers::SummaryItem;
using ClumperHelpers::ZoneItem;
using ClumperHelpers::ZoneList;

// The fields can be changed in mid-test and the list sees it, because it was given a pointer to
// this object. A speed of 0 means no speed and gives load times of 0.
struct TestLimits : JEditor::ClumperLimits {
  uint64_t memoryLimitBytes() const override { return memory; }
  uint64_t accessSpeedBytes() const override { return speed; }
  uint64_t memory = 1000;
  uint64_t speed = 0;
};

// Builds a small full tree for the zone hall: the summary row at the top, the in-scope and fringe
// groups below it, and one zone row in each, hall at level 0 and yard at level 2.
class MasteringZoneRows : public Editor {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Editor::SetUp());
    copyBuiltDatabase("base.j", "rows.j");
    openProject(writeProject("rows.jep", {path("rows.j")}));
    ASSERT_EQ(handler().itemCount(), 1u);
    database_ = dynamic_cast<JEditor::JFileItem*>(handler().item(0).get())->database();
    // The cellar gets no row here; tests use it as a claimed asset or for a row of their own.
    for (const char* name : {"hall", "yard", "cellar"}) ASSERT_TRUE(J::Zone::create(name, database_).valid());
    filter_ = std::make_unique<JEditor::ClumperZoneDisplayFilter>(nullptr, nullptr, Qt::WindowFlags());
    list_ = std::make_unique<ZoneList>(nullptr, "ZoneList", &limits_, filter_.get());
    summary_ = new SummaryItem(list_.get(), J::Zone::find("hall"));
    inScope_ = new InScopeItem(summary_);
    fringe_ = new FringeItem(summary_);
    hall_ = new ZoneItem(inScope_, J::Zone::find("hall"), 0);
    yard_ = new ZoneItem(fringe_, J::Zone::find("yard"), 2);
  }

  static QStringList columns(const QTreeWidgetItem& row) {
    QStringList texts;
    // Starts at 1 because column 0 holds the name; the ten counters follow.
    for (int column = 1; column <= ClumperItem::kCounterCount; ++column) texts.append(row.text(column));
    return texts;
  }
  static QColor colourOf(const ClumperItem& row) { return row.data(0, Qt::ForegroundRole).value<QColor>(); }

  J::Database database_;
  // Members are destroyed in reverse order of declaration, so the list goes before the filter and
  // the limits whose addresses it was given.
  TestLimits limits_;
  std::unique_ptr<JEditor::ClumperZoneDisplayFilter> filter_;
  std::unique_ptr<ZoneList> list_;
  // The tree owns the rows; these pointers are valid until the list is cleared or destroyed.
  SummaryItem* summary_ = nullptr;
  InScopeItem* inScope_ = nullptr;
  FringeItem* fringe_ = nullptr;
  ZoneItem* hall_ = nullptr;
  ZoneItem* yard_ = nullptr;
};

TEST_F(MasteringZoneRows, SizesAddUpThroughTheTreeInKilobyteSteps) {
  EXPECT_EQ(summary_->text(0), "Zone hall");
  EXPECT_EQ(hall_->text(0), "hall");
  EXPECT_EQ(hall_->level(), 0u);
  EXPECT_FALSE(hall_->icon(0).isNull()) << "the zone builder's pixmap";
  EXPECT_EQ(columns(*hall_).join(","), "0,0,0,0,0,0,0,0,0,0");
  EXPECT_EQ(hall_->summary(), summary_);
  EXPECT_EQ(summary_->summary(), summary_);

  // An Essential size goes to its own counter and to the matching total, in the row itself and in
  // the rows above it up to the summary.
  hall_->addSize(ClumperItem::kEssentialMemory, 1000);
  for (const ClumperItem* row : std::initializer_list<const ClumperItem*>{hall_, inScope_, summary_}) {
    EXPECT_EQ(row->size(ClumperItem::kEssentialMemory), 1000u);
    EXPECT_EQ(row->size(ClumperItem::kTotalMemory), 1000u);
    EXPECT_EQ(columns(*row).join(","), "0,0,0,0,0,0,0,0,0,0") << "below 1024 bytes";
  }
  EXPECT_EQ(fringe_->size(ClumperItem::kTotalMemory), 0u);
  hall_->addSize(ClumperItem::kEssentialMemory, 24);
  EXPECT_EQ(columns(*summary_).join(","), "1,0,0,0,1,0,0,0,0,0") << "the 1024-byte step crossed";

  // Total disk is 3072 + 1024 = 4096 bytes, shown as 4. Total texture is 2047 + 1 = 2048, shown as
  // 2, though its parts show 1 and 0: the division comes after the adding. Knowledge enters no
  // total.
  yard_->addSize(ClumperItem::kLuxuryDisk, 3 * 1024);
  yard_->addSize(ClumperItem::kLuxuryTexture, 2047);
  yard_->addSize(ClumperItem::kEssentialTexture, 1);
  yard_->addSize(ClumperItem::kKnowledge, 5 * 1024);
  yard_->addSize(ClumperItem::kTotalDisk, 1024);
  EXPECT_EQ(columns(*yard_).join(","), "0,4,2,5,0,0,0,0,3,1") << "totals passed directly change only themselves";
  EXPECT_EQ(columns(*summary_).join(","), "1,4,2,5,1,0,0,0,3,1");

  // 5 GB doesn't fit in 32 bits, so a narrower counter would wrap. In kilobytes it is 5 * 1024 *
  // 1024 = 5242880.
  const uint64_t large = 5ull << 30;
  hall_->addSize(ClumperItem::kEssentialDisk, large);
  EXPECT_EQ(summary_->size(ClumperItem::kTotalDisk), large + 4 * 1024) << "past 4 GB";
  EXPECT_EQ(hall_->text(2), "5242880");
}

TEST_F(MasteringZoneRows, TheSummaryRecordsTheFirstZoneToClaimAnAsset) {
  const J::Object hall = J::Zone::find("hall");
  const J::Object yard = J::Zone::find("yard");
  const J::Object asset = J::Zone::find("cellar");
  EXPECT_FALSE(summary_->owner(asset).valid()) << "no claim yet";
  EXPECT_TRUE(summary_->claim(asset, hall));
  EXPECT_FALSE(summary_->claim(asset, yard));
  // The zone that holds the claim is refused as well: true means a new claim, not ownership.
  EXPECT_FALSE(summary_->claim(asset, hall));
  EXPECT_TRUE(summary_->owner(asset) == hall);
  EXPECT_FALSE(summary_->owner(yard).valid());
}

TEST_F(MasteringZoneRows, ColoursFollowTheMemoryLimit) {
  const struct {
    const char* what;
    uint64_t essential, luxury;
    QColor colour;
  } cases[] = {
      {"within", 400, 100, QColor(0, 0, 0)},
      {"total at the limit", 600, 400, QColor(0, 0, 0)},
      {"essential at the limit", 1000, 0, QColor(0, 0, 0)},
      {"total over", 600, 401, QColor(192, 192, 0)},
      {"essential over", 1001, 0, QColor(192, 0, 0)},
      {"both over", 1500, 500, QColor(192, 0, 0)},
  };
  // The limit is 1000 and only a size above it counts: 600 + 400 stays black and 600 + 401 turns
  // yellow. The essential size wins over the total, so 1500 with 500 more is red, not yellow.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    auto* row = new ZoneItem(inScope_, J::Zone::find("cellar"), 1);
    row->addSize(ClumperItem::kEssentialMemory, test.essential);
    row->addSize(ClumperItem::kLuxuryMemory, test.luxury);
    EXPECT_EQ(colourOf(*row), test.colour);
    // Deleting a row takes it out of its group, so each case has a fresh row.
    delete row;
  }
  hall_->addSize(ClumperItem::kEssentialMemory, 1001);
  EXPECT_EQ(colourOf(*summary_), QColor(192, 0, 0));
  // The colour is worked out when data() is asked, so 1001 bytes turn black under the new limit
  // without another addSize().
  limits_.memory = 5000;
  EXPECT_EQ(colourOf(*hall_), QColor(0, 0, 0)) << "a new limit, no recalculation";
  EXPECT_TRUE(summary_->data(0, Qt::FontRole).value<QFont>().bold());
  EXPECT_FALSE(hall_->data(0, Qt::FontRole).value<QFont>().bold());
  EXPECT_EQ(hall_->data(3, Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);
}

TEST_F(MasteringZoneRows, GroupTitlesCarryTheLoadTimeOfTheirEssentialDiskBytes) {
  EXPECT_EQ(inScope_->text(0), "In-Scope (load time 0s)");
  hall_->addSize(ClumperItem::kEssentialDisk, 3 * 1024);
  yard_->addSize(ClumperItem::kEssentialDisk, 1536);
  EXPECT_EQ(inScope_->text(0), "In-Scope (load time 0s)") << "no speed";
  EXPECT_EQ(fringe_->text(0), "Fringe (load time 0s)");
  // Speed 0 gives 0, not a division by zero.
  EXPECT_EQ(hall_->loadTime(4096), 0.0);

  // Unlike the colour, the title is stored text: it changes with updateTitle() or addSize(), not
  // with the limits. In-scope then has 3072 / 1024 = 3 s and the fringe 1536 / 1024 = 1.5 s.
  limits_.speed = 1024;
  EXPECT_EQ(inScope_->text(0), "In-Scope (load time 0s)") << "until the title is refreshed";
  inScope_->updateTitle();
  fringe_->updateTitle();
  EXPECT_EQ(inScope_->text(0), "In-Scope (load time 3s)");
  EXPECT_EQ(fringe_->text(0), "Fringe (load time 1.5s)");
  // 1536 + 1048576 bytes at 1024 a second: 1.5 + 1024 = 1025.5 s.
  yard_->addSize(ClumperItem::kEssentialDisk, 1024 * 1024);
  EXPECT_EQ(fringe_->text(0), "Fringe (load time 1025.5s)") << "refreshed as the bytes come";
  EXPECT_DOUBLE_EQ(hall_->loadTime(5ull << 30), 5.0 * 1024 * 1024);
}

TEST_F(MasteringZoneRows, TheInScopeGroupSortsAboveTheFringeInEveryAscendingSort) {
  // The fringe is smaller in Knowledge and comes first by name, so a plain ascending sort would
  // put it on top; the fixed order of the groups has to win.
  fringe_->addSize(ClumperItem::kKnowledge, 1);
  inScope_->addSize(ClumperItem::kKnowledge, 100 * 1024);
  auto* cellar = new ZoneItem(inScope_, J::Zone::find("cellar"), 1);
  hall_->addSize(ClumperItem::kTotalMemory, 10 * 1024);
  cellar->addSize(ClumperItem::kTotalMemory, 9 * 1024);
  for (int column = 0; column <= ClumperItem::kCounterCount; ++column) {
    SCOPED_TRACE(column);
    list_->sortByColumn(column, Qt::AscendingOrder);
    EXPECT_EQ(summary_->child(0), inScope_);
    EXPECT_EQ(summary_->child(1), fringe_);
  }
  list_->sortByColumn(1, Qt::AscendingOrder);
  EXPECT_EQ(inScope_->child(0), cellar) << "9 K before 10 K: by number, not by text";
  list_->sortByColumn(0, Qt::AscendingOrder);
  EXPECT_EQ(inScope_->child(0), cellar) << "by name";
}

TEST_F(MasteringZoneRows, TheListHasItsColumnsAndThePropertiesButtonFollowsZoneRows) {
  ASSERT_EQ(list_->columnCount(), 11);
  QStringList titles;
  for (int column = 0; column < list_->columnCount(); ++column) titles.append(list_->headerItem()->text(column));
  EXPECT_EQ(titles.join(","),
            ",Total Memory Size (K),Total Disk Size (K),Total Texture Size (K),Knowledge Size (K),"
            "Essential Memory (K),Essential Disk Size (K),Essential Texture Size (K),Luxury Memory Size (K),"
            "Luxury Disk Size (K),Luxury Texture Size (K)");
  EXPECT_EQ(list_->columnWidth(4), 60);
  EXPECT_TRUE(list_->rootIsDecorated());
  EXPECT_TRUE(list_->allColumnsShowFocus());

  QPushButton* properties = filter_->btnProperties_;
  EXPECT_FALSE(properties->isEnabled());
  list_->setCurrentItem(hall_);
  EXPECT_TRUE(properties->isEnabled());
  // A group row is no zone, so the button goes off between the two zone rows.
  list_->setCurrentItem(inScope_);
  EXPECT_FALSE(properties->isEnabled());
  list_->setCurrentItem(yard_);
  EXPECT_TRUE(properties->isEnabled());
  // clear() deletes the rows while yard_ is current, so the fixture's row pointers must not be
  // used after it.
  list_->clear();
  EXPECT_FALSE(properties->isEnabled());
  EXPECT_EQ(list_->topLevelItemCount(), 0);
}

}  // namespace
}  // namespace JDataTest
