/*
 * Shows the colours of the shared IMeshVis in a widget and writes them back when apply is called.
 */
#include "imesh/imesh_vis_prefs_page.h"

#include "imesh/imesh_vis.h"

namespace JEditor {

IMeshVisPrefsPage::IMeshVisPrefsPage() : widget_(new IMeshVisWidgetImpl(*imeshVis())) {}

QString IMeshVisPrefsPage::title() { return QStringLiteral("Intersection Mesh Visualisation"); }

QWidget* IMeshVisPrefsPage::widget() { return widget_; }

void IMeshVisPrefsPage::apply() {
  // The index doubles as the IMeshVisColor value: 0 is inactive, 1 is active.
  for (int index = 0; index < CopyColourVis::kColourCount; ++index) {
    imeshVis()->setIMvcColor(static_cast<IMeshVisColor>(index), widget_->colour(index));
  }
}

QString IMeshVisPrefsPage::helpFile() { return QStringLiteral("J_Data/imeshvispref.html"); }

}  // namespace JEditor
