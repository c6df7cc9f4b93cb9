#include "common/click_sort.h"

#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeWidget>

#include <memory>

namespace JEditor {

void sortOnHeaderClick(QTreeWidget& list, const QList<int>& sortableColumns) {
  list.setSortingEnabled(false);
  QHeaderView* header = list.header();
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  header->setSortIndicator(0, Qt::AscendingOrder);
  // The indicator of the last sort, put back after a click on a header that does not sort.
  auto sorted = std::make_shared<std::pair<int, Qt::SortOrder>>(0, Qt::AscendingOrder);
  QObject::connect(header, &QHeaderView::sectionClicked, &list, [&list, header, sortableColumns, sorted](int column) {
    if (!sortableColumns.contains(column)) {
      header->setSortIndicator(sorted->first, sorted->second);
      return;
    }
    *sorted = {column, header->sortIndicatorOrder()};
    list.sortItems(column, sorted->second);
  });
}

}  // namespace JEditor
