// Unique identifiers: generation, order, text form and this process's machine number.

#include "jutils/uid.h"

#include <pthread.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cstddef>

#include "jsys/assertion.h"
#include "jsys/print.h"

namespace Utils {

namespace {

// Seconds from the start of the calendar time to the identifier epoch, 1989-02-07 19:38:39 UTC.
constexpr time_t kEpoch = 602883519;
// Process ids are below 2^22 (the kernel's largest pid_max).
constexpr uint32_t kPidBits = 22;

uint32_t machineNumSet = 0;
uint32_t machineNumDrawn = 0;
uint32_t lastTimeBits = 0;
uint32_t tickCounter = 0;

// A forked child is another process: it draws its own machine number.
void forgetDrawnMachineNum() { machineNumDrawn = 0; }

uint32_t randomBits() {
  uint32_t bits = 0;
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits)) return bits;
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  uintptr_t stack = reinterpret_cast<uintptr_t>(&now);
  return static_cast<uint32_t>(now.tv_nsec) ^ static_cast<uint32_t>(now.tv_sec) ^
         static_cast<uint32_t>(stack >> 4);
}

// The process id in the low 22 bits, so that processes running at the same time on one host always differ,
// and random bits above it against processes of other hosts and earlier processes of the same id.
uint32_t drawMachineNum() {
  static const int registered = pthread_atfork(nullptr, nullptr, forgetDrawnMachineNum);
  static_cast<void>(registered);
  uint32_t pid = static_cast<uint32_t>(getpid()) & ((1u << kPidBits) - 1);
  uint32_t number = (randomBits() << kPidBits) | pid;
  if (number == UID::kUnusable) number ^= 0x80000000u;
  return number;
}

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads [begin, end) as strtoul base 16 does with a 32-bit unsigned long in the C locale: leading white
// space, a sign, an optional "0x", then digits; a value too large gives 0xFFFFFFFF, a negative one wraps.
uint32_t parseHex(const char* begin, const char* end) {
  const char* p = begin;
  while (p < end && isSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (end - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && hexDigit(p[2]) >= 0) p += 2;
  uint64_t value = 0;
  bool tooLarge = false;
  for (; p < end && hexDigit(*p) >= 0; ++p) {
    value = value * 16 + static_cast<uint64_t>(hexDigit(*p));
    if (value > 0xFFFFFFFFu) {
      tooLarge = true;
      value = 0xFFFFFFFFu;
    }
  }
  if (tooLarge) return 0xFFFFFFFFu;
  uint32_t result = static_cast<uint32_t>(value);
  return negative ? 0u - result : result;
}

}  // namespace

UID::UID(const char* text) : machineNum_(0), timeBits_(0), tickBits_(0) {
  if (!text) return;
  const char* end = text;
  while (*end) ++end;
  auto part = [text, end](ptrdiff_t from, ptrdiff_t to) {
    const char* first = end - text < from ? end : text + from;
    const char* last = to < 0 || end - text < to ? end : text + to;
    return parseHex(first, last);
  };
  machineNum_ = part(0, 8);
  timeBits_ = part(8, 16);
  tickBits_ = part(16, -1);
}

uint32_t UID::ourMachineNum() {
  if (machineNumSet != 0) return machineNumSet;
  if (machineNumDrawn == 0) machineNumDrawn = drawMachineNum();
  return machineNumDrawn;
}

void UID::ourMachineNum(uint32_t machineNum) { machineNumSet = machineNum; }

void UID::generate() {
  uint32_t now = static_cast<uint32_t>(time(nullptr) - kEpoch);
  if (now == lastTimeBits) {
    ++tickCounter;
  } else {
    lastTimeBits = now;
    tickCounter = 0;
  }
  machineNum_ = ourMachineNum();
  timeBits_ = lastTimeBits;
  tickBits_ = tickCounter;
}

void UID::assertUsable(const UID& id) const {
  if (machineNum_ == kUnusable) JfAssert__("machineNum_ != 0xdeadbeef", "utils/sdk/uid", 124);
  if (id.machineNum_ == kUnusable) JfAssert__("id.machineNum_ != 0xdeadbeef", "utils/sdk/uid", 125);
}

bool UID::valid() const {
  if (machineNum_ == kUnusable) JfAssert__("machineNum_ != 0xdeadbeef", "utils/sdk/uid", 164);
  return machineNum_ != 0 || timeBits_ != 0 || tickBits_ != 0;
}

String UID::asText() const {
  if (machineNum_ == 0 && timeBits_ == 0 && tickBits_ == 0) return String("0");
  char text[32];
  JIF_snprintf(text, sizeof text, "%08X%08X%X", machineNum_, timeBits_, tickBits_);
  return String(text);
}

const UID& UID::nullUID() {
  static const UID null(0, 0, 0);
  return null;
}

}  // namespace Utils
