// The utility manager under the tool key "vesk/core/utilitymgr": the "Utilities" tool bar and menu, with one
// entry per utility builder. Utilities reach it through the plug-in manager, cast the tool to this face and
// switch or enable their own entry.
#pragma once

#include <QtCore/QObject>

#include "jemanager/tool.h"
#include "jeplugcore/export.h"

namespace JEditor {

class ToggleUtilityBuilder;
class UtilityBuilder;

class JEPLUGCORE_API UtilityMgr : public QObject, public Tool {
  Q_OBJECT

 public:
  static constexpr const char kToolKey[] = "vesk/core/utilitymgr";

  UtilityMgr() = default;
  ~UtilityMgr() override = default;

 public slots:
  // Switches the builder's entry on or off; a change reaches the builder's toggled(). A builder without an
  // entry is ignored.
  virtual void setToggled(ToggleUtilityBuilder* builder, bool on) = 0;
  // Enables or disables the builder's entry; a builder without an entry is ignored.
  virtual void setEnabled(UtilityBuilder* builder, bool enabled) = 0;
};

}  // namespace JEditor
