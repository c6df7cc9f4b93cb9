// A project file edited as a document open in several views at once. One view is active and holds the
// changes not yet saved; generations tell which of the others are out of date. The plug-in of the file type
// derives it and supplies the file-item operations it leaves open.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include "jemanager/file_handler.h"

namespace JEditor {

class DocView;

class JEMANAGER_API DocItem : public FileItem {
  Q_OBJECT

 public:
  // 0: act without asking; any other value: ask the user.
  enum ReloadPolicy : int { ActWithoutAsking = 0, Ask = 1 };

  DocItem(FileHandler* handler, const QString& fileName);
  ~DocItem() override;

  QString sortText() override;
  QString displayName() override;
  QString fileName() override;
  bool shouldSave() override;
  bool readOnly() override;
  FileHandler* handler() override;
  bool canSaveAs() override;
  void markChanged() override;
  void save() override;
  // Every view is out of date afterwards.
  void close() override;
  void saveAs(const QString& fileName) override;

  DocView* activeView() const { return activeView_; }
  int generation() const { return generation_; }
  bool changesPending() const { return changesPending_; }
  void setChangesPending(bool pending) { changesPending_ = pending; }
  int internalReloadPolicy() const { return internalPolicy_; }
  void setInternalReloadPolicy(int policy) { internalPolicy_ = policy; }
  int externalReloadPolicy() const { return externalPolicy_; }
  void setExternalReloadPolicy(int policy) { externalPolicy_ = policy; }
  QObject* qObject() { return this; }

  // Makes the view active: saves or discards the pending changes of the one active before, and reads the
  // file into the view when it is out of date or the file changed on disk.
  void setActiveView(DocView* view);
  // No active view; the pending changes are dropped.
  void clearActiveView();

 private:
  // Reads the file into the active view; false when nothing could be read.
  bool read();
  // Writes the active view's content to the file under the name, replacing it only once all was written.
  bool write(const QString& fileName);
  // Saves the pending changes; false (the user told) when the write failed and they are still pending.
  bool savePending();
  void discardChanges();
  // One more than any generation given so far.
  int newGeneration();
  QDateTime diskLastModified() const;
  void _setActiveView(DocView* view);
  // Asks the user; true for the first button.
  bool askFirst(const QString& caption, const QString& text, const QString& first, const QString& second);

  FileHandler* handler_;
  QString fileName_;
  DocView* activeView_ = nullptr;
  int generation_ = 0;
  int lastGeneration_ = 0;
  QDateTime lastModified_;
  bool settingActive_ = false;
  bool changesPending_ = false;
  int internalPolicy_ = ActWithoutAsking;
  int externalPolicy_ = Ask;
};

}  // namespace JEditor
