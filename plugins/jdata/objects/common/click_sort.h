// Sorting a table by a click on its header, for the named columns only: a click on one of them sorts the rows
// by it (the rows' own order decides, so numbers compare as numbers), a second click reverses the order; a
// click on any other header leaves rows and sort indicator as they were. Rows are first shown ascending by
// column 0.
#pragma once

#include <QtCore/QList>

class QTreeWidget;

namespace JEditor {

void sortOnHeaderClick(QTreeWidget& list, const QList<int>& sortableColumns);

}  // namespace JEditor
