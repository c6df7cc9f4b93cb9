/*
 * Holds three ps.1.0 programs as ready-made token arrays and hands them out by index. Small
 * constexpr functions build the register tokens, so each array reads almost like shader assembly
 * and is complete before the program runs. The programs share a scheme: sample the textures first,
 * combine them with the vertex colours v0 and v1, and leave the result in r0, which ps.1.0
 * outputs. Texture register tn reads the texture bound to stage n, so whoever binds textures must
 * follow the order each program expects.
 */
#include "jdisplaydx8/pixel_shaders.h"

namespace Draw {

namespace {

// Modifiers carries a write mask when the token is a destination and a swizzle when it is a
// source. For example r(0) gives 0x800F0000: the parameter bit, register 0 and the mask of all
// four channels.
constexpr DWORD parameter(DWORD type, DWORD number, DWORD modifiers) {
  return D3DSP_TOKEN | (type << D3DSP_REGTYPE_SHIFT) | modifiers | number;
}
constexpr DWORD r(DWORD number, DWORD mask = D3DSP_WRITEMASK_ALL) { return parameter(D3DSPR_TEMP, number, mask); }
constexpr DWORD t(DWORD number, DWORD mask = D3DSP_WRITEMASK_ALL) { return parameter(D3DSPR_TEXTURE, number, mask); }
constexpr DWORD c(DWORD number, DWORD mask = D3DSP_WRITEMASK_ALL) { return parameter(D3DSPR_CONST, number, mask); }
// Sources: the register as it is, or its alpha in every channel.
constexpr DWORD rs(DWORD number) { return parameter(D3DSPR_TEMP, number, D3DSP_NOSWIZZLE); }
// In ps.1.0 v0 is the interpolated diffuse colour and v1 the specular one.
constexpr DWORD vs(DWORD number) { return parameter(D3DSPR_INPUT, number, D3DSP_NOSWIZZLE); }
constexpr DWORD ts(DWORD number) { return parameter(D3DSPR_TEXTURE, number, D3DSP_NOSWIZZLE); }
constexpr DWORD tAlpha(DWORD number) { return parameter(D3DSPR_TEXTURE, number, D3DSP_REPLICATEALPHA); }
constexpr DWORD cAlpha(DWORD number) { return parameter(D3DSPR_CONST, number, D3DSP_REPLICATEALPHA); }
constexpr DWORD kRgb = D3DSP_WRITEMASK_COLOR;
constexpr DWORD kAlpha = D3DSP_WRITEMASK_3;
// Pairs an instruction with the one before it. One of the two must write only colour and the other
// only alpha, hence the kRgb and kAlpha masks around each use.
constexpr DWORD kCoIssued = D3DSI_COISSUE;
// A comment of two tokens: the program's name in eight characters.
constexpr DWORD kComment = D3DSIO_COMMENT | (2u << D3DSI_COMMENTSIZE_SHIFT);

// Computes base x diffuse + specular x map alpha, with the base in t0 and the specular map in t1.
// With diffuse 0.5, base 0.8, specular 0.5 and map alpha 0.4 a channel gives 0.4 + 0.2 = 0.6. The
// alpha of r1 is set to zero, so that the final add leaves the alpha of the base product as it
// was.
const DWORD kSpecularMap[] = {
    D3DPS_VERSION_1_0, kComment, 0x63657073, 0x0070616D,  // "specmap"
    D3DSIO_DEF, c(0), 0, 0, 0, 0,  // c0 = (0, 0, 0, 0)
    D3DSIO_TEX, t(0),
    D3DSIO_TEX, t(1),
    D3DSIO_MUL, r(0), vs(0), ts(0),
    D3DSIO_MUL, r(1, kRgb), vs(1), tAlpha(1),
    D3DSIO_MOV | kCoIssued, r(1, kAlpha), cAlpha(0),
    D3DSIO_ADD, r(0), rs(0), rs(1),
    D3DPS_END,
};

// Here t0 is the shadow map and t1 the base. The shadow multiplies last and so darkens the
// specular colour along with the lit base.
const DWORD kShadowMapNoSpecular[] = {
    D3DPS_VERSION_1_0, kComment, 0x64616873, 0x6E70616D,  // "shadmapn"
    D3DSIO_DEF, c(0), 0, 0, 0, 0,  // c0 = (0, 0, 0, 0)
    D3DSIO_TEX, t(0),
    D3DSIO_TEX, t(1),
    D3DSIO_MUL, r(0), vs(0), ts(1),
    D3DSIO_ADD, r(0, kRgb), rs(0), vs(1),
    D3DSIO_MUL, r(0), rs(0), ts(0),
    D3DPS_END,
};

// Expects the shadow map in t0, the base in t1 and the specular map in t2; only the alpha of the
// specular map is used.
const DWORD kShadowMapWithSpecular[] = {
    D3DPS_VERSION_1_0, kComment, 0x64616873, 0x7370616D,  // "shadmaps"
    D3DSIO_DEF, c(0), 0, 0, 0, 0,  // c0 = (0, 0, 0, 0)
    D3DSIO_TEX, t(0),
    D3DSIO_TEX, t(1),
    D3DSIO_TEX, t(2),
    D3DSIO_MUL, r(0, kRgb), vs(0), ts(1),
    D3DSIO_MUL | kCoIssued, r(0, kAlpha), parameter(D3DSPR_INPUT, 0, D3DSP_REPLICATEALPHA), tAlpha(1),
    D3DSIO_MUL, r(1, kRgb), vs(1), tAlpha(2),
    D3DSIO_MOV | kCoIssued, r(1, kAlpha), cAlpha(0),
    D3DSIO_ADD, r(0), rs(0), rs(1),
    D3DSIO_MUL, r(0), rs(0), ts(0),
    D3DSIO_MOV, r(1), parameter(D3DSPR_CONST, 0, D3DSP_NOSWIZZLE),
    D3DPS_END,
};

}  // namespace

// The arrays have static storage, so the caller must not free them. An unknown index gives null.
const DWORD* builtInPixelShader(unsigned int index) {
  switch (index) {
    case kSpecularMapShader: return kSpecularMap;
    case kShadowMapNoSpecularShader: return kShadowMapNoSpecular;
    case kShadowMapWithSpecularShader: return kShadowMapWithSpecular;
    default: return nullptr;
  }
}

}  // namespace Draw
