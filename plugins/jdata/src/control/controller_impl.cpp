/*
 * Turns pointer events of the screen into drags of the camera or the active group, wheel steps and
 * the context menu. Impl receives the events, starts a Drag on a press and, once the buttons are
 * up, finishes it and adds its step to the history. The controller keeps the active instance and
 * group, whose setters move the active marks, and the coordinate system and mode, whose setters
 * update the tool bar and emit a signal. Stage 0 of initialise connects and starts listening;
 * stage 1 makes the tool bar.
 */
#include "control/controller_impl.h"

#include <QtGui/QActionGroup>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>

#include <memory>

#include "control/controller_menu.h"
#include "control/drag.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/event_listener.h"
#include "jemanager/file_manager.h"
#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/user_interface_manager.h"
#include "jeplugcore/camera_select.h"
#include "jeplugcore/grid_snap.h"
#include "jeplugcore/screen.h"
#include "jserver/camera.h"
#include "jserver/zone.h"
#include "vis/button_edges.h"
#include "vis/screen_listener.h"

namespace JEditor {

namespace {

constexpr VisType kActive = 1;
constexpr float kUnpickedDistance = 10.0f;

Manager* editor() { return Manager::instance(); }

// The active instance carries the active mark, and so does its geometry as it shows it: a geometry's
// visualiser offers its handles for that mark.
void markActive(VisManager& marks, bool mark, const J::Instance& instance) {
  marks.visualise(mark, kActive, instance);
  J::Geom geom;
  {
    // The busy mark covers the lookup of the geometry alone and ends before the marking below.
    BusyMark busy;
    geom = instance.geom();
  }
  if (geom.valid()) marks.visualise(mark, kActive, geom, instance);
}

Utils::Ref<HistoryManager> history() {
  Manager* manager = editor();
  return manager ? manager->historyManager() : Utils::Ref<HistoryManager>();
}

GridSnap* gridSnap() {
  Manager* manager = editor();
  const Utils::Ref<PluginManager> plugins = manager ? manager->pluginManager() : Utils::Ref<PluginManager>();
  return plugins ? dynamic_cast<GridSnap*>(plugins->tool(QString::fromUtf8(GridSnap::kToolKey)).get()) : nullptr;
}

// The selected camera comes first; the screen's own serves when there is no camera tool or its
// camera is invalid. The result can be invalid too, so callers have to check.
J::Camera activeCamera() {
  if (const Utils::Ref<CameraSelect> cameras = getCameraSelect()) {
    if (const J::Camera camera = cameras->activeCamera(); camera.valid()) return camera;
  }
  Screen* screen = getScreen();
  return screen ? screen->camera() : J::Camera();
}

float sceneScale() {
  VisManager* marks = getVisManager();
  return marks ? marks->sceneScale() : 1.0f;
}

bool shiftHeld() { return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier); }

}  // namespace

// The screen's pointer listener: the drag under way, and a right press that becomes a drag once it moves or
// the menu when it is released where it went down.
class ControllerImpl::Impl : public ScreenListener {
 public:
  explicit Impl(ControllerImpl& owner) : owner_(owner) {}

  int onEvent(PointerEvent& event) override {
    JeCameraLayer* layer = JeCameraLayer::cast(event.layer());
    // Every event goes to buttons_ before anything else, since continueDrag depends on it to
    // notice the release. A drag under way then comes before the wheel and new presses, so neither
    // can start something else in the middle of it.
    buttons_.take(event);
    if (drag_) return continueDrag(event, layer);
    if (event.changed(kWheelChange)) return wheel(event);
    // The wheel needs no camera layer, but a new press does.
    if (!layer) return 0;
    if (buttons_.pressed() & kLeftButton) {
      // A plain left press turns the camera; with Shift it works on the active group, moving or
      // turning it by the manipulation mode.
      return begin(event, layer, shiftHeld() ? objectKind() : Drag::kCameraTurn);
    }
    if (buttons_.pressed() & kRightButton) return begin(event, layer, Drag::kCameraMove);
    return 0;
  }

  // A drag of a group that goes away ends with it, without an undo step.
  void forget(const J::Object& object) {
    if (drag_ && drag_->group() == object) drag_.reset();
  }

 private:
  Drag::Kind objectKind() const { return owner_.mode_ == Rotate ? Drag::kObjectTurn : Drag::kObjectMove; }

