/*
 * Shows the exporter-integration settings as check boxes, set when the widget is built and written
 * back by apply, so changes made elsewhere in between do not show.
 */
#include "exporter_pref_page.h"

#include "exporter_pref.h"
#include "ui_exporter_pref_widget.h"

namespace JEditor {

ExporterPrefWidgetImpl::ExporterPrefWidgetImpl(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags), form_(new Ui::ExporterPrefWidget) {
  form_->setupUi(this);
  if (name) setObjectName(QString::fromUtf8(name));
  form_->chkAllowReparent_->setChecked(ExporterPref::instance()->allowReparent());
  form_->chkAllowDelete_->setChecked(ExporterPref::instance()->allowDelete());
}

// The form object is no QObject child, so it is deleted by hand; the widgets it points to are
// children of this one.
ExporterPrefWidgetImpl::~ExporterPrefWidgetImpl() { delete form_; }

bool ExporterPrefWidgetImpl::allowReparentChecked() const { return form_->chkAllowReparent_->isChecked(); }

bool ExporterPrefWidgetImpl::allowDeleteChecked() const { return form_->chkAllowDelete_->isChecked(); }

// Made without a parent, so it has no owner until a dialog takes it.
ExporterPrefPrefsPage::ExporterPrefPrefsPage() : widget_(new ExporterPrefWidgetImpl) {}

QString ExporterPrefPrefsPage::title() { return QStringLiteral("Exporter Integration"); }

QWidget* ExporterPrefPrefsPage::widget() { return widget_; }

void ExporterPrefPrefsPage::apply() {
  ExporterPref::instance()->setAllowReparent(widget_->allowReparentChecked());
  ExporterPref::instance()->setAllowDelete(widget_->allowDeleteChecked());
}

QString ExporterPrefPrefsPage::helpFile() { return QStringLiteral("J_Data/exporterpref.html"); }

}  // namespace JEditor
