// The size classes of the blocks that each thread keeps at hand in front of the arena: 32 and 64 bytes as the
// arena's own small blocks, then steps of 16 bytes up to 256, then four steps for each power of two up to
// 16 KiB. Sizes are block sizes, the 8 bytes of head and tail included.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Utils::SizeClasses {

constexpr int kCount = 38;
constexpr std::size_t kLargestBlock = 16384;
// The largest request a class serves.
constexpr std::size_t kLargestRequest = kLargestBlock - 8;
// The most blocks a thread keeps of one class.
constexpr std::size_t kMostHeld = 128;

namespace Detail {

constexpr std::size_t classBytes(int sizeClass) {
  if (sizeClass < 2) return std::size_t{32} << sizeClass;
  if (sizeClass < 14) return 64 + 16 * static_cast<std::size_t>(sizeClass - 1);
  const int step = sizeClass - 14;
  return static_cast<std::size_t>(5 + step % 4) << (6 + step / 4);
}

template <std::size_t (*kOf)(int)>
constexpr std::array<std::size_t, kCount> perClass() {
  std::array<std::size_t, kCount> table{};
  for (int sizeClass = 0; sizeClass < kCount; ++sizeClass) table[sizeClass] = kOf(sizeClass);
  return table;
}

// Looked up rather than computed, so that classes in a random order cost no mispredicted branches.
constexpr std::array<std::size_t, kCount> kBlockBytes = perClass<classBytes>();

}  // namespace Detail

constexpr std::size_t blockBytes(int sizeClass) { return Detail::kBlockBytes[sizeClass]; }

namespace Detail {

constexpr std::size_t kBatchBytes = std::size_t{64} << 10;
constexpr std::size_t kHeldBytes = std::size_t{256} << 10;

constexpr std::size_t bounded(std::size_t count, std::size_t least, std::size_t most) {
  return count < least ? least : count > most ? most : count;
}

constexpr std::size_t batchOf(int sizeClass) { return bounded(kBatchBytes / blockBytes(sizeClass), 4, 32); }

constexpr std::size_t heldOf(int sizeClass) {
  return bounded(kHeldBytes / blockBytes(sizeClass), 2 * batchOf(sizeClass), kMostHeld);
}

constexpr std::array<std::size_t, kCount> kBatches = perClass<batchOf>();
constexpr std::array<std::size_t, kCount> kHeld = perClass<heldOf>();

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
constexpr std::array<uint8_t, kSteps> kHeldBy = classTable(false);

static_assert(blockBytes(kCount - 1) == kLargestBlock);

}  // namespace Detail

// How many blocks a thread takes from the arena or a depot at once, and gives back at once: about 64 KiB,
// between 4 and 32 blocks.
constexpr std::size_t batch(int sizeClass) { return Detail::kBatches[sizeClass]; }
// How many blocks of the class a thread keeps before it gives a batch back: about 256 KiB, at least two
// batches and at most kMostHeld.
constexpr std::size_t held(int sizeClass) { return Detail::kHeld[sizeClass]; }

// The class of a request of at most kLargestRequest bytes: the arena's block size for it, rounded up to a class.
inline int ofRequest(std::size_t size) {
  const std::size_t bytes = size + 8 < 32 ? 32 : size + 8;
  return Detail::kHolding[(bytes + 15) / 16];
}

// The class a busy block of 32 to kLargestBlock bytes can serve.
inline int ofBlock(std::size_t blockSize) { return Detail::kHeldBy[blockSize / 16]; }

}  // namespace Utils::SizeClasses
