// The mastering tool's object list over a zone row's assets: texture sizes of image clips by width, depth,
// level and "_s" names; the filter's boxes at their defaults and changed; grouped under "Assets" and "Scene
// Graph" or flat; internal objects never listed; and the Properties button that follows the selection.
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

#include <memory>

#include "jdata_test_support.h"
#include "jejwidgets/j_file_item.h"
#include "jserver/clip.h"
#include "jserver/group.h"
#include "mastering/clumper_items.h"
#include "mastering/clumper_limits.h"
#include "mastering/clumper_obj_display_filter.h"
#include "mastering/clumper_zone_display_filter.h"
#include "mastering/object_list.h"
#include "mastering/zone_list.h"
#include "mastering_support.h"

namespace JDataTest {
namespace {

using ClumperHelpers::ObjectItem;
using ClumperHelpers::ObjListItem;

// Tests the object list on a zone row built by hand, with no estimate run. fillHall() records in
// summary_ which zone claimed each asset and adds the assets to hall_; setZoneItem() then shows
// them in list_, and a changed filter box lists them anew, so the tests look rows up again after a
// change. zones_ owns summary_, the In-Scope row and hall_ as tree items, so the raw pointers are
// not deleted. list_ is declared after filter_, whose pointer it is given, and is destroyed first.
class MasteringObjectList : public Editor {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Editor::SetUp());
    copyBuiltDatabase("base.j", "objects.j");
    openProject(writeProject("objects.jep", {path("objects.j")}));
    ASSERT_EQ(handler().itemCount(), 1u);
    database_ = dynamic_cast<JEditor::JFileItem*>(handler().item(0).get())->database();
    for (const char* name : {"hall", "yard", "cellar"}) ASSERT_TRUE(J::Zone::create(name, database_).valid());

    zoneFilter_ = std::make_unique<JEditor::ClumperZoneDisplayFilter>(nullptr, nullptr, Qt::WindowFlags());
    zones_ = std::make_unique<ClumperHelpers::ZoneList>(nullptr, "ZoneList", &limits_, zoneFilter_.get());
    summary_ = new ClumperHelpers::SummaryItem(zones_.get(), J::Zone::find("hall"));
    auto* inScope = new ClumperHelpers::InScopeItem(summary_);
    hall_ = new ClumperHelpers::ZoneItem(inScope, J::Zone::find("hall"), 0);
    filter_ = std::make_unique<JEditor::ClumperObjDisplayFilter>(nullptr, nullptr, Qt::WindowFlags());
    // The Duplicate box is not set here; the test of the default filter relies on it being off.
    for (QCheckBox* box : {filter_->chkEssential_, filter_->chkLuxury_, filter_->chkUnique_, filter_->chkGrouped_}) {
      box->setChecked(true);
    }
    list_ = std::make_unique<ClumperHelpers::ObjectList>(nullptr, "ObjectList", filter_.get());
  }

  // An image clip of that width, 4 pixels high.
  J::Clip imageClip(const char* name, int width) { return JDataTest::imageClip(name, width, 4, database_); }

