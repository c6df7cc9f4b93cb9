// The layout of one vertex compiled from its 32-bit format word: the byte offset of every component present
// and the stride from one vertex to the next, with typed access to the components of a vertex in memory. The
// renderer, the display drivers and the software pipeline all lay vertices out by this one rule.
#pragma once

#include <cstdint>

#include "jmaths/vec.h"

namespace Draw {

class CompiledFVF {
 public:
  // The bits of a format word, in the order in which the components are laid out.
  enum Bits : unsigned int {
    kPosition = 0x1,
    kReciprocalW = 0x2,
    kBlendCountMask = 0x1C,
    kBlendIndices = 0x20,
    kNormal = 0x40,
    kMaterialColor = 0x80,
    kPrimaryColor = 0x100,
    kSecondaryColor = 0x200,
    kTexCoordCountMask = 0x1C00,
  };
  static constexpr unsigned int kBlendCountShift = 2;
  static constexpr unsigned int kTexCoordCountShift = 10;
  static constexpr unsigned int kMaximumSlots = 8;
  // The format word of a record that holds no compiled layout.
  static constexpr unsigned int kNoFormat = 0xFFFFFFFFu;
  static constexpr int32_t kAbsent = -1;

  // No compiled format: the all-ones word with the empty layout (every offset absent, stride 0).
  CompiledFVF() { clearLayout(kNoFormat); }
  explicit CompiledFVF(unsigned int format) : CompiledFVF() { compile(format); }
  CompiledFVF(const CompiledFVF&) = default;
  CompiledFVF& operator=(const CompiledFVF&) = default;

  // Lays the format out; the same word again changes nothing, so owners may compile before every use.
  void compile(unsigned int format) {
    if (format == this->format()) return;
    clearLayout(format);
    int32_t size = 0;
    // Every component is a multiple of 4 bytes long, so each starts where the previous one ends.
    auto place = [&size](int32_t& offset, int32_t bytes) {
      offset = size;
      size += bytes;
    };
    if (format & kPosition) place(coord_, 12);
    if (format & kReciprocalW) place(rhw_, 4);
    blendCount_ = static_cast<int32_t>((format & kBlendCountMask) >> kBlendCountShift);
    for (int32_t i = 0; i < blendCount_; ++i) place(blend_[i], 4);
    if (format & kBlendIndices) place(blendIndices_, 4);
    if (format & kNormal) place(normal_, 12);
    if (format & kMaterialColor) place(materialColor_, 4);
    if (format & kPrimaryColor) place(primaryColor_, 4);
    if (format & kSecondaryColor) place(secondaryColor_, 4);
    texCoordCount_ = static_cast<int32_t>((format & kTexCoordCountMask) >> kTexCoordCountShift);
    for (int32_t i = 0; i < texCoordCount_; ++i) place(texCoord_[i], 8);
    stride_ = size;
  }

  unsigned int format() const { return static_cast<unsigned int>(format_); }
  unsigned int stride() const { return static_cast<unsigned int>(stride_); }
  // Offsets from the first byte of a vertex; kAbsent for a component the format lacks.
  int32_t coordOffset() const { return coord_; }
  int32_t rhwOffset() const { return rhw_; }
  int32_t blendOffset(unsigned int i) const { return blend_[i]; }
  unsigned int blendCount() const { return static_cast<unsigned int>(blendCount_); }
  int32_t blendIndicesOffset() const { return blendIndices_; }
  int32_t normalOffset() const { return normal_; }
  int32_t materialColorOffset() const { return materialColor_; }
  int32_t primaryColorOffset() const { return primaryColor_; }
  int32_t secondaryColorOffset() const { return secondaryColor_; }
  int32_t texCoordOffset(unsigned int i) const { return texCoord_[i]; }
  unsigned int texCoordCount() const { return static_cast<unsigned int>(texCoordCount_); }

  // The address of vertex i of an array.
  void* index(void* base, unsigned int i) const { return static_cast<char*>(base) + i * stride(); }
  const void* index(const void* base, unsigned int i) const {
    return static_cast<const char*>(base) + i * stride();
  }

