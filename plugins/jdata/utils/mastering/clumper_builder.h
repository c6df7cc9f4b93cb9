// The mastering tool's entry in the "Utilities" tool bar and menu: a toggle that is enabled while the open
// scene data holds a zone and is on while the tool's window is open. Switching it on opens or raises the
// window, switching it off closes it; the window's own closing and the project's close switch it off.
#pragma once

#include "dialog_utility_builder.h"

namespace JEditor {

class ClumperDlgImpl;

class ClumperBuilder : public DialogUtilityBuilder {
  Q_OBJECT

 public:
  ClumperBuilder();
  ~ClumperBuilder() override;

  QString name() override;
  // Follows the project's close and the scene data's opening.
  void postStart() override;
  QString text() override;
  QString menuText() override;
  QString toolTip() override;
  QPixmap* pixmap() override;
  bool initiallyEnabled() override;
  QPixmap* onPixmap() override;

  // The open window, null while none is.
  ClumperDlgImpl* dialog() const;

 public slots:
  void onClumperDlgClosed();
  void onJFileOpenCompleted();

 protected:
  QDialog* createDialog(QWidget* parent) override;
};

}  // namespace JEditor
