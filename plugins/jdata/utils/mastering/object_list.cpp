/*
 * Lists the assets of the zone row chosen in the zone list, as the filter form's boxes allow. A
 * new zone row or a toggled box empties the list and fills it again, essential assets first and
 * then luxury ones. Each asset becomes a row that works out its memory, disk and texture bytes
 * once and adds them to every row above it, so the type and top rows carry sums. When grouped, the
 * type rows and the two top rows are made on first need and remembered until the next clear().
 */
#include "mastering/object_list.h"

#include <QtWidgets/QHeaderView>

#include <memory>

#include "clip/clip_files.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jimage/source.h"
#include "jserver/clip.h"
#include "mastering/clumper_items.h"
#include "mastering/clumper_obj_display_filter.h"
#include "mastering/clumper_sizes.h"

namespace ClumperHelpers {

namespace {

constexpr int kFirstSizeColumn = 2;
constexpr int kDuplicateColumn = 5;
constexpr int kLuxuryColumn = 6;
constexpr int kMarkWidth = 60;

QString nameOf(const J::Object& object) { return QString::fromUtf8(static_cast<const char*>(object.name())); }

QString unknownLabel(unsigned int classType) { return QStringLiteral("<unknown>: type=%1").arg(classType); }

// The texels of a square texture of side 2^n: its whole mip chain down to one texel, and its top level alone.
struct Texels {
  uint64_t chain;
  uint64_t level;
};

// Side 2^n to its texels, for n from 0 to 29.
const std::map<uint32_t, Texels>& texelTable() {
  static const std::map<uint32_t, Texels> table = [] {
    std::map<uint32_t, Texels> sides;
    uint64_t chain = 0;
    for (unsigned int n = 0; n < 30; ++n) {
      // Side 256 is n = 8: its level is 65536 texels and its chain 1 + 4 + ... + 65536 = 87381.
      // The shift must be done in 64 bits, since from n = 16 a level no longer fits in 32.
      const uint64_t level = uint64_t{1} << (2 * n);
      chain += level;
      sides.emplace(uint32_t{1} << n, Texels{chain, level});
    }
    return sides;
  }();
  return table;
}

// For width 256 both "rock_s" and "rock_s_256" match, but "rock_s_128" does not. The test is
// case-sensitive, so the caller passes the name in lower case.
bool isSpecularName(const QString& name, uint32_t width) {
  return name.endsWith(QLatin1String("_s")) || name.endsWith(QStringLiteral("_s_%1").arg(width));
}

}  // namespace

ObjListItem::ObjListItem(QTreeWidget* parent) : QTreeWidgetItem(parent) {}

ObjListItem::ObjListItem(QTreeWidgetItem* parent) : QTreeWidgetItem(parent) {}

// Climbs from this row to the top, so a row must already hang under its parents when its sizes are
// added; bytes added earlier would not reach rows attached later.
void ObjListItem::addSize(Counter counter, uint64_t bytes) {
  for (QTreeWidgetItem* row = this; row; row = row->parent()) {
    auto* counted = dynamic_cast<ObjListItem*>(row);
    if (!counted) break;
    counted->counters_[counter] += bytes;
    for (int i = 0; i < kCounterCount; ++i) counted->setText(kFirstSizeColumn + i, QString::number(counted->counters_[i]));
  }
}

// Sizes are shown as plain text, in which "9" would sort after "10"; the padded key puts them in
// numeric order.
QString ObjListItem::key(int column) const {
  const bool sizeColumn = column >= kFirstSizeColumn && column < kFirstSizeColumn + kCounterCount;
  return sizeColumn ? numericKey(text(column)) : text(column);
}

bool ObjListItem::operator<(const QTreeWidgetItem& other) const {
  const auto* row = dynamic_cast<const ObjListItem*>(&other);
  const QTreeWidget* list = treeWidget();
  // Without a list there is no sort column to compare by, and a foreign row has no key, so both
  // cases fall back to Qt's own comparison.
  if (!row || !list) return QTreeWidgetItem::operator<(other);
  const int column = list->sortColumn();
  return key(column) < row->key(column);
}

QVariant ObjListItem::data(int column, int role) const {
  if (role == Qt::TextAlignmentRole && column >= kFirstSizeColumn) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  return QTreeWidgetItem::data(column, role);
}

ObjAggItem::ObjAggItem(QTreeWidget* parent, const QString& title) : ObjListItem(parent) { setText(0, title); }

ObjTypeItem::ObjTypeItem(QTreeWidgetItem* parent, unsigned int classType) : ObjListItem(parent) { setup(classType); }

void ObjTypeItem::setup(unsigned int classType) {
  classType_ = classType;
  JEditor::JObjectItemBuilder* builder = JEditor::findObjectItemBuilder(classType);
  if (!builder) {
    // A type without a builder counts as no asset, so typeItem() files it under "Scene Graph".
    isAsset_ = false;
    setText(0, QStringLiteral("<unknown>"));
    setText(1, unknownLabel(classType));
    return;
  }
  isAsset_ = builder->isAsset();
  if (const QPixmap* pixmap = builder->pixmap()) setIcon(0, QIcon(*pixmap));
  setText(0, builder->pluralLabel());
  setText(1, builder->label());
}

ObjectItem::ObjectItem(QTreeWidget* parent, const J::Object& object, bool duplicate, bool luxury)
    : ObjListItem(parent) {
  setup(object, duplicate, luxury);
}

ObjectItem::ObjectItem(QTreeWidgetItem* parent, const J::Object& object, bool duplicate, bool luxury)
    : ObjListItem(parent) {
  setup(object, duplicate, luxury);
}

void ObjectItem::setup(const J::Object& object, bool duplicate, bool luxury) {
  object_ = object;
  duplicate_ = duplicate;
  // Must be set before textureSize() is called below, which reads luxury_ to choose between one
  // level and the whole chain.
  luxury_ = luxury;
  setText(0, nameOf(object));
  JEditor::JObjectItemBuilder* builder = JEditor::findObjectItemBuilder(object.type());
  setText(1, builder ? builder->label() : unknownLabel(object.type()));
  if (builder && builder->pixmap()) setIcon(0, QIcon(*builder->pixmap()));
  addSize(kMemory, JEditor::clumperMemorySize(object));
  addSize(kDisk, JEditor::clumperDiskSize(object));
  addSize(kTexture, textureSize(object));
  if (duplicate) setText(kDuplicateColumn, QStringLiteral("y"));
  if (luxury) setText(kLuxuryColumn, QStringLiteral("y"));
}

// Estimates the bytes from the image's width alone. A 256-wide essential image at 32 bits a pixel
// counts 87381 * 4 = 349524 bytes, the same image as luxury only its top level, 65536 * 4 =
// 262144. Anything that is not a readable image clip counts 0.
uint64_t ObjectItem::textureSize(const J::Object& object) const {
  const J::Clip clip = J::Clip::cast(object);
  if (!clip.valid() || clip.majorType() != "image") return 0;
  JEditor::StreamHold stream;
  *stream.out() = clip.data();
  if (!stream.get()) return 0;
  const Utils::Ref<Image::Source> reader(Image::Source::create(stream.get()));
  if (!reader) return 0;
  const uint32_t width = reader->width();
  // The depth is in bits, so the shift by 3 gives whole bytes; without a format the result is 0.
  const uint32_t bytesPerPixel = reader->format() ? reader->format()->depth() >> 3 : 0;
  const auto side = texelTable().find(width);
  // The table holds only powers of two, so a width such as 300 counts 0.
  if (side == texelTable().end()) return 0;
  const uint64_t texels = luxury_ ? side->second.level : side->second.chain;
  // A specular image counts one byte per texel whatever its stored depth: 87381 for an essential
  // one 256 wide.
  if (isSpecularName(nameOf(object).toLower(), width)) return texels;
  return texels * bytesPerPixel;
}

// Colour tells the two marks apart at a glance: black or green for essential or luxury, with a
// lighter shade for assets this zone was not the first to count.
QVariant ObjectItem::data(int column, int role) const {
  if (role != Qt::ForegroundRole) return ObjListItem::data(column, role);
  static const QColor essential(0, 0, 0);
  static const QColor essentialDuplicate(192, 192, 192);
  static const QColor luxury(0, 128, 0);
  static const QColor luxuryDuplicate(0, 255, 0);
  if (luxury_) return duplicate_ ? luxuryDuplicate : luxury;
  return duplicate_ ? essentialDuplicate : essential;
}

ObjectList::ObjectList(QWidget* parent, const char* name, JEditor::ClumperObjDisplayFilter* filter)
    : QTreeWidget(parent), filter_(filter) {
  setObjectName(QString::fromUtf8(name ? name : ""));
  setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Memory Size (B)"),
                   QStringLiteral("Disk Size (B)"), QStringLiteral("Texture Size (B)"), QStringLiteral("Duplicate"),
                   QStringLiteral("Luxury")});
  header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  for (int column = kFirstSizeColumn; column < columnCount(); ++column) {
    setColumnWidth(column, kMarkWidth);
    headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
  }
  setAllColumnsShowFocus(true);
  header()->setSortIndicatorShown(true);
  setSortingEnabled(true);
  sortByColumn(0, Qt::AscendingOrder);
  filter_->btnProperties_->setEnabled(false);
  for (QCheckBox* box : {filter_->chkEssential_, filter_->chkLuxury_, filter_->chkUnique_, filter_->chkDuplicate_,
                         filter_->chkGrouped_}) {
    connect(box, &QCheckBox::toggled, this, &ObjectList::onFilterChanged);
  }
  connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { onSelectionChanged(selectedObject()); });
  connect(filter_->btnProperties_, &QPushButton::clicked, this, &ObjectList::onPropertiesClicked);
}

