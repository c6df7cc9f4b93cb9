// The editor's one undo and redo facility. Plug-ins record every undoable change as a history item and hand
// it to the history manager, which keeps an undo list and a redo list (newest step last) and runs the items'
// undo and redo. A history context groups the items added while it lives into one compound step.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include "jemanager/export.h"
#include "jutils/object.h"

namespace JEditor {

// One undoable step, made by a plug-in.
class JEMANAGER_API HistoryItem : public Utils::Object {
 public:
  HistoryItem();
  ~HistoryItem() override;
  // The step's name as the Undo and Redo actions show it.
  virtual QString undoText() = 0;
  // The step's name as the drop-down lists show it.
  virtual QString redoText() = 0;
  virtual void undo() = 0;
  virtual void redo() = 0;
};

// While the last reference to a context lives, the items added go into one compound step, which closes with it.
class JEMANAGER_API HistoryContext : public Utils::Object {
 public:
  HistoryContext();
  ~HistoryContext() override;
};

class JEMANAGER_API HistoryManager : public QObject, public Utils::Object {
  Q_OBJECT

 public:
  HistoryManager();
  ~HistoryManager() override;

  // Records a step; dropped while suspended or while an item's undo or redo runs.
  virtual void add(const Utils::Ref<HistoryItem>& item) = 0;
  virtual int undoCount() = 0;
  // The i-th step counted from the newest (0 is the one undo runs next); i must be below the count.
  virtual Utils::Ref<HistoryItem> undoItem(int i) = 0;
  virtual int redoCount() = 0;
  virtual Utils::Ref<HistoryItem> redoItem(int i) = 0;
  // Opens a compound step with the two texts; contexts nest, items go into the innermost one.
  virtual Utils::Ref<HistoryContext> createContext(const char* undoText, const char* redoText) = 0;
  virtual void setSuspended(bool suspended) = 0;
  virtual bool suspended() = 0;

 public slots:
  virtual void undo() = 0;
  virtual void redo() = 0;
  virtual void clear() = 0;

 signals:
  void undoAvailable(bool available);
  void redoAvailable(bool available);
};

}  // namespace JEditor
