// Version numbers: parsing and joining their text, and their order.

#include "jutils/version.h"

#include <climits>
#include <cstdint>

#include "jsys/print.h"
#include "jutils/result.h"

namespace Utils {

namespace {

constexpr unsigned int kInvalidArgument = 0x80000003;

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads a decimal number as atoi does in the C locale (white space, a sign, digits); a value outside the
// range of int gives the nearest bound.
int decimal(const char* p) {
  while (isSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // Once the value passes 2147483648, further digits are skipped, though still stepped over. The
    // value therefore peaks at 21474836489, far inside int64_t, and still lies outside int, so the
    // clamps below apply.
    if (value <= INT64_C(0x80000000)) value = value * 10 + (*p - '0');
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// Numbers are stored as int but ordered as unsigned: one created as 4294967295 is held as -1 and
// still ranks above 1.
int compareNumber(int a, int b) {
  unsigned ua = static_cast<unsigned>(a);
  unsigned ub = static_cast<unsigned>(b);
  return ua < ub ? -1 : (ua > ub ? 1 : 0);
}

}  // namespace

Version::~Version() = default;

Ref<Version> Version::create(unsigned major, unsigned minor, unsigned release, unsigned build) {
  return Ref<Version>(new VersionImpl(major, minor, release, build));
}

Ref<Version> Version::theVersion() {
  // The extra reference belongs to the static pointer, so the shared object outlives each Ref
  // handed out.
  static Version* const shared = [] {
    Version* version = new VersionImpl(String("1.1.1.1555"));
    version->incRef();
    return version;
  }();
  return Ref<Version>(shared);
}

VersionImpl::VersionImpl() : VersionImpl(0, 0, 0, 0) {}

VersionImpl::VersionImpl(unsigned major, unsigned minor, unsigned release, unsigned build)
    : major_(static_cast<int>(major)),
      minor_(static_cast<int>(minor)),
      release_(static_cast<int>(release)),
      build_(static_cast<int>(build)) {
  // Four numbers of up to ten digits, three dots and the terminator need 44 bytes.
  char text[48];
  JIF_snprintf(text, sizeof text, "%u.%u.%u.%u", major, minor, release, build);
  text_ = text;
}

VersionImpl::VersionImpl(const String& text) : text_(text), major_(0), minor_(0), release_(0), build_(0) {
  int* const numbers[] = {&major_, &minor_, &release_, &build_};
  unsigned start = 0;
  unsigned end = 0;
  // Each search resumes where the last part ended, and decimal stops at the dot by itself. With
  // "1.2" the third search fails, leaving release_ and build_ at 0.
  for (int* number : numbers) {
    if (!text_.tokSpan(".", end, start, end)) {
      raiseError(kInvalidArgument);
      return;
    }
    *number = decimal(text_.textAt(start));
  }
}

VersionImpl::~VersionImpl() = default;

String VersionImpl::asText() const { return text_; }

// The parentheses keep a function-like macro named major, which some system headers define, from
// expanding here.
int(VersionImpl::major)() const { return major_; }

int(VersionImpl::minor)() const { return minor_; }

int VersionImpl::release() const { return release_; }

int VersionImpl::build() const { return build_; }

int VersionImpl::compare(const Version& other) const {
  const VersionImpl* version = dynamic_cast<const VersionImpl*>(&other);
  if (!version) {
    raiseError(kInvalidArgument);
    return 0;
  }
  const int mine[] = {major_, minor_, release_, build_};
  const int theirs[] = {version->major_, version->minor_, version->release_, version->build_};
  for (int i = 0; i < 4; ++i) {
    int order = compareNumber(mine[i], theirs[i]);
    if (order != 0) return order;
  }
  return 0;
}

}  // namespace Utils
