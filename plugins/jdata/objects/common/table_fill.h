// Filling a read-only table of a properties page from an engine object, row by row, under a modal progress
// dialog with a Cancel button. The editor stays busy for the whole fill; every 50 ms (and before the first
// row) the rows made so far go into the table, the progress moves and pending events run. A fill stops when
// the user cancels or when the object is no longer valid (destroyed, its file closed meanwhile); the page is
// still being made then, so no one but its maker can have deleted it.
#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QList>

#include <memory>

#include "jejwidgets/busy_mark.h"
#include "jemanager/prompter.h"
#include "jserver/object.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace JEditor {

class TableFill {
 public:
  // The progress's label, its steps the total of rows; the progress is the page's child "progress".
  TableFill(QWidget& page, QTreeWidget& list, const J::ObjectBase& object, const QString& label,
            unsigned int total);
  // Puts the rows still held into the table, unless the fill stopped, and closes the progress.
  ~TableFill();
  TableFill(const TableFill&) = delete;
  TableFill& operator=(const TableFill&) = delete;

  // Whether the next row may be made. Once it says no the fill is over and the table is left empty.
  bool proceed();
  // Takes the row, made without a list, to put it into the table at the next step.
  void add(QTreeWidgetItem* row);

 private:
  void putHeldRows();
  void stop();

  QTreeWidget* list_;
  J::ObjectBase object_;
  unsigned int total_;
  unsigned int made_ = 0;
  bool stopped_ = false;
  bool started_ = false;
  QList<QTreeWidgetItem*> held_;
  QElapsedTimer sinceStep_;
  BusyMark busy_;
  std::unique_ptr<Prompter::Progress> progress_;
};

// A dialog whose tables filled while its object went closes on the next turn of the event loop.
void closeIfGone(QWidget& dialog, const J::ObjectBase& object);

}  // namespace JEditor
