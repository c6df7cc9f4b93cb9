// The platform's state values in OpenGL's terms: comparisons, stencil operations, blend factors, primitive
// modes, formats of the swap chain, colours and the texture-stage combiner of fixed-function GL.
#pragma once

#include <epoxy/gl.h>

#include "d3d8/d3d8types.h"

namespace D3D8Layer {

GLenum glCompare(DWORD function);
GLenum glStencilOperation(DWORD operation);
GLenum glBlendFactor(DWORD factor);
GLenum glPrimitiveMode(D3DPRIMITIVETYPE type);
// Internal formats of the back buffer's colour and of its depth-stencil surface.
GLenum glColorFormat(D3DFORMAT format);
GLenum glDepthFormat(D3DFORMAT format);
bool hasStencil(D3DFORMAT format);
// How the pixels of a texture format are handed to GL.
struct GLPixelFormat {
  GLint internalFormat;
  GLenum format;
  GLenum type;
};
GLPixelFormat glPixelFormat(D3DFORMAT format);
// Sampler values of the texture stage states.
GLint glAddressing(DWORD address);
GLint glMinification(DWORD minFilter, DWORD mipFilter);
GLint glMagnification(DWORD magFilter);
// Red, green, blue, alpha in 0 to 1 of a packed ARGB colour.
void colorComponents(D3DCOLOR color, float out[4]);
float floatOf(DWORD bits);

// Sets unit `stage`'s combiner from the stage's colour and alpha operations and arguments.
void applyCombiner(DWORD stage, const DWORD* states, D3DCOLOR textureFactor);

}  // namespace D3D8Layer
