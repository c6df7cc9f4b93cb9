// A 64 MiB clip written into a volume (in 1 MiB writes, then one flush of the store) and read back after a
// fresh mount (no record or packet in memory), against the same bytes written with plain write calls (then
// one fsync) and read back with plain read calls, in the same run. Counters: MB/s of each phase and the
// ratio of the plain file's rate to the clip's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "jkfs/clip.h"
#include "jkstore/oid_info.h"
#include "jkstore/store_state.h"
#include "scratch_folder.h"

namespace {

// Each iteration runs four timed phases in order: writing the clip, reading it back, writing the
// plain file, reading that back. The volume is attached and detached inside each clip phase, so
// only the path and the OID pass from the writer to the reader. Phase times are summed over the
// iterations and become rates and ratios at the end. A failed phase or a byte mismatch ends the
// run with an error.
constexpr unsigned int kCreatable = 4;
constexpr unsigned int kClipBytes = 64u << 20;
// The loops step by this without handling a remainder, so the clip size must stay a multiple of
// it: 64 MiB gives 64 steps.
constexpr unsigned int kChunk = 1u << 20;

// Timing starts at construction, so the place of the declaration decides what a phase includes.
// The steady clock is not moved by changes to the system time.
class Stopwatch {
 public:
  Stopwatch() : start_(std::chrono::steady_clock::now()) {}
  double seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

// A fixed seed gives the same bytes on each call. The unsigned product wraps modulo 2^32 and the
// top eight bits are kept: the first value is 3554416254, which gives the byte 0xD3.
std::vector<char> clipBytes() {
  std::vector<char> bytes(kClipBytes);
  uint32_t value = 12345;
  for (char& byte : bytes) {
    value = value * 1103515245u + 12345u;
    byte = static_cast<char>(value >> 24);
  }
  return bytes;
}

JtVolume* mount(const std::string& path) {
  JtVolume* volume = nullptr;
  const unsigned int result = JtStoreState::theStoreState().attachVol(path.c_str(), 4, 1, kCreatable, &volume);
  // A set top bit in the result means failure, which callers see as null.
  return (result & 0x80000000u) ? nullptr : volume;
}

bool writeClip(const std::string& path, const std::vector<char>& bytes, OID& oid) {
  JtStoreState& store = JtStoreState::theStoreState();
  JtVolume* volume = mount(path);
  if (!volume) return false;
  // The inner block drops the clip reference before the volume is detached.
  bool ok = true;
  {
    JtClip* made = new JtClip;
    JtOIDRef<JtClip> clip(made->self());
    oid = clip.oid();
    ok = store.intern(clip, volume);
    for (unsigned int at = 0; ok && at < kClipBytes; at += kChunk) ok = made->writeAt(at, &bytes[at], kChunk, nullptr);
    store.flush();
  }
  // Detaching comes first in the expression so that it happens even after a failed write.
  return store.detatchVol(volume) && ok;
}

bool readClip(const std::string& path, const OID& oid, std::vector<char>& out) {
  JtStoreState& store = JtStoreState::theStoreState();
  JtVolume* volume = mount(path);
  if (!volume) return false;
  bool ok = true;
  {
    // The OID is paired with the index of this new mount, not one remembered from the writer.
    JtOIDRef<JtClip> clip(JtOIDRefBase(oid, volume->index()));
    JtProtector<JtClip> pin(clip.demand());
    ok = pin.valid();
    for (unsigned int at = 0; ok && at < kClipBytes; at += kChunk) ok = pin->readAt(at, &out[at], kChunk, nullptr);
  }
  return store.detatchVol(volume) && ok;
}

bool writeFile(const std::string& path, const std::vector<char>& bytes) {
  const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
  if (fd < 0) return false;
  bool ok = true;
  // A short write counts as failure and is not retried.
  for (unsigned int at = 0; ok && at < kClipBytes; at += kChunk) ok = write(fd, &bytes[at], kChunk) == kChunk;
  // fsync stands on the left so that it runs even when a write failed; close below follows the
  // same pattern.
  ok = fsync(fd) == 0 && ok;
  return close(fd) == 0 && ok;
}

bool readFile(const std::string& path, std::vector<char>& out) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  bool ok = true;
  for (unsigned int at = 0; ok && at < kClipBytes; at += kChunk) ok = read(fd, &out[at], kChunk) == kChunk;
  return close(fd) == 0 && ok;
}

// Megabytes here are decimal: 67.108864 MB in 0.5 s is about 134 MB/s.
double megabytesPerSecond(double seconds) { return kClipBytes / 1e6 / seconds; }

void BM_ClipAgainstPlainFile(benchmark::State& state) {
  const std::vector<char> bytes = clipBytes();
  std::vector<char> out(kClipBytes);
  double clipWrite = 0, clipRead = 0, fileWrite = 0, fileRead = 0;
  for (auto _ : state) {
    ScratchFolder scratch("clip-bench");
    const std::string volumePath = scratch.file("clip.j");
    const std::string plainPath = scratch.file("plain.bin");
    OID oid;
    Stopwatch writing;
    if (!writeClip(volumePath, bytes, oid)) {
      state.SkipWithError("clip write failed");
      break;
    }
    clipWrite += writing.seconds();
    Stopwatch reading;
    // The comparison runs before the stopwatch is read, so its time is part of the read phase, as
    // it is for the plain file.
    if (!readClip(volumePath, oid, out) || out != bytes) {
      state.SkipWithError("clip read failed");
      break;
    }
    clipRead += reading.seconds();
    Stopwatch plainWriting;
    if (!writeFile(plainPath, bytes)) {
      state.SkipWithError("file write failed");
      break;
    }
    fileWrite += plainWriting.seconds();
    Stopwatch plainReading;
    if (!readFile(plainPath, out) || out != bytes) {
      state.SkipWithError("file read failed");
      break;
    }
    fileRead += plainReading.seconds();
  }
  const double n = static_cast<double>(state.iterations());
  if (n == 0 || clipWrite == 0) return;
  state.counters["clip_write_MBps"] = megabytesPerSecond(clipWrite / n);
  state.counters["clip_read_MBps"] = megabytesPerSecond(clipRead / n);
  state.counters["file_write_MBps"] = megabytesPerSecond(fileWrite / n);
  state.counters["file_read_MBps"] = megabytesPerSecond(fileRead / n);
  // Both sides move equal bytes, so the rate ratio is the inverse time ratio: 0.4 s for the clip
  // against 0.1 s for the file gives 4.
  state.counters["write_ratio_file_to_clip"] = clipWrite / fileWrite;
  state.counters["read_ratio_file_to_clip"] = clipRead / fileRead;
  // Four phases each move the whole clip, so three iterations count 805,306,368 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(n) * 4 * kClipBytes);
}
BENCHMARK(BM_ClipAgainstPlainFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
