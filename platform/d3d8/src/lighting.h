// The platform's fixed-function vertex lighting, done on the processor so that every term follows its
// equations: ambient, diffuse and specular of directional, point and spot lights with range, attenuation,
// cone falloff, material colour sources, local viewer and normalised normals. The results are the vertices'
// diffuse and specular colours, which GL then interpolates, textures and fogs.
#pragma once

#include <cstdint>
#include <vector>

#include "d3d8/d3d8types.h"
#include "vertex_layout.h"

namespace D3D8Layer {

struct LightingState {
  D3DMATRIX world;
  D3DMATRIX view;
  D3DMATERIAL8 material;
  // The enabled lights, at most eight.
  std::vector<D3DLIGHT8> lights;
  D3DCOLOR ambient;
  bool colorVertex;
  DWORD diffuseSource;
  DWORD ambientSource;
  DWORD specularSource;
  DWORD emissiveSource;
  bool specular;
  bool localViewer;
  bool normalize;
};

// Lights vertices first to first + count - 1 of the stream; the colours are stored at their vertex index,
// packed as the platform packs them (B, G, R, A in memory).
void lightVertices(const BYTE* vertices, UINT stride, const VertexLayout& layout, UINT first, UINT count,
                   const LightingState& state, std::vector<uint32_t>& diffuse, std::vector<uint32_t>& specular);

}  // namespace D3D8Layer
