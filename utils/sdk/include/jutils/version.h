// A four-part version number (major, minor, release, build) with its text; Version::theVersion is the version
// of the kit's own libraries, which the tools print.
#pragma once

#include "jutils/export.h"
#include "jutils/object.h"
#include "jutils/string.h"

namespace Utils {

// The names of the parts are in parentheses where they are declared so that the C library's major() and
// minor() macros, when some header defines them, leave them alone.
class JUTILS_API Version : public Object {
 public:
  ~Version() override;
  virtual String asText() const = 0;
  virtual int(major)() const = 0;
  virtual int(minor)() const = 0;
  virtual int release() const = 0;
  virtual int build() const = 0;
  // -1, 0 or 1 comparing the four numbers in order as unsigned; another kind of version raises "Invalid
  // argument" and gives 0.
  virtual int compare(const Version& other) const = 0;

  static Ref<Version> create(unsigned major, unsigned minor, unsigned release, unsigned build);
  // The libraries' own version, "1.1.1.1555", made on first use.
  static Ref<Version> theVersion();
};

class JUTILS_API VersionImpl : public Version {
 public:
  // 0.0.0.0.
  VersionImpl();
  // The numbers joined with ".".
  VersionImpl(unsigned major, unsigned minor, unsigned release, unsigned build);
  // Keeps the text and reads the numbers from its first four "."-separated parts; with fewer parts it raises
  // "Invalid argument" and keeps the numbers it read, the others 0.
  explicit VersionImpl(const String& text);
  ~VersionImpl() override;

  String asText() const override;
  int(major)() const override;
  int(minor)() const override;
  int release() const override;
  int build() const override;
  int compare(const Version& other) const override;

 private:
  String text_;
  int major_;
  int minor_;
  int release_;
  int build_;
};

}  // namespace Utils
