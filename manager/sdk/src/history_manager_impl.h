// The history manager: the undo and redo lists (newest step last), the stack of open compound steps
// (innermost last), and the Edit-menu entries, tool buttons and drop-down lists that show the next steps. The
// undo list keeps at most the HistorySize newest steps; the drop-down lists show at most MenuHistorySize.
#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

#include "compound_history_item_impl.h"
#include "jemanager/history_manager.h"

class QMainWindow;
class QToolBar;

namespace JEditor {

class JEMANAGER_API HistoryManagerImpl : public HistoryManager {
  Q_OBJECT

 public:
  // No default constructor: the toolkit's type registry would make one with a placement new that the
  // counted objects' allocator does not offer.
  HistoryManagerImpl(int historySize, int menuHistorySize);
  ~HistoryManagerImpl() override;

  void add(const Utils::Ref<HistoryItem>& item) override;
  int undoCount() override { return static_cast<int>(undoList_.size()); }
  Utils::Ref<HistoryItem> undoItem(int i) override { return undoList_[undoList_.size() - 1 - i]; }
  int redoCount() override { return static_cast<int>(redoList_.size()); }
  Utils::Ref<HistoryItem> redoItem(int i) override { return redoList_[redoList_.size() - 1 - i]; }
  Utils::Ref<HistoryContext> createContext(const char* undoText, const char* redoText) override;
  void setSuspended(bool suspended) override { suspended_ = suspended; }
  bool suspended() override { return suspended_; }

  void undo() override;
  void redo() override;
  void clear() override;

  // Puts Undo and Redo into the Edit menu and onto the tool bar, with their drop-down lists; once.
  void installUI(QMenu* editMenu, QToolBar* toolBar, QMainWindow* mainWindow);

  // A context's life: a compound step opened, and closed into `add` when it holds a step.
  void openCompound(const QString& undoText, const QString& redoText);
  void closeCompound();

 public slots:
  // The user-interface page's sizes; a smaller history drops the oldest steps at once.
  void setHistorySize(unsigned int size);
  void setMenuHistorySize(unsigned int size);

 private slots:
  void onUndoAvailable(bool available);
  void onRedoAvailable(bool available);
  void onAboutToShowUndoPopup();
  void onAboutToShowRedoPopup();
  void onUndoSelect(int i);
  void onRedoSelect(int i);

 private:
  // Moves the newest step of `from` to `to` and runs it there; the busy flag is set only while it runs.
  void step(QList<Utils::Ref<HistoryItem>>& from, QList<Utils::Ref<HistoryItem>>& to, bool undoing);
  void announce();
  // Drops the oldest steps beyond the history size.
  void trim();
  void fillPopup(QMenu* popup, const QList<Utils::Ref<HistoryItem>>& steps, bool undoing);

  QList<Utils::Ref<HistoryItem>> undoList_;
  QList<Utils::Ref<HistoryItem>> redoList_;
  QList<Utils::Ref<CompoundHistoryItemImpl>> compounds_;
  // The main window owns them; they go with it.
  QPointer<QAction> undoAction_;
  QPointer<QAction> redoAction_;
  QPointer<QToolButton> undoButton_;
  QPointer<QToolButton> redoButton_;
  QPointer<QMenu> undoPopup_;
  QPointer<QMenu> redoPopup_;
  QPointer<QMenu> editMenu_;
  bool busy_ = false;
  bool suspended_ = false;
  int historySize_;
  int menuHistorySize_;
};

}  // namespace JEditor
