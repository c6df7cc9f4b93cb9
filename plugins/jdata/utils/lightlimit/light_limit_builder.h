// The light-limit checker's entry "Lighting Limits" in the "Utilities" tool bar and menu: a toggle that is
// enabled while a camera is active and is on while the checker's dialog is open. Switching it on opens or
// raises the dialog, switching it off closes it; the dialog's own closing and the project's close switch it off.
#pragma once

#include "dialog_utility_builder.h"
#include "jserver/camera.h"

namespace JEditor {

class LightLimitDlgImpl;

class LightLimitBuilder : public DialogUtilityBuilder {
  Q_OBJECT

 public:
  LightLimitBuilder();
  ~LightLimitBuilder() override;

  QString name() override;
  // Follows the active camera and the project's close.
  void postStart() override;
  QString text() override;
  QString menuText() override;
  QString toolTip() override;
  QPixmap* pixmap() override;
  bool initiallyEnabled() override;
  QPixmap* onPixmap() override;

  // The open dialog, null while none is.
  LightLimitDlgImpl* dialog() const;

 public slots:
  // Enables the entry exactly while the camera is valid; an open dialog keeps its contents.
  void onActiveCameraChanged(const J::Camera& camera);
  void onLightLimitDlgClosed();

 protected:
  QDialog* createDialog(QWidget* parent) override;
};

}  // namespace JEditor
