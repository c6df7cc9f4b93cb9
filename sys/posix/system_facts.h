// What jsys learns about the operating system when it is loaded.
#pragma once

namespace jsys {

struct OperatingSystemRecord {
  char name[64];
  int majorVersion;
  int minorVersion;
  // True when reads of read-only files may run asynchronously while cooperative tasks go on.
  bool asynchronousReads;
};

const OperatingSystemRecord& operatingSystem();

}  // namespace jsys
