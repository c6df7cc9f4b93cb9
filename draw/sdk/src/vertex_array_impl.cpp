/*
 * Keeps vertices in system memory and copies them to a device array on upload. The methods that
 * change contents or storage hold a WorkLock, whose release, or the caller's later unlock, sets
 * the dirty flag that upload tests. The first addVertex, incRef or decRef turns on shared mode for
 * good: from then on equal added vertices share one slot, counts_ tells used slots from free ones,
 * and lookup_ finds vertices by contents. counts_ is as long as the capacity, and the entries of
 * freeList_ stay below size_.
 */
#include "vertex_array_impl.h"

#include <algorithm>
#include <cstring>

#include "jutils/memory_allocator.h"
#include "jutils/result.h"
#include "render_log.h"
#include "renderer_impl.h"

namespace Draw {

namespace {

const char kSourceFile[] = "draw/vertex_array";
const int kVertexColor = 1;
const unsigned int kBadArgument = 0x80040301u;
const unsigned int kReadOnly = 0x80040306u;
const unsigned int kNotLocked = 0x80040307u;
const unsigned int kFailureBit = 0x80000000u;

// The layout of no components: converting from it gives every component of a format its default value.
const CompiledFVF kEmptyLayout(0);

}  // namespace

// Holds the array locked in a mode for one operation when the caller holds no lock. Under the caller's lock a
// writing mode replaces the caller's, so that the caller's unlock marks the array dirty.
class VertexArrayImpl::WorkLock {
 public:
  // taken_ is fixed before locked_ changes, so in nested use, such as addVertex growing through
  // reserve, the outermost holder does the unlocking.
  WorkLock(VertexArrayImpl& array, unsigned int mode) : array_(array), taken_(!array.locked_) {
    if (taken_) {
      array_.locked_ = 1;
      array_.lockMode_ = mode;
    } else if (mode != kRead) {
      array_.lockMode_ = mode;
    }
  }
  ~WorkLock() {
    if (taken_) array_.unlock();
  }
  WorkLock(const WorkLock&) = delete;
  WorkLock& operator=(const WorkLock&) = delete;

