/*
 * Connects the find bar's controls to the object search: the class combo is filled once, at
 * construction, and both the button and Return lead to onFind(), which passes the current choices
 * on.
 */
#include "find/find_widget_impl.h"

#include <QtWidgets/QStyle>

#include "jemanager/help_manager.h"
#include "jemanager/manager.h"
#include "find/object_find.h"

namespace JEditor {

FindWidgetImpl::FindWidgetImpl(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  if (name) setObjectName(QString::fromUtf8(name));
  Manager* manager = Manager::instance();
  if (Utils::Ref<HelpManager> help = manager ? manager->helpManager() : Utils::Ref<HelpManager>()) {
    help->setContext(this, "findwidget.html");
  }
  ObjectFind::fillClassCombo(*comboType_);
  btnFind_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  connect(btnFind_, &QPushButton::clicked, this, &FindWidgetImpl::onFind);
  connect(edtName_, &QLineEdit::returnPressed, this, &FindWidgetImpl::onFind);
}

FindWidgetImpl::~FindWidgetImpl() = default;

void FindWidgetImpl::onFind() {
  // The combo is empty when no builder supplied a class. The index is then -1 and there is no
  // class type to search for.
  if (comboType_->currentIndex() < 0) return;
  ObjectFind::run(comboType_->currentData().toUInt(), comboType_->currentText(), edtName_->text(), this);
}

}  // namespace JEditor
