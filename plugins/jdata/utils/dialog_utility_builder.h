// The scene tools' toggle entries of the "Utilities" tool bar and menu that stand for a tool window: switching
// the entry on opens the window or raises, shows and restores the open one, switching it off closes it; the
// window's own closing and the project's close switch the entry off, and the project's close disables it.
// The window deletes itself when it closes.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include "jeplugcore/utility_builder.h"

class QDialog;

namespace JEditor {

class DialogUtilityBuilder : public QObject, public ToggleUtilityBuilder {
  Q_OBJECT

 public:
  DialogUtilityBuilder();
  ~DialogUtilityBuilder() override;

  void toggled(bool on) override;

 public slots:
  // The project begins to close: the entry is switched off, which closes the window, and disabled.
  void clear();

 protected:
  // A new window with that parent, its closing announced to windowClosed(); the builder shows it.
  virtual QDialog* createDialog(QWidget* parent) = 0;
  // The window closed: forgotten, and the entry switched off.
  void windowClosed();
  // The open window, null while none is.
  QDialog* openDialog() const { return dialog_; }
  // The entry's state through the utility manager; nothing without one.
  void setToggled(bool on);
  void setEnabled(bool enabled);
  // Enables the entry while the open scene data holds a zone; without one, the entry is cleared.
  void enableWhileAZoneIsOpen();

 private:
  void open();

  QPointer<QDialog> dialog_;
};

}  // namespace JEditor
