/*
 * Holds vertices, indices and skinning input in Direct3D buffers that can be released and created
 * again on demand. A plain vertex array is filled through lock() and bound with activate(). An
 * array with blend weights or bone indices stays in system memory until prepare() turns it into
 * DX8SkinData, whose skin() writes transformed vertices to a dynamic buffer that its own
 * activate() binds. DX8PrimitiveArray supplies the indices and issues the draw call, so a vertex
 * stream has to be bound before render(). Buffer sizes are booked with the allocator on creation
 * and taken off on release.
 */
#include "jdisplaydx8/vertex_array.h"

#include <algorithm>
#include <cstring>

#include "jdisplaydx8/display_device.h"
#include "jdraw/compiled_fvf.h"
#include "jdraw/driver_types.h"
#include "jmaths/maths_manager.h"
#include "jutils/allocator.h"
#include "jutils/result.h"

namespace Draw {

namespace {

constexpr int kCreationAttempts = 5;
// Weights below this count as zero when skin records are built.
constexpr float kSmallestWeight = 0.00001f;

// The bytes a device buffer holds, in the totals of the allocator's current colour.
void account(std::ptrdiff_t bytes) {
  Utils::Allocator* allocator = Utils::Allocator::theAllocator();
  allocator->adjustColorMemory(allocator->defaultColor(), bytes);
}

// Does nothing for a null buffer, so release() followed by the destructor subtracts the bytes
// once.
template <class Buffer>
void releaseBuffer(Buffer*& buffer, std::ptrdiff_t bytes) {
  if (!buffer) return;
  buffer->Release();
  buffer = nullptr;
  account(-bytes);
}

// Retries a creation that runs out of video memory after evicting a texture, five attempts in all.
template <class Create>
HRESULT createWithEvictions(DX8DisplayDevice* device, Create create) {
  HRESULT result = create();
  for (int attempt = 1; attempt < kCreationAttempts && result == D3DERR_OUTOFVIDEOMEMORY; ++attempt) {
    // The answer is ignored: even with an empty cache the creation is simply tried again until the
    // attempts run out.
    device->textureCache().evictOne();
    result = create();
  }
  return result;
}

uint32_t direct3DTypeOf(unsigned int type) {
  switch (type) {
    case kLines: return D3DPT_LINELIST;
    case kTriangles: return D3DPT_TRIANGLELIST;
    case kLineStrip: return D3DPT_LINESTRIP;
    case kTriangleStrip: return D3DPT_TRIANGLESTRIP;
    case kTriangleFan: return D3DPT_TRIANGLEFAN;
    // Types without a case here, quad strips among them, can still have an index buffer, but
    // render() draws nothing for them.
    default: return DX8PrimitiveArray::kNotDrawable;
  }
}

}  // namespace

// Adds up the vertex size and the Direct3D vertex format code side by side. Position, normal and
// one texture coordinate pair give 12 + 12 + 8 = 32 bytes and the code 0x002 | 0x010 | 0x100 =
// 0x112.
DX8VertexLayout::DX8VertexLayout(unsigned int format) : code(0), stride(0), blendIndices(false), skinned(false) {
  if (format & CompiledFVF::kPosition) {
    stride = 12;
    code = D3DFVF_XYZ;
  }
  if (format & CompiledFVF::kReciprocalW) {
    stride += 4;
    // Assigned rather than or-ed, because the position type is one field of the code and
    // transformed positions replace the plain kind.
    code = D3DFVF_XYZRHW;
  }
  unsigned int blend = (format & CompiledFVF::kBlendCountMask) >> CompiledFVF::kBlendCountShift;
  skinned = blend != 0 || (format & CompiledFVF::kBlendIndices);
  if (format & CompiledFVF::kBlendIndices) {
    // The bone index word takes the room of one more weight. Two weights with indices count as 3,
    // which is 12 bytes.
    ++blend;
    blendIndices = true;
  }
  if (blend) {
    stride += static_cast<uint16_t>(4 * blend);
    // The codes for positions with blend values go up in twos from D3DFVF_XYZB1, which is 6: one
    // value gives 6, three give 10.
    code = 2 * blend + 4;
  }
  if (format & CompiledFVF::kNormal) {
    stride += 12;
    code |= D3DFVF_NORMAL;
  }
  if (format & CompiledFVF::kMaterialColor) {
    stride += 4;
    code |= D3DFVF_DIFFUSE;
  }
  if (format & CompiledFVF::kPrimaryColor) {
    stride += 4;
    code |= D3DFVF_DIFFUSE;
  }
  if (format & CompiledFVF::kSecondaryColor) {
    stride += 4;
    code |= D3DFVF_SPECULAR;
  }
  const unsigned int pairs = (format & CompiledFVF::kTexCoordCountMask) >> CompiledFVF::kTexCoordCountShift;
  // Each pair is two floats, and the code keeps the number of pairs from bit 8 upwards: two pairs
  // add 16 bytes and 0x200.
  stride += static_cast<uint16_t>(8 * pairs);
  code |= pairs * 0x100;
}

DX8VertexArray::DX8VertexArray(DX8DisplayDevice* device, unsigned int format, unsigned int count, bool dynamic,
                               bool readable)
    : DX8PoolResource(device), buffer_(nullptr), count_(std::min(count, kMaxCount)), format_(format), code_(0),
      stride_(0), blendIndices_(false), skinned_(false), dynamic_(dynamic), readable_(readable),
      pool_(D3DPOOL_DEFAULT) {
  const DX8VertexLayout layout(format);
  code_ = layout.code;
  stride_ = layout.stride;
  blendIndices_ = layout.blendIndices;
  skinned_ = layout.skinned;
  // Skinned vertices are read back by the processor in prepare(), so the caller's dynamic and
  // readable choices are overridden and the buffer goes to system memory.
  if (skinned_) {
    dynamic_ = false;
    readable_ = true;
    pool_ = D3DPOOL_SYSTEMMEM;
  }
  if (count_) createBuffer();
}

DX8VertexArray::~DX8VertexArray() { releaseBuffer(buffer_, static_cast<std::ptrdiff_t>(count_) * stride_); }

bool DX8VertexArray::createBuffer() {
  IDirect3DDevice8* d3d = device()->direct3DDevice();
  // A stride of 0 means the format named no component, so there is nothing to create.
  if (!d3d || !stride_) return false;
  const DWORD usage = (dynamic_ ? D3DUSAGE_DYNAMIC : 0) | (readable_ ? 0 : D3DUSAGE_WRITEONLY);
  const UINT bytes = count_ * stride_;
  const HRESULT result = createWithEvictions(
      device(), [&] { return d3d->CreateVertexBuffer(bytes, usage, code_, pool_, &buffer_); });
  if (device()->check(result, "DX8VertexArray")) {
    buffer_ = nullptr;
    return false;
  }
  account(bytes);
  return true;
}

void* DX8VertexArray::lock(unsigned int mode) {
  // A released buffer is created again here, with undefined contents that the caller has to fill.
  // Once skinData_ exists it holds the vertices, and the array gets no buffer of its own any more.
  if (!buffer_ && (skinData_ || count_ == 0 || !createBuffer())) return nullptr;
  DWORD flags = 0;
  if (mode == kRead) flags = D3DLOCK_READONLY;
  // Discard and no-overwrite are valid for dynamic buffers only; a static one gets a plain lock
  // for the same modes.
  if (mode == kRewrite && dynamic_) flags = D3DLOCK_DISCARD;
  if (mode == kAppend && dynamic_) flags = D3DLOCK_NOOVERWRITE;
  BYTE* data = nullptr;
  if (device()->check(buffer_->Lock(0, 0, &data, flags), "vArray lock")) return nullptr;
  return data;
}

void DX8VertexArray::unlock() {
  if (buffer_) buffer_->Unlock();
}

// Converts the vertices once and then frees the source buffer. From then on lock() returns null
// and activate() raises kVertexDataLost, so drawing has to go through the skin data. If the lock
// fails, nothing has changed and a later call can try again.
void DX8VertexArray::prepare() {
  if (!skinned_ || !buffer_ || skinData_) return;
  BYTE* vertices = nullptr;
  if (device()->check(buffer_->Lock(0, 0, &vertices, D3DLOCK_READONLY), "vArray lock")) return;
  skinData_ = std::make_unique<DX8SkinData>(device(), format_, count_, vertices);
  buffer_->Unlock();
  releaseBuffer(buffer_, static_cast<std::ptrdiff_t>(count_) * stride_);
}

void DX8VertexArray::activate() {
  IDirect3DDevice8* d3d = device()->direct3DDevice();
  if (!buffer_ || !d3d) {
    Utils::raiseError(kVertexDataLost);
    return;
  }
  device()->check(d3d->SetStreamSource(0, buffer_, stride_), "vArray activate");
  // In Direct3D 8 a vertex format code passed as the shader handle selects fixed-function
  // processing.
  device()->check(d3d->SetVertexShader(code_), "vArray activate");
}

void DX8VertexArray::release() { releaseBuffer(buffer_, static_cast<std::ptrdiff_t>(count_) * stride_); }

DX8PrimitiveArray::DX8PrimitiveArray(DX8DisplayDevice* device, unsigned int type, unsigned int count)
    : DX8PoolResource(device), buffer_(nullptr), count_(static_cast<uint16_t>(std::min(count, 65535u))),
      type_(type), indexCount_(Draw::indexCount(type, count_)), lowest_(0), highest_(65535),
      direct3DType_(kNotDrawable) {
  // An unknown type keeps kNotDrawable and gets no buffer; lock() repeats the test so that none is
  // created later.
  if (type_ > kQuadStrip) return;
  direct3DType_ = direct3DTypeOf(type_);
  createBuffer();
}

DX8PrimitiveArray::~DX8PrimitiveArray() { releaseBuffer(buffer_, static_cast<std::ptrdiff_t>(indexCount_) * 2); }

bool DX8PrimitiveArray::createBuffer() {
  IDirect3DDevice8* d3d = device()->direct3DDevice();
  if (!d3d || indexCount_ == 0) return false;
  const UINT bytes = indexCount_ * 2;
  const HRESULT result = createWithEvictions(device(), [&] {
    return d3d->CreateIndexBuffer(bytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &buffer_);
  });
  if (device()->check(result, "DX8PrimitiveArray")) {
    buffer_ = nullptr;
    return false;
  }
  account(bytes);
  return true;
}

unsigned short* DX8PrimitiveArray::lock() {
  if (!buffer_ && (count_ == 0 || type_ > kQuadStrip || !createBuffer())) return nullptr;
  BYTE* data = nullptr;
  if (device()->check(buffer_->Lock(0, 0, &data, 0), "PrimArray Lock")) return nullptr;
  return reinterpret_cast<unsigned short*>(data);
}

// True reports a failure, either of the unlock itself or because there is no buffer.
bool DX8PrimitiveArray::unlock() { return !buffer_ || device()->check(buffer_->Unlock(), "PrimArray Unlock"); }

void DX8PrimitiveArray::release() { releaseBuffer(buffer_, static_cast<std::ptrdiff_t>(indexCount_) * 2); }

void DX8PrimitiveArray::setVertexRange(uint16_t lowest, uint16_t highest) {
  lowest_ = lowest;
  // Keeps highest_ from falling below lowest_, so the vertex count computed in render() is at
  // least 1.
  highest_ = std::max(lowest, highest);
}

void DX8PrimitiveArray::render() {
  // An empty array has no buffer by design, so this test must come before the one that reports
  // lost data.
  if (count_ == 0) return;
  IDirect3DDevice8* d3d = device()->direct3DDevice();
  if (!buffer_ || !d3d) {
    Utils::raiseError(kIndexDataLost);
    return;
  }
  if (direct3DType_ == kNotDrawable) return;
  if (device()->check(d3d->SetIndices(buffer_, 0), "pArray activate")) return;
  // The call takes the lowest index and a number of vertices, not the highest index: a range of 10
  // to 13 gives 10 and 4. The initial range of 0 to 65535 covers all 16-bit indices.
  device()->check(d3d->DrawIndexedPrimitive(static_cast<D3DPRIMITIVETYPE>(direct3DType_), lowest_,
                                            static_cast<UINT>(highest_ - lowest_) + 1, 0, count_),
                  "pArray render");
}

// Unpacks each source vertex into a fixed-size record for the skin routines. The records live in
// ordinary memory and survive release(), so skin() can refill a new device buffer from them.
DX8SkinData::DX8SkinData(DX8DisplayDevice* device, unsigned int format, unsigned int count, const void* vertices)
    : DX8PoolResource(device), records_(nullptr), recordSize_(0), count_(count), maxWeights_(0), maxBone_(0),
      buffer_(nullptr) {
  const CompiledFVF layout(format);
  // Rounded up to a multiple of 16, so a stride of 36 gives 48.
  recordSize_ = (layout.stride() + 15) & ~15u;
  // Each record gets 64 bytes, and the 32 spare bytes leave room to move the start up to a 32-byte
  // boundary, by 31 at most. The trailing parentheses zero the block, which the or-ing of bones
  // and the fields of absent components rely on.
  block_.reset(new unsigned char[64 * static_cast<std::size_t>(count) + 32]());
  const auto start = (reinterpret_cast<uintptr_t>(block_.get()) + 31) & ~uintptr_t{31};
  records_ = reinterpret_cast<DX8SkinRecord*>(start);
  const unsigned int explicitWeights = layout.blendCount();
  for (unsigned int i = 0; i < count; ++i) {
    const auto* vertex = static_cast<const unsigned char*>(layout.index(vertices, i));
    DX8SkinRecord& record = records_[i];
    std::memcpy(record.position, vertex + layout.coordOffset(), 12);
    uint32_t boneBytes = 0;
    if (layout.blendIndicesOffset() != CompiledFVF::kAbsent) {
      std::memcpy(&boneBytes, vertex + layout.blendIndicesOffset(), 4);
    }
    float weights[8] = {};
    float remaining = 1.0f;
    // The vertex stores all weights but the last, which is whatever is missing to 1: 0.5 and 0.3
    // leave 0.2. Reading stops once nothing noticeable remains, and the weights not read stay 0.
    for (unsigned int w = 0; w < explicitWeights && remaining >= kSmallestWeight; ++w) {
      std::memcpy(&weights[w], vertex + layout.blendOffset(w), 4);
      remaining -= weights[w];
    }
    weights[explicitWeights] = remaining;
    // A record has room for four weights, and the blend-index word names four bones.
    uint32_t kept = 0;
    // Drops negligible weights and closes the gaps, keeping each weight with its bone. Weights
    // 0.6, 0 and 0.4 with the index word 0x070503 give two kept weights and bones 0x0703.
    for (unsigned int w = 0; w <= explicitWeights && w < 4 && kept < 4; ++w) {
      if (weights[w] < kSmallestWeight) continue;
      const uint32_t bone = (boneBytes >> (8 * w)) & 0xFF;
      record.weights[kept] = weights[w];
      record.bones |= bone << (8 * kept);
      // Tells skin() how many palette entries it has to look up.
      maxBone_ = std::max(maxBone_, bone);
      ++kept;
    }
    record.weightCount = kept;
    maxWeights_ = std::max(maxWeights_, kept);
    if (layout.normalOffset() != CompiledFVF::kAbsent) std::memcpy(record.normal, vertex + layout.normalOffset(), 12);
    if (layout.texCoordCount()) {
      std::memcpy(&record.u, vertex + layout.texCoordOffset(0), 4);
      std::memcpy(&record.v, vertex + layout.texCoordOffset(0) + 4, 4);
    }
  }
  createBuffer();
}

DX8SkinData::~DX8SkinData() { releaseBuffer(buffer_, static_cast<std::ptrdiff_t>(count_) * 32); }

bool DX8SkinData::createBuffer() {
  IDirect3DDevice8* d3d = device()->direct3DDevice();
  if (!d3d || count_ == 0) return false;
  // Created without a format code; activate() names the vertex format when it binds the buffer.
  // Each output vertex takes 32 bytes.
  if (device()->check(d3d->CreateVertexBuffer(count_ * 32, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                              D3DPOOL_DEFAULT, &buffer_),
                      "DX8SkinData")) {
    buffer_ = nullptr;
    return false;
  }
  account(static_cast<std::ptrdiff_t>(count_) * 32);
  return true;
}

DX8SkinnedVertex* DX8SkinData::lock() {
  if (!buffer_ && !createBuffer()) return nullptr;
  BYTE* data = nullptr;
  // Discarding the old contents is fine because skin() writes the whole buffer anew each time.
  if (device()->check(buffer_->Lock(0, 0, &data, D3DLOCK_DISCARD), "skinData lock")) return nullptr;
  return reinterpret_cast<DX8SkinnedVertex*>(data);
}

void DX8SkinData::unlock() {
  if (buffer_) buffer_->Unlock();
}

void DX8SkinData::activate() {
  IDirect3DDevice8* d3d = device()->direct3DDevice();
  if (!buffer_ || !d3d) return;
  device()->check(d3d->SetStreamSource(0, buffer_, 32), "skinData activate");
  device()->check(d3d->SetVertexShader(kSkinnedCode), "skinData activate");
}

// Has to run before activate() whenever the palette changes or the buffer was released, since
// lock() brings back only an empty buffer.
void DX8SkinData::skin() {
  DX8SkinnedVertex* out = lock();
  if (!out) return;
  JFastMaths::MathsManager* maths = JFastMaths::MathsManager::theMathsManager();
  // A bone number is one byte, so 256 entries are enough. Only those up to maxBone_ are filled,
  // and the records refer to none beyond it.
  const float* matrices[256];
  for (uint32_t bone = 0; bone <= maxBone_; ++bone) matrices[bone] = maths->matrixAt(device()->palette()[bone]);
  // The two-weight routine is chosen only if no record kept more than two weights; a single vertex
  // with three sends the whole array through skinSSE.
  const DX8SkinRoutine routine = !device()->hasSSE() ? skinPlain : maxWeights_ <= 2 ? skinSSETwoWeights : skinSSE;
  routine(records_, count_, matrices, out);
  unlock();
}

void DX8SkinData::release() { releaseBuffer(buffer_, static_cast<std::ptrdiff_t>(count_) * 32); }

}  // namespace Draw
