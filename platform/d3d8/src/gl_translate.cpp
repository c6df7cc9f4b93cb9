/*
 * Translates Direct3D 8 enumerations, formats, colours and texture-stage states into their OpenGL
 * counterparts. Most functions are stateless lookups whose fall-through value covers both the
 * commonest setting and values without a case of their own. Only applyCombiner touches GL: it
 * turns a stage's colour and alpha operations into combiner descriptions through combineOf and
 * sourceOf, then writes them to the active texture unit.
 */
#include "gl_translate.h"

#include <cstring>

namespace D3D8Layer {

GLenum glCompare(DWORD function) {
  switch (function) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
  }
  // Reached for D3DCMP_ALWAYS and for values outside the enumeration.
  return GL_ALWAYS;
}

GLenum glStencilOperation(DWORD operation) {
  switch (operation) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    // Direct3D's saturating steps are GL's plain ones, while its plain steps wrap around and need
    // the _WRAP forms below.
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
  }
  return GL_KEEP;
}

GLenum glBlendFactor(DWORD factor) {
  switch (factor) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
  }
  return GL_ONE;
}

GLenum glPrimitiveMode(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
  }
  return GL_TRIANGLES;
}

// GL_RGB5_A1 serves both 1555 layouts, so an X1R5G5B5 target also has an alpha bit in GL. Formats
// not listed get eight bits a channel.
GLenum glColorFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_R5G6B5: return GL_RGB565;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: return GL_RGB5_A1;
    default: return GL_RGBA8;
  }
}

GLenum glDepthFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE: return GL_DEPTH_COMPONENT16;
    case D3DFMT_D24X8:
    // D32 is held with 24 bits of depth, so it has less precision than its name promises.
    case D3DFMT_D32: return GL_DEPTH_COMPONENT24;
    // The formats with stencil bits end here, and get eight of them even where the format has four
    // or one.
    default: return GL_DEPTH24_STENCIL8;
  }
}

bool hasStencil(D3DFORMAT format) {
  return format == D3DFMT_D24S8 || format == D3DFMT_D24X4S4 || format == D3DFMT_D15S1;
}

