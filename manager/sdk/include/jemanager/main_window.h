// The editor's main window as plug-ins see it: the menus File, Edit, View, Tools and Help (indices 0 to 4) to
// insert entries into, the tool bar, the status bar with its statistics label, and the document area. Entries
// of File come before Exit, of Tools before the preferences entries, of Help before About; Edit and View
// entries are appended. Closing asks the receivers of closeRequested, any of which may refuse.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include "jemanager/export.h"

class QMainWindow;
class QMdiArea;
class QMenu;

namespace JEditor {

class JEMANAGER_API MainWindow : public QObject {
  Q_OBJECT

 public:
  enum MenuIndex { kFileMenu = 0, kEditMenu = 1, kViewMenu = 2, kToolsMenu = 3, kHelpMenu = 4 };

  MainWindow();
  ~MainWindow() override;

  // Each gives the new entry's id, or -1 and inserts nothing for an index that is not one of the five.
  virtual int insertMenu(int menuIndex, const QString& text, QMenu* popup) = 0;
  // An entry without accelerator that calls the receiver's slot (a SLOT() signature).
  virtual int insertMenuItem(int menuIndex, const QString& text, QObject* receiver, const char* member) = 0;
  virtual int insertSeparator(int menuIndex) = 0;
  virtual QMainWindow* widget() = 0;
  virtual QMdiArea* workspace() = 0;
  // An empty text clears the status bar; otherwise it shows for the milliseconds given, 0: until replaced.
  virtual void statusMessage(const QString& text, int milliseconds) = 0;
  virtual void setStatisticsText(const QString& text) = 0;
  // The caption and the icon text.
  virtual void setCaption(const QString& text) = 0;

 signals:
  // Set the flag to false to refuse the close.
  void closeRequested(bool* allowed);
};

}  // namespace JEditor
