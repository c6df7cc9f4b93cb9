/*
 * Shows the cluster visualisation settings in widgets and hands them back on request. The widget
 * copies the settings once, when it is built; edits then stay in its controls and in colours_
 * until apply() passes them to the setters of ClusterVis. One picker serves four colours, so the
 * newest value of the shown colour is in the picker and those of the others are in colours_.
 */
#include "cluster/cluster_vis_prefs_page.h"

namespace JEditor {

namespace {

// The range comes first because a slider clamps its value: with Qt's default range of 0 to 99, a
// step of -3 would become 0. The label is set by hand because valueChanged is not emitted when the
// value stays the same, as with 0 on a new slider.
void setUpSlider(QSlider* slider, QLabel* number, int value) {
  slider->setRange(VisPrefs::kLeastStep, VisPrefs::kMostStep);
  slider->setValue(value);
  number->setText(QString::number(value));
}

void showNumber(QLabel* number, int value) {
  number->setText(QString::number(value));
  // Paints at once instead of waiting for the event loop, so the number keeps up with a dragged
  // slider.
  number->repaint();
}

}  // namespace

ClusterVisWidgetImpl::ClusterVisWidgetImpl(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  setupUi(this);
  if (name) setObjectName(QString::fromUtf8(name));
  const ClusterVis* prefs = clusterVis();
  connect(sliderBoxThickness_, &QSlider::valueChanged, this, &ClusterVisWidgetImpl::onBoxThicknessChanged);
  setUpSlider(sliderBoxThickness_, lblNumBoxThickness_, prefs->boxThickness());
  connect(sliderMarkerSize_, &QSlider::valueChanged, this, &ClusterVisWidgetImpl::onMarkerSizeChanged);
  setUpSlider(sliderMarkerSize_, lblNumMarkerSize_, prefs->markerSize());
  for (int index = 0; index < ClusterVis::kColourCount; ++index) colours_[index] = prefs->colour(index);
  // The entries stand in the order of ClusterVisColor, since the row chosen is used directly as
  // the colour index.
  comboColorType_->addItems({QStringLiteral("Inactive Transform Marker"), QStringLiteral("Active Transform Marker"),
                             QStringLiteral("Inactive Geom Box"), QStringLiteral("Active Geom Box")});
  comboColorType_->setCurrentIndex(0);
  rgbaColor_->setValue(colours_[0]);
  // The activated signal comes from the user's choice only, not from setCurrentIndex().
  connect(comboColorType_, qOverload<int>(&QComboBox::activated), this, &ClusterVisWidgetImpl::onComboActivated);
  chkShowTransforms_->setChecked(prefs->showTransforms());
  chkShowBoxes_->setChecked(prefs->showBoxes());
  chkShowGeoms_->setChecked(prefs->showGeoms());
}

// An index outside the four colours that is not the shown one gives a default-constructed colour.
Maths::Color4b ClusterVisWidgetImpl::editedColour(int index) const {
  if (index == shown_) return rgbaColor_->value();
  return index >= 0 && index < ClusterVis::kColourCount ? colours_[index] : Maths::Color4b();
}

void ClusterVisWidgetImpl::languageChange() { retranslateUi(this); }

void ClusterVisWidgetImpl::onBoxThicknessChanged(int step) { showNumber(lblNumBoxThickness_, step); }
void ClusterVisWidgetImpl::onMarkerSizeChanged(int step) { showNumber(lblNumMarkerSize_, step); }

void ClusterVisWidgetImpl::onComboActivated(int index) {
  if (index == shown_ || index < 0 || index >= ClusterVis::kColourCount) return;
  // The picker's value is saved before shown_ moves on, or the edit would be lost. Going from 0 to
  // 2 stores the picker in colours_[0], then loads colours_[2].
  colours_[shown_] = rgbaColor_->value();
  shown_ = index;
  rgbaColor_->setValue(colours_[index]);
}

ClusterVisPrefsPage::ClusterVisPrefsPage() : widget_(new ClusterVisWidgetImpl) {}

QString ClusterVisPrefsPage::title() { return QStringLiteral("Cluster Visualisation"); }

QWidget* ClusterVisPrefsPage::widget() { return widget_; }

void ClusterVisPrefsPage::apply() {
  ClusterVis* prefs = clusterVis();
  // A setter ignores a value that is already held, so unchanged settings send no signals. Each
  // marker change drops the cubes separately, but they are built again only when asked for.
  prefs->setBoxThickness(widget_->sliderBoxThickness_->value());
  prefs->setMarkerSize(widget_->sliderMarkerSize_->value());
  for (int index = 0; index < ClusterVis::kColourCount; ++index) {
    prefs->setCvcColor(static_cast<ClusterVisColor>(index), widget_->editedColour(index));
  }
  prefs->setShowTransforms(widget_->chkShowTransforms_->isChecked());
  prefs->setShowBoxes(widget_->chkShowBoxes_->isChecked());
  prefs->setShowGeoms(widget_->chkShowGeoms_->isChecked());
}

QString ClusterVisPrefsPage::helpFile() { return QStringLiteral("J_Data/clustervispref.html"); }

}  // namespace JEditor
