// Intrusive lists: members derive from the link record and are chained without copies. DList is a circular
// doubly linked ring with a head (optionally owning its records), SList a singly linked chain; each has an
// iterator.
#pragma once

#include "jkwheels/export.h"

// The link a member of a DList embeds. A record in no list points to itself both ways.
class JKWHEELS_API DListRec {
 public:
  DListRec() { init(); }
  virtual ~DListRec();

  // Resets this record's links only. Former neighbours would still point to it, so it suits a
  // record that is in no ring.
  void init() { next_ = previous_ = this; }
  void reset() { init(); }
  DListRec* next() const { return next_; }
  DListRec* previous() const { return previous_; }
  // The sole member of a ring also links to itself, so true does not prove that the record is in
  // no list.
  bool orphan() const { return next_ == this; }

  void remove();
  void insert(DListRec* before);
  void removeAndInsert(DListRec* before);

  DListRec& operator=(const DListRec& other);

 protected:
  // The copy starts linked to itself instead of taking the source's links, because the source's
  // neighbours would not point back to it.
  DListRec(const DListRec&) { init(); }

 private:
  DListRec* next_;
  DListRec* previous_;
};

// One element of the chain of records already visited by DList::apply; lives on the stack.
struct DListRecMarker {
  DListRec* record;
  const DListRecMarker* next;
};

class JKWHEELS_API DList {
 public:
  using ApplyFunction = void (*)(DListRec* record, void* data);

  DList() { init(); }
  // Copies the head pointer and the flag, not the records. Both lists then name the same ring, and
  // a later change of head_ in one does not reach the other.
  DList(const DList& other) : head_(other.head_), ownsRecords_(other.ownsRecords_) {}
  virtual ~DList();

  DListRec* first() const { return head_; }
  // The ring closes on itself, so the tail is the record before the head and needs no walk: for A,
  // B, C it is C, and for A alone it is A.
  DListRec* last() const { return head_ ? head_->previous() : nullptr; }
  bool isEmpty() const { return head_ == nullptr; }
  bool ownsRecords() const { return ownsRecords_; }
  void ownsRecords(bool owns) { ownsRecords_ = owns; }
  void init();

  void insert(DListRec* record);
  void append(DListRec* record);
  void add(DListRec* record) { append(record); }
  void insertAt(DListRec* record, DListRec* before);
  void extract(DListRec* record);
  DListRec* extractFirst();
  void remove(DListRec* record);
  void empty();
  unsigned size() const;
  void rotate();
  bool member(const DListRec* record) const;
  void apply(ApplyFunction function, void* data);

  // The source is not const, so a const list can be copied by the constructor but not assigned
  // from.
  DList& operator=(DList& other);

 private:
  void applyAux(ApplyFunction function, void* data, const DListRecMarker* visited);

  DListRec* head_;
  bool ownsRecords_;
};

// The iterator is itself a link record, with links of its own apart from its position in current_.
// Its init, reset, insert and remove hide those of DListRec, which are not virtual there, so a
// call through a DListRec pointer reaches the link functions instead.
class JKWHEELS_API DListIterator : public DListRec {
 public:
  DListIterator() : list_(nullptr), current_(nullptr) {}
  explicit DListIterator(DList& list);
  DListIterator(const DListIterator& other);
  ~DListIterator() override;

  DListRec* operator*() const { return current_; }
  // Drops the position but keeps list_.
  void invalidate() { current_ = nullptr; }
  void reset();
  // Compares positions only, so two iterators without a current record are equal even when their
  // lists differ.
  bool operator==(const DListIterator& other) const { return current_ == other.current_; }
  void find(const DListRec* record);
  void init();
  DListIterator& operator=(const DListIterator& other);

  virtual DListIterator& operator++();
  virtual DListIterator& operator--();
  virtual void remove();
  virtual void extract();
  virtual void insert(DListRec* record);

  DListIterator operator++(int);
  DListIterator operator--(int);

 private:
  DList* list_;
  DListRec* current_;
};

class JKWHEELS_API SListRec {
 public:
  SListRec() : next_(nullptr) {}
  SListRec* next() const { return next_; }
  SListRec& operator=(const SListRec& other);

 private:
  // The record offers no setter for its link; this lets the list rewrite it, while the iterator
  // can only read it through next().
  friend class SList;
  SListRec* next_;
};

class JKWHEELS_API SList {
 public:
  SList() { init(); }
  // Forgets the chain without touching its records, which keep their links.
  void init() { first_ = nullptr; }
  bool isEmpty() const { return first_ == nullptr; }
  SListRec* first() const { return first_; }
  void add(SListRec* record);
  bool remove(SListRec* record);
  SList& operator=(const SList& other);

 private:
  SListRec* first_;
};

class JKWHEELS_API SListIterator {
 public:
  SListIterator() { init(); }
  // Keeps a pointer to the list, which must therefore outlive the iterator's use of it. On an
  // empty list the position is null and valid() is false from the start.
  explicit SListIterator(SList& list) : list_(&list), current_(list.first()) {}
  void init();
  bool valid() const { return current_ != nullptr; }
  SListRec* operator*() const { return current_; }
  void reset();
  SListRec* next();
  SListIterator& operator++();
  SListIterator& operator=(const SListIterator& other);

 private:
  SList* list_;
  SListRec* current_;
};
