// The tree row of a portal instance: an instance base labelled "PortalInstance", shown and edited only; its
// menu switches the portal pair, the instance and its neighbour, on or off as one undo step.
#pragma once

#include "instance/instance_item_base.h"
#include "jserver/portal.h"

namespace JEditor {

class PortalInstanceItem : public InstanceItemBase {
  Q_OBJECT

 public:
  explicit PortalInstanceItem(const J::Concept& concept);
  explicit PortalInstanceItem(const J::Object& object);
  ~PortalInstanceItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
  bool isCreatable() override;
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;

  // Sets the portal instance's active flag with one property-change undo item when its snapshot changed.
  static void setPortalActive(J::PortalInstance& portal, bool active);

 public slots:
  void onSetPortalActive();
  void onUnsetPortalActive();

 private:
  void switchPair(bool active);
};

}  // namespace JEditor
