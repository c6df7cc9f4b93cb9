// The text type of the whole kit: an 8-bit, zero-terminated, reference-counted string with copy-on-write.
// Copies share one representation until one of them changes; SubString is a counted view of a range of a
// string and StringChar the assignable proxy that s[i] gives on a non-constant string.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "jutils/export.h"

namespace Utils {

class String;
class SubString;

// Position returned by the searches when nothing is found.
constexpr unsigned kNotFound = 0xFFFFFFFFu;

// The shared representation of a String. `text` points to the static empty text while `capacity` is 0.
// The count is atomic: copies of one string may live on different threads.
struct StringRep {
  unsigned size;
  unsigned capacity;
  std::atomic<unsigned> refCount;
  char* text;

  void incRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
  // Never goes below 0; returns the new count. The last holder is alone with the representation, so its drop
  // needs no atomic step.
  unsigned decRef() {
    const unsigned count = refCount.load(std::memory_order_acquire);
    if (count <= 1) {
      refCount.store(0, std::memory_order_relaxed);
      return 0;
    }
    return refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  }
};

// The proxy of s[i] on a non-constant string: reads the character (0 beyond the end) or stores one, padding
// the string with spaces up to the position.
class JUTILS_API StringChar {
 public:
  StringChar(String* string, long position) : string_(string), position_(position) {}
  operator char() const;
  StringChar& operator=(char c);
  StringChar& operator=(const StringChar& other) { return *this = static_cast<char>(other); }

 private:
  String* string_;
  long position_;
};

class JUTILS_API String {
 public:
  // The empty string, shared by all; `null_` is the same object under the kernel's name.
  static const String null;
  static const String& null_;

  constexpr String() : rep_(nullptr) {}
  String(const char* text);
  String(char c);
  String(const char* text, unsigned n);
  String(char c, unsigned n);
  String(const String& string, unsigned n);
  String(const SubString& view);
  String(int number);
  String(double number);
  String(float number);
  String(const String& other);
  ~String();

  String& operator=(const String& other);
  String& operator=(double number);
  String& operator=(char c);

  // Appending and editing. Each makes the representation private (or creates one) first.
  String& operator+=(const String& other);
  String& operator+=(const char* text);
  String& operator+=(char c);
  String& operator+=(long number);
  String& operator+=(unsigned long number);
  String& operator+=(int number);
  String& operator+=(unsigned number);
  String& operator+=(double number);
  String& append(const char* text, unsigned n);
  String& insert(char c, int position);
  String& insert(const char* text, unsigned length, unsigned textOffset, unsigned position);
  String& replace(const char* text, unsigned length, unsigned textOffset, unsigned position);
  // Overwrites `count` raw bytes from the position, zero bytes included, growing the string where they run
  // past its end; a position past the end pads the string with spaces up to it first.
  String& replaceBytes(const char* bytes, unsigned count, unsigned position);
  // Appends raw bytes, zero bytes included (none when the count is 0): inline while the string is alone with
  // room for them (the bytes may be the string's own), else as replaceBytes at the end.
  String& appendBytes(const char* bytes, unsigned count) {
    if (count == 0) return *this;
    if (rep_ && rep_->refCount == 1 && rep_->capacity > rep_->size && count < rep_->capacity - rep_->size) {
      std::memmove(rep_->text + rep_->size, bytes, count);
      rep_->size += count;
      rep_->text[rep_->size] = 0;
      return *this;
    }
    return replaceBytes(bytes, count, size());
  }
  String& remove(unsigned position, unsigned count);
  String& truncate(unsigned n);
  String& expandTo(unsigned n);
  String& resizeFor(unsigned n);
  // Makes the string exactly n bytes long and leaves the bytes past its old end unset, for a caller that
  // fills them at once (a read into the buffer); a shorter n cuts the tail.
  String& resizeUnfilled(unsigned n);
  // Makes the string exactly n bytes long, every byte unset, for a caller that fills them all at once: a
  // buffer of its own that holds them is kept, and nothing is copied into a new one.
  String& makeUnfilled(unsigned n);
  String& toUpper();
  String& toLower();
  String& trim();
  String& rotateLeft(unsigned n);
  // Releases the text and leaves an empty string without representation.
  void purge();
  // Hands the character buffer to the caller, who frees it with `operator delete`; null for an empty string.
  char* donate();
  // Takes a buffer allocated with `operator new` as the text (a null or empty buffer empties the string).
  String& consume(char* buffer);