// Gives the internal format, then the layout and type of the pixels in memory. The _REV types with
// GL_BGRA read a packed value with blue in its lowest bits and alpha in its highest, as Direct3D
// lays it out.
GLPixelFormat glPixelFormat(D3DFORMAT format) {
  switch (format) {
    // An internal format without alpha makes GL ignore the unused top byte and sample alpha as
    // one.
    case D3DFMT_X8R8G8B8: return {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case D3DFMT_R5G6B5: return {GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case D3DFMT_A1R5G5B5: return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case D3DFMT_A4R4G4B4: return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case D3DFMT_A8: return {GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE};
    default: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
  }
}

GLint glAddressing(DWORD address) {
  switch (address) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
  }
}

GLint glMinification(DWORD minFilter, DWORD mipFilter) {
  // The filter values are ordered, so anisotropic filtering, which lies above linear, counts as
  // linear here and in glMagnification.
  const bool linear = minFilter >= D3DTEXF_LINEAR;
  switch (mipFilter) {
    case D3DTEXF_POINT: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case D3DTEXF_LINEAR: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    // Without a mip filter, a plain mode is chosen and GL samples only the base level.
    default: return linear ? GL_LINEAR : GL_NEAREST;
  }
}

GLint glMagnification(DWORD magFilter) { return magFilter >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST; }

// Unpacks an ARGB colour into GL's RGBA order, each in 0 to 1. For example 0x80FF4000 gives red
// 1.0, green 64/255 = 0.251, blue 0 and alpha 128/255 = 0.502.
void colorComponents(D3DCOLOR color, float out[4]) {
  out[0] = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>(color & 0xFF) / 255.0f;
  out[3] = static_cast<float>(color >> 24) / 255.0f;
}

// Render states carry floats as raw bits in a DWORD. Copying the bytes keeps the bits, where a
// cast would convert the number: 0x3F800000 becomes 1.0f.
float floatOf(DWORD bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

namespace {

struct Source {
  GLint source;
  GLint operand;
};

// Maps one stage argument to a combiner source and the operand that reads it. The modifier bits
// are masked off for the choice of source and then select the operand.
Source sourceOf(DWORD argument, DWORD stage, bool alpha) {
  GLint source = GL_PRIMARY_COLOR;
  switch (argument & D3DTA_SELECTMASK) {
    // The first stage has no predecessor, so its current colour is the vertex colour.
    case D3DTA_CURRENT: source = stage == 0 ? GL_PRIMARY_COLOR : GL_PREVIOUS; break;
    case D3DTA_TEXTURE: source = GL_TEXTURE; break;
    case D3DTA_TFACTOR: source = GL_CONSTANT; break;
    default: break;
  }
  const bool complement = (argument & D3DTA_COMPLEMENT) != 0;
  // The alpha combiner accepts only alpha operands; a replicated alpha in the colour combiner
  // needs the same ones.
  if (alpha || (argument & D3DTA_ALPHAREPLICATE)) {
    return {source, complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA};
  }
  return {source, complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR};
}

struct Combine {
  GLint function;
  GLfloat scale;
  Source sources[3];
};

// Builds a GL function, scale and three sources for one operation. Unused sources are filled with
// valid ones, because applyCombiner writes all three regardless. Subtraction and interpolation
// depend on the order of the first two.
Combine combineOf(DWORD operation, DWORD first, DWORD second, DWORD stage, bool alpha) {
  const Source one = sourceOf(first, stage, alpha);
  const Source two = sourceOf(second, stage, alpha);
  const GLint alphaOperand = GL_SRC_ALPHA;
  switch (operation) {
    // A disabled operation passes the current value through, ignoring both arguments.
    case D3DTOP_DISABLE: return {GL_REPLACE, 1.0f, {sourceOf(D3DTA_CURRENT, stage, alpha), two, two}};
    case D3DTOP_SELECTARG1: return {GL_REPLACE, 1.0f, {one, two, two}};
    case D3DTOP_SELECTARG2: return {GL_REPLACE, 1.0f, {two, one, one}};
    case D3DTOP_MODULATE2X: return {GL_MODULATE, 2.0f, {one, two, two}};
    case D3DTOP_MODULATE4X: return {GL_MODULATE, 4.0f, {one, two, two}};
    case D3DTOP_ADD: return {GL_ADD, 1.0f, {one, two, two}};
    case D3DTOP_ADDSIGNED: return {GL_ADD_SIGNED, 1.0f, {one, two, two}};
    case D3DTOP_SUBTRACT: return {GL_SUBTRACT, 1.0f, {one, two, two}};
    // GL interpolates as first * third + second * (1 - third), which matches the Direct3D blends
    // with the alpha as third source. With alpha 0.25, a quarter of the first argument is mixed
    // with three quarters of the second.
    case D3DTOP_BLENDDIFFUSEALPHA: return {GL_INTERPOLATE, 1.0f, {one, two, {GL_PRIMARY_COLOR, alphaOperand}}};
    case D3DTOP_BLENDTEXTUREALPHA: return {GL_INTERPOLATE, 1.0f, {one, two, {GL_TEXTURE, alphaOperand}}};
    case D3DTOP_BLENDFACTORALPHA: return {GL_INTERPOLATE, 1.0f, {one, two, {GL_CONSTANT, alphaOperand}}};
    case D3DTOP_BLENDCURRENTALPHA:
      return {GL_INTERPOLATE, 1.0f, {one, two, {stage == 0 ? GL_PRIMARY_COLOR : GL_PREVIOUS, alphaOperand}}};
    // D3DTOP_MODULATE lands here, as do operations without a case above.
    default: return {GL_MODULATE, 1.0f, {one, two, two}};
  }
}

// Indexed by source number, so that the loop in applyCombiner can set the three sources of both
// combiners together.
const GLenum kRgbSources[3] = {GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB};
const GLenum kRgbOperands[3] = {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB};
const GLenum kAlphaSources[3] = {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA};
const GLenum kAlphaOperands[3] = {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA};

}  // namespace

// The caller must have made the stage's unit active, since glTexEnv addresses the active unit.
// `states` is indexed by D3DTSS values and must reach the colour and alpha operations and
// arguments.
void applyCombiner(DWORD stage, const DWORD* states, D3DCOLOR textureFactor) {
  const Combine color =
      combineOf(states[D3DTSS_COLOROP], states[D3DTSS_COLORARG1], states[D3DTSS_COLORARG2], stage, false);
  const Combine alpha =
      combineOf(states[D3DTSS_ALPHAOP], states[D3DTSS_ALPHAARG1], states[D3DTSS_ALPHAARG2], stage, true);
  float factor[4];
  colorComponents(textureFactor, factor);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  // The texture factor becomes this unit's own constant colour, so a changed factor has to be sent
  // again to each unit that reads it.
  glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, color.function);
  glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, color.scale);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, alpha.function);
  glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, alpha.scale);
  for (int i = 0; i < 3; ++i) {
    glTexEnvi(GL_TEXTURE_ENV, kRgbSources[i], color.sources[i].source);
    glTexEnvi(GL_TEXTURE_ENV, kRgbOperands[i], color.sources[i].operand);
    glTexEnvi(GL_TEXTURE_ENV, kAlphaSources[i], alpha.sources[i].source);
    glTexEnvi(GL_TEXTURE_ENV, kAlphaOperands[i], alpha.sources[i].operand);
  }
}

}  // namespace D3D8Layer
