/*
 * Draws geometry through Direct3D 8 in three ways: fixed indexed models, vertices gathered by
 * add(), and particles turned to face the camera. A fixed model copies its indices once and draws
 * from its vertex array, or through skin data when the format has blend bits. The two gathering
 * models keep their contents in main memory. DX8DynamicModel sends each batch to its vertex array
 * in add(), while the particle model builds its vertices only in render(). Drawing sets the device
 * states first, then the vertex source, and then runs the shader.
 */
#include "jdisplaydx8/model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "jdisplaydx8/display_device.h"
#include "jdisplaydx8/shader.h"
#include "jdraw/compiled_fvf.h"
#include "jdraw/driver_types.h"
#include "jmaths/maths_manager.h"
#include "jmaths/matrix4f.h"
#include "jutils/result.h"
#include "own_object.h"

namespace Draw {

namespace {

// Blend weights or blend indices.
constexpr unsigned int kSkinBits = 0x3C;

struct DynamicType {
  uint32_t direct3D;
  uint32_t perPrimitive;
};

// Direct3D 8 has no quads, so each becomes two separate triangles with six vertices together,
// while a quad strip has the same vertex order as a triangle strip. Types not listed are drawn as
// separate triangles.
DynamicType dynamicTypeOf(unsigned int type) {
  switch (type) {
    case kPoints: return {D3DPT_POINTLIST, 1};
    case kLines: return {D3DPT_LINELIST, 2};
    case kQuads: return {D3DPT_TRIANGLELIST, 6};
    case kLineStrip: return {D3DPT_LINESTRIP, 1};
    case kTriangleStrip:
    case kQuadStrip: return {D3DPT_TRIANGLESTRIP, 1};
    case kTriangleFan: return {D3DPT_TRIANGLEFAN, 1};
    default: return {D3DPT_TRIANGLELIST, 3};
  }
}

}  // namespace

// Copies as many indices as the primitive array asks for, so the caller must supply that many.
// With a missing argument or a count of zero the model stays empty: prepared_ remains true, and
// validate() and render() return 0 without drawing.
DX8Model::DX8Model(Utils::Ref<SimpleVertexArray> vertices, const unsigned short* indices, unsigned int type,
                   unsigned int count, DX8DisplayDevice* device)
    : lowest_(0), highest_(0), type_(type), device_(device), prepared_(true) {
  if (!vertices || !indices || count == 0) return;
  primitives_ = std::make_unique<DX8PrimitiveArray>(device, type, count);
  if (unsigned short* out = primitives_->lock()) {
    const unsigned int n = primitives_->indexCount();
    // Starts at the highest possible index so that any real one can replace it: indices 5, 3 and 9
    // give the range 3 to 9.
    lowest_ = 0xFFFF;
    for (unsigned int i = 0; i < n; ++i) {
      out[i] = indices[i];
      lowest_ = std::min(lowest_, indices[i]);
      highest_ = std::max(highest_, indices[i]);
    }
    if (n == 0) lowest_ = 0;
    primitives_->unlock();
  }
  primitives_->setVertexRange(lowest_, highest_);
  vertices_ = vertices;
  prepared_ = false;
}

void DX8Model::prepare() {
  if (prepared_) return;
  if (vertices_) vertices_->prepare();
  prepared_ = true;
}

// An empty model counts as valid. Vertices may live in skin data instead of a buffer, so they
// count as lost only when the array has neither.
unsigned int DX8Model::validate() {
  if (!primitives_) return 0;
  if (!primitives_->hasBuffer()) return Utils::raiseError(kIndexDataLost);
  auto* array = ownObject<DX8VertexArray>(vertices_.get());
  if (!array || (!array->hasBuffer() && !array->skinData())) return Utils::raiseError(kVertexDataLost);
  return 0;
}

unsigned int DX8Model::render(SimpleShader* shader, SimpleMaterial* material, SimpleLightList* lights,
                              unsigned int /*ignored*/) {
  const unsigned int valid = validate();
  if (static_cast<int>(valid) < 0) return valid;
  Utils::clearError();
  auto* ours = ownObject<DX8Shader>(shader);
  if (!primitives_ || !ours) return 0;
  auto* array = static_cast<DX8VertexArray*>(vertices_.get());
  if (array->format() & kSkinBits) {
    drawSkinned(array, shader, material, lights);
  } else {
    device_->setStates(material, lights);
    device_->setVertexSource(array);
    ours->drawPrimitives(primitives_.get());
  }
  return Utils::lastError();
}

// Skinned again only when a matrix changed since the last skinning, or for a skin made for this draw.
void DX8Model::drawSkinned(DX8VertexArray* array, SimpleShader* shader, SimpleMaterial* material,
                           SimpleLightList* lights) {
  DX8SkinData* skin = array->skinData();
  // Declared out here because skin points to it until the draw at the end.
  std::unique_ptr<DX8SkinData> temporary;
  if (!skin) {
    const void* vertices = array->lock(SimpleVertexArray::kRead);
    if (!vertices) return;
    temporary = std::make_unique<DX8SkinData>(device_, array->format(), array->count(), vertices);
    array->unlock();
    skin = temporary.get();
  }
  if (temporary || device_->lastSkinnedChanges() != device_->matrixChangeCount()) skin->skin();
  device_->setLastSkinnedChanges(device_->matrixChangeCount());
  device_->setStates(material, lights);
  device_->setVertexSource(nullptr);
  skin->activate();
  static_cast<DX8Shader*>(shader)->drawPrimitives(primitives_.get());
}

DX8DynamicModel::DX8DynamicModel(unsigned int type, unsigned int format, DX8DisplayDevice* device)
    : capacity_(kFirstCapacity), primitives_(0), used_(0), perPrimitive_(dynamicTypeOf(type).perPrimitive),
      direct3DType_(dynamicTypeOf(type).direct3D), format_(format), device_(device), quads_(type == kQuads),
      stride_(DX8VertexLayout(format).stride), quadCorner_(0), quadStart_(0) {
  array_ = std::make_unique<DX8VertexArray>(device, format, capacity_, true, false);
  frame_.resize(std::size_t{capacity_} * stride_);
}

// A quad may be spread over several calls, so the corners already held count too: with three held,
// 5 more vertices finish two quads and need 5 + 2 * (8 / 4) = 9 places.
unsigned int DX8DynamicModel::outputCount(unsigned int count) const {
  if (!quads_) return count;
  // Each fourth corner of a quad brings two more vertices.
  return count + 2 * ((quadCorner_ + count) / 4);
}

// Doubles until the new vertices fit, keeping those the frame holds; false when no array can hold them.
bool DX8DynamicModel::growFor(unsigned int outputs) {
  const uint64_t needed = uint64_t{used_} + outputs + 2;
  if (needed < capacity_) return true;
  if (needed > DX8VertexArray::kMaxCount) return false;
  uint32_t capacity = capacity_;
  while (needed >= capacity) capacity *= 2;
  capacity = std::min<uint32_t>(capacity, DX8VertexArray::kMaxCount);
  auto grown = std::make_unique<DX8VertexArray>(device_, format_, capacity, true, false);
  if (used_ > 0) {
    void* memory = grown->lock(SimpleVertexArray::kRewrite);
    if (!memory) return false;
    // The old vertices come from frame_, so the old array need not be read back, and it is
    // replaced only once the new one is filled.
    std::memcpy(memory, frame_.data(), std::size_t{used_} * stride_);
    grown->unlock();
  }
  array_ = std::move(grown);
  capacity_ = capacity;
  frame_.resize(std::size_t{capacity_} * stride_);
  return true;
}

void DX8DynamicModel::appendVertex(const unsigned char* vertex) {
  std::memcpy(&frame_[std::size_t{used_} * stride_], vertex, stride_);
  ++used_;
}

void DX8DynamicModel::copyVertex(unsigned int from) {
  std::memcpy(&frame_[std::size_t{used_} * stride_], &frame_[std::size_t{from} * stride_], stride_);
  ++used_;
}

// Returns the primitive total so far, which stays unchanged if the batch is empty or does not fit,
// or 0 if the vertex array cannot be locked.
unsigned int DX8DynamicModel::add(const void* vertices, unsigned int count) {
  if (count == 0 || !stride_ || !growFor(outputCount(count))) return primitives_;
  const uint32_t first = used_, primitivesBefore = primitives_, cornerBefore = quadCorner_;
  const auto* in = static_cast<const unsigned char*>(vertices);
  if (!quads_) {
    for (unsigned int i = 0; i < count; ++i) appendVertex(in + std::size_t{i} * stride_);
    primitives_ += count / perPrimitive_;
  } else {
    // Corners a, b, c, d become (a, b, c) and (a, c, d).
    for (unsigned int i = 0; i < count; ++i) {
      // From an empty frame, a, b and c go to places 0, 1 and 2. Before d, places 0 and 2 are
      // copied to 3 and 4, and d lands in 5, which completes two triangles.
      if (quadCorner_ == 0) quadStart_ = used_;
      if (quadCorner_ == 3) {
        copyVertex(quadStart_);
        copyVertex(quadStart_ + 2);
      }
      appendVertex(in + std::size_t{i} * stride_);
      quadCorner_ = (quadCorner_ + 1) % 4;
      if (quadCorner_ == 0) primitives_ += 2;
    }
  }
  // Earlier batches are still to be drawn from this array, so only the first may rewrite it. A
  // later one appends, and copies only the vertices from first on.
  void* memory = array_->lock(first > 0 ? SimpleVertexArray::kAppend : SimpleVertexArray::kRewrite);
  if (!memory) {
    used_ = first;
    primitives_ = primitivesBefore;
    quadCorner_ = cornerBefore;
    return 0;
  }
  std::memcpy(static_cast<unsigned char*>(memory) + std::size_t{first} * stride_,
              &frame_[std::size_t{first} * stride_], std::size_t{used_ - first} * stride_);
  array_->unlock();
  return primitives_;
}

// quadStart_ needs no reset, because a corner count of 0 makes the next vertex set it. The grown
// array and frame_ are kept for reuse.
void DX8DynamicModel::reset() {
  primitives_ = 0;
  used_ = 0;
  quadCorner_ = 0;
}

void DX8DynamicModel::render(SimpleShader* shader, SimpleMaterial* material, SimpleLightList* lights,
                             unsigned int /*ignored*/) {
  auto* ours = ownObject<DX8Shader>(shader);
  IDirect3DDevice8* d3d = device_->direct3DDevice();
  if (!ours || !d3d || primitives_ == 0) return;
  device_->setStates(material, lights);
  device_->setVertexSource(array_.get());
  ours->drawPasses([&] {
    device_->check(d3d->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(direct3DType_), 0, primitives_),
                   "render dynamic");
  });
}

