// A wedge: one corner of a triangle (its vertex index, normal, colour and texture coordinates), the corner
// record of meshes and the corner part of an intersection record.
#pragma once

#include <cstdint>

#include "jkworld/export.h"
#include "jmaths/color.h"
#include "jmaths/vec.h"

class JKWORLD_API JtWedge {
 public:
  // Colour 0; vertex, normal and texture coordinates unset.
  JtWedge() : color_(0u) {}
  // Vertex 0, colour all ones, texture coordinates (0, 0).
  explicit JtWedge(const Maths::Vec3<float>& normal);
  // Normal (nx, ny, nz), texture coordinates (u, v), then the vertex; colour all ones.
  JtWedge(float nx, float ny, float nz, float u, float v, unsigned int vertex);
  JtWedge(unsigned int vertex, Maths::Color4b color, const Maths::Vec3<float>& normal, const Maths::Vec2<float>& texco);
  JtWedge(const JtWedge& other) = default;
  JtWedge& operator=(const JtWedge& other) = default;

  unsigned int vertex() const { return vertex_; }
  Maths::Color4b color() const { return color_; }
  const Maths::Vec3<float>& normal() const { return normal_; }
  const Maths::Vec2<float>& texco() const { return texco_; }
  // Kept in 16 bits.
  void vertex(unsigned int vertex) { vertex_ = static_cast<uint16_t>(vertex); }
  void color(unsigned int color) { color_ = Maths::Color4b(color); }
  void normal(const Maths::Vec3<float>& normal) { normal_ = normal; }
  void texco(const Maths::Vec2<float>& texco) { texco_ = texco; }

  // Equal normals and texture coordinates; vertex and colour are not compared. A normal component matches
  // when this one minus the other's is positive zero, so -0 does not match +0 but +0 matches -0.
  bool operator==(const JtWedge& other) const;
  bool operator!=(const JtWedge& other) const { return !(*this == other); }

 private:
  uint16_t vertex_;
  Maths::Vec3<float> normal_;
  Maths::Color4b color_;
  Maths::Vec2<float> texco_;
};
