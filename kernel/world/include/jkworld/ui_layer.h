// Two-dimensional overlays drawn through the render cache: an image layer (one textured quadrilateral with a
// colour per corner) and a text layer (a text in a stored font as textured glyph quadrilaterals, or without a
// font in the built-in stroke font as lines). Both make their renderer resources at the first draw, rebuild
// what a change makes stale, blend when their colours are translucent, and can drop their resources
// (shutdown) to make them again at the next draw.
#pragma once

#include <cstdint>

#include "jdraw/model.h"
#include "jdraw/vertex_array.h"
#include "jkstore/oid_ref.h"
#include "jkworld/cache_shader.h"
#include "jkworld/export.h"
#include "jkworld/font.h"
#include "jmaths/box.h"
#include "jmaths/color.h"
#include "jmaths/vec.h"
#include "jutils/kernel_string.h"

namespace Draw {
class DynamicModel;
}

class JtStrokeFont;

// A vertex of both layers, of the vertex format 0x481: position (z 0), colour, image coordinate.
struct JtOverlayVertex {
  Maths::Vec3<float> position{0.0f, 0.0f, 0.0f};
  uint32_t colour = 0;
  Maths::Vec2<float> image{0.0f, 0.0f};
};
static_assert(sizeof(JtOverlayVertex) == 24, "the overlay vertex is six 32-bit values");

class JKWORLD_API JtUILayer {
 public:
  static constexpr unsigned int kVertexFormat = 0x481;
  static constexpr unsigned int kInvalidArgument = 0x80000003u;

  // All corners at the origin with the colour, image coordinates (0, 0), (0, 1), (1, 1) and (1, 0).
  JtUILayer(JtGeomCache* cache, const JtOIDRef<JtSurface>& surface, const Maths::Color4b& colour);
  ~JtUILayer();
  JtUILayer(const JtUILayer&) = delete;
  JtUILayer& operator=(const JtUILayer&) = delete;

  // Corners 0 to 3 become (x0, y0), (x0, y1), (x1, y1), (x1, y0).
  void update(const Maths::Box2<float>& box);
  // 0; kInvalidArgument for a corner of 4 or more. The colour marks the layer changed, the image
  // coordinate does not.
  unsigned int imageCoordinate(unsigned int corner, const Maths::Vec2<float>& coordinate);
  unsigned int color(unsigned int corner, const Maths::Color4b& colour);
  // Corner 0 for a corner of 4 or more.
  const Maths::Vec3<float>& coord(unsigned int corner) const { return corners_[corner & 3].position; }
  const Maths::Vec2<float>& imageCoordinate(unsigned int corner) const { return corners_[corner & 3].image; }
  Maths::Color4b color(unsigned int corner) const { return Maths::Color4b(corners_[corner & 3].colour); }
  bool changed() const { return changed_; }
  bool blended() const { return blended_; }

  void render();
  // Blending on for translucent corners, off for opaque ones.
  void setupShader();
  // Drops the model and the shader; the next draw makes them again.
  void shutdown();
  CacheShader* shader() const { return shader_.get(); }

 private:
  JtOverlayVertex corners_[4];
  JtOIDRef<JtSurface> surface_;
  JtGeomCache* cache_;
  CacheRef<CacheShader> shader_;
  Utils::Ref<Draw::DynamicModel> model_;
  bool changed_ = false;
  bool blended_ = false;
  bool surfaceBlend_ = false;
};

class JKWORLD_API JtUITextLayer {
 public:
  enum textJustification : uint32_t { kLeft = 0, kRight = 1, kCentred = 2 };

  static constexpr unsigned int kVertexFormat = 0x481;
  static constexpr unsigned int kFirstVertices = 1000;

  // The font is loaded and pinned and its surface taken; without a font the stroke font is built.
  JtUITextLayer(JtGeomCache* cache, const char* text, const JtOIDRef<JtFont>& font, unsigned int pointSize,
                float margin, textJustification justification, const Maths::Color4b& colour);
  ~JtUITextLayer();
  JtUITextLayer(const JtUITextLayer&) = delete;
  JtUITextLayer& operator=(const JtUITextLayer&) = delete;

  // Each setter marks the layer changed and gives 0; the point size also sets the scale.
  unsigned int setText(const char* text);
  unsigned int setColor(const Maths::Color4b& colour);
  unsigned int setMargin(float margin);
  unsigned int setJustification(textJustification justification);
  unsigned int setPointSize(unsigned int pointSize);
  const String& text() const { return text_; }
  Maths::Color4b color() const { return colour_; }
  float margin() const { return margin_; }
  textJustification justification() const { return justification_; }
  unsigned int pointSize() const { return pointSize_; }
  float scale() const { return scale_; }
  bool changed() const { return changed_; }
  bool blended() const { return blended_; }
  // A null reference for the stroke font.
  JtOIDRef<JtFont> font() const;

  // The layout area, taken at the next rebuild of the model (which only a change triggers).
  void update(const Maths::Box2<float>& area) { area_ = area; }
  // The first length bytes of the text (up to a 0) measured in the layer's font and scale.
  void textMetrics(const char* text, unsigned int length, JtFont::Metrics& out) const;

  void render();
  void updateModel();
  void setupShader();
  // Releases the model, the vertex array and the shader; the next draw makes them again.
  void shutdown();
  CacheShader* shader() const { return shader_.get(); }
  Draw::VertexArray* vertexArray() const { return vertices_.get(); }
  Draw::Model* model() const { return model_.get(); }

 private:
  struct Pen {
    float x, y;
  };
  struct Counts {
    unsigned int vertices = 0, primitives = 0;
  };

  void countGlyph(unsigned char byte, Counts& counts) const;
  void addGlyph(unsigned char byte, unsigned char previous, Pen& pen, Counts& at);
  void addFontGlyph(unsigned char byte, Pen& pen, Counts& at);
  void addLineGlyph(unsigned char byte, Pen& pen, Counts& at);
  void setVertex(unsigned int index, float x, float y, const Maths::Vec2<float>& image);
  const JtFont::Metrics& strokeMetrics(unsigned char byte) const;

  JtOIDRef<JtSurface> surface_;
  JtProtector<JtFont> font_;
  JtStrokeFont* strokeFont_ = nullptr;
  unsigned int pointSize_;
  float scale_;
  float margin_;
  String text_;
  textJustification justification_;
  Maths::Color4b colour_;
  JtGeomCache* cache_;
  CacheRef<CacheShader> shader_;
  Utils::Ref<Draw::VertexArray> vertices_;
  Utils::Ref<Draw::Model> model_;
  bool blended_ = false;
  bool surfaceBlend_ = false;
  bool changed_ = true;
  Maths::Box2<float> area_{0.0f, 0.0f, 0.0f, 0.0f};
};