// Keeps a bare pointer that each later filter change reads again, so the row must be replaced
// here, or set to null, before it is deleted. Passing the row already shown does nothing.
void ObjectList::setZoneItem(ZoneItem* row) {
  if (row == zoneItem_) return;
  zoneItem_ = row;
  onFilterChanged();
}

void ObjectList::clear() {
  // The remembered rows belong to the tree and are deleted with it below; were they kept,
  // typeItem() and aggregate() would hand out dangling pointers on the next fill.
  types_.clear();
  assets_ = nullptr;
  sceneGraph_ = nullptr;
  QTreeWidget::clear();
  filter_->btnProperties_->setEnabled(false);
}

void ObjectList::onFilterChanged() {
  clear();
  if (!zoneItem_) return;
  populate(zoneItem_->essentialAssets(), false);
  populate(zoneItem_->luxuryAssets(), true);
}

void ObjectList::onSelectionChanged(QTreeWidgetItem* item) {
  // Off unless proven otherwise: no selection, a grouping row, or a type whose builder offers no
  // properties all leave the button disabled.
  filter_->btnProperties_->setEnabled(false);
  auto* row = dynamic_cast<ObjectItem*>(item);
  if (!row) return;
  JEditor::JObjectItemBuilder* builder = JEditor::findObjectItemBuilder(row->object());
  filter_->btnProperties_->setEnabled(dynamic_cast<JEditor::JOIBProperties*>(builder) != nullptr);
}