  int begin(const PointerEvent& event, JeCameraLayer* layer, Drag::Kind kind) {
    const bool object = kind == Drag::kObjectMove || kind == Drag::kObjectTurn;
    const J::Camera camera = activeCamera();
    const J::Group group = object ? owner_.activeGroup_ : camera.group();
    // A right press without a camera may still be a click for the menu.
    if (!group.valid() && kind != Drag::kCameraMove) return 0;
    Drag::Settings settings;
    settings.system = owner_.coordinate_;
    settings.snap = gridSnap();
    // The distance for object drags, camera turns and right presses that hit nothing: at a scene
    // scale of 2 it is 20.
    settings.distance = kUnpickedDistance * sceneScale();
    if (camera.valid()) settings.cameraAxes = Maths::Matrix3f(Placement::of(camera.group()).orientation);
    J::RayInfo pick;
    if (kind == Drag::kCameraMove && layer->pick(event.layerPos(), &pick)) {
      Maths::Vec3<float> start;
      Maths::Vec3<float> through;
      layer->getPointerRay(event.layerPos(), start, through);
      // A camera move uses the distance from the ray's start to the picked point instead: a start
      // of (0, 0, 0) and a hit at (3, 0, 4) give 5.
      settings.distance = (pick.point - start).modulus();
    }
    drag_ = std::make_unique<Drag>(kind, group, event.layerPos(), settings);
    return 1;
  }

  int continueDrag(const PointerEvent& event, JeCameraLayer* layer) {
    // An event without a position or a layer does not move the drag, but can still end it below.
    if (event.positioned() && layer) drag_->update(layer, event.layerPos());
    if (buttons_.held()) return 1;
    // drag_ is emptied before the step is finished and the menu opened, so a call that comes back
    // in from there finds no drag under way.
    const std::unique_ptr<Drag> ended = std::move(drag_);
    const bool click = ended->kind() == Drag::kCameraMove && !ended->moved();
    if (const Utils::Ref<HistoryItem> step = ended->finish()) {
      if (const Utils::Ref<HistoryManager> steps = history()) steps->add(step);
    }
    if (click && layer) menuAt(event, layer);
    return 1;
  }

  int wheel(const PointerEvent& event) {
    J::Group group = activeCamera().group();
    // Each wheel event that gives a step becomes an undo entry of its own; without a step the
    // event counts as unused.
    const Utils::Ref<HistoryItem> step = Drag::wheel(group, event.dwheel(), sceneScale());
    if (!step) return 0;
    if (const Utils::Ref<HistoryManager> steps = history()) steps->add(step);
    return 1;
  }

  void menuAt(const PointerEvent& event, JeCameraLayer* layer) {
    MenuPick pick;
    // The result of the pick is not tested, so the menu is asked for over empty space as well.
    layer->pick(event.layerPos(), &pick.ray);
    pick.object = pickedObject(pick.ray);
    pick.cameraGroup = activeCamera().group();
    owner_.showMenu(pick);
  }

  ControllerImpl& owner_;
  ButtonEdges buttons_;
  std::unique_ptr<Drag> drag_;
};

Utils::Ref<Tool> ControllerImpl::create(ToolInfo& info) { return Utils::Ref<Tool>(new ControllerImpl(info)); }

ControllerImpl::ControllerImpl(ToolInfo& info) : info_(info), impl_(std::make_unique<Impl>(*this)) {}

ControllerImpl::~ControllerImpl() {
  // Listening ends first, so that no event arrives during the teardown. The menu is deleted while
  // menuHolder_ still exists, because the menu's destroyed signal clears that member.
  impl_->stopListening();
  delete menu_.data();
}

ToolInfo* ControllerImpl::info() { return &info_; }

QMenu* ControllerImpl::openMenu() const { return qobject_cast<QMenu*>(menu_.data()); }

void ControllerImpl::initialise(int stage) {
  if (stage == 1) {
    createToolbar();
    return;
  }
  if (stage != 0) return;
  if (JData* data = getJData()) connect(data, &JData::objectLifetime, this, &ControllerImpl::onObjectLifetime);
  Manager* manager = editor();
  if (const Utils::Ref<FileManager> files = manager ? manager->fileManager() : Utils::Ref<FileManager>()) {
    connect(files.get(), &FileManager::closeClearData, this, &ControllerImpl::onCloseClearData);
  }
  impl_->listenTo(getScreen(), *this);
}

void ControllerImpl::setActiveObject(const J::Instance& instance) {
  // An invalid handle becomes the empty one, so passing a dead instance clears the active object.
  const J::Instance next = instance.valid() ? instance : J::Instance();
  if (next == activeObject_) return;
  VisManager* marks = getVisManager();
  // The old mark is taken off before activeObject_ is replaced, and only if the old instance is
  // still there to be unmarked.
  if (marks && activeObject_.valid()) markActive(*marks, false, activeObject_);
  activeObject_ = next;
  if (marks && next.valid()) markActive(*marks, true, next);
}

