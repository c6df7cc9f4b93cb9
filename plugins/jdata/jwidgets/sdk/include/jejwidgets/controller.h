// The controller of the scene-data plug-in (tool "vesk/core/controller"): it keeps the active instance, group
// and entity instance that the 3-D screen moves and turns, the coordinate system it moves them in and the
// manipulation mode. An invalid handle or null clears what it replaces.
#pragma once

#include <QtCore/QObject>

#include "jejwidgets/export.h"
#include "jemanager/tool.h"
#include "jgamedev/entity_service.h"
#include "jserver/group.h"
#include "jserver/instance.h"

namespace JEditor {

class JEJWIDGETS_API Controller : public QObject, public Tool {
  Q_OBJECT

 public:
  static constexpr const char kToolKey[] = "vesk/core/controller";

  enum Coordinate { World = 0, Local = 1, Camera = 2 };
  enum ManipMode { Move = 0, Rotate = 1 };
  Q_ENUM(Coordinate)
  Q_ENUM(ManipMode)

  Controller();
  ~Controller() override;

  virtual J::Instance activeObject() = 0;
  virtual J::Group activeGroup() = 0;
  // The active entity instance, or null.
  virtual GameDev::EntityInstance* activeEI() = 0;
  virtual Coordinate coordinateSystem() = 0;
  virtual ManipMode manipMode() = 0;

 public slots:
  virtual void setActiveObject(const J::Instance& instance) = 0;
  virtual void setActiveGroup(const J::Group& group) = 0;
  virtual void setActiveEI(GameDev::EntityInstance* instance) = 0;

 signals:
  void coordinateSystemChanged(JEditor::Controller::Coordinate coordinate);
  void manipModeChanged(JEditor::Controller::ManipMode mode);
};

}  // namespace JEditor
