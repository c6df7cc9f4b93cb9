/*
 * Handles share one counted vector, so copying a List copies no entries and an add through one
 * copy shows in the others.
 */
#include "jserver/list.h"

#include <vector>

namespace J {

struct List::Impl {
  unsigned int count = 1;
  std::vector<Object> entries;
};

List::List() : impl_(new Impl) {}

List::List(const List& other) : impl_(other.impl_) { ++impl_->count; }

List& List::operator=(const List& other) {
  // Counted before release(): on self-assignment the count goes 1, 2, 1, while releasing first
  // would delete the entries about to be kept.
  ++other.impl_->count;
  release();
  impl_ = other.impl_;
  return *this;
}

List::~List() { release(); }

void List::release() {
  if (--impl_->count == 0) delete impl_;
}

unsigned int List::size() const { return static_cast<unsigned int>(impl_->entries.size()); }

Object List::at(unsigned int index) const { return index < size() ? impl_->entries[index] : Object(); }

void List::add(const Object& object) { impl_->entries.push_back(object); }

}  // namespace J
