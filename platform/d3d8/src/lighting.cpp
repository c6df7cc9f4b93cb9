/*
 * Computes diffuse and specular colours for a run of vertices, working in camera space.
 * lightVertices first prepares what the vertices share: the world-view matrix, the matrix for
 * normals and up to eight lights moved by the view matrix. For each vertex it then picks the
 * material colours, sums the lights through reach and packs both results into 32-bit words.
 * Matrices act on row vectors, so a product applies its left factor first. Nothing is kept between
 * calls apart from a constant table of byte fractions.
 */
#include "lighting.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace D3D8Layer {

namespace {

struct Vec3 {
  float x, y, z;
};

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(Vec3 a) { return std::sqrt(dot(a, a)); }
// A zero vector comes back unchanged instead of being divided by zero, as happens when a vertex
// sits exactly on a light.
Vec3 normalised(Vec3 a) {
  const float l = length(a);
  return l > 0 ? a * (1.0f / l) : a;
}

struct Color {
  float r, g, b, a;
};

Color operator*(Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
Color operator*(Color c, Color d) { return {c.r * d.r, c.g * d.g, c.b * d.b, c.a * d.a}; }
Color operator+(Color c, Color d) { return {c.r + d.r, c.g + d.g, c.b + d.b, c.a + d.a}; }
Color colorOf(const D3DCOLORVALUE& c) { return {c.r, c.g, c.b, c.a}; }

// Each byte over 255, as a division gives it.
struct ByteFractions {
  ByteFractions() {
    for (int i = 0; i < 256; ++i) of[i] = static_cast<float>(i) / 255.0f;
  }
  float of[256];
};
const ByteFractions kByteFractions;

Color colorOf(D3DCOLOR packed) {
  const float* of = kByteFractions.of;
  return {of[(packed >> 16) & 0xFF], of[(packed >> 8) & 0xFF], of[packed & 0xFF], of[packed >> 24]};
}

// Each component clamped to 0..1, times 255 and rounded half away from zero (the fraction of a value below 2^23
// is exact), four at once.
uint32_t packed(float r, float g, float b, float a) {
  // The lanes are b, g, r, a from the lowest up, which makes blue the lowest byte of the result.
  // The maximum takes zero as its second operand, and SSE returns that one for a NaN, so a NaN
  // packs as 0.
  const __m128 scaled = _mm_mul_ps(_mm_min_ps(_mm_max_ps(_mm_set_ps(a, r, g, b), _mm_setzero_ps()), _mm_set1_ps(1.0f)),
                                   _mm_set1_ps(255.0f));
  // Truncation keeps the rounding independent of the current SSE rounding mode. A component of 0.5
  // scales to 127.5, truncates to 127 with fraction 0.5, and becomes 128.
  const __m128i whole = _mm_cvttps_epi32(scaled);
  const __m128 fraction = _mm_sub_ps(scaled, _mm_cvtepi32_ps(whole));
  // All ones, minus one, where the fraction rounds up.
  const __m128i up = _mm_castps_si128(_mm_cmpge_ps(fraction, _mm_set1_ps(0.5f)));
  // The comparison's mask is -1 as an integer, so subtracting it adds one. The two packs narrow
  // the lanes to 16 and then 8 bits; the values are already within 0 to 255, so their saturation
  // changes nothing.
  const __m128i words = _mm_packs_epi32(_mm_sub_epi32(whole, up), _mm_setzero_si128());
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

D3DMATRIX multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX product{};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[row][k] * b.m[k][column];
      product.m[row][column] = sum;
    }
  }
  return product;
}

// Takes w as 1 and drops the resulting w, so the matrix must be affine, with its translation in
// the fourth row.
Vec3 transformPoint(Vec3 p, const D3DMATRIX& m) {
  return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
          p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
          p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

// A row vector through a 3 x 3 matrix.
Vec3 transformVector(Vec3 v, const float (&m)[3][3]) {
  return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
          v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}

void upperPart(const D3DMATRIX& m, float (&out)[3][3]) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out[r][c] = m.m[r][c];
  }
}

