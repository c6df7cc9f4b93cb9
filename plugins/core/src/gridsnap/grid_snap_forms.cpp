/*
 * Builds the two grid and snap forms in a fixed order: setupUi() creates the widgets and their
 * layout, then finishForm() sets the name and grows the form. Reversed, the size would be worked
 * out without the widgets.
 */
#include "gridsnap/grid_snap_forms.h"

#include "forms/finish_form.h"

namespace JEditor {

GridSnapProjPrefWidget::GridSnapProjPrefWidget(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  setupUi(this);
  finishForm(this, name, "GridSnapProjPrefWidget");
}

void GridSnapProjPrefWidget::languageChange() { retranslateUi(this); }

GridSnapAppPrefWidget::GridSnapAppPrefWidget(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  setupUi(this);
  finishForm(this, name, "GridSnapAppPrefWidget");
}

void GridSnapAppPrefWidget::languageChange() { retranslateUi(this); }

}  // namespace JEditor
