/*
 * Fills a dialog with the objects a find matched and turns the selected row back into an object.
 * The class and pattern are shown for reference only, so both fields are locked.
 */
#include "find/find_options_dlg_impl.h"

#include "jemanager/help_manager.h"
#include "jemanager/manager.h"
#include "find/object_find.h"

namespace JEditor {

FindOptionsDlgImpl::FindOptionsDlgImpl(QWidget* parent, unsigned int classType, const QString& pattern,
                                       const QList<J::Object>& objects)
    : QDialog(parent), objects_(objects) {
  setupUi(this);
  // The button's own accelerator is F1.
  connect(btnHelp_, &QPushButton::clicked, this, [] {
    Manager* manager = Manager::instance();
    if (Utils::Ref<HelpManager> help = manager ? manager->helpManager() : Utils::Ref<HelpManager>()) {
      help->displayHelp("findwidget.html");
    }
  });
  ObjectFind::fillClassCombo(*comboType_);
  // A class type that no combo entry carries gives index -1, which leaves the combo blank.
  comboType_->setCurrentIndex(comboType_->findData(classType));
  comboType_->setEnabled(false);
  edtName_->setText(pattern);
  edtName_->setReadOnly(true);
  // Row n must stay objects_[n], because chosen() uses the row number as its index.
  for (const J::Object& object : objects_) listItems_->addItem(ObjectFind::nameOf(object));
  listItems_->setCurrentRow(0);
}

FindOptionsDlgImpl::~FindOptionsDlgImpl() = default;

J::Object FindOptionsDlgImpl::chosen() const {
  const int row = listItems_->currentRow();
  return row >= 0 && row < objects_.size() ? objects_.at(row) : J::Object();
}

}  // namespace JEditor
