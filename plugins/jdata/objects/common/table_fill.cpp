/*
 * Keeps the window responsive during a long fill by working in batches. The caller asks proceed
 * before each row and hands the row to add; rows gather in held_, owned by the fill, until a step
 * moves them to the list. The destructor delivers the last batch, and after a stop proceed goes on
 * answering false.
 */
#include "common/table_fill.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <climits>

namespace JEditor {

namespace {

constexpr qint64 kStepMilliseconds = 50;

std::unique_ptr<Prompter::Progress> openProgress(QWidget& page, const QString& label, unsigned int total) {
  Prompter::ProgressRequest request;
  request.parent = &page;
  request.label = label;
  request.cancelText = QStringLiteral("Cancel");
  // The progress counts in int, so a total of 3000000000 is capped at 2147483647 instead of
  // turning negative.
  request.total = static_cast<int>(std::min<unsigned int>(total, INT_MAX));
  request.name = QStringLiteral("progress");
  return Prompter::current().progress(request);
}

}  // namespace

TableFill::TableFill(QWidget& page, QTreeWidget& list, const J::ObjectBase& object, const QString& label,
                     unsigned int total)
    : list_(&list), object_(object), total_(total), progress_(openProgress(page, label, total)) {}

TableFill::~TableFill() {
  if (!stopped_) putHeldRows();
  // The last batch has left held_ by now, so this deletes only rows added after a stop.
  qDeleteAll(held_);
  if (progress_) progress_->setValue(static_cast<int>(std::min<unsigned int>(total_, INT_MAX)));
}

bool TableFill::proceed() {
  if (stopped_) return false;
  // The timer has not been started at the first call, so started_ forces a full step there.
  if (started_ && !sinceStep_.hasExpired(kStepMilliseconds)) return true;
  started_ = true;
  putHeldRows();
  if (progress_) progress_->setValue(static_cast<int>(std::min<unsigned int>(made_, INT_MAX)));
  QCoreApplication::processEvents();
  sinceStep_.start();
  // Tested after the events have run, because they are what lets the user press Cancel or the
  // object go.
  if ((progress_ && progress_->wasCanceled()) || !object_.valid()) {
    stop();
    return false;
  }
  return true;
}

void TableFill::add(QTreeWidgetItem* row) {
  held_.append(row);
  ++made_;
}

void TableFill::putHeldRows() {
  if (held_.isEmpty()) return;
  list_->addTopLevelItems(held_);
  // Cleared without deleting, as the list now owns the rows.
  held_.clear();
}

void TableFill::stop() {
  stopped_ = true;
  qDeleteAll(held_);
  held_.clear();
  list_->clear();
}

void closeIfGone(QWidget& dialog, const J::ObjectBase& object) {
  // Queued, so the code that is still building the dialog returns first; Qt drops the call if the
  // dialog is deleted before then.
  if (!object.valid()) QMetaObject::invokeMethod(&dialog, &QWidget::close, Qt::QueuedConnection);
}

}  // namespace JEditor
