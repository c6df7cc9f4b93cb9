/*
 * Keeps three things in step: the slider, its read-out and the engine's speed, with the pause
 * action deciding whether the engine follows. Calls to setSpeed and moves of the slider both end
 * in the read-out, and reach the engine only while not paused. The controls are built at stage 1
 * when there is a main window; until then, or once the window has destroyed them, the guarded
 * pointers are null and the methods touching them do nothing or answer 0 or false.
 */
#include "speed/jspeed_impl.h"

#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>

#include "jejwidgets/busy_mark.h"
#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "jemanager/user_interface_manager.h"
#include "jserver/application.h"
#include "jserver/version.h"
#include "speed/speed_slider.h"

namespace JEditor {

namespace {

// The pause action's pictures: two bars while the animation runs, a play triangle while it is held.
QPixmap pausePicture(bool paused) {
  QPixmap picture(16, 16);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setPen(Qt::NoPen);
  if (paused) {
    painter.setBrush(QColor(0, 150, 0));
    painter.drawPolygon(QPolygon({QPoint(4, 2), QPoint(13, 8), QPoint(4, 14)}));
  } else {
    painter.setBrush(QColor(30, 30, 140));
    painter.drawRect(3, 2, 4, 12);
    painter.drawRect(9, 2, 4, 12);
  }
  return picture;
}

// The checked state of the action selects the picture, so no code has to swap icons when the pause
// is toggled.
QIcon pauseIcon() {
  QIcon icon;
  icon.addPixmap(pausePicture(false), QIcon::Normal, QIcon::Off);
  icon.addPixmap(pausePicture(true), QIcon::Normal, QIcon::On);
  return icon;
}

}  // namespace

JSpeedImpl::JSpeedImpl(ToolInfo& info) : info_(info) {}

void JSpeedImpl::initialise(int stage) {
  if (stage == 1) buildToolBar();
}

bool JSpeedImpl::isPaused() { return pauseAction && pauseAction->isChecked(); }

void JSpeedImpl::setSpeed(float speed) {
  // Written as a negated range test so that NaN, which fails both comparisons, is turned away too.
  if (!(speed >= 0.0f && speed <= maxSpeed)) return;
  // The engine gets the exact speed asked for, not the step the slider rounds it down to.
  if (!isPaused()) setEngineSpeed(speed);
  setSliderSpeed(speed);
}

void JSpeedImpl::setPaused(bool paused) {
  // Only a real change of the check mark emits toggled, so repeating the present state leaves the
  // engine alone.
  if (pauseAction) pauseAction->setChecked(paused);
}

void JSpeedImpl::onViewToolbar() {
  if (toolBar) toolBar->show();
}

// Resuming reads the slider as it stands now, so a move made during the pause takes effect here.
void JSpeedImpl::onPauseToggled(bool on) { setEngineSpeed(on ? 0.0f : sliderSpeed()); }

void JSpeedImpl::onSliderChanged(int) {
  if (settingSlider) return;
  const float speed = sliderSpeed();
  if (!isPaused()) setEngineSpeed(speed);
  showSpeed(speed);
}

float JSpeedImpl::sliderSpeed() const {
  return slider ? static_cast<float>(slider->sliderValue_->value()) / scale : 0.0f;
}

void JSpeedImpl::setSliderSpeed(float speed) {
  if (!slider) return;
  // setValue emits valueChanged at once; without this flag onSliderChanged would send the
  // truncated speed to the engine and overwrite the read-out.
  settingSlider = true;
  // With a slider of 0 to 100 the scale is about 33.33: speed 1 becomes step 33, which sliderSpeed
  // reads back as 0.99, while the read-out still shows 1.
  slider->sliderValue_->setValue(static_cast<int>(speed * scale));
  settingSlider = false;
  showSpeed(speed);
}

void JSpeedImpl::showSpeed(float speed) {
  if (!slider) return;
  slider->lblValue_->setText(QString::number(speed, 'g', 6));
  slider->update();
}

void JSpeedImpl::setEngineSpeed(float speed) {
  BusyMark busy;
  J::Application::app().setSpeed(speed);
}

float JSpeedImpl::engineSpeed() {
  BusyMark busy;
  return J::Application::app().speed();
}

void JSpeedImpl::buildToolBar() {
  Manager* manager = Manager::instance();
  MainWindow* main = manager && manager->uiManager() ? manager->uiManager()->mainWindow() : nullptr;
  // An existing tool bar makes a repeated call harmless, so the controls and the menu are not
  // added twice.
  if (toolBar || !main) return;
  QMainWindow* window = main->widget();
  toolBar = new QToolBar(tr("J Speed"), window);
  // The main window keeps its layout in the store by its tool bars' names.
  toolBar->setObjectName(QStringLiteral("JSpeedToolbar"));
  window->addToolBar(Qt::TopToolBarArea, toolBar);
  auto* popup = new QMenu(window);
  main->insertMenu(MainWindow::kToolsMenu, tr("J Speed"), popup);
  slider = new SpeedSlider(toolBar, "speedSlider_");
  toolBar->addWidget(slider);
  const QSlider& values = *slider->sliderValue_;
  // Needed before the first setSliderSpeed, which would otherwise place the slider with the
  // initial scale of 1.
  scale = static_cast<float>(values.maximum() - values.minimum()) / maxSpeed;
  // The slider takes over the engine's present speed, and is connected only afterwards, so
  // building the bar does not alter that speed.
  setSliderSpeed(engineSpeed());
  connect(slider->sliderValue_, &QSlider::valueChanged, this, &JSpeedImpl::onSliderChanged);
  toolBar->addSeparator();
  // The menu shows the action's text, the tool bar its icon text.
  pauseAction = new QAction(pauseIcon(), tr("Pause animation"), window);
  pauseAction->setObjectName(QStringLiteral("acPause"));
  pauseAction->setIconText(tr("Pause/resume animation"));
  pauseAction->setToolTip(tr("Pause/resume animation"));
  pauseAction->setCheckable(true);
  pauseAction->setChecked(false);
  connect(pauseAction, &QAction::toggled, this, &JSpeedImpl::onPauseToggled);
  // Tool bar and menu share one action, so both show the same check mark.
  toolBar->addAction(pauseAction);
  popup->addAction(pauseAction);
  toolBar->show();
}

JSpeedInfo::JSpeedInfo() : PluginToolInfo(JSpeed::kToolKey, 1000000, "") {}

QString JSpeedInfo::comment() {
  return QStringLiteral("JServer speed control. Built with JServer version %1.").arg(J::kRunTimeVersion);
}

namespace {

Utils::Ref<Tool> makeJSpeed(ToolInfo& info) { return Utils::Ref<Tool>(new JSpeedImpl(info)); }

}  // namespace

JSpeedBuilder::JSpeedBuilder(JSpeedInfo& info) : PluginToolBuilder(info, &makeJSpeed) {}

}  // namespace JEditor
