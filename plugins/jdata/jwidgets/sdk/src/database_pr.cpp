/*
 * Lets the user pick one of the writable database files offered by the file handler. fill() loads
 * the combo box and items_ side by side, so a row number indexes both, and setDatabase() and
 * database() rely on that match. The tooltip shows the current row's file name.
 */
#include "jejwidgets/database_pr.h"

#include "jejwidgets/j_file_handler.h"
#include "ui_database_prw.h"

using JEditor::JFileHandler;
using JEditor::JFileItem;

DatabasePR::DatabasePR(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags), form_(std::make_unique<Ui::DatabasePRW>()) {
  form_->setupUi(this);
  if (name) setObjectName(QString::fromUtf8(name));
  form_->GroupBox9Layout->setAlignment(form_->rowDB, Qt::AlignTop);
  connect(form_->comboDB_, qOverload<int>(&QComboBox::activated), this, &DatabasePR::onDBActivated);
  fill(true);
}

DatabasePR::~DatabasePR() = default;

void DatabasePR::fill(bool includeJml) {
  QComboBox* combo = form_->comboDB_;
  combo->clear();
  items_.clear();
  JFileHandler* handler = JFileHandler::find();
  if (handler) {
    const Utils::Vector<Utils::Ref<JFileItem>> files = handler->writableFiles();
    QStringList names;
    for (uint32_t i = 0; i < files.count(); ++i) {
      // A skipped file enters neither list: of a, b (JML) and c, c gets row 1 in both.
      if (!includeJml && files[i]->kind() == JFileItem::JmlFile) continue;
      items_.add(files[i]);
      names.append(files[i]->displayName());
    }
    combo->addItems(names);
    combo->setCurrentIndex(0);
  }
  // A choice needs at least two files.
  combo->setEnabled(items_.count() >= 2);
  // Setting the index from code does not emit activated, so the tooltip is refreshed by hand.
  onDBActivated(combo->currentIndex());
}

// A database that is not listed leaves the selection as it was.
void DatabasePR::setDatabase(const J::Database& database) {
  for (uint32_t i = 0; i < items_.count(); ++i) {
    if (items_[i]->database() != database) continue;
    form_->comboDB_->setCurrentIndex(static_cast<int>(i));
    onDBActivated(static_cast<int>(i));
    return;
  }
}

// With no row selected the result is a default-constructed database.
J::Database DatabasePR::database() const {
  const int index = form_->comboDB_->currentIndex();
  return index >= 0 && static_cast<uint32_t>(index) < items_.count() ? items_[static_cast<uint32_t>(index)]->database()
                                                                      : J::Database();
}

void DatabasePR::onDBActivated(int index) {
  const bool listed = index >= 0 && static_cast<uint32_t>(index) < items_.count();
  form_->comboDB_->setToolTip(listed ? items_[static_cast<uint32_t>(index)]->fileName() : QString());
}
