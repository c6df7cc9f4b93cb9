// Pages of stored matrices shared by the batch managers: 256 entries of 16 floats followed by the head of a
// free list threaded through the first word of each free entry. Handles are page x 256 + entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "jmaths/maths_manager.h"

namespace JFastMaths {
namespace MatrixPool {

constexpr unsigned int kEntriesPerPage = 256;
constexpr unsigned int kFloatsPerEntry = 16;
constexpr unsigned int kMaxPages = 256;
constexpr size_t kPageBytes = kEntriesPerPage * kFloatsPerEntry * sizeof(float) + sizeof(uint32_t);
constexpr uint32_t kEndOfList = 0xFFFFFFFFu;

inline uint32_t readWord(const float* at) {
  uint32_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

inline void writeWord(float* at, uint32_t word) { std::memcpy(at, &word, sizeof word); }

inline float* entry(float* page, uint32_t index) { return page + index * kFloatsPerEntry; }
inline float* head(float* page) { return page + kEntriesPerPage * kFloatsPerEntry; }

// The handle that stands for none, and the answer of a full pool. Its entry (the last of the last page) is
// never handed out: what is written through it lands there unread.
constexpr MatrixHandle kNone = 0xFFFF;

// Chains entry i to i + 1, ends the chain at the last entry (at the one before it on the last page, whose last
// entry is none's) and points the head at entry 0.
inline void initPage(float* page, bool last) {
  const uint32_t free = last ? kEntriesPerPage - 1 : kEntriesPerPage;
  for (uint32_t i = 0; i + 1 < free; ++i) writeWord(entry(page, i), i + 1);
  writeWord(entry(page, free - 1), kEndOfList);
  writeWord(head(page), 0);
}

// The first free entry of the first page that has one; a new page when all are full (newPage allocates it
// and appends it to pages). The 16-bit handles reach 256 pages, 65,535 matrices: a full pool gives kNone.
template <class NewPage>
MatrixHandle allocate(std::vector<float*>& pages, NewPage newPage) {
  for (size_t p = 0; p < pages.size(); ++p) {
    const uint32_t index = readWord(head(pages[p]));
    if (index != kEndOfList) {
      writeWord(head(pages[p]), readWord(entry(pages[p], index)));
      return static_cast<MatrixHandle>(p * kEntriesPerPage + index);
    }
  }
  if (pages.size() >= kMaxPages) return kNone;
  float* page = newPage();
  initPage(page, pages.size() == kMaxPages);
  writeWord(head(page), readWord(entry(page, 0)));
  return static_cast<MatrixHandle>((pages.size() - 1) * kEntriesPerPage);
}

inline void release(std::vector<float*>& pages, MatrixHandle handle) {
  if (handle == kNone) return;
  float* page = pages[handle / kEntriesPerPage];
  const uint32_t index = handle % kEntriesPerPage;
  writeWord(entry(page, index), readWord(head(page)));
  writeWord(head(page), index);
}

inline float* at(const std::vector<float*>& pages, MatrixHandle handle) {
  return entry(pages[handle / kEntriesPerPage], handle % kEntriesPerPage);
}

}  // namespace MatrixPool
}  // namespace JFastMaths
