// The visualiser manager of the scene-data plug-in (tool "vesk/core/visualiser"): it keeps the markers that
// show engine objects in the 3-D screen, drawn at the scene's scale.
#pragma once

#include <QtCore/QObject>

#include "jejwidgets/export.h"
#include "jemanager/tool.h"
#include "jutils/object.h"

namespace JEditor {

class JEJWIDGETS_API VisManager : public QObject, public Tool {
  Q_OBJECT

 public:
  static constexpr const char kToolKey[] = "vesk/core/visualiser";

  // The visualiser manager of the running editor, or null when it is not registered.
  static Utils::Ref<VisManager> find();

  VisManager();
  ~VisManager() override;

  virtual float sceneScale() = 0;

 signals:
  void changedScale(float scale);
};

}  // namespace JEditor
