/*
 * Fills a spin box from the preference once, in the widget's constructor, and writes its value
 * back only in apply(), so an edit that is not applied leaves the preference alone.
 */
#include "analysis/za_pref_page.h"

#include "analysis/za_pref.h"
#include "ui_za_pref_widget.h"

namespace JEditor {

ZAPrefWidgetImpl::ZAPrefWidgetImpl(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags), form_(new Ui::ZAPrefWidget) {
  form_->setupUi(this);
  if (name) setObjectName(QString::fromUtf8(name));
  form_->spinLODPoly_->setValue(static_cast<int>(ZAPref::instance()->lodPolyReduction()));
}

// Frees only the struct of pointers; the child widgets belong to this widget and go with QWidget's
// destructor.
ZAPrefWidgetImpl::~ZAPrefWidgetImpl() { delete form_; }

unsigned int ZAPrefWidgetImpl::lodPolyReduction() const {
  return static_cast<unsigned int>(form_->spinLODPoly_->value());
}

ZAPrefPrefsPage::ZAPrefPrefsPage() : widget_(new ZAPrefWidgetImpl) {}

QString ZAPrefPrefsPage::title() { return QStringLiteral("Zone Analysis"); }

QWidget* ZAPrefPrefsPage::widget() { return widget_; }

void ZAPrefPrefsPage::apply() { ZAPref::instance()->setLodPolyReduction(widget_->lodPolyReduction()); }

QString ZAPrefPrefsPage::helpFile() { return QStringLiteral("J_Data/zapref.html"); }

}  // namespace JEditor