  // Each accessor is the vertex address plus the stored offset: the caller makes sure that the component is
  // present (its offset is not kAbsent) and that i is below the component's count.
  Maths::Vec3<float>& getCoord(void* vertex) const { return at<Maths::Vec3<float>>(vertex, coord_); }
  const Maths::Vec3<float>& getCoord(const void* vertex) const { return at<Maths::Vec3<float>>(vertex, coord_); }
  float& getRHW(void* vertex) const { return at<float>(vertex, rhw_); }
  const float& getRHW(const void* vertex) const { return at<float>(vertex, rhw_); }
  float& getBlend(void* vertex, unsigned int i) const { return at<float>(vertex, blend_[i]); }
  const float& getBlend(const void* vertex, unsigned int i) const { return at<float>(vertex, blend_[i]); }
  int32_t& getBlendIndices(void* vertex) const { return at<int32_t>(vertex, blendIndices_); }
  const int32_t& getBlendIndices(const void* vertex) const { return at<int32_t>(vertex, blendIndices_); }
  Maths::Vec3<float>& getNormal(void* vertex) const { return at<Maths::Vec3<float>>(vertex, normal_); }
  const Maths::Vec3<float>& getNormal(const void* vertex) const { return at<Maths::Vec3<float>>(vertex, normal_); }
  uint32_t& getMaterialColor(void* vertex) const { return at<uint32_t>(vertex, materialColor_); }
  const uint32_t& getMaterialColor(const void* vertex) const { return at<uint32_t>(vertex, materialColor_); }
  uint32_t& getPrimaryColor(void* vertex) const { return at<uint32_t>(vertex, primaryColor_); }
  const uint32_t& getPrimaryColor(const void* vertex) const { return at<uint32_t>(vertex, primaryColor_); }
  uint32_t& getSecondaryColor(void* vertex) const { return at<uint32_t>(vertex, secondaryColor_); }
  const uint32_t& getSecondaryColor(const void* vertex) const { return at<uint32_t>(vertex, secondaryColor_); }
  Maths::Vec2<float>& getTexCoord(void* vertex, unsigned int i) const {
    return at<Maths::Vec2<float>>(vertex, texCoord_[i]);
  }
  const Maths::Vec2<float>& getTexCoord(const void* vertex, unsigned int i) const {
    return at<Maths::Vec2<float>>(vertex, texCoord_[i]);
  }

  // Fills every component of the target format from the source vertex: what the source lacks takes its
  // default (zero, colours opaque white, the secondary colour 0); what the target lacks is dropped. The
  // target's blend-indices word is left as it is.
  static void convertVertex(const CompiledFVF& sourceLayout, const void* source, const CompiledFVF& targetLayout,
                            void* target) {
    const CompiledFVF& from = sourceLayout;
    const CompiledFVF& to = targetLayout;
    if (to.coord_ != kAbsent) {
      to.getCoord(target) = from.coord_ != kAbsent ? from.getCoord(source) : Maths::Vec3<float>(0.0f, 0.0f, 0.0f);
    }
    if (to.rhw_ != kAbsent) to.getRHW(target) = from.rhw_ != kAbsent ? from.getRHW(source) : 0.0f;
    if (to.normal_ != kAbsent) {
      to.getNormal(target) =
          from.normal_ != kAbsent ? from.getNormal(source) : Maths::Vec3<float>(0.0f, 0.0f, 0.0f);
    }
    if (to.materialColor_ != kAbsent) {
      to.getMaterialColor(target) = from.materialColor_ != kAbsent ? from.getMaterialColor(source) : kOpaqueWhite;
    }
    if (to.primaryColor_ != kAbsent) {
      to.getPrimaryColor(target) = from.primaryColor_ != kAbsent ? from.getPrimaryColor(source) : kOpaqueWhite;
    }
    if (to.secondaryColor_ != kAbsent) {
      to.getSecondaryColor(target) = from.secondaryColor_ != kAbsent ? from.getSecondaryColor(source) : 0u;
    }
    for (int32_t i = 0; i < to.texCoordCount_; ++i) {
      to.getTexCoord(target, i) =
          i < from.texCoordCount_ ? from.getTexCoord(source, i) : Maths::Vec2<float>(0.0f, 0.0f);
    }
    for (int32_t i = 0; i < to.blendCount_; ++i) {
      to.getBlend(target, i) = i < from.blendCount_ ? from.getBlend(source, i) : 0.0f;
    }
  }

 private:
  static constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

  void clearLayout(unsigned int format) {
    format_ = static_cast<int32_t>(format);
    stride_ = 0;
    coord_ = rhw_ = blendIndices_ = normal_ = materialColor_ = primaryColor_ = secondaryColor_ = kAbsent;
    for (unsigned int i = 0; i < kMaximumSlots; ++i) blend_[i] = texCoord_[i] = kAbsent;
    blendCount_ = texCoordCount_ = 0;
  }

  template <class T>
  static T& at(void* vertex, int32_t offset) {
    return *reinterpret_cast<T*>(static_cast<char*>(vertex) + offset);
  }
  template <class T>
  static const T& at(const void* vertex, int32_t offset) {
    return *reinterpret_cast<const T*>(static_cast<const char*>(vertex) + offset);
  }

  int32_t format_;
  int32_t stride_;
  int32_t coord_;
  int32_t rhw_;
  int32_t blend_[kMaximumSlots];
  int32_t blendCount_;
  int32_t blendIndices_;
  int32_t normal_;
  int32_t materialColor_;
  int32_t primaryColor_;
  int32_t secondaryColor_;
  int32_t texCoord_[kMaximumSlots];
  int32_t texCoordCount_;
};

static_assert(sizeof(CompiledFVF) == 27 * sizeof(int32_t), "a compiled layout is 27 words");

}  // namespace Draw
