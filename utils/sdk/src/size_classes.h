// The size classes of the blocks that each thread keeps at hand in front of the arena: 32 and 64 bytes as the
// arena's own small blocks, then steps of 16 bytes up to 256, then four steps for each power of two up to
// 2 KiB. Sizes are block sizes, the 8 bytes of head and tail included.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Utils::SizeClasses {

constexpr int kCount = 26;
constexpr std::size_t kLargestBlock = 2048;
// The largest request a class serves.
constexpr std::size_t kLargestRequest = kLargestBlock - 8;

constexpr std::size_t blockBytes(int sizeClass) {
  if (sizeClass < 2) return std::size_t{32} << sizeClass;
  if (sizeClass < 14) return 64 + 16 * static_cast<std::size_t>(sizeClass - 1);
  const int step = sizeClass - 14;
  return static_cast<std::size_t>(5 + step % 4) << (6 + step / 4);
}

namespace Detail {

constexpr std::size_t batchOf(int sizeClass) {
  const std::size_t count = 8192 / blockBytes(sizeClass);
  return count < 4 ? 4 : count > 32 ? 32 : count;
}

constexpr std::array<std::size_t, kCount> batchTable() {
  std::array<std::size_t, kCount> table{};
  for (int sizeClass = 0; sizeClass < kCount; ++sizeClass) table[sizeClass] = batchOf(sizeClass);
  return table;
}

constexpr std::array<std::size_t, kCount> kBatches = batchTable();

constexpr std::size_t kSteps = kLargestBlock / 16 + 1;

// For each block size in steps of 16 bytes, the least class that holds it (`atLeast`) or the greatest class
// that it holds.
constexpr std::array<uint8_t, kSteps> classTable(bool atLeast) {
  std::array<uint8_t, kSteps> table{};
  for (std::size_t step = 2; step < kSteps; ++step) {
    int sizeClass = atLeast ? 0 : kCount - 1;
    if (atLeast) {
      while (blockBytes(sizeClass) < step * 16) ++sizeClass;
    } else {
      while (blockBytes(sizeClass) > step * 16) --sizeClass;
    }
    table[step] = static_cast<uint8_t>(sizeClass);
  }
  return table;
}

constexpr std::array<uint8_t, kSteps> kHolding = classTable(true);
constexpr std::array<uint8_t, kSteps> kHeld = classTable(false);

}  // namespace Detail

// How many blocks a thread takes from the arena at once, and gives back when it holds twice as many.
constexpr std::size_t batch(int sizeClass) { return Detail::kBatches[sizeClass]; }

// The class of a request of at most kLargestRequest bytes: the arena's block size for it, rounded up to a class.
inline int ofRequest(std::size_t size) {
  const std::size_t bytes = size + 8 < 32 ? 32 : size + 8;
  return Detail::kHolding[(bytes + 15) / 16];
}

// The class a busy block of 32 to kLargestBlock bytes can serve.
inline int ofBlock(std::size_t blockSize) { return Detail::kHeld[blockSize / 16]; }

}  // namespace Utils::SizeClasses
