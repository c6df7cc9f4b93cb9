// The values that cross between the renderer and the display drivers: primitive kinds and their index
// counts, the matrix slots of the pipeline, light kinds, texture purposes, device features, blend factors,
// texture addressing, alpha tests, lighting options, clear flags and the result codes of lost device data.
#pragma once

namespace Draw {

// Forward declarations of what the caller and the OS driver own: the renderer passes both through unread.
struct WindowInfo;
struct OSWindow;

enum PrimitiveType : unsigned int {
  kPoints = 0,
  kLines = 1,
  kTriangles = 2,
  kQuads = 3,
  kLineStrip = 4,
  kTriangleStrip = 5,
  kTriangleFan = 6,
  kQuadStrip = 7,
  kParticles = 8,
};

// Indices that `count` primitives of a kind take; 0 for particles, which are not indexed.
inline unsigned int indexCount(unsigned int type, unsigned int count) {
  switch (type) {
    case kPoints: return count;
    case kLines: return 2 * count;
    case kTriangles: return 3 * count;
    case kQuads: return 4 * count;
    case kLineStrip: return count + 1;
    case kTriangleStrip:
    case kTriangleFan: return count + 2;
    case kQuadStrip: return 2 * count + 2;
    default: return 0;
  }
}

// The matrix a stored matrix is loaded as (the renderer's Draw::Renderer::MatrixType).
enum MatrixType : unsigned int { kModelMatrix = 0, kTextureMatrix = 1, kViewMatrix = 2, kProjectionMatrix = 3 };

// The renderer's Draw::Light::Type.
enum LightType : unsigned int { kDirectionalLight = 0, kPointLight = 1, kSpotLight = 2 };

// What a texture is made for (the renderer's Draw::Texture::Purpose): a driver may choose other pixel formats
// for specular maps.
enum TexturePurpose : unsigned int { kColorMap = 0, kSpecularMap = 1 };

// Device feature bits of enable and disable; the driver says what each one does.
enum DeviceFeature : unsigned int { kFeatureKept = 1, kDithering = 2, kClipping = 4, kSixteenBitTextures = 8 };

// Source and destination blend factors of a shader stage.
enum BlendFactor : unsigned int {
  kBlendZero = 0,
  kBlendOne = 1,
  kBlendSourceColor = 2,
  kBlendOneMinusSourceColor = 3,
  kBlendDestinationColor = 4,
  kBlendOneMinusDestinationColor = 5,
  kBlendSourceAlpha = 6,
  kBlendOneMinusSourceAlpha = 7,
  kBlendDestinationAlpha = 8,
  kBlendOneMinusDestinationAlpha = 9,
};

// Texture addressing of a stage, in u and v.
enum TextureAddressing : unsigned int { kWrap = 0, kClamp = 1, kClampUWrapV = 2, kWrapUClampV = 3 };

// Alpha test functions of a shader.
enum AlphaFunction : unsigned int {
  kAlphaNever = 0,
  kAlphaLess = 1,
  kAlphaEqual = 2,
  kAlphaLessEqual = 3,
  kAlphaGreater = 4,
  kAlphaNotEqual = 5,
  kAlphaGreaterEqual = 6,
  kAlphaAlways = 7,
};

// Lighting option bits of the pipeline.
enum LightingOption : unsigned int {
  kEmissiveFromVertex = 0x1,
  kAmbientFromVertex = 0x2,
  kDiffuseFromVertex = 0x4,
  kSpecularFromVertex = 0x8,
  kLocalViewer = 0x10,
  kNormalizeNormals = 0x20,
  kFogOn = 0x80,
};

// Clear flags of a display buffer.
enum ClearFlag : unsigned int { kClearTarget = 1, kClearDepth = 2, kClearStencil = 4 };

// Results of a model's render and validate after a device reset: the data must be filled again.
constexpr unsigned int kVertexDataLost = 0x80040308u;
constexpr unsigned int kIndexDataLost = 0x80040309u;
// The failure of a texture's unlockLevel.
constexpr unsigned int kDriverFailure = 0x80000000u;

}  // namespace Draw
