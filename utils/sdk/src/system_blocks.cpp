// Linear probing with backward-shift removal; the table doubles when it is half full.
#include "system_blocks.h"

#include <stdlib.h>

namespace Utils {

namespace {

// Must be a power of two, as slots are wrapped with capacity_ - 1.
constexpr std::size_t kFirstCapacity = 1024;

}  // namespace

std::size_t SystemBlocks::home(uintptr_t address) const {
  const uint64_t hash = static_cast<uint64_t>(address >> 4) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(hash >> 20) & (capacity_ - 1);
}

SystemBlocks::Entry* SystemBlocks::find(const void* block) const {
  // An empty table may have no slots yet, and address 0 marks a free slot, so null cannot be
  // looked up.
  if (count_ == 0 || !block) return nullptr;
  const uintptr_t address = reinterpret_cast<uintptr_t>(block);
  for (std::size_t slot = home(address);; slot = (slot + 1) & (capacity_ - 1)) {
    if (slots_[slot].address == address) return &slots_[slot];
    if (slots_[slot].address == 0) return nullptr;
  }
}

void SystemBlocks::place(const Entry& entry) {
  // Needs a free slot and does not look for an entry with the same address.
  std::size_t slot = home(entry.address);
  while (slots_[slot].address != 0) slot = (slot + 1) & (capacity_ - 1);
  slots_[slot] = entry;
}

bool SystemBlocks::grow() {
  const std::size_t capacity = capacity_ ? capacity_ * 2 : kFirstCapacity;
  Entry* const slots = static_cast<Entry*>(calloc(capacity, sizeof(Entry)));
  if (!slots) return false;
  Entry* const old = slots_;
  const std::size_t oldCapacity = capacity_;
  slots_ = slots;
  capacity_ = capacity;
  for (std::size_t slot = 0; slot < oldCapacity; ++slot) {
    // Homes depend on the capacity, so entries are placed anew instead of copied.
    if (old[slot].address != 0) place(old[slot]);
  }
  ::free(old);
  return true;
}

bool SystemBlocks::insert(const void* block, std::size_t size, int color) {
  // The 513th entry makes 1026 > 1024 and doubles the table first. At least half the slots stay
  // free, which ends the probing loops.
  if ((count_ + 1) * 2 > capacity_ && !grow()) return false;
  place(Entry{reinterpret_cast<uintptr_t>(block), size, color});
  ++count_;
  return true;
}

bool SystemBlocks::remove(const void* block, Entry* removed) {
  Entry* const entry = find(block);
  if (!entry) return false;
  *removed = *entry;
  const std::size_t mask = capacity_ - 1;
  std::size_t hole = static_cast<std::size_t>(entry - slots_);
  // A search stops at a free slot, so entries after the hole must close up or they would be lost.
  // With the hole at 5, an entry in slot 7 whose home is 5 moves and leaves the hole at 7; with
  // home 6 it stays.
  for (std::size_t slot = (hole + 1) & mask; slots_[slot].address != 0; slot = (slot + 1) & mask) {
    const std::size_t wanted = home(slots_[slot].address);
    // The entry may move back into the hole unless its home lies cyclically after the hole, up to its slot.
    const bool homeBetween = hole <= slot ? (wanted > hole && wanted <= slot) : (wanted > hole || wanted <= slot);
    if (!homeBetween) {
      slots_[hole] = slots_[slot];
      hole = slot;
    }
  }
  slots_[hole].address = 0;
  --count_;
  return true;
}

}  // namespace Utils
