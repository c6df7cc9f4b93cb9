// Moving objects to another database file: a move stays pending, the object answering the target as its
// database and both files marked changed, until the files are saved; then the run time moves it, or the user is
// told that it refused and the object stays. Undo of a pending move cancels it, and after a save it makes the
// move back pending.
#pragma once

#include <vector>

#include "jemanager/history_manager.h"
#include "jserver/database.h"
#include "jserver/object.h"

namespace JEditor {

class JData;

class Relocations {
 public:
  explicit Relocations(JData& tool) : tool_(tool) {}

  // The database a pending move takes the object to; invalid when none is pending.
  J::Database pendingTarget(const J::Object& object) const;
  // Makes the move pending (cancels it when the object lies in the target already); both files change.
  void request(const J::Object& object, const J::Database& target);
  // Asks the user for one of the other writable files and makes the move pending, with an undo step; false
  // when there is none or the user cancelled.
  bool relocate(const J::Object& object);
  // Before a save: every pending move is done; a refused one is reported to the user and dropped.
  void carryOut();
  void clear() { pending_.clear(); }

 private:
  struct Move {
    J::Object object;
    J::Database target;
  };
  JData& tool_;
  std::vector<Move> pending_;
};

class RelocateHistory : public HistoryItem {
 public:
  RelocateHistory(const QString& label, const J::Object& object, const J::Database& from, const J::Database& to);
  ~RelocateHistory() override;

  QString undoText() override;
  QString redoText() override;
  void undo() override;
  void redo() override;

 private:
  QString label_;
  J::Object object_;
  J::Database from_;
  J::Database to_;
};

}  // namespace JEditor
