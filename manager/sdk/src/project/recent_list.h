// The "&Recent" submenu of the files opened last, newest first, kept in the configuration store under
// "JEditor.Manager.FileManager.RecentList." and the list's name (".Size", ".Entry0", ...). Choosing an entry
// asks the receivers to close what is open, then to open the entry's file.
#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include "jemanager/export.h"

class QMenu;

namespace JEditor {

class JEMANAGER_API RecentList : public QObject {
  Q_OBJECT

 public:
  // Puts the submenu at the end of the parent menu and loads the entries.
  RecentList(const QString& name, QMenu* parentMenu, unsigned int maximum);
  // Saves the entries.
  ~RecentList() override;

  const QList<QString>& entries() const { return entries_; }
  QMenu* menu() const { return menu_; }

 public slots:
  // The file is open now: it moves to the front (an entry that differs only in case goes) and the list is saved.
  void onItemOpened(const QString& fileName);
  // Nothing is open any more.
  void onItemClosed();

 signals:
  // A receiver sets the flag to false to stop.
  void itemOpenRequested(bool* ok);
  // A receiver sets the flag to false when opening failed.
  void itemOpened(const QString& fileName, bool* ok);

 private slots:
  void onItemActivated(int index);
  void onAboutToShow();

 private:
  QByteArray key(const QString& suffix) const;
  void load();
  void save();

  QString prefix_;
  QString current_;
  QMenu* menu_;
  unsigned int maximum_;
  QList<QString> entries_;
};

}  // namespace JEditor
