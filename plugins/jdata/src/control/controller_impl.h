// The controller: the active instance and group, each marked with a type-1 marker while active and cleared
// when destroyed or when the project closes; the coordinate system and manipulation mode chosen on its
// "Controller" tool bar. Over the 3-D screen it drives: a left drag turns the active camera's group, a right
// drag moves it across the view and the wheel along it; with Shift a left drag moves or turns the active group;
// a right click without a drag opens its menu for the pick at the cursor. Each drag is one undo step.
#pragma once

#include <QtCore/QPointer>

#include <memory>

#include "jejwidgets/controller.h"
#include "jemanager/ref_holder.h"

class QMenu;
class QToolBar;

namespace JEditor {

struct MenuPick;

class ControllerImpl : public Controller {
  Q_OBJECT

 public:
  static Utils::Ref<Tool> create(ToolInfo& info);

  explicit ControllerImpl(ToolInfo& info);
  ~ControllerImpl() override;

  ToolInfo* info() override;
  void initialise(int stage) override;

  J::Instance activeObject() override { return activeObject_; }
  J::Group activeGroup() override { return activeGroup_; }
  GameDev::EntityInstance* activeEI() override { return nullptr; }
  Coordinate coordinateSystem() override { return coordinate_; }
  ManipMode manipMode() override { return mode_; }

  // The menu open now, or null.
  QMenu* openMenu() const;
  // Opens the menu for the pick at the cursor, unless it would be empty.
  void showMenu(const MenuPick& pick);

 public slots:
  void setActiveObject(const J::Instance& instance) override;
  void setActiveGroup(const J::Group& group) override;
  void setActiveEI(GameDev::EntityInstance*) override {}
  void setCoordinateSystem(JEditor::Controller::Coordinate coordinate);
  void setManipMode(JEditor::Controller::ManipMode mode);

 private slots:
  void onObjectLifetime(const J::Object& object, bool created);
  void onCloseClearData();

 private:
  class Impl;
  friend class Impl;

  void createToolbar();

  ToolInfo& info_;
  J::Instance activeObject_;
  J::Group activeGroup_;
  Coordinate coordinate_ = World;
  ManipMode mode_ = Move;
  QToolBar* toolBar_ = nullptr;
  QPointer<QObject> menu_;
  Utils::Ref<RefHolder> menuHolder_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace JEditor