// The inverse transpose of the 3 x 3 part: how normals transform (the part itself when it is singular).
void normalMatrix(const D3DMATRIX& m, float (&out)[3][3]) {
  float a[3][3];
  upperPart(m, a);
  const float cofactor[3][3] = {
      {a[1][1] * a[2][2] - a[1][2] * a[2][1], a[1][2] * a[2][0] - a[1][0] * a[2][2], a[1][0] * a[2][1] - a[1][1] * a[2][0]},
      {a[0][2] * a[2][1] - a[0][1] * a[2][2], a[0][0] * a[2][2] - a[0][2] * a[2][0], a[0][1] * a[2][0] - a[0][0] * a[2][1]},
      {a[0][1] * a[1][2] - a[0][2] * a[1][1], a[0][2] * a[1][0] - a[0][0] * a[1][2], a[0][0] * a[1][1] - a[0][1] * a[1][0]}};
  // Expansion along the first row, reusing the cofactors already computed.
  const float determinant = a[0][0] * cofactor[0][0] + a[0][1] * cofactor[0][1] + a[0][2] * cofactor[0][2];
  if (determinant == 0) {
    upperPart(m, out);
    return;
  }
  // The inverse's transpose is the cofactor matrix over the determinant.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out[r][c] = cofactor[r][c] / determinant;
  }
}

// A light in camera space.
struct CameraLight {
  const D3DLIGHT8* light;
  Vec3 position;
  Vec3 direction;
  // Towards a directional light, the same for every vertex.
  Vec3 toDirectional;
  // Cosines of half the cone angles, made once for each light so that reach compares cosines
  // without an inverse cosine per vertex. A larger cosine means closer to the axis.
  float cosHalfTheta;
  float cosHalfPhi;
};

// Attenuation times spot factor of a point or spot light, 0 past its range; `toLight` is normalised.
float reach(const CameraLight& light, float distance, Vec3 toLight) {
  const D3DLIGHT8& l = *light.light;
  if (distance > l.Range) return 0;
  // With factors 1, 0 and 0.25, a distance of 2 gives 1 + 0 + 1 = 2 and so half the light. A sum
  // of zero or less leaves the light at full strength instead of dividing by it.
  const float attenuation = l.Attenuation0 + l.Attenuation1 * distance + l.Attenuation2 * distance * distance;
  float factor = attenuation > 0 ? 1.0f / attenuation : 1.0f;
  if (l.Type == D3DLIGHT_SPOT) {
    // `toLight` runs from the vertex to the light, so it is reversed to compare with the direction
    // in which the light shines.
    const float rho = dot(normalised(light.direction), toLight * -1.0f);
    if (rho <= light.cosHalfPhi) return 0;
    if (rho <= light.cosHalfTheta) {
      // Between the cones the light fades: with cosines 0.5 (outer) and 0.9 (inner), a rho of 0.7
      // gives 0.5, and a falloff of 2 makes that 0.25. Equal cones never get here, since rho would
      // have to be both above and at most the same value, so the divisor is positive.
      const float ratio = (rho - light.cosHalfPhi) / (light.cosHalfTheta - light.cosHalfPhi);
      factor *= l.Falloff == 1.0f ? ratio : std::pow(ratio, l.Falloff);
    }
  }
  return factor;
}

Color vertexColor(const BYTE* vertex, int offset, Color fallback) {
  if (offset == VertexLayout::kAbsent) return fallback;
  D3DCOLOR color;
  // Copied bytewise because the stream need not align the colour within the vertex.
  std::memcpy(&color, vertex + offset, sizeof color);
  return colorOf(color);
}

}  // namespace

