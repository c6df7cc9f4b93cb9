/*
 * Collects wanted moves between database files and carries them out together. A request replaces
 * the object's earlier entry and marks the databases concerned as changed; carryOut later hands
 * each entry to the run time and empties the list. The dialog and the undo steps both go through
 * request, so entries are made in one place and an object has at most one.
 */
#include "edit/relocations.h"

#include <algorithm>
#include <utility>

#include "edit/jdata_edits.h"
#include "edit/object_text.h"
#include "edit/relocate_dlg_impl.h"
#include "failure.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_file_handler.h"
#include "jejwidgets/j_file_item.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/manager.h"
#include "jemanager/prompter.h"

namespace JEditor {

namespace {

// The top bit of a run-time result means failure: 0x80000001 is a refusal, 0 and 1 are not.
constexpr unsigned int kFailed = 0x80000000u;

void markFileChanged(const J::Database& database) {
  if (JFileHandler* handler = getJFileHandler()) handler->markDatabaseChanged(database);
}

QString fileName(const J::Database& database) {
  JFileHandler* handler = getJFileHandler();
  const Utils::Ref<JFileItem> item = handler ? handler->itemForDatabase(database) : Utils::Ref<JFileItem>();
  return item ? item->displayName() : QString::fromUtf8(static_cast<const char*>(database.name()));
}

}  // namespace

J::Database Relocations::pendingTarget(const J::Object& object) const {
  // An invalid object gets an invalid database even if an entry of a dead object matches it.
  const auto at =
      std::find_if(pending_.begin(), pending_.end(), [&object](const Move& move) { return move.object == object; });
  return at == pending_.end() || !object.valid() ? J::Database() : at->target;
}

void Relocations::request(const J::Object& object, const J::Database& target) {
  if (!object.valid() || !target.valid()) return;
  // Read before the old entry goes: with the object in A and a move to B pending, a request for C
  // finds B here, so A, B and C are all marked changed.
  const J::Database from = tool_.database(object);
  pending_.erase(
      std::remove_if(pending_.begin(), pending_.end(), [&object](const Move& move) { return move.object == object; }),
      pending_.end());
  // A request for the file the object lies in leaves no entry, which is how undo cancels a move
  // that was not carried out yet.
  if (J::Database::find(object) != target) pending_.push_back({object, target});
  markFileChanged(J::Database::find(object));
  markFileChanged(from);
  markFileChanged(target);
  tool_.onObjectChanged(object);
}

bool Relocations::relocate(const J::Object& object) {
  JFileHandler* handler = getJFileHandler();
  if (!object.valid() || !object.isPersistent() || !handler) return false;
  // A pending target counts as the present file, so the choice leaves it out but offers the file
  // the object still lies in, if writable; picking that one cancels the move.
  const J::Database from = tool_.database(object);
  // Filled in step with the names, so the dialog's row is also the index of the target.
  std::vector<J::Database> targets;
  QStringList names;
  const Utils::Vector<Utils::Ref<JFileItem>> writable = handler->writableFiles();
  for (unsigned int index = 0; index < writable.count(); ++index) {
    const J::Database database = writable[index]->database();
    if (writable[index]->kind() != 0 || !database.valid() || database == from) continue;
    targets.push_back(database);
    names.append(writable[index]->displayName());
  }
  if (targets.empty()) {
    Prompter::information(nullptr, QObject::tr("Relocate"), QObject::tr("There is no other writable J file."));
    return false;
  }
  RelocateDlgImpl dialog(describeObject(object), names);
  if (Prompter::current().runForm(dialog) != QDialog::Accepted || dialog.chosen() < 0) return false;
  const J::Database target = targets[static_cast<size_t>(dialog.chosen())];
  request(object, target);
  Manager* manager = Manager::instance();
  const Utils::Ref<HistoryManager> history = manager ? manager->historyManager() : Utils::Ref<HistoryManager>();
  if (history) history->add(Utils::Ref<HistoryItem>(new RelocateHistory(describeObject(object), object, from, target)));
  return true;
}

// A move the run time refuses is reported and leaves the object where it was, which the tree shows again.
void Relocations::carryOut() {
  // Refusals are gathered here and shown after the busy mark's scope has ended, so no message
  // opens under it.
  std::vector<std::pair<J::Object, QString>> refused;
  {
    BusyMark busy;
    for (Move& move : pending_) {
      if (!move.object.valid()) continue;
      const J::Database source = J::Database::find(move.object);
      if (!(move.object.relocate(move.target) & kFailed)) continue;
      refused.emplace_back(move.object, QObject::tr("%1 could not be moved to %2 and stays in %3.")
                                            .arg(describeObject(move.object), fileName(move.target),
                                                 fileName(source)));
    }
  }
  // Emptied before the reports, so that a row refreshed below finds no pending target and shows
  // the file the object stayed in.
  pending_.clear();
  for (const auto& [object, text] : refused) {
    reportFailure("Can't relocate", text);
    tool_.onObjectChanged(object);
  }
}

RelocateHistory::RelocateHistory(const QString& label, const J::Object& object, const J::Database& from,
                                 const J::Database& to)
    : label_(label), object_(object), from_(from), to_(to) {}

RelocateHistory::~RelocateHistory() = default;

QString RelocateHistory::undoText() { return QStringLiteral("Relocate ") + label_; }
QString RelocateHistory::redoText() { return undoText(); }

// Makes a new request and adds no history step of its own; without running edits it does nothing.
void RelocateHistory::undo() {
  if (JDataEdits* edits = JDataEdits::current()) edits->relocations().request(object_, from_);
}

void RelocateHistory::redo() {
  if (JDataEdits* edits = JDataEdits::current()) edits->relocations().request(object_, to_);
}

}  // namespace JEditor