  // Essential: a texture, a specular map, a zone, an internal group and a clip the yard claimed first; luxury:
  // the texture's level.
  void fillHall() {
    const J::Object hall = J::Zone::find("hall");
    wall_ = imageClip("wall", 256);
    const J::Clip specular = imageClip("wall_s", 256);
    const J::Clip shared = imageClip("shared", 64);
    const J::Group marks = J::Group::create("__marks", database_);
    const J::Zone cellar = J::Zone::find("cellar");
    // The first claim settles an asset's owner, so each is claimed for the hall before it is added
    // to the hall's row.
    for (const J::Object& asset : std::initializer_list<J::Object>{wall_, specular, cellar, marks}) {
      summary_->claim(asset, hall);
      hall_->addEssential(asset);
    }
    // Claimed for the yard yet listed in the hall: this mismatch is what makes the clip a
    // duplicate.
    summary_->claim(shared, J::Zone::find("yard"));
    hall_->addEssential(shared);
    // The same clip is added a second time as luxury, so its name gives two rows, and row() tells
    // them apart by its second argument.
    hall_->addLuxury(wall_);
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
  ObjectItem* row(const char* name, int which = 0) const {
    for (QTreeWidgetItemIterator at(list_.get()); *at; ++at) {
      auto* item = dynamic_cast<ObjectItem*>(*at);
      // The count goes down on a name match alone, so row("wall", 1) passes the first wall and
      // returns the second in list order.
      if (item && item->text(0) == name && which-- == 0) return item;
    }
    return nullptr;
  }

  J::Database database_;
  NoLimits limits_;
  std::unique_ptr<JEditor::ClumperZoneDisplayFilter> zoneFilter_;
  std::unique_ptr<ClumperHelpers::ZoneList> zones_;
  ClumperHelpers::SummaryItem* summary_ = nullptr;
  ClumperHelpers::ZoneItem* hall_ = nullptr;
  std::unique_ptr<JEditor::ClumperObjDisplayFilter> filter_;
  std::unique_ptr<ClumperHelpers::ObjectList> list_;
  J::Clip wall_;
};

TEST_F(MasteringObjectList, TextureSizesFollowWidthDepthLevelAndSpecularNames) {
  // An image clip's texture size comes from its width squared, although these clips are 4 high. An
  // essential clip of 256 counts its whole chain, 65536 + 16384 + ... + 1 = 87381 texels, a luxury
  // one its own 65536. A "_s" name, in upper or lower case, takes 1 byte a texel instead of 4, and
  // may be followed by the width: "_S_256" counts, "_s_128" does not. The width of 300, no power
  // of two, gives 0.
  const struct {
    const char* name;
    int width;
    bool luxury;
    uint64_t bytes;
  } cases[] = {
      {"wall", 256, false, 87381u * 4},
      {"wall_lux", 256, true, 65536u * 4},
      {"wall_s", 256, false, 87381},
      {"WALL_S_256", 256, false, 87381},
      {"wall_s_128", 256, false, 87381u * 4},
      {"odd", 300, false, 0},
      {"dot", 1, false, 4},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const J::Clip clip = imageClip(test.name, test.width);
    ASSERT_TRUE(clip.valid());
    // A tree item takes itself out of its tree when destroyed, so these rows on the stack do not
    // pile up in the list.
    const ObjectItem item(list_.get(), clip, false, test.luxury);
    EXPECT_EQ(item.size(ObjListItem::kTexture), test.bytes);
    EXPECT_EQ(item.size(ObjListItem::kDisk), clip.diskSize() + clip.size()) << "the clip's data is on disk";
    EXPECT_EQ(item.text(4), QString::number(test.bytes));
  }
  const J::Zone zone = J::Zone::find("hall");
  const ObjectItem notAClip(list_.get(), zone, false, false);
  EXPECT_EQ(notAClip.size(ObjListItem::kTexture), 0u);
  EXPECT_EQ(notAClip.text(1), "Zone");
  EXPECT_EQ(notAClip.size(ObjListItem::kMemory), zone.memorySize());
  // Being a clip is not enough: one whose type is not an image has no texture size.
  const J::Clip text = J::Clip::create("notes", "text/plain", database_);
  EXPECT_EQ(ObjectItem(list_.get(), text, false, false).size(ObjListItem::kTexture), 0u);
}

TEST_F(MasteringObjectList, TheDefaultFilterListsFirstClaimedAssetsGroupedEssentialThenLuxury) {
  fillHall();
  list_->setZoneItem(hall_);
  // Column 5 is the duplicate mark, blank in all rows here, so the sort has nothing to reorder by
  // and essential rows stay before luxury ones.
  list_->sortByColumn(5, Qt::AscendingOrder);
  EXPECT_EQ(rows().join("|"), "Assets|  Clips|    wall|    wall_s|    wall|Scene Graph|  Zones|    cellar");
  EXPECT_TRUE(list_->rootIsDecorated());
  const ObjectItem* essential = row("wall");
  const ObjectItem* luxury = row("wall", 1);
  ASSERT_TRUE(essential && luxury);
  EXPECT_FALSE(essential->luxury());
  EXPECT_TRUE(luxury->luxury());
  EXPECT_EQ(luxury->text(6), "y");
  EXPECT_EQ(essential->text(6), "");
  EXPECT_EQ(essential->data(0, Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));
  EXPECT_EQ(luxury->data(0, Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
  const QTreeWidgetItem* clips = essential->parent();
  EXPECT_EQ(clips->text(1), "Clip");
  const auto* assets = dynamic_cast<const ObjListItem*>(clips->parent());
  ASSERT_TRUE(assets);
  // 349524 for the whole wall, 87381 for the specular map and 262144 for the luxury level make
  // 699049.
  EXPECT_EQ(assets->size(ObjListItem::kTexture), 87381u * 4 + 87381 + 65536u * 4) << "the rows' sums";
  EXPECT_TRUE(assets->isExpanded());

  filter_->chkDuplicate_->setChecked(true);
  const ObjectItem* shared = row("shared");
  ASSERT_TRUE(shared) << "counted first by another zone";
  EXPECT_TRUE(shared->duplicate());
  EXPECT_EQ(shared->text(5), "y");
  EXPECT_EQ(shared->data(0, Qt::ForegroundRole).value<QColor>(), QColor(192, 192, 192));
  // With first claims left out the shared clip alone remains, and groups without rows disappear
  // with them.
  filter_->chkUnique_->setChecked(false);
  EXPECT_EQ(rows().join("|"), "Assets|  Clips|    shared");
  EXPECT_FALSE(row("__marks")) << "internal objects never appear";
}

TEST_F(MasteringObjectList, FlatListsAndBoxesLeaveOutWhatTheyAsk) {
  fillHall();
  list_->setZoneItem(hall_);
  filter_->chkGrouped_->setChecked(false);
  list_->sortByColumn(0, Qt::AscendingOrder);
  EXPECT_EQ(rows().join("|"), "cellar|wall|wall|wall_s") << "flat, without \"Assets\" or \"Scene Graph\"";
  EXPECT_FALSE(list_->rootIsDecorated());
  // The two wall rows differ by the luxury mark: this drops one, and unchecking Essential further
  // down keeps just that one.
  filter_->chkLuxury_->setChecked(false);
  EXPECT_EQ(rows().join("|"), "cellar|wall|wall_s");
  filter_->chkLuxury_->setChecked(true);
  filter_->chkEssential_->setChecked(false);
  EXPECT_EQ(rows().join("|"), "wall");
  // A null zone row is accepted and empties the list.
  list_->setZoneItem(nullptr);
  EXPECT_EQ(list_->topLevelItemCount(), 0);
}

TEST_F(MasteringObjectList, ThePropertiesButtonFollowsObjectsWithADialog) {
  fillHall();
  list_->setZoneItem(hall_);
  QPushButton* properties = filter_->btnProperties_;
  EXPECT_FALSE(properties->isEnabled());
  list_->setCurrentItem(row("cellar"));
  EXPECT_TRUE(properties->isEnabled()) << "zones have a properties dialog";
  list_->setCurrentItem(row("cellar")->parent());
  EXPECT_FALSE(properties->isEnabled()) << "a class row";
  // The cellar is selected again so that the button is on before clear(), which must turn it off.
  list_->setCurrentItem(row("cellar"));
  list_->clear();
  EXPECT_FALSE(properties->isEnabled());
}

}  // namespace
}  // namespace JDataTest
