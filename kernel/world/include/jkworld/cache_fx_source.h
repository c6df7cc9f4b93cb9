// The renderable of a cuboid particle source: one particle buffer per body that places the source. Every
// draw of a body advances its particles by the game time since its last draw (emission at the generation
// rate, motion by their classes, passage through the class uses) and writes each survivor as one particle
// record into the body's dynamic model, drawn under the matrix in force before the body's own.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "jdraw/dynamic_model.h"
#include "jkstore/oid_ref.h"
#include "jkworld/cache_shader.h"
#include "jkworld/export.h"
#include "jkworld/fx_source.h"
#include "jkworld/geom_cache.h"
#include "jutils/time.h"
#include "jutils/vector.h"

// One particle of the vertex format 2313: position, radius and orientation, colour, and the corners of its
// frame cell in the texture.
struct ParticleVertex {
  float x, y, z;
  float radius;
  float orientation;
  uint32_t colour;
  float ua, va;
  float ub, vb;
};
static_assert(sizeof(ParticleVertex) == 40, "a particle record is ten 32-bit values");

// The particles of one body: the atoms, the fraction of a particle not yet emitted, the game time of the
// last step and the dynamic model the atoms are drawn from.
class JKWORLD_API ParticleBuffer {
 public:
  // The most atoms a buffer holds: emission beyond it is refused and logged.
  static constexpr uint32_t kMostAtoms = 1u << 18;

  ParticleBuffer(Draw::Renderer* renderer, const JtOIDRef<JtFxSource>& source);
  ParticleBuffer(const ParticleBuffer&) = delete;
  ParticleBuffer& operator=(const ParticleBuffer&) = delete;

  // Advances the body's atoms to the game clock's time: emission at the rate, then one update. With a step
  // of no whole tick the model keeps the records of the last update.
  void step(JtBody& body, JtFxSource& source, float rate);

  Draw::DynamicModel* model() const { return model_.get(); }
  uint32_t atomCount() const { return atomCount_; }
  JtFxAtom atom(uint32_t i) { return JtFxAtom(atoms_.data() + static_cast<size_t>(i) * JtFxAtom::kSize); }
  float accumulator() const { return accumulator_; }

 private:
  void emit(uint32_t n, const Maths::Matrix4f& world, const Maths::Vec3<float>& velocity, JtFxSource& source);
  void update(float h, uint32_t existing, JtMover* mover, const JtFxSource& source);

  Utils::Ref<Draw::DynamicModel> model_;
  float accumulator_ = 0.0f;
  Utils::Time lastTime_;
  uint32_t atomCount_ = 0;
  JtProtector<JtFxClassSequence> sequence_;
  JtOIDRef<JtFxSource> source_;
  Utils::Vector<unsigned char> atoms_;
  std::vector<ParticleVertex> records_;
};

class JKWORLD_API CacheFxSourceCuboid : public CacheGeom {
 public:
  // The renderable of the source in the cache, with its shader made at once.
  CacheFxSourceCuboid(JtGeomCache* cache, JtFxSource* source);
  // Every buffer, the shader and the pin on the source.
  ~CacheFxSourceCuboid() override;
  CacheFxSourceCuboid(const CacheFxSourceCuboid&) = delete;
  CacheFxSourceCuboid& operator=(const CacheFxSourceCuboid&) = delete;

  // Steps the body's buffer (made at its first draw) and draws its atoms with the particle shader.
  void render(CacheBody* body, unsigned int part, const JtFadeData* fade, bool clip) override;
  // Drops the body's buffer.
  void bodyRemoved(CacheBody* body) override;

  // The shader follows the texture of the first use's class: remade when that changed, or when forced.
  void refreshShader(bool force);
  CacheShader* shader() const { return shader_.get(); }
  // The body's buffer; null before its first draw.
  ParticleBuffer* buffer(const JtBody& body) const;

 private:
  JtProtector<JtFxSource> source_;
  CacheRef<CacheShader> shader_;
  JtOIDRef<JtTexture> shaderTexture_;
  std::map<JtOIDRefBase, ParticleBuffer*> buffers_;
};
