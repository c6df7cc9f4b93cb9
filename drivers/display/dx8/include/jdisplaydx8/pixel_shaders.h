// The device's three built-in ps.1.0 programs, as token streams: specmap (base texture times diffuse plus the
// specular colour weighted by the specular map), and the two shadow programs that multiply the lit result by
// the shadow map sampled on stage 0 (base on stage 1, specular map on stage 2).
#pragma once

#include "d3d8/d3d8types.h"
#include "jdisplaydx8/export.h"

namespace Draw {

enum BuiltInPixelShader : unsigned int {
  kSpecularMapShader = 0,
  kShadowMapNoSpecularShader = 1,
  kShadowMapWithSpecularShader = 2,
  kBuiltInPixelShaders = 3,
};

// The token stream of a built-in program, ending in the end token; null past the last.
JDISPLAYDX8_API const DWORD* builtInPixelShader(unsigned int index);

}  // namespace Draw
