/*
 * Edits two colours through a single picker. The widget copies both at construction and works on
 * those copies, with shown_ telling which one the picker holds. Switching the combo box saves the
 * picker's value and loads the other colour; apply() then reads both through colour() and passes
 * them to MeshVis.
 */
#include "mesh/mesh_vis_prefs_page.h"

#include "mesh/mesh_vis.h"

namespace JEditor {

MeshVisWidgetImpl::MeshVisWidgetImpl(const CopyColourVis& prefs, QWidget* parent, const char* name,
                                     Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  setupUi(this);
  if (name) setObjectName(QString::fromUtf8(name));
  for (int index = 0; index < CopyColourVis::kColourCount; ++index) colours_[index] = prefs.colour(index);
  comboColorType_->addItems({QStringLiteral("Inactive"), QStringLiteral("Active")});
  comboColorType_->setCurrentIndex(0);
  rgbaColor_->setValue(colours_[0]);
  // Connected after the initial selection, and activated reports user choices only, so setting the
  // index in code does not reach the slot.
  connect(comboColorType_, qOverload<int>(&QComboBox::activated), this, &MeshVisWidgetImpl::onComboActivated);
}

Maths::Color4b MeshVisWidgetImpl::colour(int index) const {
  // The array entry of the shown colour is stale while the picker is being edited, so the picker's
  // value counts.
  if (index == shown_) return rgbaColor_->value();
  return index >= 0 && index < CopyColourVis::kColourCount ? colours_[index] : Maths::Color4b();
}

void MeshVisWidgetImpl::languageChange() { retranslateUi(this); }

void MeshVisWidgetImpl::onComboActivated(int index) {
  if (index == shown_ || index < 0 || index >= CopyColourVis::kColourCount) return;
  // Save before shown_ moves, or the edit is lost. With Inactive edited to red and Active chosen,
  // colours_[0] becomes red, shown_ becomes 1 and the picker loads colours_[1].
  colours_[shown_] = rgbaColor_->value();
  shown_ = index;
  rgbaColor_->setValue(colours_[index]);
}

MeshVisPrefsPage::MeshVisPrefsPage() : widget_(new MeshVisWidgetImpl(*meshVis())) {}

QString MeshVisPrefsPage::title() { return QStringLiteral("Mesh Visualisation"); }

QWidget* MeshVisPrefsPage::widget() { return widget_; }

void MeshVisPrefsPage::apply() {
  for (int index = 0; index < CopyColourVis::kColourCount; ++index) {
    meshVis()->setMvcColor(static_cast<MeshVisColor>(index), widget_->colour(index));
  }
}

QString MeshVisPrefsPage::helpFile() { return QStringLiteral("J_Data/meshvispref.html"); }

}  // namespace JEditor
