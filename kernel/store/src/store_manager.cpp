/*
 * Keeps the working set, a list of swappable records in the order they were added, with their
 * number and the sum of their load sizes. Records are appended at the tail and extracted from the
 * head, so the one waiting longest leaves first. List, count and sum must change together.
 */
#include "jkstore/store_manager.h"

#include "jkstore/oid_info.h"

namespace {

const unsigned int kDefaultLowWatermark = 0xA00000u;
const unsigned int kHighWatermarkGap = 0x100000u;

}  // namespace

// Made on first use and not deleted, so it can still be used while static objects are destroyed at
// exit.
JtStoreManager& JtStoreManager::theStoreManager() {
  static JtStoreManager* theManager = new JtStoreManager;
  return *theManager;
}

JtStoreManager::JtStoreManager()
    : memoryAllocated_(0),
      objectCount_(0),
      lowWatermark_(kDefaultLowWatermark),
      highWatermark_(kDefaultLowWatermark + kHighWatermarkGap),
      overflow_(0),
      swappingOn_(true),
      demandStartHook_(nullptr),
      demandEndHook_(nullptr) {}

// Copies settings and hooks only. The records stay linked in the other manager's list, so both
// totals start at 0.
JtStoreManager::JtStoreManager(const JtStoreManager& other)
    : memoryAllocated_(0),
      objectCount_(0),
      lowWatermark_(other.lowWatermark_),
      highWatermark_(other.highWatermark_),
      overflow_(other.overflow_),
      swappingOn_(other.swappingOn_),
      demandStartHook_(other.demandStartHook_),
      demandEndHook_(other.demandEndHook_) {}

JtStoreManager& JtStoreManager::operator=(const JtStoreManager& other) {
  lowWatermark_ = other.lowWatermark_;
  highWatermark_ = other.highWatermark_;
  overflow_ = other.overflow_;
  swappingOn_ = other.swappingOn_;
  demandStartHook_ = other.demandStartHook_;
  demandEndHook_ = other.demandEndHook_;
  return *this;
}

// Unlinks the remaining records without deleting them.
JtStoreManager::~JtStoreManager() {
  while (OIDInfo* record = workingSetHeadExtract()) (void)record;
}

// The high mark follows at a fixed gap: 0xA00000 gives 0xB00000.
void JtStoreManager::lowWatermark(unsigned int value) {
  lowWatermark_ = value;
  highWatermark_ = value + kHighWatermarkGap;
  overflow_ = 0;
}

// Negative once the set outgrows its allowance: with no overflow, a mark of 0xA00000 and 0xA00010
// allocated give -16.
int JtStoreManager::swapPoolFree() const {
  return static_cast<int>(overflow_ + lowWatermark_ - memoryAllocated_);
}

void JtStoreManager::addToWorkingSet(OIDInfo* record) {
  if (inWorkingSet(record) || !record->swappable()) return;
  workingSet_.append(record);
  memoryAllocated_ += record->instanceLoadSize();
  ++objectCount_;
}

void JtStoreManager::removeFromWorkingSet(OIDInfo* record) {
  if (inWorkingSet(record)) forget(record);
}

OIDInfo* JtStoreManager::workingSetHeadExtract() {
  DListRec* head = workingSet_.first();
  if (!head) return nullptr;
  OIDInfo* record = static_cast<OIDInfo*>(head);
  forget(record);
  return record;
}

// The head is compared too, since a record alone in the list has no neighbours to show that it is
// linked.
bool JtStoreManager::inWorkingSet(const OIDInfo* record) const {
  return !record->DListRec::orphan() || workingSet_.first() == record;
}

// Leaves memoryAllocated_ unchanged; the caller passes the released load sizes to settleReleased
// afterwards.
bool JtStoreManager::releaseFromWorkingSet(OIDInfo* record) {
  if (!inWorkingSet(record)) return false;
  --objectCount_;
  workingSet_.extract(record);
  return true;
}

void JtStoreManager::settleReleased(uint32_t releasedLoadSize) {
  memoryAllocated_ = workingSet_.isEmpty() ? 0 : memoryAllocated_ - releasedLoadSize;
}

// The record must be in the set, and its load size must be what it was when added, or the sum
// drifts.
void JtStoreManager::forget(OIDInfo* record) {
  memoryAllocated_ -= record->instanceLoadSize();
  --objectCount_;
  workingSet_.extract(record);
}