uint16_t DX8DynamicParticleModel::fraction(float value) {
  const double rounded = std::nearbyint(static_cast<double>(value) * 65536.0);
  if (value >= 0.0f && value <= 1.0f && rounded >= 65536.0) return 65535;
  const int64_t whole = static_cast<int64_t>(rounded);
  return static_cast<uint16_t>(((whole % 65536) + 65536) % 65536);
}

DX8DynamicParticleModel::DX8DynamicParticleModel(DX8DisplayDevice* device)
    : capacity_(kFirstCapacity), store_(kFirstCapacity), used_(0), device_(device) {
  array_ = std::make_unique<DX8VertexArray>(device, kVertexFormat, capacity_ * 6, true, false);
}

unsigned int DX8DynamicParticleModel::add(const void* particles, unsigned int count) {
  const uint64_t needed = uint64_t{used_} + count;
  // Each particle becomes six vertices, so a batch that would pass the vertex limit is refused
  // whole.
  if (needed > DX8VertexArray::kMaxCount / 6) return used_;
  if (needed > capacity_) {
    while (needed > capacity_) capacity_ *= 2;
    store_.resize(capacity_);
    // Nothing is copied from the old array, since render() writes all the vertices anew from
    // store_.
    array_ = std::make_unique<DX8VertexArray>(device_, kVertexFormat, capacity_ * 6, true, false);
  }
  const auto* in = static_cast<const Particle*>(particles);
  for (unsigned int i = 0; i < count; ++i) {
    const Particle& p = in[i];
    store_[used_ + i] = {p.x, p.y, p.z, p.size, p.angle, p.color,
                         fraction(p.ua), fraction(p.va), fraction(p.ub), fraction(p.vb)};
  }
  used_ += count;
  return used_;
}