void lightVertices(const BYTE* vertices, UINT stride, const VertexLayout& layout, UINT first, UINT count,
                   const LightingState& state, std::vector<uint32_t>& diffuse, std::vector<uint32_t>& specular) {
  // Sized to the end of the run, not to its length, because results are stored by stream index.
  // Entries before `first` are not computed here.
  diffuse.resize(first + count);
  specular.resize(first + count);
  const D3DMATRIX worldView = multiply(state.world, state.view);
  float normals[3][3];
  normalMatrix(worldView, normals);
  // Light directions turn with the view alone, since lights are given in world space; normals need
  // the world matrix as well.
  float viewRotation[3][3];
  upperPart(state.view, viewRotation);
  CameraLight cameraLights[8];
  // Positions in camera space serve a local viewer and lights with a position.
  bool positioned = state.localViewer;
  const std::size_t lightCount = std::min(state.lights.size(), std::size(cameraLights));
  for (std::size_t i = 0; i < lightCount; ++i) {
    const D3DLIGHT8& light = state.lights[i];
    const Vec3 direction = transformVector({light.Direction.x, light.Direction.y, light.Direction.z}, viewRotation);
    // Keeps a pointer into `state.lights`, which must therefore stay unchanged during the call.
    cameraLights[i] = {&light, transformPoint({light.Position.x, light.Position.y, light.Position.z}, state.view),
                       direction, normalised(direction * -1.0f), std::cos(light.Theta / 2), std::cos(light.Phi / 2)};
    if (light.Type != D3DLIGHT_DIRECTIONAL) positioned = true;
  }
  const CameraLight* const lights = cameraLights;
  const D3DMATERIAL8& m = state.material;
  auto source = [&](DWORD which, const BYTE* vertex, Color material) {
    // A vertex colour replaces the material's only when vertex colours are on and the source asks
    // for one. Any source other than material or colour 1 reads the specular colour, and a layout
    // lacking the chosen colour falls back to the material.
    if (!state.colorVertex || which == D3DMCS_MATERIAL) return material;
    return vertexColor(vertex, which == D3DMCS_COLOR1 ? layout.diffuse : layout.specular, material);
  };
  const Color globalAmbient = colorOf(state.ambient);
  for (UINT i = first; i < first + count; ++i) {
    const BYTE* vertex = vertices + static_cast<std::size_t>(i) * stride;
    float xyz[3] = {0, 0, 0};
    std::memcpy(xyz, vertex, sizeof xyz);
    // With directional lights alone and a distant viewer no term uses the position, so the
    // transform is skipped.
    const Vec3 position = positioned ? transformPoint({xyz[0], xyz[1], xyz[2]}, worldView) : Vec3{0, 0, 0};
    // Without a normal this stays zero, so every light fails the facing test and only ambient and
    // emissive light remain.
    Vec3 normal{0, 0, 0};
    if (layout.normal != VertexLayout::kAbsent) {
      float n[3];
      std::memcpy(n, vertex + layout.normal, sizeof n);
      normal = transformVector({n[0], n[1], n[2]}, normals);
      if (state.normalize) normal = normalised(normal);
    }
    const Color materialDiffuse = source(state.diffuseSource, vertex, colorOf(m.Diffuse));
    const Color materialAmbient = source(state.ambientSource, vertex, colorOf(m.Ambient));
    const Color materialSpecular = source(state.specularSource, vertex, colorOf(m.Specular));
    const Color materialEmissive = source(state.emissiveSource, vertex, colorOf(m.Emissive));
    Color ambient = globalAmbient;
    Color lit{0, 0, 0, 0};
    Color shine{0, 0, 0, 0};
    // Camera space looks along positive z, so a distant viewer lies towards negative z from every
    // vertex.
    const Vec3 toEye = state.localViewer ? normalised(position * -1.0f) : Vec3{0, 0, -1};
    for (std::size_t l = 0; l < lightCount; ++l) {
      const CameraLight& light = lights[l];
      Vec3 toLight;
      float factor = 1;
      if (light.light->Type == D3DLIGHT_DIRECTIONAL) {
        toLight = light.toDirectional;
      } else {
        const Vec3 offset = light.position - position;
        const float distance = length(offset);
        toLight = normalised(offset);
        factor = reach(light, distance, toLight);
        // A light out of range or outside its cone gives nothing at all, not even its ambient
        // part.
        if (factor == 0) continue;
      }
      // Added before the facing test: a light behind the surface still gives its ambient part.
      ambient = ambient + colorOf(light.light->Ambient) * factor;
      const float facing = dot(normal, toLight);
      if (facing <= 0) continue;
      // A white light with facing 0.5 and factor 0.5 adds 0.25; on a white material that alone
      // packs as 64 (63.75 rounded).
      lit = lit + colorOf(light.light->Diffuse) * (facing * factor);
      if (state.specular && m.Power > 0) {
        // Uses the half-way vector between light and eye. The power applies to the highlight only,
        // while attenuation and cone scale the outcome.
        const float highlight = dot(normal, normalised(toLight + toEye));
        if (highlight > 0) shine = shine + colorOf(light.light->Specular) * (std::pow(highlight, m.Power) * factor);
      }
    }
    const Color total = materialEmissive + materialAmbient * ambient + materialDiffuse * lit;
    // Alpha comes from the diffuse material colour alone, untouched by light. Sums above 1 are
    // clamped here, after all lights are added.
    diffuse[i] = packed(total.r, total.g, total.b, materialDiffuse.a);
    const Color highlights = materialSpecular * shine;
    specular[i] = packed(highlights.r, highlights.g, highlights.b, 0);
  }
}

}  // namespace D3D8Layer
