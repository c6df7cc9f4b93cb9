/*
 * Walks the entries of a directory through one system record and filters them by kind and name
 * pattern. A directory opens itself when made, and its name, kind, size and times are read
 * straight from the record, so they change with each step. An iterator keeps no entry of its own
 * but steps the directory until one matches; iterators over the same directory therefore move each
 * other.
 */
#include "jkwheels/directory.h"

#include "jkwheels/wildcard.h"

namespace {

LongLong fromFileTime(const JIF_FileTime& time) { return LongLong(time.high, time.low); }

}  // namespace

JtDirectory::JtDirectory(const String& path)
    : path_(path.size() ? path : String(".")), record_(new JIF_Directory{}) {
  open();
}

JtDirectory::JtDirectory(const JtDirectory& other) : path_(other.path_), record_(other.record_) {}

JtDirectory& JtDirectory::operator=(const JtDirectory& other) {
  path_ = other.path_;
  record_ = other.record_;
  return *this;
}

JtDirectory::~JtDirectory() {
  close();
  delete record_;
}

bool JtDirectory::open() { return JIF_DirectoryOpen(path_, record_) == 0; }

bool JtDirectory::readNext() { return JIF_DirectoryRead(record_) == 0; }

bool JtDirectory::close() { return JIF_DirectoryClose(record_) == 0; }

void JtDirectory::reset() {
  close();
  open();
}

JtDirectory::fileTypeMask JtDirectory::fileType() const { return record_->kind; }

const char* JtDirectory::filename() const { return record_->name; }

unsigned int JtDirectory::fileSize() const { return record_->size; }

LongLong JtDirectory::createTime() const { return fromFileTime(record_->creationTime); }

LongLong JtDirectory::lastModifyTime() const { return fromFileTime(record_->lastWriteTime); }

LongLong JtDirectory::lastAccessTime() const { return fromFileTime(record_->lastAccessTime); }

JtDirectoryIter::JtDirectoryIter(JtDirectory& directory, const String& pattern, JtDirectory::fileTypeMask mask)
    : directory_(&directory), pattern_(pattern), mask_(mask) {
  // The entry already in the record is tested before anything is read, so it is not skipped.
  if (!match()) next();
}

bool JtDirectoryIter::match() const {
  // An empty name stands for no entry; counting it as a match stops the stepping there, and
  // current() turns it into null.
  if (directory_->filename()[0] == '\0') return true;
  return (directory_->fileType() & mask_) != 0 && (pattern_.size() == 0 || patternMatch());
}

bool JtDirectoryIter::patternMatch() const {
  return JKwheels::wildcardMatch(JKwheels::entryName(pattern_), JKwheels::entryName(directory_->filename()));
}

void JtDirectoryIter::next() {
  // Reading comes first, so the present entry is left even when it matches; a failed read also
  // ends the loop.
  while (directory_->readNext() && !match()) {
  }
}

JtDirectoryIter& JtDirectoryIter::operator++() {
  next();
  return *this;
}

const char* JtDirectoryIter::current() const {
  const char* name = directory_->filename();
  return name[0] ? name : nullptr;
}
