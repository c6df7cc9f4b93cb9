// Reference-counted copy-on-write strings, their views and the character proxy.

#include "jutils/string.h"

#include <string.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>

#include "jsys/assertion.h"
#include "jsys/print.h"

namespace Utils {

namespace {

// Strings are made and dropped on every thread.
std::atomic<size_t> totalStringMemory{0};

// Character classes and case of the C locale, whatever locale the process has set.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// Byte order of two counted texts, as unsigned characters; the shorter one first on a common prefix.
int compareChars(const char* a, unsigned aSize, const char* b, unsigned bSize) {
  // memcmp covers only the common length, so the sizes decide when one text is a prefix of the
  // other.
  int order = std::memcmp(a, b, std::min(aSize, bSize));
  if (order != 0) return sign(order);
  return aSize < bSize ? -1 : (aSize > bSize ? 1 : 0);
}

// Case-insensitive comparison of at most `n` characters, stopping at a terminator.
int icompareText(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(lower(a[i]));
    unsigned char cb = static_cast<unsigned char>(lower(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
  return 0;
}

// Case-sensitive comparison of at most `n` characters, stopping at a terminator.
int compareText(const char* a, const char* b, size_t n) { return sign(std::strncmp(a, b, n)); }

const char* orEmpty(const char* text) { return text ? text : ""; }

// Number of characters of `text` available from `offset`, at most `length`; 0 past its end.
unsigned charsAvailable(const char* text, unsigned length, unsigned offset) {
  // strnlen looks for a terminator before the offset first, so that text + offset is not formed
  // past the end of a shorter text.
  if (!text || ::strnlen(text, offset) < offset) return 0;
  return static_cast<unsigned>(::strnlen(text + offset, length));
}

char* allocBuffer(unsigned capacity) {
  // The total counts capacities, so each place that gives a buffer up has to subtract the capacity
  // recorded for it.
  totalStringMemory += capacity;
  return static_cast<char*>(::operator new(capacity));
}

// A new representation has one holder and capacity 0. Capacity 0 means that the text is the static
// empty one, which must be neither written nor deleted.
StringRep* newRep(char* emptyText) {
  totalStringMemory += sizeof(StringRep);
  return new StringRep{0, 0, 1, emptyText};
}

void freeRep(StringRep* rep) {
  if (rep->capacity != 0) {
    ::operator delete(rep->text);
    totalStringMemory -= rep->capacity;
  }
  delete rep;
  totalStringMemory -= sizeof(StringRep);
}

void releaseRep(StringRep* rep) {
  if (rep && rep->decRef() == 0) freeRep(rep);
}

// The text of an integer in decimal.
template <typename Number>
String integerText(const char* format, Number number) {
  // The longest 64-bit value, -9223372036854775808, takes 20 characters and the terminator.
  char buffer[32];
  JIF_snprintf(buffer, sizeof buffer, format, number);
  return String(buffer);
}

// The text of a real as "%f" gives it in the C locale: fixed notation, six decimals.
String realText(double number) {
  // The largest double has 309 digits before the point; with the sign, the point and six decimals
  // that makes 317 characters.
  char buffer[400];
  std::to_chars_result result =
      std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed, 6);
  // to_chars writes no terminator, so the length comes from the end pointer.
  return String(buffer, static_cast<unsigned>(result.ptr - buffer));
}

}  // namespace

char String::emptyText_[1] = {0};
const String String::null;
const String& String::null_ = String::null;

size_t JfTotalStringMemory() { return totalStringMemory; }

// ---- StringChar ----

StringChar::operator char() const {
  return position_ < 0 ? 0 : (*static_cast<const String*>(string_))[static_cast<unsigned>(position_)];
}

StringChar& StringChar::operator=(char c) {
  // A write through a negative position is dropped; one past the end pads the string with spaces,
  // as setCharAt does.
  if (position_ >= 0) string_->setCharAt(static_cast<unsigned>(position_), c);
  return *this;
}

// ---- construction ----

String::String(const char* text) : rep_(nullptr) {
  setChars(orEmpty(text), text ? static_cast<unsigned>(std::strlen(text)) : 0);
}

String::String(char c) : rep_(nullptr) { setChars(&c, 1); }

String::String(const char* text, unsigned n) : rep_(nullptr) {
  // Here n is only an upper limit, since the text also ends at its terminator: "abc" with n = 10
  // gives three characters. setChars itself copies exactly the count it is given, zero bytes
  // included.
  setChars(orEmpty(text), charsAvailable(text, n, 0));
}

String::String(char c, unsigned n) : rep_(nullptr) {
  // Sets up the empty representation that reserve needs.
  setChars("", 0);
  if (n == 0) return;
  reserve(n);
  std::memset(rep_->text, c, n);
  rep_->size = n;
  rep_->text[n] = 0;
}

String::String(const String& string, unsigned n) : rep_(nullptr) {
  setChars(string, std::min(n, string.size()));
}

String::String(const SubString& view) : rep_(nullptr) { setChars(view.chars(), view.size()); }

String::String(int number) : rep_(nullptr) { *this = integerText("%d", number); }

String::String(double number) : rep_(nullptr) { *this = realText(number); }

String::String(float number) : rep_(nullptr) { *this = realText(number); }

// A copy shares the representation; the characters are duplicated only when one of the holders is
// edited and calls own.
String::String(const String& other) : rep_(other.rep_) {
  if (rep_) rep_->incRef();
}

String::~String() { releaseRep(rep_); }

String& String::operator=(const String& other) {
  // The new reference is taken before the old one is dropped; in a self-assignment with a single
  // holder, the reverse order would free the representation still in use.
  if (other.rep_) other.rep_->incRef();
  releaseRep(rep_);
  rep_ = other.rep_;
  return *this;
}

String& String::operator=(double number) { return *this = realText(number); }

String& String::operator=(char c) { return *this = String(c); }

// A string of its own holding exactly these characters.
String String::copyOf(const char* chars, unsigned n) {
  String copy;
  copy.setChars(chars, n);
  return copy;
}

// A new representation holding exactly these characters (a buffer only when there are any).
void String::setChars(const char* chars, unsigned n) {
  // The old pointer is overwritten without a release, so the caller must have given up its
  // reference or saved it, as own does.
  rep_ = newRep(emptyText_);
  if (n == 0) return;
  reserve(n);
  std::memcpy(rep_->text, chars, n);
  rep_->text[n] = 0;
  rep_->size = n;
}

// ---- representation management ----

unsigned String::sizeFor(unsigned n) {
  // For n below 0x80000000 the result is a power of two greater than n, which leaves room for the
  // terminator: 15 gives 16, 16 gives 32 and 32 gives 64.
  if (n < 16) return 16;
  unsigned size = 32;
  while (size <= n && size < 0x80000000u) size <<= 1;
  return size;
}

// Gives this string a representation with no other holder, creating or copying one if needed.
// Editing methods call it before they touch the text or the size; without it the change would show
// in the other strings that share the representation.
StringRep& String::own() {
  if (!rep_) {
    rep_ = newRep(emptyText_);
  } else if (rep_->refCount >= 2) {
    StringRep* shared = rep_;
    rep_ = nullptr;
    setChars(shared->text, shared->size);
    // Released only after the copy, because this may be the last reference by now and would free
    // the text being read.
    releaseRep(shared);
  }
  return *rep_;
}

// Room for n characters and the terminator in a private representation; the text is kept. Nothing is
// allocated for an empty text.
void String::reserve(unsigned n) {
  // Raising n to the current size means that a smaller request never cuts the text.
  n = std::max(n, rep_->size);
  // A buffer that already holds n characters and the terminator stays: appends mostly land here.
  if (n == 0 || rep_->capacity > n) return;
  JF_ASSERT(n < 0x80000000u);
  unsigned capacity = sizeFor(n);
  if (rep_->capacity >= capacity) return;
  char* buffer = allocBuffer(capacity);
  // Copies by size and not up to a terminator, so zero bytes inside the text survive.
  std::memcpy(buffer, rep_->text, rep_->size);
  buffer[rep_->size] = 0;
  if (rep_->capacity != 0) {
    ::operator delete(rep_->text);
    totalStringMemory -= rep_->capacity;
  }
  rep_->text = buffer;
  rep_->capacity = capacity;
}

// Gives the buffer back and empties the string; the representation is left with the static empty text.
void String::freeBuffer() {
  // Changes the representation in place, so the caller must be its only holder.
  if (rep_->capacity != 0) {
    ::operator delete(rep_->text);
    totalStringMemory -= rep_->capacity;
  }
  rep_->text = emptyText_;
  rep_->capacity = 0;
  rep_->size = 0;
}

bool String::aliases(const char* text) const {
  // Tells whether the text lies in this string's own buffer, which an edit may move or delete
  // while it is still being read. The static empty text does not count, as it is never replaced.
  return rep_ && rep_->capacity != 0 && text >= rep_->text && text < rep_->text + rep_->capacity;
}

// ---- editing ----

String& String::appendChars(const char* chars, unsigned n) { return insertChars(chars, n, size()); }

// Inserts n characters at the position; past the end the string is padded with spaces up to it first.
String& String::insertChars(const char* chars, unsigned n, unsigned position) {
  // The temporary copy lives until the return statement is done, and its buffer is a different
  // one, so the second call does not come back here. This is what makes s += s work.
  if (aliases(chars)) return insertChars(String::copyOf(chars, n), n, position);
  own();
  // The padding applies even when n is 0: inserting nothing at position 4 of "ab" leaves "ab" and
  // two spaces.
  if (position > rep_->size) expandTo(position);
  reserve(rep_->size + n);
  char* text = rep_->text;
  // Opens the gap before it is filled; the two ranges can overlap, hence memmove.
  std::memmove(text + position + n, text + position, rep_->size - position);
  std::memcpy(text + position, chars, n);
  rep_->size += n;
  // Capacity is still 0 when nothing was inserted into an empty string, and the shared static text
  // must not be written.
  if (rep_->capacity != 0) text[rep_->size] = 0;
  return *this;
}

// Bytes appended to a buffer of this string's own that has room for them, the common case of a stream being
// written, are copied in at once.
String& String::replaceBytes(const char* bytes, unsigned count, unsigned position) {
  if (aliases(bytes)) return replaceBytes(String::copyOf(bytes, count), count, position);
  // The capacity must exceed the new size, not just equal it, to leave a byte for the terminator.
  if (count > 0 && rep_ && rep_->refCount == 1 && position == rep_->size && rep_->capacity > position + count) {
    std::memcpy(rep_->text + position, bytes, count);
    rep_->size = position + count;
    rep_->text[rep_->size] = 0;
    return *this;
  }
  own();
  if (position > rep_->size) expandTo(position);
  if (count == 0) return *this;
  unsigned end = position + count;
  // Only a write that runs past the end changes the size: "XYZ" at position 5 of "abcdef" gives
  // "abcdeXYZ" and size 8, while at position 1 it gives "aXYZef" and the size stays 6.
  if (end > rep_->size) {
    reserve(end);
    rep_->size = end;
    rep_->text[end] = 0;
  }
  std::memcpy(rep_->text + position, bytes, count);
  return *this;
}

// Replaces oldLength characters from the position (inside the string) by newLength characters.
void String::replaceRange(unsigned position, unsigned oldLength, const char* chars, unsigned newLength) {
  // The new characters must not lie in this string's buffer, since own and reserve can replace it
  // and no alias check is made here.
  own();
  if (newLength > oldLength) reserve(rep_->size - oldLength + newLength);
  char* text = rep_->text;
  unsigned tail = rep_->size - position - oldLength;
  // The tail moves before the new characters are written, or a longer replacement would overwrite
  // it. Replacing 3 characters at position 1 of "hello" by "u" moves a tail of 1 and gives "huo".
  std::memmove(text + position + newLength, text + position + oldLength, tail);
  std::memcpy(text + position, chars, newLength);
  rep_->size = rep_->size - oldLength + newLength;
  if (rep_->capacity != 0) text[rep_->size] = 0;
}

void String::setCharAt(unsigned position, char c) {
  own();
  // Pads up to and including the position, so the assignment below overwrites the last space.
  if (position >= rep_->size) expandTo(position + 1);
  rep_->text[position] = c;
}

String& String::operator+=(const String& other) {
  if (!other.rep_) return *this;
  return appendChars(other.rep_->text, other.rep_->size);
}

String& String::operator+=(const char* text) {
  if (!text) return *this;
  return appendChars(text, static_cast<unsigned>(std::strlen(text)));
}

String& String::operator+=(char c) { return appendChars(&c, 1); }

String& String::operator+=(long number) { return *this += integerText("%ld", number); }

String& String::operator+=(unsigned long number) { return *this += integerText("%lu", number); }

String& String::operator+=(int number) { return *this += integerText("%d", number); }

String& String::operator+=(unsigned number) { return *this += integerText("%u", number); }

String& String::operator+=(double number) { return *this += realText(number); }

String& String::append(const char* text, unsigned n) {
  return appendChars(orEmpty(text), charsAvailable(text, n, 0));
}

String& String::insert(char c, int position) {
  // A negative position inserts at the front.
  return insertChars(&c, 1, position < 0 ? 0 : static_cast<unsigned>(position));
}

String& String::insert(const char* text, unsigned length, unsigned textOffset, unsigned position) {
  unsigned n = charsAvailable(text, length, textOffset);
  return insertChars(n ? text + textOffset : "", n, position);
}

String& String::replace(const char* text, unsigned length, unsigned textOffset, unsigned position) {
  unsigned n = charsAvailable(text, length, textOffset);
  // Unlike replaceBytes, which copies zero bytes too, this stops at the terminator of the text.
  return replaceBytes(n ? text + textOffset : "", n, position);
}

String& String::remove(unsigned position, unsigned count) {
  own();
  if (position >= rep_->size) return *this;
  // Clipping against what is left avoids computing position + count, which could overflow; a huge
  // count simply removes the rest.
  count = std::min(count, rep_->size - position);
  replaceRange(position, count, "", 0);
  return *this;
}

String& String::truncate(unsigned n) {
  // Cuts without giving memory back, and never lengthens the string.
  own();
  if (n < rep_->size) {
    rep_->size = n;
    rep_->text[n] = 0;
  }
  return *this;
}

String& String::expandTo(unsigned n) {
  own();
  if (n <= rep_->size) return *this;
  reserve(n);
  std::memset(rep_->text + rep_->size, ' ', n - rep_->size);
  rep_->size = n;
  rep_->text[n] = 0;
  return *this;
}

String& String::resizeFor(unsigned n) {
  own();
  // Zero empties the string and frees its buffer; any other n only reserves room and leaves the
  // text and size alone.
  if (n == 0) {
    freeBuffer();
  } else {
    reserve(n);
  }
  return *this;
}

String& String::resizeUnfilled(unsigned n) {
  own();
  if (n == 0) {
    freeBuffer();
    return *this;
  }
  reserve(n);
  // Characters beyond the old size are left uninitialised, and the caller has to fill them.
  rep_->size = n;
  rep_->text[n] = 0;
  return *this;
}

String& String::makeUnfilled(unsigned n) {
  // The old text is not wanted, so a shared representation is dropped here before own would copy
  // it.
  if (rep_ && rep_->refCount >= 2) {
    releaseRep(rep_);
    rep_ = nullptr;
  }
  // With size 0, reserve has no old characters to carry over if it needs a larger buffer.
  if (rep_) rep_->size = 0;
  return resizeUnfilled(n);
}

String& String::toUpper() {
  own();
  std::transform(rep_->text, rep_->text + rep_->size, rep_->text, upper);
  return *this;
}

String& String::toLower() {
  own();
  std::transform(rep_->text, rep_->text + rep_->size, rep_->text, lower);
  return *this;
}

String& String::trim() {
  own();
  const char* begin = rep_->text;
  const char* end = begin + rep_->size;
  while (begin < end && isSpace(*begin)) ++begin;
  while (end > begin && isSpace(end[-1])) --end;
  // Nothing but white space, or nothing at all: the buffer is given back as well.
  if (begin == end) return resizeFor(0);
  unsigned kept = static_cast<unsigned>(end - begin);
  // The kept part may overlap its new place at the front.
  std::memmove(rep_->text, begin, kept);
  rep_->size = kept;
  rep_->text[kept] = 0;
  return *this;
}

String& String::rotateLeft(unsigned n) {
  own();
  // The check also keeps the remainder below from dividing by 0. Rotating "abcde" by 7 uses 7 % 5
  // = 2 and gives "cdeab".
  if (rep_->size < 2) return *this;
  std::rotate(rep_->text, rep_->text + n % rep_->size, rep_->text + rep_->size);
  return *this;
}

void String::purge() {
  // Other holders keep the text; this string goes on without a representation until own makes a
  // new one.
  releaseRep(rep_);
  rep_ = nullptr;
}

// Hands the terminated buffer to the caller, who must release it with ::operator delete or pass it
// to consume. An empty string gives null, as it may have no buffer. own comes first, so that
// strings sharing the text keep theirs.
char* String::donate() {
  if (size() == 0) return nullptr;
  own();
  char* buffer = rep_->text;
  totalStringMemory -= rep_->capacity;
  rep_->text = emptyText_;
  rep_->capacity = 0;
  rep_->size = 0;
  return buffer;
}

// Takes over a terminated buffer, which must come from ::operator new because it is deleted that
// way later. Null or an empty text leaves the string empty, and an empty text's buffer is deleted
// at once.
String& String::consume(char* buffer) {
  own();
  freeBuffer();
  if (!buffer) return *this;
  if (*buffer == 0) {
    ::operator delete(buffer);
    return *this;
  }
  rep_->text = buffer;
  rep_->size = static_cast<unsigned>(std::strlen(buffer));
  // The real allocation may be larger, but only the text and its terminator are known to fit.
  rep_->capacity = rep_->size + 1;
  totalStringMemory += rep_->capacity;
  return *this;
}

// ---- reading ----

const char* String::textAt(unsigned i) const {
  // i equal to the size is allowed and gives the terminator.
  if (!rep_ || i > rep_->size) return nullptr;
  return rep_->text + i;
}

unsigned String::index(char c, unsigned from) const {
  // This also covers a string without a representation, so rep_ can be used below.
  if (from >= size()) return kNotFound;
  const void* found = std::memchr(rep_->text + from, c, rep_->size - from);
  return found ? static_cast<unsigned>(static_cast<const char*>(found) - rep_->text) : kNotFound;
}

unsigned String::index(const char* text, unsigned from) const {
  if (!text || from >= size()) return kNotFound;
  // strstr stops at a zero byte inside the text, unlike the search for a single character, which
  // goes by size.
  const char* found = std::strstr(rep_->text + from, text);
  return found ? static_cast<unsigned>(found - rep_->text) : kNotFound;
}

unsigned String::rindex(char c) const {
  // Counts one above the position looked at, since an unsigned index could not go below 0 to end
  // the loop.
  for (unsigned i = size(); i > 0; --i) {
    if (rep_->text[i - 1] == c) return i - 1;
  }
  return kNotFound;
}

unsigned String::nthIndex(unsigned n, char c) const {
  if (n == 0) return 0;
  for (unsigned i = 0; i < size(); ++i) {
    // n drops only on a match, so it counts from 1: the second ',' in "a,b,c" is at 3.
    if (rep_->text[i] == c && --n == 0) return i;
  }
  return kNotFound;
}

unsigned String::indexChar(const char* set, unsigned from) const {
  if (!set) return kNotFound;
  for (unsigned i = from; i < size(); ++i) {
    // strchr would find the terminator of the set for a zero byte, so zero bytes are excluded
    // first.
    if (rep_->text[i] != 0 && std::strchr(set, rep_->text[i])) return i;
  }
  return kNotFound;
}

unsigned String::rindexChar(const char* set, int from) const {
  // -1 means from the last character, and a start past the end is clipped to it.
  if (!set || size() == 0 || from < -1) return kNotFound;
  unsigned last = rep_->size - 1;
  unsigned start = from == -1 ? last : std::min(static_cast<unsigned>(from), last);
  for (unsigned i = start + 1; i > 0; --i) {
    char c = rep_->text[i - 1];
    if (c != 0 && std::strchr(set, c)) return i - 1;
  }
  return kNotFound;
}

// Finds the next token as the half-open range [start, end), to be continued from end. In "a,,b"
// with "," the calls give 0 to 1, then 3 to 4, then false, which leaves start and end unchanged.
bool String::tokSpan(const char* delimiters, unsigned from, unsigned& start, unsigned& end) const {
  const char* delims = orEmpty(delimiters);
  auto isDelimiter = [delims](char c) { return c != 0 && std::strchr(delims, c) != nullptr; };
  unsigned i = from;
  while (i < size() && isDelimiter(rep_->text[i])) ++i;
  if (i >= size()) return false;
  start = i;
  while (i < size() && !isDelimiter(rep_->text[i])) ++i;
  end = i;
  return true;
}

bool String::startsWith(const char* prefix) const {
  size_t length = prefix ? std::strlen(prefix) : 0;
  if (length == 0) return true;
  // Has to precede memcmp, which reads the full prefix length from both texts.
  if (length > size()) return false;
  return std::memcmp(rep_->text, prefix, length) == 0;
}

String String::substitute(const char* pattern, const char* replacement) const {
  // Shares the text with this string; the first replaceRange makes it private, so without a match
  // nothing is copied.
  String result(*this);
  size_t patternLength = pattern ? std::strlen(pattern) : 0;
  if (patternLength == 0) return result;
  const char* with = orEmpty(replacement);
  unsigned withLength = static_cast<unsigned>(std::strlen(with));
  unsigned at = result.index(pattern, 0);
  while (at != kNotFound) {
    result.replaceRange(at, static_cast<unsigned>(patternLength), with, withLength);
    // Goes on after the replacement, so that replacing "a" by "aa" does not find its own output
    // again and ends.
    at = result.index(pattern, at + withLength);
  }
  return result;
}

String String::reverse() const {
  String result(*this);
  result.own();
  std::reverse(result.rep_->text, result.rep_->text + result.rep_->size);
  return result;
}

SubString String::operator()(unsigned index, unsigned length) const {
  return SubString(*this, index, length);
}

SubString String::operator()(unsigned index) const { return SubString(*this, index); }

// ---- comparison ----

int String::compare(const String& other) const { return compareChars(*this, size(), other, other.size()); }

int String::icompare(const String& other) const {
  // One more than the longer size takes in the terminator, which orders a prefix first: "ab"
  // against "abc" differs at index 2, 0 against 'c', and gives -1.
  return icompareText(*this, other, std::max(size(), other.size()) + 1);
}

int String::icompare(const char* text) const { return icompareText(*this, orEmpty(text), size() + 1); }

bool String::operator==(const String& other) const { return rep_ == other.rep_ || compare(other) == 0; }

bool String::operator==(const char* text) const {
  const char* other = orEmpty(text);
  return std::strlen(other) == size() && std::memcmp(other, *this, size()) == 0;
}

String operator+(const String& a, const String& b) {
  String result;
  // Reserves the full length at once, so that the two appends need no further allocation.
  result.resizeFor(a.size() + b.size());
  result += a;
  result += b;
  return result;
}

String operator+(const String& a, const char* b) { return a + String(b); }

String operator+(const char* a, const String& b) { return String(a) + b; }

// ---- SubString ----

SubString::SubString(const String& string) : rep_(nullptr) { view(string, 0, string.size()); }

SubString::SubString(const String& string, unsigned index) : rep_(nullptr) {
  view(string, index, string.size());
}

SubString::SubString(const String& string, unsigned index, unsigned length) : rep_(nullptr) {
  view(string, index, length);
}

SubString::SubString(const SubString& other) : rep_(other.rep_) {
  if (rep_) ++rep_->refCount;
}

SubString::~SubString() { release(); }

SubString& SubString::operator=(const String& string) {
  release();
  view(string, 0, string.size());
  return *this;
}

SubString& SubString::operator=(const SubString& other) {
  // Counted up before release, so that assigning a view to itself does not delete its
  // representation.
  if (other.rep_) ++other.rep_->refCount;
  release();
  rep_ = other.rep_;
  return *this;
}

// A new view of the range, clipped to the string; a range that starts at or past the end is empty, at 0.
void SubString::view(const String& string, unsigned index, unsigned length) {
  if (index >= string.size()) {
    rep_ = new SubStringRep{string, 0, 0, 1};
  } else {
    // Comparing with size - index avoids an overflow of index + length: index 3 and length 10 in
    // "abcde" give 2 characters.
    rep_ = new SubStringRep{string, index, std::min(length, string.size() - index), 1};
  }
}

void SubString::release() {
  if (rep_ && --rep_->refCount == 0) delete rep_;
  rep_ = nullptr;
}

const char* SubString::chars() const {
  // The result is not terminated at the end of the view, where the rest of the string follows, so
  // it must be used together with size().
  return rep_ ? static_cast<const char*>(rep_->string) + rep_->index : "";
}

bool SubString::operator==(const SubString& other) const {
  return size() == other.size() && std::memcmp(chars(), other.chars(), size()) == 0;
}

bool SubString::operator==(const char* text) const {
  const char* other = orEmpty(text);
  // Looking one character beyond the view is enough to tell a longer text apart without measuring
  // all of it: for the view "ab", "abc" gives 3 and differs.
  return ::strnlen(other, size() + 1) == size() && std::memcmp(other, chars(), size()) == 0;
}

bool SubString::operator==(const String& string) const {
  return size() == string.size() && std::memcmp(chars(), string, size()) == 0;
}

// The argument is the left side, so 1 means that it sorts after the view. At most size()
// characters count: the view "ab" and the text "abc" give 0.
int SubString::compare(const char* text) const { return compareText(orEmpty(text), chars(), size()); }

int SubString::compare(const String& string) const { return compare(static_cast<const char*>(string)); }

int SubString::compare(const SubString& other) const { return compareText(other.chars(), chars(), size()); }

int SubString::icompare(const char* text) const { return icompareText(orEmpty(text), chars(), size()); }

int SubString::icompare(const String& string) const { return icompare(static_cast<const char*>(string)); }

int SubString::icompare(const SubString& other) const { return icompareText(other.chars(), chars(), size()); }

}  // namespace Utils
