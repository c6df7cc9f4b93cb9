// The portal checker's entry in the "Utilities" tool bar and menu: a click checks every portal instance the
// engine knows and shows each suspicious one in a box of its own (no neighbour, itself as neighbour, a
// neighbour in its own zone), then how many it checked. It changes nothing.
#pragma once

#include <QtCore/QObject>

#include "jeplugcore/utility_builder.h"

namespace JEditor {

class PortalCheckBuilder : public QObject, public ClickUtilityBuilder {
 public:
  PortalCheckBuilder();

  QString name() override;
  QString text() override;
  QString menuText() override;
  QString toolTip() override;
  QPixmap* pixmap() override;
  bool initiallyEnabled() override;
  void clicked() override;
};

}  // namespace JEditor
