// The store manager: the working set of resident objects that nobody pins, oldest release first, the memory
// that they account for, the watermarks that decide when a swap pass is due and the demand-load hooks.
#pragma once

#include <cstdint>

#include "jkstore/export.h"
#include "jkwheels/list.h"

class JtOIDRefBase;
class OIDInfo;

class JKSTORE_API JtStoreManager {
 public:
  using DemandHook = void (*)(const JtOIDRefBase& reference, void* data);

  static JtStoreManager& theStoreManager();

  JtStoreManager();
  // A copy takes the settings; its working set starts empty.
  JtStoreManager(const JtStoreManager& other);
  JtStoreManager& operator=(const JtStoreManager& other);
  ~JtStoreManager();

  unsigned int memoryAllocated() const { return memoryAllocated_; }
  unsigned int objectCount() const { return objectCount_; }
  unsigned int lowWatermark() const { return lowWatermark_; }
  unsigned int highWatermark() const { return highWatermark_; }
  unsigned int overflow() const { return overflow_; }
  DemandHook demandStartHook() const { return demandStartHook_; }
  DemandHook demandEndHook() const { return demandEndHook_; }
  bool swappingOn() const { return swappingOn_; }
  DListRec* workingSetHead() const { return workingSet_.first(); }

  // Also sets the high watermark 1 MiB above and the overflow to 0.
  void lowWatermark(unsigned int value);
  void highWatermark(unsigned int value) { highWatermark_ = value; }
  void overflow(unsigned int value) { overflow_ = value; }
  void demandStartHook(DemandHook hook) { demandStartHook_ = hook; }
  void demandEndHook(DemandHook hook) { demandEndHook_ = hook; }
  void swappingOn(bool on) { swappingOn_ = on; }

  int swapPoolFree() const;
  bool needToSwap() const { return swappingOn_ && memoryAllocated_ > lowWatermark_; }

  // Appends a record whose unpinned object qualifies (resident, interned, swappable, of a described class).
  void addToWorkingSet(OIDInfo* record);
  void removeFromWorkingSet(OIDInfo* record);
  // The oldest record, unlinked; null when the set is empty.
  OIDInfo* workingSetHeadExtract();
  bool inWorkingSet(const OIDInfo* record) const;
  // The teardown of a whole volume releases its records together: each leaves the list (true when it was
  // in it), and the memory they account for is settled once at the end. Once the set is empty nothing is
  // left to account for; otherwise the sum of the load sizes of the records released is taken off.
  bool releaseFromWorkingSet(OIDInfo* record);
  void settleReleased(uint32_t releasedLoadSize);

 private:
  void forget(OIDInfo* record);

  uint32_t memoryAllocated_;
  uint32_t objectCount_;
  uint32_t lowWatermark_;
  uint32_t highWatermark_;
  uint32_t overflow_;
  bool swappingOn_;
  DemandHook demandStartHook_;
  DemandHook demandEndHook_;
  DList workingSet_;
};
