/*
 * Builds the content of a properties dialog, keeps its caption in step with the object and turns
 * edits into history entries. activated() opens a change record and deactivated() closes it, so
 * the changes made in one spell of activity form one entry. Pages are added through addTab(),
 * which enlarges the dialog as needed, and showTab() finds them again by label.
 */
#include "j_props_dlg_impl.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QPixmap>
#include <QtWidgets/QLayout>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QVBoxLayout>

#include "j_props.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/j_props_dlg.h"
#include "jejwidgets/jdata.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/prompter.h"
#include "jewidgets/dlg_helpers.h"
#include "jewidgets/markup.h"
#include "jserver/concept.h"
#include "max_script_dlg.h"

namespace JEditor {

namespace {

// Removes every ampersand, so &General becomes General. addTab() and showTab() both use it, which
// lets labels match with or without the mark.
QString withoutAccelerators(const QString& label) {
  QString text = label;
  return text.remove(QRegularExpression(QStringLiteral("&")));
}

QString textOf(const J::Text& text) { return QString::fromUtf8(static_cast<const char*>(text)); }

}  // namespace

JPropsDlgImpl::JPropsDlgImpl(const J::Object& object, bool readOnly, const QString& typeText, const QPixmap* icon,
                             JPropsDlg* dialog)
    : object_(object), typeText_(typeText), dialog_(dialog), readOnly_(readOnly) {
  auto* layout = new QVBoxLayout(dialog_);
  layout->setObjectName(QStringLiteral("PropsDlgLayout"));
  layout->setContentsMargins(11, 11, 11, 11);
  layout->setSpacing(0);
  form_ = new JProps(dialog_, nullptr, Qt::WindowFlags());
  layout->addWidget(form_);
  DlgHelpers::addDefaultSink(dialog_);
  DlgHelpers::addHelp(dialog_, form_->btnHelp_, nullptr);
  // The button goes through close() and so through the checks in the dialog's closeEvent().
  connect(form_->btnClose_, &QPushButton::clicked, dialog_, &QWidget::close);
  connect(form_->btnMaxScript_, &QPushButton::clicked, this, &JPropsDlgImpl::onMaxScriptClicked);
  form_->btnMaxScript_->setEnabled(maxScriptAvailable());
  if (icon) dialog_->setWindowIcon(QIcon(*icon));
  // Needs form_ to exist already, as it writes into the name field.
  refreshCaption();
  form_->edtName_->setReadOnly(true);
}

JPropsDlgImpl::~JPropsDlgImpl() { DlgHelpers::removeHelp(dialog_); }

// A missing builder is no special case, since dynamic_cast of a null pointer gives null and the
// answer is then false.
bool JPropsDlgImpl::maxScriptAvailable() const {
  return heavyObject(object_) && Markup::creatorPackage(object_) == Markup::MaxExporterCreator &&
         dynamic_cast<JOIBMaxScript*>(JObjectItemBuilder::forObject(object_)) != nullptr;
}

// For type Light and name Lamp1 the caption reads Light Lamp1 - properties, with (read only) added
// when that applies. A valid object that is not a valid J::Concept is shown as unnamed.
void JPropsDlgImpl::refreshCaption() {
  QString name;
  if (!object_.valid())
    name = QStringLiteral("<null>");
  else if (J::Concept(object_).valid())
    name = textOf(object_.name());
  else
    name = QStringLiteral("<unnamed>");
  form_->edtName_->setText(name);
  QString caption = typeText_ + QLatin1Char(' ') + name + QStringLiteral(" - properties");
  if (readOnly_) caption += QStringLiteral(" (read only)");
  dialog_->setWindowTitle(caption);
  dialog_->setWindowIconText(caption);
}

void JPropsDlgImpl::onObjectChanged(const J::Object& object) {
  if (object == object_) refreshCaption();
}

void JPropsDlgImpl::activated() {
  Utils::Ref<JData> data = JData::find();
  // Without the data tool there is no record, and deactivated() then does nothing.
  record_ = data ? data->trackPropertyChanges(object_) : Utils::Ref<JObjectPropsHistory>();
}

void JPropsDlgImpl::deactivated() {
  if (!record_) return;
  Utils::Ref<JObjectPropsHistory> record = record_;
  // record_ is cleared before the entry is made, so when a closing window also loses activation,
  // the second call finds nothing and adds no duplicate.
  record_ = nullptr;
  // A record whose finish() returns false is not added to the history.
  if (!record->finish()) return;
  Manager* manager = Manager::instance();
  Utils::Ref<HistoryManager> history = manager ? manager->historyManager() : Utils::Ref<HistoryManager>();
  if (history) history->add(record);
}

void JPropsDlgImpl::objectDestroyed() { record_ = nullptr; }

void JPropsDlgImpl::addTab(QWidget* page, const QString& label) {
  form_->tabs_->addTab(page, withoutAccelerators(label));
  if (!growTo(page)) return;
  // Before the dialog shows, the tab widget's new minimum does not reach the layouts above it by itself.
  form_->layout()->invalidate();
  form_->updateGeometry();
  dialog_->layout()->invalidate();
  // The layout is recomputed before sizeHint() is read, or the resize could use the old size.
  dialog_->layout()->activate();
  dialog_->resize(dialog_->sizeHint());
}

// Raises the minimum size to fit the page, never lowers it, and returns whether it changed. A page
// of 400 by 300 in a stack with a minimum of 350 by 320 sets the stack's width to 400 and the tab
// widget's to 410, and leaves the heights alone.
bool JPropsDlgImpl::growTo(QWidget* page) {
  QTabWidget* tabs = form_->tabs_;
  auto* stack = tabs->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
  auto* bar = tabs->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
  if (!stack || !bar) return false;
  const QSize wanted = page->sizeHint();
  bool grew = false;
  if (stack->minimumWidth() < wanted.width()) {
    stack->setMinimumWidth(wanted.width());
    tabs->setMinimumWidth(wanted.width() + 10);
    grew = true;
  }
  if (stack->minimumHeight() < wanted.height()) {
    stack->setMinimumHeight(wanted.height());
    // The tab widget has to hold the bar as well: a bar of 25 and a page of 300 give 335.
    tabs->setMinimumHeight(bar->sizeHint().height() + wanted.height() + 10);
    grew = true;
  }
  return grew;
}

// The first tab with the label is shown; an unknown label leaves the current tab in place.
void JPropsDlgImpl::showTab(const QString& label) {
  const QString wanted = withoutAccelerators(label);
  QTabWidget* tabs = form_->tabs_;
  for (int i = 0; i < tabs->count(); ++i) {
    if (tabs->tabText(i) == wanted) {
      tabs->setCurrentIndex(i);
      return;
    }
  }
}

void JPropsDlgImpl::showEvent() { form_->edtName_->setFocus(); }

void JPropsDlgImpl::onNameChanged() {}

void JPropsDlgImpl::onMaxScriptClicked() {
  MaxScriptDlgImpl dialog(object_, nullptr, "MaxScriptDlgImpl", Qt::WindowFlags());
  Prompter::current().runForm(dialog);
}

}  // namespace JEditor