  // Reading.
  // Asks the processor for the shared representation, which every read and the release go through first.
  void prefetch() const {
    if (rep_) __builtin_prefetch(rep_);
  }
  unsigned size() const { return rep_ ? rep_->size : 0; }
  operator const char*() const { return rep_ ? rep_->text : emptyText_; }
  const char* textAt(unsigned i) const;
  char operator[](unsigned i) const { return i < size() ? rep_->text[i] : 0; }
  char operator[](int i) const { return i < 0 ? 0 : (*this)[static_cast<unsigned>(i)]; }
  StringChar operator[](unsigned i) { return StringChar(this, static_cast<long>(i)); }
  StringChar operator[](int i) { return StringChar(this, i); }

  // Searches; they give kNotFound when nothing matches.
  unsigned index(char c, unsigned from = 0) const;
  unsigned index(const char* text, unsigned from = 0) const;
  unsigned strchr(char c) const { return index(c, 0); }
  unsigned rindex(char c) const;
  unsigned nthIndex(unsigned n, char c) const;
  unsigned indexChar(const char* set, unsigned from = 0) const;
  // `from` = -1 starts at the last character.
  unsigned rindexChar(const char* set, int from = -1) const;
  // Skips delimiters from `from`; false when nothing else is left, else the token is [start, end).
  bool tokSpan(const char* delimiters, unsigned from, unsigned& start, unsigned& end) const;
  bool startsWith(const char* prefix) const;
  String substitute(const char* pattern, const char* replacement) const;
  String reverse() const;
  SubString operator()(unsigned index, unsigned length) const;
  SubString operator()(unsigned index) const;

  // Comparison by unsigned character values; an empty string is before every non-empty one.
  int compare(const String& other) const;
  int icompare(const String& other) const;
  int icompare(const char* text) const;
  bool operator==(const String& other) const;
  bool operator==(const char* text) const;
  bool operator!=(const String& other) const { return !(*this == other); }
  bool operator!=(const char* text) const { return !(*this == text); }
  bool operator<(const String& other) const { return compare(other) < 0; }
  bool operator<=(const String& other) const { return compare(other) <= 0; }
  bool operator>(const String& other) const { return compare(other) > 0; }
  bool operator>=(const String& other) const { return compare(other) >= 0; }

  // Buffer size for n characters: 16 below 16, else the smallest power of two above n.
  static unsigned sizeFor(unsigned n);

 private:
  friend class StringChar;
  friend class SubString;

  static String copyOf(const char* chars, unsigned n);
  StringRep& own();
  void reserve(unsigned n);
  void freeBuffer();
  bool aliases(const char* text) const;
  String& appendChars(const char* chars, unsigned n);
  String& insertChars(const char* chars, unsigned n, unsigned position);
  void replaceRange(unsigned position, unsigned oldLength, const char* chars, unsigned newLength);
  void setCharAt(unsigned position, char c);
  void setChars(const char* chars, unsigned n);

  static char emptyText_[1];
  StringRep* rep_;
};

JUTILS_API String operator+(const String& a, const String& b);
JUTILS_API String operator+(const String& a, const char* b);
JUTILS_API String operator+(const char* a, const String& b);

// Bytes held by strings: every live representation and the capacity of every character buffer.
JUTILS_API size_t JfTotalStringMemory();

struct SubStringRep {
  String string;
  unsigned index;
  unsigned size;
  std::atomic<unsigned> refCount;
};

// A counted view of a range of a string. The view keeps the text as it was when the view was made.
class JUTILS_API SubString {
 public:
  SubString(const String& string);
  SubString(const String& string, unsigned index);
  SubString(const String& string, unsigned index, unsigned length);
  SubString(const SubString& other);
  ~SubString();
  SubString& operator=(const String& string);
  SubString& operator=(const SubString& other);

  unsigned index() const { return rep_ ? rep_->index : 0; }
  unsigned size() const { return rep_ ? rep_->size : 0; }

  bool operator==(const SubString& other) const;
  bool operator==(const char* text) const;
  bool operator==(const String& string) const;
  bool operator!=(const SubString& other) const { return !(*this == other); }
  bool operator!=(const char* text) const { return !(*this == text); }
  bool operator!=(const String& string) const { return !(*this == string); }

  // Bounded comparison of the other text against the view over the view's length: positive when the other
  // text is greater.
  int compare(const char* text) const;
  int compare(const String& string) const;
  int compare(const SubString& other) const;
  int icompare(const char* text) const;
  int icompare(const String& string) const;
  int icompare(const SubString& other) const;

 private:
  friend class String;

  void view(const String& string, unsigned index, unsigned length);
  void release();
  const char* chars() const;

  SubStringRep* rep_;
};

}  // namespace Utils
