/*
 * Copies the group preferences into the page's controls once, when the widget is built, and back
 * again in apply. Between the two, a moved slider changes only the number label beside it, through
 * the three slots that share showStep.
 */
#include "group/group_vis_prefs_page.h"

#include "group/group_vis.h"

namespace JEditor {

GroupVisWidgetImpl::GroupVisWidgetImpl(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  setupUi(this);
  if (name) setObjectName(QString::fromUtf8(name));
  connect(sliderTripodThickness_, &QSlider::valueChanged, this, &GroupVisWidgetImpl::onTripodThicknessChanged);
  connect(sliderTripodLength_, &QSlider::valueChanged, this, &GroupVisWidgetImpl::onTripodLengthChanged);
  connect(sliderMarkerSize_, &QSlider::valueChanged, this, &GroupVisWidgetImpl::onMarkerSizeChanged);
  // The range comes before the values because a QSlider clamps setValue to its range: with Qt's
  // default of 0 to 99, a stored step of -4 would show as 0.
  for (QSlider* slider : {sliderTripodThickness_, sliderTripodLength_, sliderMarkerSize_}) {
    slider->setRange(VisPrefs::kLeastStep, VisPrefs::kMostStep);
  }
  const GroupVis* prefs = groupVis();
  sliderTripodThickness_->setValue(prefs->tripodThickness());
  sliderTripodLength_->setValue(prefs->tripodLength());
  sliderMarkerSize_->setValue(prefs->markerSize());
  // The labels are written directly because valueChanged is not emitted when a slider already
  // stands at the value it is given, such as step 0.
  showStep(lblNumTripodThickness_, sliderTripodThickness_->value());
  showStep(lblNumTripodLength_, sliderTripodLength_->value());
  showStep(lblNumMarkerSize_, sliderMarkerSize_->value());
  rgbMarkerColor_->setValue(prefs->markerColor());
  chkSizeToBox_->setChecked(prefs->sizeToBox());
}

void GroupVisWidgetImpl::languageChange() { retranslateUi(this); }

void GroupVisWidgetImpl::onTripodThicknessChanged(int step) { showStep(lblNumTripodThickness_, step); }

void GroupVisWidgetImpl::onTripodLengthChanged(int step) { showStep(lblNumTripodLength_, step); }

void GroupVisWidgetImpl::onMarkerSizeChanged(int step) { showStep(lblNumMarkerSize_, step); }

void GroupVisWidgetImpl::showStep(QLabel* label, int step) {
  label->setText(QString::number(step));
  // Draws the number at once instead of waiting for the event loop to get to it.
  label->repaint();
}

GroupVisPrefsPage::GroupVisPrefsPage() : widget_(new GroupVisWidgetImpl) {}

QString GroupVisPrefsPage::title() { return QStringLiteral("Group Visualisation"); }

QWidget* GroupVisPrefsPage::widget() { return widget_; }

void GroupVisPrefsPage::apply() {
  GroupVis* prefs = groupVis();
  prefs->setTripodThickness(widget_->sliderTripodThickness_->value());
  prefs->setTripodLength(widget_->sliderTripodLength_->value());
  prefs->setMarkerSize(widget_->sliderMarkerSize_->value());
  prefs->setMarkerColor(widget_->rgbMarkerColor_->value());
  prefs->setSizeToBox(widget_->chkSizeToBox_->isChecked());
}

QString GroupVisPrefsPage::helpFile() { return QStringLiteral("J_Data/groupvispref.html"); }

}  // namespace JEditor
