// The page of an fx class sequence: the kind of fx class it holds (changing it, when there are entries, clears
// the sequence once the user agrees), its entries in order, "<undefined>" for one without a valid class, with
// Add, Remove, Move Up and Move Down, and the class, lifetime, its variation and distribution of the entry
// chosen. A new entry exists only in the list until it gets its class, and is stored then with the lifetime
// and variation shown; until then, as for a stored entry without a valid class, the user cannot leave the row,
// add, move or edit its lifetime. A stored entry without a class gets the class chosen in place, and Remove
// takes it out of the sequence.
#pragma once

#include <functional>
#include <vector>

#include "fx_sequence/fxcseq_pp.h"
#include "jserver/fx_class.h"

namespace JEditor {

class FXCSeqPPImpl : public FXCSeqPP {
  Q_OBJECT

 public:
  FXCSeqPPImpl(const J::FxClassSequence& sequence, bool readOnly, QWidget* parent, const char* name,
               Qt::WindowFlags flags);
  ~FXCSeqPPImpl() override;

 signals:
  void objectChanged(const J::Object& object);
  void childrenChanged(const J::Object& object);

 public slots:
  // Reads the kind and the entries again; no row is chosen afterwards, and a new row without a class goes.
  virtual void onObjectChanged();

 protected slots:
  void onFxClassTypeChanged();
  void onListUp();
  void onListDown();
  void onListAdd();
  void onListRemove();
  void onListSelectionChanged();
  void onFxClassChanged(const J::Object& chosen);
  void onLifeChanged(float life);
  void onLifeDeltaChanged(float delta);
  void onLifeDistChanged();

 private:
  // What the page knows of the row it treats as current.
  enum RowState { kNoRow = 0, kIncomplete = 1, kEntry = 2 };

  void fillTypes();
  void selectType(const QString& typeName);
  void rebuildList();
  // Which buttons and entry widgets the user can use now.
  void setButtonStates();
  void showEntry(const J::FxClassUse& use);
  void showClass(const J::Object& fxClass);
  void renameRow(int row, const J::Object& fxClass);
  // Whether the row stands for an entry of the sequence, not a new one the list alone holds.
  bool isStored(int row) const;
  std::vector<J::FxClassUse> entries() const;
  void rewrite(const std::vector<J::FxClassUse>& uses);
  void move(int by);
  // The current entry changed by `change` and written back, when it changes anything.
  void updateEntry(const std::function<bool(J::FxClassUse&)>& change);

  J::FxClassSequence sequence_;
  RowState rowState_ = kNoRow;
  // The row the page treats as current: -1 none, -2 while a row is being removed.
  int currentRow_ = -1;
  bool readOnly_;
  QString typeName_;
  // Set while the page itself rebuilds or renames rows, whose selection signals it then ignores.
  bool listGuard_ = false;
};

}  // namespace JEditor
