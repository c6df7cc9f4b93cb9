#include "mastering/clumper_items.h"

#include <QtGui/QFont>

#include "mastering/clumper_limits.h"
#include "mastering/zone_list.h"
#include "zone/zone_builder.h"

namespace ClumperHelpers {

namespace {

// The total that an essential or luxury counter also adds to; the counter itself for the others.
ClumperItem::Counter totalOf(ClumperItem::Counter counter) {
  switch (counter) {
    case ClumperItem::kEssentialMemory:
    case ClumperItem::kLuxuryMemory:
      return ClumperItem::kTotalMemory;
    case ClumperItem::kEssentialDisk:
    case ClumperItem::kLuxuryDisk:
      return ClumperItem::kTotalDisk;
    case ClumperItem::kEssentialTexture:
    case ClumperItem::kLuxuryTexture:
      return ClumperItem::kTotalTexture;
    default:
      return counter;
  }
}

QString nameOf(const J::Object& object) { return QString::fromUtf8(static_cast<const char*>(object.name())); }

}  // namespace

QString numericKey(const QString& text) { return text.rightJustified(20, QLatin1Char('0')); }

ClumperItem::ClumperItem(QTreeWidget* parent) : QTreeWidgetItem(parent) { updateTexts(); }

ClumperItem::ClumperItem(QTreeWidgetItem* parent) : QTreeWidgetItem(parent) { updateTexts(); }

SummaryItem* ClumperItem::summary() {
  auto* above = dynamic_cast<ClumperItem*>(parent());
  return above ? above->summary() : nullptr;
}

void ClumperItem::updateTexts() {
  for (int counter = 0; counter < kCounterCount; ++counter) {
    setText(counter + 1, QString::number(counters_[counter] >> 10));
  }
}

double ClumperItem::loadTime(uint64_t bytes) const {
  const JEditor::ClumperLimits* given = limits();
  const uint64_t speed = given ? given->accessSpeedBytes() : 0;
  return speed == 0 ? 0.0 : static_cast<double>(bytes) / static_cast<double>(speed);
}

void ClumperItem::addSize(Counter counter, uint64_t bytes) {
  for (ClumperItem* row = this; row; row = dynamic_cast<ClumperItem*>(row->parent())) row->add(counter, bytes);
}

void ClumperItem::add(Counter counter, uint64_t bytes) {
  counters_[counter] += bytes;
  const Counter total = totalOf(counter);
  if (total != counter) counters_[total] += bytes;
  updateTexts();
}

QColor ClumperItem::textColour() const {
  static const QColor overEssential(192, 0, 0);
  static const QColor overTotal(192, 192, 0);
  static const QColor within(0, 0, 0);
  const JEditor::ClumperLimits* given = limits();
  if (!given) return within;
  const uint64_t limit = given->memoryLimitBytes();
  if (counters_[kEssentialMemory] > limit) return overEssential;
  if (counters_[kTotalMemory] > limit) return overTotal;
  return within;
}

QString ClumperItem::key(int column) const {
  if (column == 0) return text(0);
  return numericKey(text(column));
}

bool ClumperItem::operator<(const QTreeWidgetItem& other) const {
  const auto* row = dynamic_cast<const ClumperItem*>(&other);
  const QTreeWidget* list = treeWidget();
  if (!row || !list) return QTreeWidgetItem::operator<(other);
  const int column = list->sortColumn();
  return key(column) < row->key(column);
}

QVariant ClumperItem::data(int column, int role) const {
  if (role == Qt::ForegroundRole) return textColour();
  if (role == Qt::TextAlignmentRole && column > 0) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  return QTreeWidgetItem::data(column, role);
}

const JEditor::ClumperLimits* ClumperItem::limits() const {
  const auto* list = dynamic_cast<const ZoneList*>(treeWidget());
  return list ? list->limits() : nullptr;
}

SummaryItem::SummaryItem(QTreeWidget* parent, const J::Zone& startZone)
    : ClumperItem(parent), startZone_(startZone) {
  setText(0, QStringLiteral("Zone %1").arg(nameOf(startZone)));
}

QVariant SummaryItem::data(int column, int role) const {
  if (role != Qt::FontRole) return ClumperItem::data(column, role);
  QFont font = treeWidget() ? treeWidget()->font() : QFont();
  font.setWeight(QFont::Bold);
  return font;
}

bool SummaryItem::claim(const J::Object& asset, const J::Object& zone) {
  if (!claims_) claims_ = std::make_unique<std::map<J::Object, J::Object>>();
  return claims_->emplace(asset, zone).second;
}

J::Object SummaryItem::owner(const J::Object& asset) const {
  if (!claims_) return J::Object();
  const auto found = claims_->find(asset);
  return found == claims_->end() ? J::Object() : found->second;
}

GroupItem::GroupItem(ClumperItem* parent, const char* format, const char* sortKey)
    : ClumperItem(parent), format_(format), sortKey_(sortKey) {
  updateTitle();
}

void GroupItem::updateTitle() {
  setText(0, QString::fromLatin1(format_).arg(loadTime(size(kEssentialDisk)), 0, 'g'));
}

void GroupItem::updateTexts() {
  ClumperItem::updateTexts();
  updateTitle();
}

QString GroupItem::key(int) const { return QString::fromLatin1(sortKey_); }

InScopeItem::InScopeItem(ClumperItem* parent) : GroupItem(parent, "In-Scope (load time %1s)", "1") {}

FringeItem::FringeItem(ClumperItem* parent) : GroupItem(parent, "Fringe (load time %1s)", "2") {}

ZoneItem::ZoneItem(ClumperItem* parent, const J::Zone& zone, unsigned int level)
    : ClumperItem(parent), zone_(zone), level_(level) {
  setText(0, nameOf(zone));
  if (const QPixmap* pixmap = JEditor::ZoneBuilder::instance()->pixmap()) setIcon(0, QIcon(*pixmap));
}

}  // namespace ClumperHelpers