void DX8DynamicParticleModel::render(SimpleShader* shader, SimpleMaterial* material, SimpleLightList* lights,
                                     unsigned int /*ignored*/) {
  auto* ours = ownObject<DX8Shader>(shader);
  IDirect3DDevice8* d3d = device_->direct3DDevice();
  if (!ours || !d3d || used_ == 0) return;
  auto* out = static_cast<float*>(array_->lock(SimpleVertexArray::kRewrite));
  if (!out) return;
  // The camera's world matrix; its rotation turns the particles to face it.
  Maths::Matrix4f camera;
  camera.setIdentity();
  if (device_->hasViewMatrix()) {
    const float* view = JFastMaths::MathsManager::theMathsManager()->matrixAt(device_->viewMatrix());
    Maths::Matrix4f viewMatrix;
    for (unsigned int row = 0; row < 4; ++row) {
      viewMatrix[row] = Maths::Vec4<float>(view[row * 4], view[row * 4 + 1], view[row * 4 + 2], view[row * 4 + 3]);
    }
    camera.invertGeneral(viewMatrix);
  }
  Maths::Matrix4f facing;
  facing.setIdentity();
  facing.setRotation(-camera.direction(), camera.up());
  for (unsigned int i = 0; i < used_; ++i) {
    const StoredParticle& p = store_[i];
    const float h = p.size * std::sin(p.angle);
    const float l = p.size * std::cos(p.angle);
    // The size is half the side of the square: size 2 at angle 0 gives h = 0 and l = 2, and so the
    // corners (-2, -2), (-2, 2), (2, 2) and (2, -2).
    const float corners[4][2] = {{-h - l, h - l}, {h - l, h + l}, {h + l, l - h}, {l - h, -h - l}};
    float world[4][3];
    for (unsigned int c = 0; c < 4; ++c) {
      for (unsigned int axis = 0; axis < 3; ++axis) {
        const float position = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
        world[c][axis] = corners[c][0] * facing[0][axis] + corners[c][1] * facing[1][axis] + position;
      }
    }
    const float ua = p.ua / 65536.0f, va = p.va / 65536.0f, ub = p.ub / 65536.0f, vb = p.vb / 65536.0f;
    // The two triangles share the edge between corners 3 and 1. Corner 3 takes ua and va, and
    // corner 1 takes ub and vb.
    const struct {
      unsigned int corner;
      float u, v;
    } order[6] = {{3, ua, va}, {2, ua, vb}, {1, ub, vb}, {3, ua, va}, {1, ub, vb}, {0, ub, va}};
    for (const auto& vertex : order) {
      std::memcpy(out, world[vertex.corner], 12);
      std::memcpy(out + 3, &p.color, 4);
      out[4] = vertex.u;
      out[5] = vertex.v;
      out += 6;
    }
  }
  array_->unlock();
  device_->setStates(material, lights);
  device_->setVertexSource(array_.get());
  ours->drawPasses([&] {
    device_->check(d3d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2 * used_), "render particles");
  });
  // The lights go off through the device's light list, so that the next draw with this list lights again.
  if (lights) device_->setLightList(nullptr);
}

}  // namespace Draw
