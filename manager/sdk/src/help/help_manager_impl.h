// The help manager: the widgets bound to help pages (a binding goes when its widget does), the Help menu's own
// entries with the contents tree of the help folder or the web entry, and the opening of a page by the desktop's
// handler for it, an opener that tests replace to read the address asked for.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>

#include "jemanager/help_manager.h"

class QMenu;
class QUrl;

namespace JEditor {

class HelpPref;

class JEMANAGER_API HelpManagerImpl : public HelpManager {
  Q_OBJECT

 public:
  // Opens the address; false when nothing could open it.
  using Opener = std::function<bool(const QUrl&)>;

  // The help preferences give the help base and whether it is on the web.
  explicit HelpManagerImpl(const HelpPref& prefs);
  ~HelpManagerImpl() override;

  // Puts the opener in place; an empty one puts the desktop's back. Gives the one in place before.
  static Opener setOpener(Opener opener);

  void setContext(QWidget* widget, const char* file) override;
  void displayContextHelp() override;
  void displayHelp(const char* file) override;

  // The Help menu's entries above the main window's own: context help on F1, then the web entry or the
  // contents tree of the help folder.
  void addHelpMenuItems(QMenu* help);
  // Opens a full path (a local help base) or an address (a web base); a failure is told in a box.
  void showFile(const QString& path);
  // The file bound to the widget itself, null when none.
  QString context(QWidget* widget) const;

 private slots:
  void onContentsMenu(int id);
  void onWidgetDestroyed(QObject* widget);

 private:
  // Adds the folder's menu when it holds a contents page; a folder already entered is not entered again.
  void addContentsTree(QMenu* menu, const QString& folder, const QString& title, QSet<QString>& visited);
  void addContentsEntry(QMenu* menu, const QString& text, const QString& target);

  const HelpPref& prefs_;
  QMap<QObject*, QString> contexts_;
  QMap<int, QString> contents_;
  int nextId_ = 0;
};

}  // namespace JEditor
