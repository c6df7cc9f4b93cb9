// The renderer's vertex array: its storage laid out by the compiled format, the lock and dirty state, and in
// shared mode the reference count of every slot, the free slots and the lookup of vertices by contents. The
// device copy is made at the first upload and refilled only when the system copy changed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "asset.h"
#include "jdraw/compiled_fvf.h"
#include "jdraw/export.h"
#include "jdraw/simple_vertex_array.h"
#include "jdraw/vertex_array.h"
#include "vertex_lookup.h"

namespace Draw {

class RendererImpl;

class JDRAW_API VertexArrayImpl final : public VertexArray, public Asset {
 public:
  // Empty, unlocked and clean; an asset of the renderer when one is given.
  VertexArrayImpl(RendererImpl* renderer, unsigned int format);
  ~VertexArrayImpl() override;

  using VertexArray::decRef;
  using VertexArray::incRef;
  using VertexArray::refCount;

  Renderer* renderer() override;
  unsigned int size() override { return size_; }
  unsigned int format() override { return layout_.format(); }
  unsigned int vertexSize() override { return layout_.stride(); }
  unsigned int resize(unsigned int count) override;
  unsigned int reserve(unsigned int count) override;
  void* vertex(unsigned int index) override;
  unsigned int setVertex(unsigned int index, const void* vertex) override;
  unsigned int addVertex(const void* vertex) override;
  unsigned int incRef(unsigned int index) override;
  unsigned int decRef(unsigned int index) override;
  unsigned int refCount(unsigned int index) override;
  void* lock(unsigned int mode) override;
  unsigned int unlock() override;

  unsigned int references() const override { return Utils::Countable::refCount(); }
  unsigned int capacity() const { return capacity_; }
  const CompiledFVF& layout() const { return layout_; }
  // The system copy changed since it last reached the device.
  bool dirty() const { return dirty_; }
  // Brings the device copy up to date when the array is dirty, making it (again) when it is missing or too
  // small; the array stays dirty when the device makes none or refuses its lock.
  void upload();
  // Refills the device copy whatever the dirty flag says, after the device lost its contents.
  void reupload();
  SimpleVertexArray* deviceCopy() const { return deviceCopy_.get(); }

 private:
  class WorkLock;

  char* storage() const { return reinterpret_cast<char*>(storage_.get()); }
  char* slot(uint32_t index) const { return storage() + static_cast<size_t>(index) * layout_.stride(); }
  // New storage of count vertices holding the first kept ones, the others up to `defaultsUpTo` set to the
  // format's defaults.
  std::unique_ptr<uint32_t[]> copyInto(uint32_t count, uint32_t kept, uint32_t defaultsUpTo) const;
  void install(uint32_t newSize, uint32_t newCapacity, std::unique_ptr<uint32_t[]> data);
  // Every vertex in use gets one reference and joins the lookup.
  void enterSharedMode();
  // A free slot or one past the size, growing the storage when it is full; false when it cannot grow.
  bool takeSlot(uint32_t& index);
  void freeSlot(uint32_t index);
  uint32_t growthTarget() const;
  void copyToDevice();

  RendererImpl* renderer_;
  bool shared_;
  bool dirty_;
  uint32_t locked_;
  uint32_t size_;
  uint32_t capacity_;
  // Whole words: every component is a multiple of 4 bytes long and 4-byte aligned.
  std::unique_ptr<uint32_t[]> storage_;
  CompiledFVF layout_;
  Utils::Ref<SimpleVertexArray> deviceCopy_;
  uint32_t lockMode_;
  std::vector<uint32_t> counts_;
  std::vector<uint32_t> freeList_;
  std::unique_ptr<VertexLookup> lookup_;
};

}  // namespace Draw