void ControllerImpl::setActiveGroup(const J::Group& group) {
  const J::Group next = group.valid() ? group : J::Group();
  if (next == activeGroup_) return;
  VisManager* marks = getVisManager();
  if (marks && activeGroup_.valid()) marks->visualise(false, kActive, activeGroup_, false, false, false);
  activeGroup_ = next;
  if (marks && next.valid()) marks->visualise(true, kActive, next, false, false, false);
}

void ControllerImpl::setCoordinateSystem(Coordinate coordinate) {
  if (coordinate == coordinate_) return;
  coordinate_ = coordinate;
  if (toolBar_) {
    // The enum value serves as the index of the button, which holds only while these three are the
    // first actions of the bar. setChecked does not emit triggered, so the setter is not entered
    // again.
    if (QAction* chosen = toolBar_->actions().value(static_cast<int>(coordinate))) chosen->setChecked(true);
  }
  emit coordinateSystemChanged(coordinate);
}

void ControllerImpl::setManipMode(ManipMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  if (toolBar_) {
    // Four actions come before the modes: the three coordinate systems and the separator, which
    // counts as an action. Mode 1 is therefore action 5, "Rotate".
    if (QAction* chosen = toolBar_->actions().value(4 + static_cast<int>(mode))) chosen->setChecked(true);
  }
  emit manipModeChanged(mode);
}

void ControllerImpl::onObjectLifetime(const J::Object& object, bool created) {
  // The notice of an object's end has to come while its handle is still valid; with an invalid one
  // nothing is cleared.
  if (created || !object.valid()) return;
  impl_->forget(object);
  if (object == activeObject_) setActiveObject(J::Instance());
  if (object == activeGroup_) setActiveGroup(J::Group());
}

void ControllerImpl::onCloseClearData() {
  // This must come before setActiveGroup below, which empties the handle the drag's group is
  // compared with.
  impl_->forget(activeGroup_);
  setActiveObject(J::Instance());
  setActiveGroup(J::Group());
  // Deleting the menu also runs its destroyed handler, which lets go of the holder.
  delete menu_.data();
}

// "World", "Local", "Camera", a separator, "Move", "Rotate": the tool bar's actions in that order.
void ControllerImpl::createToolbar() {
  Manager* manager = editor();
  const Utils::Ref<UIManager> ui = manager ? manager->uiManager() : Utils::Ref<UIManager>();
  MainWindow* main = ui ? ui->mainWindow() : nullptr;
  // A second call keeps the bar that exists, and without a main window none is made.
  if (toolBar_ || !main) return;
  QMainWindow* window = main->widget();
  toolBar_ = new QToolBar(tr("Controller"), window);
  toolBar_->setObjectName(QStringLiteral("ControllerToolbar"));
  window->addToolBar(Qt::TopToolBarArea, toolBar_);
  const auto addGroup = [this](const QStringList& texts, int chosen, auto choose) {
    // An action group is exclusive by default: checking one button unchecks the others of its
    // group, and the setters rely on that.
    auto* group = new QActionGroup(toolBar_);
    for (int index = 0; index < texts.size(); ++index) {
      QAction* action = toolBar_->addAction(texts.at(index));
      action->setCheckable(true);
      action->setChecked(index == chosen);
      group->addAction(action);
      connect(action, &QAction::triggered, this, [choose, index] { choose(index); });
    }
  };
  addGroup({tr("World"), tr("Local"), tr("Camera")}, coordinate_,
           [this](int index) { setCoordinateSystem(static_cast<Coordinate>(index)); });
  toolBar_->addSeparator();
  addGroup({tr("Move"), tr("Rotate")}, mode_, [this](int index) { setManipMode(static_cast<ManipMode>(index)); });
}

// The holder lives as long as the menu, which goes once it has hidden and its chosen entry has run.
void ControllerImpl::showMenu(const MenuPick& pick) {
  // The older menu has to go before the new holder is stored, because its destroyed handler
  // empties menuHolder_.
  delete menu_.data();
  auto* menu = new QMenu;
  menu->setObjectName(QStringLiteral("ControllerMenu"));
  menuHolder_ = fillControllerMenu(*menu, pick, *this);
  if (menu->isEmpty()) {
    delete menu;
    // The destroyed handler is not connected yet at this point, so the holder is cleared by hand.
    menuHolder_ = Utils::Ref<RefHolder>();
    return;
  }
  menu_ = menu;
  // aboutToHide comes before the chosen action is triggered, so deletion waits for the event loop;
  // deleting at once would lose the choice.
  connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
  connect(menu, &QObject::destroyed, this, [this] { menuHolder_ = Utils::Ref<RefHolder>(); });
  // popup returns at once, so the menu and its holder must outlive this call, which is why both
  // are members.
  menu->popup(QCursor::pos());
}

}  // namespace JEditor