void ObjectList::onPropertiesClicked() {
  ObjectItem* row = selectedObject();
  JEditor::JData* tool = JEditor::getJData();
  if (row && tool) tool->showProperties(row->object(), this, false);
}

ObjectItem* ObjectList::selectedObject() const {
  const QList<QTreeWidgetItem*> selected = selectedItems();
  return selected.isEmpty() ? nullptr : dynamic_cast<ObjectItem*>(selected.first());
}

void ObjectList::populate(const std::vector<J::Object>& assets, bool luxury) {
  const bool grouped = filter_->chkGrouped_->isChecked();
  // Set before the early return, so the expanders match the grouping even when this kind of asset
  // is hidden.
  setRootIsDecorated(grouped);
  if (luxury ? !filter_->chkLuxury_->isChecked() : !filter_->chkEssential_->isChecked()) return;
  const bool showDuplicate = filter_->chkDuplicate_->isChecked();
  const bool showUnique = filter_->chkUnique_->isChecked();
  JEditor::JData* tool = JEditor::getJData();
  const SummaryItem* summary = zoneItem_->summary();
  for (const J::Object& object : assets) {
    if (!object.valid() || (tool && tool->isInternal(object))) continue;
    // An asset nobody claimed has an invalid owner, which differs from a valid zone, so it is
    // listed as a duplicate, as is everything when there is no summary row.
    const bool duplicate = !summary || summary->owner(object) != zoneItem_->zone();
    if (duplicate ? !showDuplicate : !showUnique) continue;
    if (grouped) {
      // typeItem() returns a row already placed under its top row, so the sizes the new row adds
      // while being built reach both.
      new ObjectItem(typeItem(object), object, duplicate, luxury);
    } else {
      new ObjectItem(this, object, duplicate, luxury);
    }
  }
}

ObjTypeItem* ObjectList::typeItem(const J::Object& object) {
  const auto found = types_.find(object.type());
  if (found != types_.end()) return found->second;
  // Made without a parent because the top row it belongs under depends on isAsset(), which is
  // known only once the row has been set up.
  auto* row = new ObjTypeItem(nullptr, object.type());
  if (row->isAsset()) {
    aggregate(assets_, "Assets")->addChild(row);
  } else {
    aggregate(sceneGraph_, "Scene Graph")->addChild(row);
  }
  types_.emplace(object.type(), row);
  return row;
}

// The row is passed by reference so that the first call stores it in the caller's member and later
// calls reuse it. Making it on demand keeps a top row with nothing beneath it out of the list.
ObjAggItem* ObjectList::aggregate(ObjAggItem*& row, const char* title) {
  if (!row) {
    row = new ObjAggItem(this, QString::fromLatin1(title));
    // Expansion is kept by the tree view, so it is set after the row has been created inside the
    // list.
    row->setExpanded(true);
  }
  return row;
}

}  // namespace ClumperHelpers
