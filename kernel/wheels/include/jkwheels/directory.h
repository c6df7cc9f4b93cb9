// Listing one directory entry by entry, and walking a listing for the entries of chosen kinds whose names
// match a wildcard pattern (used to find class plug-in libraries and by the data shell).
#pragma once

#include "jkwheels/export.h"
#include "jkwheels/long_long.h"
#include "jsys/directory.h"
#include "jutils/kernel_string.h"

// The entries of one directory; the first entry is current once it is open. The current name is the path,
// a backslash and the entry's name, and is empty past the last entry or when the directory cannot be listed.
class JKWHEELS_API JtDirectory {
 public:
  // Entry kinds as bits: 1 an ordinary file, 2 a directory. Hidden and system files have kind 0.
  typedef int fileTypeMask;

  // Lists the path ("." when empty).
  explicit JtDirectory(const String& path);
  // A copy shares the listing: only one of the two may be destroyed.
  JtDirectory(const JtDirectory& other);
  JtDirectory& operator=(const JtDirectory& other);
  ~JtDirectory();

  bool open();
  bool readNext();
  bool close();
  // Back to the first entry.
  void reset();

  fileTypeMask fileType() const;
  const char* filename() const;
  // The low 32 bits of the entry's size.
  unsigned int fileSize() const;
  // File times in 100-nanosecond units since 1 January 1601.
  LongLong createTime() const;
  LongLong lastModifyTime() const;
  LongLong lastAccessTime() const;

 private:
  String path_;
  JIF_Directory* record_;
};

// Walks a listing, stopping only on entries whose kind is in the mask and whose name matches the pattern.
// The pattern's parts between dots are compared with the name's, ignoring ASCII case; a "*" matches the rest
// of a non-empty remainder of its part. An empty pattern matches every name, and so does "*" alone. Names
// and patterns are compared from their last "\" or "/" on.
class JKWHEELS_API JtDirectoryIter {
 public:
  JtDirectoryIter(JtDirectory& directory, const String& pattern, JtDirectory::fileTypeMask mask);
  JtDirectoryIter(const JtDirectoryIter& other) = default;
  JtDirectoryIter& operator=(const JtDirectoryIter& other) = default;
  ~JtDirectoryIter() = default;

  // True at the end, so that iteration stops there.
  bool match() const;
  bool patternMatch() const;

  void next();
  JtDirectoryIter& operator++();

  // The current entry's full name, null at the end.
  const char* current() const;
  const char* operator*() const { return current(); }

 private:
  JtDirectory* directory_;
  String pattern_;
  JtDirectory::fileTypeMask mask_;
};
