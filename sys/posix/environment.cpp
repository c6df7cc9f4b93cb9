// Environment variables, system facts, the wall clock and sleeping.
#include "jsys/environment.h"

#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/utsname.h>
#include <time.h>

#include "jsys/print.h"
#include "posix/system_facts.h"

namespace jsys {
namespace {

// Both numbers must parse: a release of "6.8.0-generic" gives 6 and 8. On failure
// asynchronousReads keeps the false set by the empty initialiser, and JIF_Open then opens
// read-only files as synchronous too.
OperatingSystemRecord readOperatingSystem() {
  OperatingSystemRecord record{};
  struct utsname facts;
  if (uname(&facts) != 0 || sscanf(facts.release, "%d.%d", &record.majorVersion, &record.minorVersion) != 2) {
    JIF_snprintf(record.name, sizeof record.name, "Unknown");
    // sscanf may have stored the major number before failing on the minor one, so both are
    // cleared.
    record.majorVersion = record.minorVersion = 0;
    return record;
  }
  JIF_snprintf(record.name, sizeof record.name, "%s", facts.sysname);
  record.asynchronousReads = true;
  return record;
}

// Seconds between 1601-01-01 and 1970-01-01, and between 1601-01-01 and 1900-01-01.
constexpr uint64_t kUnixEpochFrom1601 = 11644473600ULL;
constexpr uint64_t kNtpEpochFrom1601 = 9435484800ULL;

// Entry i of table k is i * 2^32 / 10^6 * 256^k, rounded: the binary fraction of i << (8k) microseconds.
// Microseconds have 20 bits, so the third table needs only 16 entries.
struct FractionTables {
  uint32_t bits[3][256];
  constexpr FractionTables() : bits{} {
    const double scale[3] = {4294.967296, 4294.967296 * 256.0, 4294.967296 * 65536.0};
    const int entries[3] = {256, 256, 16};
    for (int table = 0; table < 3; ++table) {
      for (int index = 0; index < entries[table]; ++index) {
        bits[table][index] = static_cast<uint32_t>(index * scale[table] + 0.5);
      }
    }
  }
};

constexpr FractionTables kFractions;

// Splits the value into 8, 8 and 4 bits and adds one rounded entry for each. 500000 is 0x7A120:
// entries 0x20, 0xA1 and 7 give 137439 + 177021372 + 1970324837 = 2^31, exactly half a second. The
// input must be below 1000000, or the sum can overflow 32 bits.
uint32_t ntpFraction(uint32_t microseconds) {
  return kFractions.bits[0][microseconds & 0xFF] + kFractions.bits[1][(microseconds >> 8) & 0xFF] +
         kFractions.bits[2][(microseconds >> 16) & 0x0F];
}

// The system time in 100-nanosecond units since 1601-01-01 UTC.
uint64_t systemTimeTicks() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return (static_cast<uint64_t>(now.tv_sec) + kUnixEpochFrom1601) * 10000000ULL +
         static_cast<uint64_t>(now.tv_nsec) / 100;
}

}  // namespace

const OperatingSystemRecord& operatingSystem() {
  // Filled on the first call only; the reference, and the name pointer JIF_OperatingSystem hands
  // out, stay valid afterwards.
  static const OperatingSystemRecord record = readOperatingSystem();
  return record;
}

}  // namespace jsys

// An unset variable gives a null value and still returns 0. The string belongs to the environment:
// the caller must not free it, and a later change to the environment may invalidate it.
extern "C" int JIF_GetEnvironment(const char* name, const char** value) {
  *value = getenv(name);
  return 0;
}

extern "C" int JIF_OperatingSystem(const char** name, int* majorVersion, int* minorVersion) {
  const jsys::OperatingSystemRecord& record = jsys::operatingSystem();
  *name = record.name;
  *majorVersion = record.majorVersion;
  *minorVersion = record.minorVersion;
  return 0;
}

// A double of this size (about 1.3e10) has steps of roughly 2 microseconds, so the single ticks
// are lost.
extern "C" double JIF_CurrentTime(void) { return static_cast<double>(jsys::systemTimeTicks()) * 1e-7; }

extern "C" uint64_t JIF_CurrentTimeNTP(void) {
  const uint64_t ticks = jsys::systemTimeTicks();
  const uint64_t seconds = ticks / 10000000ULL;
  const uint32_t microseconds = static_cast<uint32_t>(ticks % 10000000ULL / 10);
  // The cast keeps the low 32 bits, so the count wraps to 0 in 2036, as NTP seconds do.
  const uint32_t ntpSeconds = static_cast<uint32_t>(seconds - jsys::kNtpEpochFrom1601);
  return static_cast<uint64_t>(ntpSeconds) << 32 | jsys::ntpFraction(microseconds);
}

extern "C" int JIF_Sleep(double seconds) {
  // Rounds to the nearest millisecond: 0.0016 becomes 2.1 and sleeps 2 ms, while 0.0004 becomes
  // 0.9, truncates to 0 and only yields.
  const double milliseconds = seconds * 1000.0 + 0.5;
  if (milliseconds < 0.0) return 0;
  const long whole = static_cast<long>(milliseconds);
  if (whole == 0) return JIF_Yield();
  struct timespec pause = {whole / 1000, (whole % 1000) * 1000000L};
  // An interrupted nanosleep stores the time left in the same struct, so the loop resumes the
  // remainder instead of starting over.
  while (nanosleep(&pause, &pause) != 0) {
  }
  return 0;
}

extern "C" int JIF_Yield(void) {
  sched_yield();
  return 0;
}

extern "C" int JIF_ValidatePointer(uintptr_t pointer) {
  // Judges the number alone and never touches the memory: odd values and those below 64 KiB, null
  // included, give -1.
  return (pointer & 1) != 0 || pointer < 0x10000 ? -1 : 0;
}
