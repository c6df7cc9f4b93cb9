/*
 * Shows the import setting as a check box. The widget reads JXmlImportPref once, when it is built,
 * and only apply writes the box back, so a page dropped without it leaves the setting alone.
 */
#include "jxml_import_pref_page.h"

#include "jxml_import_pref.h"
#include "ui_jxml_import_pref_widget.h"

namespace JEditor {

JXmlImportPrefWidgetImpl::JXmlImportPrefWidgetImpl(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags), form_(new Ui::JXmlImportPrefWidget) {
  form_->setupUi(this);
  if (name) setObjectName(QString::fromUtf8(name));
  form_->chkAllowOverwrite_->setChecked(JXmlImportPref::instance()->allowOverwrite());
}

// form_ only holds pointers to the widgets; those are children of this widget, and QWidget deletes
// them.
JXmlImportPrefWidgetImpl::~JXmlImportPrefWidgetImpl() { delete form_; }

bool JXmlImportPrefWidgetImpl::allowOverwriteChecked() const { return form_->chkAllowOverwrite_->isChecked(); }

JXmlImportPrefPrefsPage::JXmlImportPrefPrefsPage() : widget_(new JXmlImportPrefWidgetImpl) {}

QString JXmlImportPrefPrefsPage::title() { return QStringLiteral("JML Import"); }

QWidget* JXmlImportPrefPrefsPage::widget() { return widget_; }

void JXmlImportPrefPrefsPage::apply() { JXmlImportPref::instance()->setAllowOverwrite(widget_->allowOverwriteChecked()); }

QString JXmlImportPrefPrefsPage::helpFile() { return QStringLiteral("J_Data/jxmlimportpref.html"); }

}  // namespace JEditor