 private:
  VertexArrayImpl& array_;
  bool taken_;
};

VertexArrayImpl::VertexArrayImpl(RendererImpl* renderer, unsigned int format)
    : Asset(renderer), renderer_(renderer), shared_(false), dirty_(false), locked_(0), size_(0), capacity_(0),
      layout_(format), lockMode_(kRead) {}

// The members are emptied by hand while the memory color is in force; their own destructors would
// run after it has gone. Swapping with an empty vector gives up the buffer, which clear() need not
// do.
VertexArrayImpl::~VertexArrayImpl() {
  Utils::MemoryColor color(kVertexColor);
  lookup_.reset();
  storage_.reset();
  deviceCopy_ = nullptr;
  std::vector<uint32_t>().swap(counts_);
  std::vector<uint32_t>().swap(freeList_);
}

Renderer* VertexArrayImpl::renderer() { return renderer_; }

void* VertexArrayImpl::lock(unsigned int mode) {
  if (locked_) {
    JDRAW_LOG_ERROR("Vertex array already locked");
    return nullptr;
  }
  // With a device copy but no storage there is no system memory to hand out.
  if (!storage_ && deviceCopy_) {
    JDRAW_LOG_ERROR("Vertex array optimized");
    return nullptr;
  }
  lockMode_ = mode;
  locked_ = 1;
  // An array with no storage gives null here too, although the lock is held and has to be
  // released.
  return storage();
}

unsigned int VertexArrayImpl::unlock() {
  if (!locked_) {
    JDRAW_LOG_ERROR("Vertex array not locked");
    return Utils::raiseError(kNotLocked);
  }
  locked_ = 0;
  // The mode alone decides: a writing lock marks the array dirty even when nothing was written.
  if (lockMode_ != kRead) dirty_ = true;
  return 0;
}

// The pointer points into the storage, so it lasts only until resize, reserve or a growing
// addVertex replaces that.
void* VertexArrayImpl::vertex(unsigned int index) {
  if (!locked_) {
    JDRAW_LOG_ERROR("VertexArray is unlocked");
    return nullptr;
  }
  if (index >= size_) {
    JDRAW_LOG_ERROR("Bad vertex index");
    return nullptr;
  }
  if (shared_ && counts_[index] == 0) {
    JDRAW_LOG_ERROR("Accessing free vertex");
    return nullptr;
  }
  return slot(index);
}

unsigned int VertexArrayImpl::setVertex(unsigned int index, const void* vertex) {
  Utils::MemoryColor color(kVertexColor);
  // Only a read lock held by the caller is refused; without a lock the WorkLock below takes a
  // writing one.
  if (locked_ && lockMode_ == kRead) {
    JDRAW_LOG_ERROR("Vertex array locked read only");
    return Utils::raiseError(kReadOnly);
  }
  if (index >= size_) {
    JDRAW_LOG_ERROR("Bad vertex array index");
    return Utils::raiseError(kBadArgument);
  }
  if (shared_ && counts_[index] == 0) {
    JDRAW_LOG_ERROR("Accessing free vertex");
    return Utils::raiseError(kBadArgument);
  }
  WorkLock work(*this, kSettingVertex);
  // The lookup goes by contents, so the slot leaves it while the old vertex is still there and
  // joins again once the new one is written.
  if (shared_) lookup_->remove(storage(), index);
  std::memcpy(slot(index), vertex, layout_.stride());
  if (shared_) lookup_->insert(storage(), index);
  return 0;
}

unsigned int VertexArrayImpl::resize(unsigned int count) {
  if (count > kMaximumSize) {
    JDRAW_LOG_ERROR("Exceeded maximum vertex array size");
    return Utils::raiseError(kBadArgument);
  }
  if (count == size_) return 0;
  Utils::MemoryColor color(kVertexColor);
  WorkLock work(*this, kResizing);
  // The capacity becomes count as well: size 10 with capacity 13, resized to 4, ends with both at
  // 4. Only a call with the present size keeps the spare room.
  install(count, count, copyInto(count, std::min(count, size_), count));
  return 0;
}

unsigned int VertexArrayImpl::reserve(unsigned int count) {
  if (count <= size_) {
    JDRAW_LOG_ERROR("Can't reduce the vertex array size with reserve(size_t)");
    return Utils::raiseError(kBadArgument);
  }
  if (count > kMaximumSize) {
    JDRAW_LOG_ERROR("Exceeded maximum vertex array size");
    return Utils::raiseError(kBadArgument);
  }
  // A count between the size and the capacity is accepted and gives up room: size 4, capacity 10
  // and reserve(6) leave capacity 6.
  if (count == capacity_) return 0;
  Utils::MemoryColor color(kVertexColor);
  WorkLock work(*this, kResizing);
  install(size_, count, copyInto(count, size_, count));
  return 0;
}

std::unique_ptr<uint32_t[]> VertexArrayImpl::copyInto(uint32_t count, uint32_t kept, uint32_t defaultsUpTo) const {
  const size_t words = static_cast<size_t>(count) * layout_.stride() / sizeof(uint32_t);
  if (words == 0) return nullptr;
  // Value-initialised: blend indices, which have no default, read as 0.
  std::unique_ptr<uint32_t[]> data(new uint32_t[words]());
  if (kept) std::memcpy(data.get(), storage_.get(), static_cast<size_t>(kept) * layout_.stride());
  for (uint32_t i = kept; i < defaultsUpTo; ++i) {
    // The source may be null because the empty layout has no component to read from it.
    CompiledFVF::convertVertex(kEmptyLayout, nullptr, layout_, layout_.index(data.get(), i));
  }
  return data;
}

// Swaps in storage that already holds the kept vertices and, in shared mode, brings the counts,
// the free list and the lookup into line with it.
void VertexArrayImpl::install(uint32_t newSize, uint32_t newCapacity, std::unique_ptr<uint32_t[]> data) {
  const uint32_t oldSize = size_;
  if (shared_) {
    if (newSize < oldSize) {
      // Dropped vertices leave the lookup before storage_ is replaced, since removal reads their
      // old contents. Free slots have no entry to remove.
      for (uint32_t i = newSize; i < oldSize; ++i) {
        if (counts_[i] != 0) lookup_->remove(storage(), i);
      }
      freeList_.erase(std::remove_if(freeList_.begin(), freeList_.end(),
                                     [newSize](uint32_t index) { return index >= newSize; }),
                      freeList_.end());
    }
    counts_.resize(newCapacity, 0);
    std::fill(counts_.begin() + std::min(newSize, oldSize), counts_.end(), 0u);
  }
  storage_ = std::move(data);
  size_ = newSize;
  capacity_ = newCapacity;
  if (shared_) {
    // New slots start out free and are pushed from high to low, because takeSlot takes from the
    // back: growing from 4 to 7 pushes 6, 5, 4, and slot 4 is used first.
    for (uint32_t i = newSize; i-- > oldSize;) freeList_.push_back(i);
  }
}

void VertexArrayImpl::enterSharedMode() {
  if (shared_) return;
  lookup_.reset(new VertexLookup(layout_));
  lookup_->build(storage(), size_);
  // The counts cover the whole capacity, so that takeSlot can raise size_ without resizing them.
  counts_.assign(capacity_, 0);
  std::fill(counts_.begin(), counts_.begin() + size_, 1u);
  shared_ = true;
}

unsigned int VertexArrayImpl::addVertex(const void* vertex) {
  Utils::MemoryColor color(kVertexColor);
  WorkLock work(*this, kAdding);
  enterSharedMode();
  uint32_t index = 0;
  if (!takeSlot(index)) return kNoVertex;
  counts_[index] = 1;
  // The slot's address is taken after takeSlot, which may have moved the storage. The vertex is
  // stored before the search because the lookup compares vertices inside the storage.
  std::memcpy(slot(index), vertex, layout_.stride());
  uint32_t position = 0;
  // On a match the trial slot is given back. With three vertices in use and no free slot, adding a
  // copy of vertex 1 fills slot 3, finds 1, drops the size back to 3, raises the count of 1 and
  // returns 1.
  if (lookup_->search(storage(), slot(index), position)) {
    const uint32_t equal = lookup_->at(position);
    freeSlot(index);
    counts_[index] = 0;
    ++counts_[equal];
    return equal;
  }
  // A failed search leaves in position the place where the new vertex belongs.
  lookup_->insertAt(position, index);
  return index;
}

bool VertexArrayImpl::takeSlot(uint32_t& index) {
  if (!freeList_.empty()) {
    index = freeList_.back();
    freeList_.pop_back();
    return true;
  }
  if (size_ == capacity_ && (reserve(growthTarget()) & kFailureBit)) return false;
  index = size_++;
  return true;
}

// 1.2 times the size plus one, up to the largest size; at the largest size the reserve beyond it is refused.
uint32_t VertexArrayImpl::growthTarget() const {
  // The one added keeps small arrays growing: size 4 gives 4.8, cut to 4, so the target is 5,
  // whereas reserve(4) would be refused. An empty array gets 1.
  const uint32_t target = 1 + static_cast<uint32_t>(1.2 * size_);
  return size_ < kMaximumSize ? std::min(target, kMaximumSize) : target;
}

void VertexArrayImpl::freeSlot(uint32_t index) {
  // Freeing the last slot shortens the array instead of listing the slot, so a later takeSlot
  // reaches it again through size_.
  if (index + 1 == size_) {
    --size_;
  } else {
    freeList_.push_back(index);
  }
}

unsigned int VertexArrayImpl::incRef(unsigned int index) {
  Utils::MemoryColor color(kVertexColor);
  {
    // Entering shared mode only reads the vertices, so a read lock is enough and leaves the array
    // clean.
    WorkLock reading(*this, kRead);
    enterSharedMode();
  }
  if (index >= size_) {
    JDRAW_LOG_ERROR("Bad vertex index");
    return Utils::raiseError(kBadArgument);
  }
  ++counts_[index];
  return 0;
}

unsigned int VertexArrayImpl::decRef(unsigned int index) {
  if (index >= size_) {
    JDRAW_LOG_ERROR("Bad vertex index");
    return Utils::raiseError(kBadArgument);
  }
  Utils::MemoryColor color(kVertexColor);
  WorkLock reading(*this, kRead);
  enterSharedMode();
  if (counts_[index] == 0) {
    JDRAW_LOG_ERROR("decRef(size_t) called for free vertex");
    return Utils::raiseError(kBadArgument);
  }
  // Going from 2 to 1 keeps the vertex; going from 1 to 0 takes it out of the lookup while its
  // contents are intact, and then frees the slot.
  if (--counts_[index] == 0) {
    lookup_->remove(storage(), index);
    freeSlot(index);
  }
  return 0;
}

unsigned int VertexArrayImpl::refCount(unsigned int index) {
  // Reads 0 for every index until shared mode begins, even for vertices that exist.
  return shared_ && index < counts_.size() ? counts_[index] : 0;
}

void VertexArrayImpl::upload() {
  if (!dirty_ || !renderer_) return;
  if (!deviceCopy_ || deviceCopy_->count() < size_) {
    // The old copy is released before the larger one is requested.
    deviceCopy_ = nullptr;
    renderer_->device()->createVertexArray(layout_.format(), size_, deviceCopy_);
    if (!deviceCopy_) return;
  }
  copyToDevice();
}

void VertexArrayImpl::reupload() {
  if (deviceCopy_) copyToDevice();
}

void VertexArrayImpl::copyToDevice() {
  void* target = deviceCopy_->lock(SimpleVertexArray::kRewrite);
  if (!target) return;
  // The copy made for an earlier, smaller size is refilled as far as it reaches.
  const size_t count = std::min(size_, deviceCopy_->count());
  // With nothing to copy, storage() may be null, so memcpy is not called.
  if (count) std::memcpy(target, storage(), count * layout_.stride());
  deviceCopy_->unlock();
  dirty_ = false;
}

}  // namespace Draw
