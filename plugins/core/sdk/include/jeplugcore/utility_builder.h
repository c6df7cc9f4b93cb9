// The builders of the utility manager's tool-bar and menu entries, filed under "vesk/core/utilitymgr/utility"
// with the utility's own key as their name. A plug-in that offers a utility derives from the toggle kind (an
// entry that stays on or off) or the click kind; these classes are compiled into that plug-in.
#pragma once

#include <QtCore/QString>

#include "jemanager/builder.h"
#include "jemanager/service_keys.h"
#include "jeplugcore/export.h"

class QPixmap;

namespace JEditor {

class JEPLUGCORE_API UtilityBuilder : public Builder {
 public:
  QString type() override { return QString::fromUtf8(TypeKey::kUtility); }
  // The entry's text in the tool bar, its text in the menu and its tool tip.
  virtual QString text() = 0;
  virtual QString menuText() = 0;
  virtual QString toolTip() = 0;
  // The entry's icon, for a toggle entry its off state; the builder keeps it.
  virtual QPixmap* pixmap() = 0;
  virtual bool initiallyEnabled() = 0;
};

class JEPLUGCORE_API ToggleUtilityBuilder : public UtilityBuilder {
 public:
  // The icon of the on state; the builder keeps it.
  virtual QPixmap* onPixmap() = 0;
  // The entry was switched on or off.
  virtual void toggled(bool on) = 0;
};

class JEPLUGCORE_API ClickUtilityBuilder : public UtilityBuilder {
 public:
  virtual void clicked() = 0;
};

}  // namespace JEditor
