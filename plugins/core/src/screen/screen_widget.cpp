/*
 * Puts the engine view into a bordered frame and moves that window between a workspace sub-window
 * and the full screen. The constructor builds the frame and its layout, then places the window and
 * creates the view; createView can run again to replace the view and carries its camera across. An
 * event filter on the whole application turns mouse presses and releases into the view's deferring
 * flag. The view's signals are passed on through the window's own, so outside listeners stay
 * connected when the view is replaced.
 */
#include "screen/screen_widget.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QSizeGrip>
#include <QtWidgets/QVBoxLayout>

#include "screen/busy_bracket.h"
#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "jemanager/user_interface_manager.h"
#include "jeplugcore/layer_set.h"
#include "prefs/screen_app_pref.h"
#include "screen/screen_view.h"

namespace JEditor {

namespace {

constexpr int kLineWidth = 2;

// A missing manager, user interface or main window gives null, and the window then stays without a
// workspace frame.
QMdiArea* workspace() {
  Manager* manager = Manager::instance();
  const Utils::Ref<UIManager> ui = manager ? manager->uiManager() : Utils::Ref<UIManager>();
  MainWindow* main = ui ? ui->mainWindow() : nullptr;
  return main ? main->workspace() : nullptr;
}

}  // namespace

ScreenWidget::ScreenWidget(Screen* owner) : QMainWindow(nullptr), owner_(owner) {
  // Presses on the workspace frame go to the QMdiSubWindow around this window, not to this widget,
  // so the filter sits on the application.
  qApp->installEventFilter(this);
  resize(320, 240);
  setCaption(QStringLiteral("3D Screen - No content"));
  frame_ = new QFrame(this);
  frame_->setObjectName(QStringLiteral("ScreenVBox"));
  frame_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  frame_->setLineWidth(kLineWidth);
  frame_->setFocusPolicy(Qt::ClickFocus);
  auto* box = new QVBoxLayout(frame_);
  // The slot reaches the layout through frame_->layout(), so the box must already be installed on
  // the frame.
  onChangedBorderWidth(ScreenAppPref::instance().borderWidth());
  box->setSpacing(0);
  setCentralWidget(frame_);
  setFocusProxy(frame_);
  putInWorkspace();
  createView();
  connect(&ScreenAppPref::instance(), &ScreenAppPref::changedBorderWidth, this, &ScreenWidget::onChangedBorderWidth);
}

// The view goes first, while this object is still whole; left to Qt's clean-up of children, it
// would die after the ScreenWidget part had ended.
ScreenWidget::~ScreenWidget() {
  qApp->removeEventFilter(this);
  delete view_;
  view_ = nullptr;
}

void ScreenWidget::putInWorkspace() {
  if (QMdiArea* area = workspace()) {
    QMdiSubWindow* sub = area->addSubWindow(this);
    sub->move(0, 0);
  }
}

void ScreenWidget::setCaption(const QString& text) {
  setWindowTitle(text);
  setWindowIconText(text);
}

// On a replacement, destroyingView goes out while view() still returns the old view, and the
// camera is read before the delete. It is set again only after viewCreated, and only if it is
// valid.
void ScreenWidget::createView() {
  const BusyBracket busy;
  J::Camera kept;
  if (view_) {
    emit destroyingView();
    kept = view_->camera();
    delete view_;
    // The application filter tests view_, so the pointer must not dangle while the new view is
    // being built.
    view_ = nullptr;
  }
  view_ = new ScreenView(this, frame_, "ScreenView");
  frame_->layout()->addWidget(view_);
  connect(view_, &ScreenView::activeLayerSetChanged, this, &ScreenWidget::onActiveLayerSetChanged);
  connect(view_, &ScreenView::aspectRatioChanged, this, &ScreenWidget::aspectRatioChanged);
  connect(view_, &ScreenView::focusChanged, this, &ScreenWidget::focusChanged);
  connect(view_, &ScreenView::screenResized, this, &ScreenWidget::screenResized);
  connect(view_, &ScreenView::cameraLayerChanged, this, &ScreenWidget::cameraLayerChanged);
  frame_->setFocusProxy(view_);
  view_->show();
  emit viewCreated();
  if (kept.valid()) view_->setCamera(kept);
}

void ScreenWidget::onActiveLayerSetChanged(LayerSet* set) {
  setCaption(QStringLiteral("3D Screen - %1").arg(set ? set->name() : QStringLiteral("No content")));
}

// QWidget::hide is not virtual, so a call through a QWidget pointer still hides the window instead
// of minimising it.
void ScreenWidget::hide() { showMinimized(); }

void ScreenWidget::onChangedBorderWidth(unsigned int width) {
  const int margin = static_cast<int>(width);
  frame_->layout()->setContentsMargins(margin, margin, margin, margin);
}

void ScreenWidget::setFullScreen(bool on) {
  if (on == fullScreen_) return;
  QWidget* sub = parentWidget();
  if (on) {
    // The place has to be read before setParent, which takes this window out of its frame.
    keepFramePlace(qobject_cast<QMdiSubWindow*>(sub));
    setParent(nullptr, Qt::WindowFlags());
    // The empty frame leaves the workspace at once: one still there, maximised, would fight a new frame.
    if (auto* mdi = qobject_cast<QMdiSubWindow*>(sub)) {
      if (mdi->mdiArea()) mdi->mdiArea()->removeSubWindow(mdi);
      mdi->deleteLater();
    }
    move(0, 0);
    showMaximized();
    showFullScreen();
  } else {
    setParent(nullptr, Qt::WindowFlags());
    // The workspace's frame follows its window's state: full screen must not come along.
    setWindowState(Qt::WindowNoState);
    putInWorkspace();
    restoreFramePlace();
  }
  fullScreen_ = on;
}

// Without a frame the stored rectangle is null and therefore invalid, and restoreFramePlace then
// leaves the new frame where it is.
void ScreenWidget::keepFramePlace(QMdiSubWindow* frame) {
  frameWasMaximised_ = frame && frame->isMaximized();
  frameGeometry_ = frame ? frame->geometry() : QRect();
}

// The workspace's frame comes back as it was: maximised, or normal at its old place.
void ScreenWidget::restoreFramePlace() {
  auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (!frame) {
    showNormal();
  } else if (frameWasMaximised_) {
    frame->showMaximized();
  } else {
    if (frameGeometry_.isValid()) frame->setGeometry(frameGeometry_);
    frame->showNormal();
  }
}

// Sub-windows and size grips are matched by type alone, whichever window they belong to.
bool ScreenWidget::isFrameOf(QObject* receiver) const {
  return receiver == this || qobject_cast<QMdiSubWindow*>(receiver) || qobject_cast<QSizeGrip*>(receiver);
}

// Events are only observed here and go on to the base class, so the drag itself runs as usual.
bool ScreenWidget::eventFilter(QObject* watched, QEvent* event) {
  if (view_ && event->type() == QEvent::MouseButtonPress && isFrameOf(watched)) {
    view_->setDeferringResize(true);
  } else if (view_ && event->type() == QEvent::MouseButtonRelease && view_->deferringResize()) {
    // A release anywhere once no button is held ends the drag, wherever the press began.
    const bool noneHeld = static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton;
    // On a release, buttons() lists what is still held: letting go of the right button with the
    // left one down gives LeftButton, so a release outside the frame does not end the drag yet.
    if (isFrameOf(watched) || noneHeld) view_->setDeferringResize(false);
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace JEditor
