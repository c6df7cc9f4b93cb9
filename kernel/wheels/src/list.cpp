// Link manipulation of the intrusive lists and their iterators.
#include "jkwheels/list.h"

DListRec::~DListRec() = default;

void DListRec::remove() {
  previous_->next_ = next_;
  next_->previous_ = previous_;
  init();
}

// The old neighbour is reached through before->previous_, so that link is changed last. A record
// still linked elsewhere must be removed first, or its old neighbours would keep pointing at it.
void DListRec::insert(DListRec* before) {
  previous_ = before->previous_;
  next_ = before;
  before->previous_->next_ = this;
  before->previous_ = this;
}

void DListRec::removeAndInsert(DListRec* before) {
  remove();
  insert(before);
}

DListRec& DListRec::operator=(const DListRec& other) {
  next_ = other.next_;
  previous_ = other.previous_;
  return *this;
}

DList::~DList() { empty(); }

void DList::init() {
  head_ = nullptr;
  ownsRecords_ = false;
}

void DList::extract(DListRec* record) {
  if (record == nullptr) return;
  // The head moves on while the record's links still lead into the ring; after the removal they no
  // longer do. The record must not be the head of another list, whose head would stay on it.
  if (record == head_) head_ = record->orphan() ? nullptr : record->next();
  record->remove();
}

// In a ring the place before the head is both the end and the front, so appending and then moving
// the head puts the record first.
void DList::insert(DListRec* record) {
  append(record);
  head_ = record;
}

void DList::append(DListRec* record) {
  // A record already in this list is taken out first and so moves to the end. In an empty list it
  // becomes a ring of one, linked to itself.
  extract(record);
  if (head_ == nullptr)
    head_ = record;
  else
    record->insert(head_);
}

void DList::insertAt(DListRec* record, DListRec* before) {
  record->removeAndInsert(before);
  // Without this the record placed before the head would count as the last one.
  if (before == head_) head_ = record;
}

DListRec* DList::extractFirst() {
  DListRec* record = head_;
  extract(record);
  return record;
}

void DList::remove(DListRec* record) {
  extract(record);
  if (ownsRecords_) delete record;
}

void DList::empty() {
  if (!ownsRecords_) {
    // Records that are not owned keep their links to each other; the list just lets go of them.
    head_ = nullptr;
    return;
  }
  while (head_ != nullptr) remove(head_);
}

unsigned DList::size() const {
  if (head_ == nullptr) return 0;
  unsigned count = 1;
  for (const DListRec* record = head_->next(); record != head_; record = record->next()) ++count;
  return count;
}

void DList::rotate() {
  if (head_ != nullptr) head_ = head_->next();
}

bool DList::member(const DListRec* record) const {
  if (head_ == nullptr) return false;
  const DListRec* candidate = head_;
  do {
    if (candidate == record) return true;
    candidate = candidate->next();
  } while (candidate != head_);
  return false;
}

void DList::apply(ApplyFunction function, void* data) {
  if (head_ != nullptr) applyAux(function, data, nullptr);
}

namespace {

bool visited(const DListRecMarker* chain, const DListRec* record) {
  for (; chain != nullptr; chain = chain->next)
    if (chain->record == record) return true;
  return false;
}

}  // namespace

// Calls the function on the head, then recurses on the next one, with the records handled so far
// chained through the stack frames. The function may remove its record: the head has then moved on
// already and is not rotated again. The walk ends when the head is a record in the chain, so the
// stack grows with the length of the list.
void DList::applyAux(ApplyFunction function, void* data, const DListRecMarker* chain) {
  DListRecMarker marker{head_, chain};
  function(marker.record, data);
  if (head_ != nullptr && head_ == marker.record) rotate();
  if (head_ != nullptr && !visited(&marker, head_)) applyAux(function, data, &marker);
}

DList& DList::operator=(DList& other) {
  // Emptying the list first would lose its records if it were assigned to itself.
  if (&other == this) return *this;
  empty();
  head_ = other.head_;
  ownsRecords_ = other.ownsRecords_;
  other.head_ = nullptr;
  return *this;
}

DListIterator::DListIterator(DList& list) : list_(&list), current_(nullptr) { ++*this; }

DListIterator::DListIterator(const DListIterator& other)
    : DListRec(), list_(other.list_), current_(other.current_) {}

DListIterator::~DListIterator() = default;

void DListIterator::reset() {
  current_ = nullptr;
  ++*this;
}

// The search starts at the current record and does not look at earlier ones; it ends on null when
// the record is not met.
void DListIterator::find(const DListRec* record) {
  while (current_ != nullptr && current_ != record) ++*this;
}

void DListIterator::init() {
  list_ = nullptr;
  current_ = nullptr;
}

DListIterator& DListIterator::operator=(const DListIterator& other) {
  list_ = other.list_;
  current_ = other.current_;
  return *this;
}

// Null is the position both before the first record and after the last, so a step from the end
// starts over. A record linked to itself has nothing after it and also leads to null.
DListIterator& DListIterator::operator++() {
  if (current_ == nullptr) {
    current_ = list_ ? list_->first() : nullptr;
  } else {
    DListRec* following = current_->next();
    current_ = (following == current_ || following == list_->first()) ? nullptr : following;
  }
  return *this;
}

DListIterator& DListIterator::operator--() {
  if (current_ == nullptr)
    current_ = list_ ? list_->last() : nullptr;
  else
    current_ = current_ == list_->first() ? nullptr : current_->previous();
  return *this;
}

void DListIterator::remove() {
  if (current_ == nullptr) return;
  DListRec* record = current_;
  // Stepping back first keeps the walk intact: in A, B, C, removing B leaves the iterator on A and
  // the next step reaches C. Removing the first leaves null, from which a step reaches the new
  // first.
  --*this;
  list_->remove(record);
}

void DListIterator::extract() {
  if (current_ == nullptr) return;
  DListRec* record = current_;
  --*this;
  list_->extract(record);
}

// With no current record the new one goes to the front; either way the iterator ends on it.
void DListIterator::insert(DListRec* record) {
  if (current_ != nullptr)
    list_->insertAt(record, current_);
  else
    list_->insert(record);
  current_ = record;
}

DListIterator DListIterator::operator++(int) {
  DListIterator before(*this);
  ++*this;
  return before;
}

DListIterator DListIterator::operator--(int) {
  DListIterator before(*this);
  --*this;
  return before;
}

SListRec& SListRec::operator=(const SListRec& other) {
  next_ = other.next_;
  return *this;
}

void SList::add(SListRec* record) {
  record->next_ = first_;
  first_ = record;
}

bool SList::remove(SListRec* record) {
  // Walking the links rather than the records lets the first record be unlinked like the others.
  for (SListRec** link = &first_; *link != nullptr; link = &(*link)->next_) {
    if (*link == record) {
      *link = record->next_;
      record->next_ = nullptr;
      return true;
    }
  }
  return false;
}

SList& SList::operator=(const SList& other) {
  first_ = other.first_;
  return *this;
}

void SListIterator::init() {
  list_ = nullptr;
  current_ = nullptr;
}

void SListIterator::reset() { current_ = list_ ? list_->first() : nullptr; }

// From null this starts at the first record, so a call after the end begins again.
SListRec* SListIterator::next() {
  if (current_ == nullptr)
    reset();
  else
    current_ = current_->next();
  return current_;
}

SListIterator& SListIterator::operator++() {
  next();
  return *this;
}

SListIterator& SListIterator::operator=(const SListIterator& other) {
  list_ = other.list_;
  current_ = other.current_;
  return *this;
}
