/*
 * Sets up the zone tree's columns and sorting and ties its selection to the filter form's
 * Properties button. Qt's selection signal is turned into selectionChanged, and the list's own
 * slot on that signal enables the button for zone rows alone. The filter is used from the
 * constructor on without a test, so it must not be null.
 */
#include "mastering/zone_list.h"

#include <QtWidgets/QHeaderView>

#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "mastering/clumper_items.h"
#include "mastering/clumper_zone_display_filter.h"

namespace ClumperHelpers {

namespace {

constexpr int kCounterWidth = 60;

// The title at index i heads column i + 1, since the constructor puts an empty title in front for
// column 0: index 3, "Knowledge Size (K)", is column 4.
const char* const kCounterTitles[ClumperItem::kCounterCount] = {
    "Total Memory Size (K)",   "Total Disk Size (K)",    "Total Texture Size (K)", "Knowledge Size (K)",
    "Essential Memory (K)",    "Essential Disk Size (K)", "Essential Texture Size (K)",
    "Luxury Memory Size (K)",  "Luxury Disk Size (K)",   "Luxury Texture Size (K)",
};

}  // namespace

ZoneList::ZoneList(QWidget* parent, const char* name, const JEditor::ClumperLimits* limits,
                   JEditor::ClumperZoneDisplayFilter* filter)
    : QTreeWidget(parent), limits_(limits), filter_(filter) {
  setObjectName(QString::fromUtf8(name ? name : ""));
  QStringList titles{QString()};
  for (const char* title : kCounterTitles) titles.append(QString::fromLatin1(title));
  setHeaderLabels(titles);
  header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  for (int column = 1; column < columnCount(); ++column) {
    setColumnWidth(column, kCounterWidth);
    headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
  }
  setAllColumnsShowFocus(true);
  header()->setSortIndicatorShown(true);
  setSortingEnabled(true);
  sortByColumn(0, Qt::AscendingOrder);
  setRootIsDecorated(true);
  filter_->btnProperties_->setEnabled(false);
  // itemSelectionChanged carries no row, so the selected one is looked up here and passed on, null
  // when nothing is selected.
  connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    emit selectionChanged(selected.isEmpty() ? nullptr : selected.first());
  });
  connect(this, &ZoneList::selectionChanged, this, &ZoneList::onSelectionChanged);
  connect(filter_->btnProperties_, &QPushButton::clicked, this, &ZoneList::onPropertiesClicked);
}

// Hides QTreeWidget::clear, which is not virtual: a call through a QTreeWidget pointer bypasses
// the button update.
void ZoneList::clear() {
  QTreeWidget::clear();
  filter_->btnProperties_->setEnabled(false);
}

void ZoneList::onSelectionChanged(QTreeWidgetItem* item) {
  filter_->btnProperties_->setEnabled(dynamic_cast<ZoneItem*>(item) != nullptr);
}

// The selection is read again at the click; the cast turns summary and group rows into null, which
// opens nothing.
void ZoneList::onPropertiesClicked() {
  const QList<QTreeWidgetItem*> selected = selectedItems();
  auto* row = selected.isEmpty() ? nullptr : dynamic_cast<ZoneItem*>(selected.first());
  JEditor::JData* tool = JEditor::getJData();
  if (row && tool) tool->showProperties(row->zone(), this, false);
}

}  // namespace ClumperHelpers
