/*
 * Checks drawing into colour and depth textures, and ps.1.0 programs built token by token. Results
 * in a target are copied to system memory and read texel by texel, while results in the window are
 * read from the presented frame. The fixtures share one list of COM objects: the helpers that
 * create a texture or fetch a surface add its reference there, and the list is released before the
 * base fixture shuts down. The shadow map and pixel shader cases build on the same fixture and
 * take their programs from the token functions at the top.
 */
#include <tuple>

#include "draw_fixture.h"

namespace D3D8Testing {
namespace {

// The fields follow the order that the vertex format prescribes: position, diffuse colour, texture
// coordinates.
struct TexturedVertex {
  float x, y, z;
  D3DCOLOR color;
  float u, v;
};
constexpr DWORD kTexturedFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Positions are already in pixels, with rhw as the fourth component, so no matrix applies to them.
// The specular colour follows the diffuse one, as the format demands; a pixel program reads the
// two as v0 and v1.
struct TwoColorScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR diffuse;
  D3DCOLOR specular;
  float u, v;
};
constexpr DWORD kTwoColorScreenFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

// Two triangles of a screen rectangle.
std::vector<ScreenVertex> rectangle(float x0, float y0, float x1, float y1, float z, D3DCOLOR color) {
  // The corners go top left, top right, bottom left, bottom right, which is the order of a
  // triangle strip: draw them with D3DPT_TRIANGLESTRIP and a count of 2.
  return {{x0, y0, z, 1, color}, {x1, y0, z, 1, color}, {x0, y1, z, 1, color}, {x1, y1, z, 1, color}};
}

// The tokens of a ps.1.0 program.
DWORD destination(DWORD type, DWORD number, DWORD mask = D3DSP_WRITEMASK_ALL) {
  // Combines the register type, the channels written and the register number in one token: r0 with
  // all channels is 0x800F0000.
  return D3DSP_TOKEN | (type << D3DSP_REGTYPE_SHIFT) | mask | number;
}
DWORD source(DWORD type, DWORD number, DWORD swizzle = D3DSP_NOSWIZZLE) {
  // Like a destination, but with a swizzle in place of the write mask; the default reads each
  // channel from itself.
  return D3DSP_TOKEN | (type << D3DSP_REGTYPE_SHIFT) | swizzle | number;
}
DWORD floatToken(float value) {
  DWORD token;
  // Copies the bits instead of converting the number: 1.0f becomes 0x3F800000, not 1.
  std::memcpy(&token, &value, sizeof token);
  return token;
}
const DWORD r0 = 0, r1 = 1;

// tex t0; tex t1; mul r0, v0, t0; mul r1.rgb, v1, t1.a + mov r1.a, c0.a; add r0, r0, r1, with c0 = 0 and a
// comment in front.
std::vector<DWORD> specularMapProgram() {
  // The comment token carries its length, two further tokens, which a reader has to skip to find
  // the def at token 4. The acceptance test below edits tokens by their index, so anything
  // inserted or removed here shifts the positions it relies on. The mov is co-issued with the mul
  // before it: one writes the alpha of r1, the other its colour.
  return {D3DPS_VERSION_1_0,
          D3DSIO_COMMENT | (2u << D3DSI_COMMENTSIZE_SHIFT), 0x63657073, 0x0070616D,
          D3DSIO_DEF, destination(D3DSPR_CONST, 0), floatToken(0), floatToken(0), floatToken(0), floatToken(0),
          D3DSIO_TEX, destination(D3DSPR_TEXTURE, 0),
          D3DSIO_TEX, destination(D3DSPR_TEXTURE, 1),
          D3DSIO_MUL, destination(D3DSPR_TEMP, r0), source(D3DSPR_INPUT, 0), source(D3DSPR_TEXTURE, 0),
          D3DSIO_MUL, destination(D3DSPR_TEMP, r1, D3DSP_WRITEMASK_COLOR), source(D3DSPR_INPUT, 1),
          source(D3DSPR_TEXTURE, 1, D3DSP_REPLICATEALPHA),
          D3DSIO_MOV | D3DSI_COISSUE, destination(D3DSPR_TEMP, r1, D3DSP_WRITEMASK_3),
          source(D3DSPR_CONST, 0, D3DSP_REPLICATEALPHA),
          D3DSIO_ADD, destination(D3DSPR_TEMP, r0), source(D3DSPR_TEMP, r0), source(D3DSPR_TEMP, r1),
          D3DPS_END};
}

class RenderTargetTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    plainStates();
    // Targets are mostly set without a depth surface here, and what is drawn last should show. The
    // shadow map test switches depth on for its first pass only.
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  }

  // Runs even when an ASSERT ends a test early, so tests need no release of their own for owned
  // objects. The base fixture's teardown comes last, as the objects belong to its device.
  void TearDown() override {
    for (IUnknown* object : owned_) object->Release();
    DrawTest::TearDown();
  }

  template <class Object>
  Object* own(Object* object) {
    // Takes over the one reference the caller holds, so the caller must not release it as well.
    // Null passes through unrecorded, which lets a failed creation be handed in directly.
    if (object) owned_.push_back(object);
    return object;
  }

  IDirect3DTexture8* texture(UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
    IDirect3DTexture8* made = nullptr;
    EXPECT_EQ(device_->CreateTexture(width, height, 1, usage, format, pool, &made), S_OK);
    return own(made);
  }

  // GetSurfaceLevel adds a reference on each call, so each result is recorded, even when the same
  // texture is asked twice.
  IDirect3DSurface8* level0(IDirect3DTexture8* of) {
    IDirect3DSurface8* surface = nullptr;
    EXPECT_EQ(of->GetSurfaceLevel(0, &surface), S_OK);
    return own(surface);
  }

  // A managed texture of one texel colour.
  IDirect3DTexture8* solid(D3DCOLOR color) {
    // A managed texture can be locked and filled directly. With a single texel, the texture
    // coordinates do not affect the colour sampled.
    IDirect3DTexture8* made = texture(1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(made->LockRect(0, &locked, nullptr, 0), S_OK);
    *static_cast<D3DCOLOR*>(locked.pBits) = color;
    made->UnlockRect(0);
    return made;
  }

  // The 32-bit texel (x, y) of a target read back into system memory.
  std::vector<D3DCOLOR> readBack(IDirect3DTexture8* target, UINT width, UINT height,
                                 D3DFORMAT format = D3DFMT_X8R8G8B8) {
    // The copy needs a system memory texture of the target's own size and format. Null rectangles
    // with a count of 0 copy the whole surface.
    IDirect3DTexture8* memory = texture(width, height, 0, format, D3DPOOL_SYSTEMMEM);
    EXPECT_EQ(device_->CopyRects(level0(target), nullptr, 0, level0(memory), nullptr), S_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(memory->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
    std::vector<D3DCOLOR> texels;
    for (UINT y = 0; y < height; ++y) {
      // Rows are Pitch bytes apart, which may be more than width * 4, so each row is found from
      // the pitch and only its width texels are taken. Texel (x, y) ends up at index y * width +
      // x.
      const auto* row = reinterpret_cast<const D3DCOLOR*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
      texels.insert(texels.end(), row, row + width);
    }
    memory->UnlockRect(0);
    return texels;
  }

  // One entry for each reference to be released in TearDown.
  std::vector<IUnknown*> owned_;
};

TEST_F(RenderTargetTest, ATextureDrawnAsTargetReadsBackTopRowFirstAndSamplesTheSameWay) {
  IDirect3DTexture8* target = texture(16, 16, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT);
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device_->GetRenderTarget(&back), S_OK);
  own(back);
  // Setting a target resets the viewport to its full size, and the null depth surface detaches the
  // window's. The next checks cover both.
  ASSERT_EQ(device_->SetRenderTarget(level0(target), nullptr), S_OK);
  D3DVIEWPORT8 viewport{};
  device_->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 16u);
  EXPECT_EQ(viewport.Height, 16u);
  IDirect3DSurface8* depth = nullptr;
  EXPECT_EQ(device_->GetDepthStencilSurface(&depth), D3DERR_NOTFOUND);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
  // Pixel rows 0 to 7 turn red and 8 to 15 keep the blue of the clear, so a target stored the
  // other way up would swap them.
  useVertices(rectangle(0, 0, 16, 8, 0.5f, 0xFFFF0000), kScreenVertexFormat);
  ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);

  const std::vector<D3DCOLOR> texels = readBack(target, 16, 16);
  // The top byte is masked off, as X8R8G8B8 gives it no meaning. The four texels checked are the
  // first and last of each half: index 7 * 16 + 15 is the end of row 7, 8 * 16 the start of row 8.
  EXPECT_EQ(texels[0] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(texels[7 * 16 + 15] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(texels[8 * 16] & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(texels[15 * 16 + 15] & 0xFFFFFF, 0x0000FFu);

  // Back on the window, the target textures the whole view: red above, blue below.
  ASSERT_EQ(device_->SetRenderTarget(back, nullptr), S_OK);
  device_->SetTexture(0, target);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  // v runs from 0 at the top of the view to 1 at the bottom, so the first row of the target has to
  // appear at the top.
  useVertices(std::vector<TexturedVertex>{{-1, 1, 0.5f, 0xFFFFFFFF, 0, 0},
                                          {1, 1, 0.5f, 0xFFFFFFFF, 1, 0},
                                          {-1, -1, 0.5f, 0xFFFFFFFF, 0, 1},
                                          {1, -1, 0.5f, 0xFFFFFFFF, 1, 1}},
              kTexturedFormat);
  ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
  const std::vector<BYTE> frame = presentAndRead();
  expectNear(at(frame, 10, 5), 0xFF0000);
  expectNear(at(frame, 50, 40), 0x0000FF);
}

TEST_F(RenderTargetTest, SixteenBitTargetsReadBackInTheirFormatAndMismatchedCopiesAreRefused) {
  IDirect3DTexture8* target = texture(8, 8, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT);
  ASSERT_EQ(device_->SetRenderTarget(level0(target), nullptr), S_OK);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
  IDirect3DTexture8* memory = texture(8, 8, 0, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM);
  ASSERT_EQ(device_->CopyRects(level0(target), nullptr, 0, level0(memory), nullptr), S_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(memory->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
  // Full green in 5-6-5 bits is 63 << 5 = 0x07E0.
  EXPECT_EQ(*static_cast<const uint16_t*>(locked.pBits), 0x07E0);
  memory->UnlockRect(0);
  IDirect3DTexture8* wide = texture(8, 8, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM);
  // CopyRects does not convert between formats, so a 16-bit source and a 32-bit destination are
  // refused.
  EXPECT_EQ(device_->CopyRects(level0(target), nullptr, 0, level0(wide), nullptr), D3DERR_INVALIDCALL);
  // Here the formats match; what is refused is the direction, from system memory into a target.
  EXPECT_EQ(device_->CopyRects(level0(memory), nullptr, 0, level0(target), nullptr), D3DERR_INVALIDCALL);
}

TEST_F(RenderTargetTest, TargetTexturesAreRefusedOutsideTheirFormatsPoolAndOneLevel) {
  struct Case {
    UINT levels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
  };
  // In turn: two levels, a managed target, a format that cannot be drawn to, depth usage with a
  // colour format, depth in system memory, and a depth format without depth usage.
  const Case refused[] = {
      {2, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT},
      {1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED},
      {1, D3DUSAGE_RENDERTARGET, D3DFMT_A8, D3DPOOL_DEFAULT},
      {1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT},
      {1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8, D3DPOOL_SYSTEMMEM},
      {1, 0, D3DFMT_D24S8, D3DPOOL_MANAGED},
  };
  for (const Case& c : refused) {
    IDirect3DTexture8* made = nullptr;
    EXPECT_EQ(device_->CreateTexture(8, 8, c.levels, c.usage, c.format, c.pool, &made), D3DERR_INVALIDCALL)
        << c.usage << " " << c.format;
    EXPECT_EQ(made, nullptr);
  }
  IDirect3DTexture8* small = texture(8, 8, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT);
  IDirect3DTexture8* depth = texture(4, 4, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8, D3DPOOL_DEFAULT);
  // The depth surface, 4 by 4, is smaller than the 8 by 8 colour surface.
  EXPECT_EQ(device_->SetRenderTarget(level0(small), level0(depth)), D3DERR_INVALIDCALL);
  IDirect3DSurface8* image = nullptr;
  ASSERT_EQ(device_->CreateImageSurface(8, 8, D3DFMT_X8R8G8B8, &image), S_OK);
  own(image);
  // An image surface has a fitting format and size but was not created as a render target.
  EXPECT_EQ(device_->SetRenderTarget(image, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(RenderTargetTest, ATargetThatGoesAwayLeavesTheBackBufferCurrent) {
  // Kept out of the owned list, as the test itself has to drop both references while the texture
  // is the current target.
  IDirect3DTexture8* target = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target), S_OK);
  IDirect3DSurface8* surface = nullptr;
  target->GetSurfaceLevel(0, &surface);
  ASSERT_EQ(device_->SetRenderTarget(surface, nullptr), S_OK);
  surface->Release();
  target->Release();
  // With the texture gone, the clear has to reach the back buffer, which the presented frame then
  // shows.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
  expectNear(at(presentAndRead(), 4, 4), 0x00FF00);
}

// Depth only into a depth texture: the left half of the map at 0.25, the rest cleared to 1. Then a view-filling
// square whose camera-space positions the texture matrix maps to u = 0.75 x + 0.75, v = 0.5 - 0.5 y and a
// compared depth of 0.5, each times `w`: the left third of the view lies in shadow, the middle third is lit
// and the right third falls outside the map, where the border lights it.
// Sampled through the stage combiners, or through a pixel shader (tex t0; mov r0, t0).
class ShadowMapTest : public RenderTargetTest, public ::testing::WithParamInterface<std::tuple<float, bool>> {};

TEST_P(ShadowMapTest, DepthTexturesCompareTheProjectedCoordinateAndLightOutsideTheMap) {
  const float w = std::get<0>(GetParam());
  // The first pass is there for its depth, but SetRenderTarget still takes a colour surface of
  // matching size.
  IDirect3DTexture8* color = texture(32, 32, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
  IDirect3DTexture8* depth = texture(32, 32, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8, D3DPOOL_DEFAULT);
  IDirect3DSurface8* back = nullptr;
  IDirect3DSurface8* backDepth = nullptr;
  device_->GetRenderTarget(&back);
  device_->GetDepthStencilSurface(&backDepth);
  own(back);
  own(backDepth);
  ASSERT_EQ(device_->SetRenderTarget(level0(color), level0(depth)), S_OK);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF00FF00, 1.0f, 0);
  // Direct3D writes depth only while the depth test is enabled.
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  useVertices(rectangle(0, 0, 16, 32, 0.25f, 0xFFFF0000), kScreenVertexFormat);
  ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
  // Texel 5 of the top row lies inside the red rectangle, so green there shows that only depth was
  // written.
  EXPECT_EQ(readBack(color, 32, 32, D3DFMT_A8R8G8B8)[5] & 0xFFFFFF, 0x00FF00u) << "colour writes are off";

  device_->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  ASSERT_EQ(device_->SetRenderTarget(back, backDepth), S_OK);
  device_->SetTexture(0, depth);
  // The comparison gives 0 or 1 and the vertices are white, so the product is black in shadow and
  // white in light.
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device_->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_BORDER);
  device_->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_BORDER);
  device_->SetTextureStageState(0, D3DTSS_BORDERCOLOR, 0xFFFFFFFF);
  device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
  device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT4 | D3DTTFF_PROJECTED);
  // The largest 24-bit value, 2^24 - 1. The compared coordinate is given in steps of the depth
  // format, so a depth of 0.5 has to be scaled by it.
  const float depthSteps = 16777215.0f;
  // Positions are row vectors, so the last row holds the offsets and its last element the divisor
  // w. At x = 0, u is 0.75 w / w = 0.75, in the half of the map cleared to 1, and 0.5 passes. At x
  // = -0.75, u is 0.1875, where the map holds 0.25, and 0.5 fails. At x = 0.75, u is 1.3125,
  // outside the map.
  const D3DMATRIX toMap = {{{0.75f * w, 0, 0, 0}, {0, -0.5f * w, 0, 0}, {0, 0, 0, 0},
                            {0.75f * w, 0.5f * w, 0.5f * depthSteps * w, w}}};
  device_->SetTransform(D3DTS_TEXTURE0, &toMap);
  if (std::get<1>(GetParam())) {
    const std::vector<DWORD> sample = {D3DPS_VERSION_1_0, D3DSIO_TEX, destination(D3DSPR_TEXTURE, 0), D3DSIO_MOV,
                                       destination(D3DSPR_TEMP, r0), source(D3DSPR_TEXTURE, 0), D3DPS_END};
    DWORD handle = 0;
    ASSERT_EQ(device_->CreatePixelShader(sample.data(), &handle), S_OK);
    device_->SetPixelShader(handle);
  }
  useVertices(std::vector<ColorVertex>{{-1, 1, 0.5f, 0xFFFFFFFF},
                                       {1, 1, 0.5f, 0xFFFFFFFF},
                                       {-1, -1, 0.5f, 0xFFFFFFFF},
                                       {1, -1, 0.5f, 0xFFFFFFFF}},
              kColorVertexFormat);
  ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
  const std::vector<BYTE> frame = presentAndRead();
  // Neither the map nor the compared depth varies with height within the view, so the three rows
  // must agree.
  for (UINT y : {5u, 24u, 42u}) {
    expectNear(at(frame, 8, y), 0x000000);
    expectNear(at(frame, 32, y), 0xFFFFFF);
    expectNear(at(frame, 56, y), 0xFFFFFF);
  }
}

// Four runs. A divisor of 2.5 gives wrong coordinates and depths unless all of them are divided by
// it; 1 would hide a missing division.
INSTANTIATE_TEST_SUITE_P(DivisorsAndSamplers, ShadowMapTest,
                         ::testing::Combine(::testing::Values(1.0f, 2.5f), ::testing::Bool()));

class PixelShaderTest : public RenderTargetTest {
 protected:
  DWORD create(const std::vector<DWORD>& tokens) {
    DWORD handle = 0;
    // A failed creation is recorded but does not end the test, so callers that depend on the
    // handle check it themselves.
    EXPECT_EQ(device_->CreatePixelShader(tokens.data(), &handle), S_OK);
    return handle;
  }
};

TEST_F(PixelShaderTest, OnlyTheInstructionsOfTheVersionAreAccepted) {
  const std::vector<DWORD> program = specularMapProgram();
  // Returns a copy with one token replaced, so each case differs from the accepted program in a
  // single place.
  auto edited = [&](std::size_t at, DWORD token) {
    std::vector<DWORD> copy = program;
    copy[at] = token;
    return copy;
  };
  // Token 4 is def, 10 the first tex, 14 the first mul, 17 its second source, 19 the second mul's destination,
  // 22 the co-issued mov.
  const std::vector<std::vector<DWORD>> refused = {
      edited(0, 0xFFFF0101),                                                     // ps.1.1
      edited(0, 0xFFFE0100),                                                     // a vertex shader
      edited(14, 3),                                                             // sub
      edited(17, source(D3DSPR_TEXTURE, 0) | 0x1000000),                         // a negated source
      edited(17, source(D3DSPR_TEXTURE, 0, 0x000000)),                           // .xxxx
      edited(19, destination(D3DSPR_TEMP, r1, 0x30000)),                         // .rg
      edited(19, destination(D3DSPR_TEMP, r1, D3DSP_WRITEMASK_COLOR) | 0x100000),  // saturated
      edited(17, source(D3DSPR_TEXTURE, 3)),                                     // t3 never sampled
      edited(22, D3DSIO_MOV),                                                    // alpha half not co-issued: fine
  };
  // Stops before the last entry, which is the one variant that has to be accepted.
  for (std::size_t i = 0; i + 1 < refused.size(); ++i) {
    // Starts from a value other than 0, so that the check below proves a refused creation writes 0
    // to the handle.
    DWORD handle = 77;
    EXPECT_EQ(device_->CreatePixelShader(refused[i].data(), &handle), D3DERR_INVALIDCALL) << "case " << i;
    EXPECT_EQ(handle, 0u);
  }
  std::vector<DWORD> coIssuedFirst = program;
  // Token 14 is the first arithmetic instruction, with none before it to pair with.
  coIssuedFirst[14] |= D3DSI_COISSUE;
  DWORD handle = 0;
  EXPECT_EQ(device_->CreatePixelShader(coIssuedFirst.data(), &handle), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreatePixelShader(refused.back().data(), &handle), S_OK);
  // Saved because the next call is given the same variable and may overwrite it.
  const DWORD accepted = handle;
  EXPECT_EQ(device_->CreatePixelShader(nullptr, &handle), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetPixelShader(accepted + 1), D3DERR_INVALIDCALL);
}

TEST_F(PixelShaderTest, TheSpecularMapProgramAddsTheSpecularColourWeightedByTheMapsAlpha) {
  const DWORD handle = create(specularMapProgram());
  ASSERT_NE(handle, 0u);
  // The first texture supplies the colour that scales the diffuse one. Of the second, only the
  // alpha of 0x40 counts, as the program replicates it over the specular colour.
  device_->SetTexture(0, solid(0xFF80C0FF));
  device_->SetTexture(1, solid(0x40FFFFFF));
  const D3DCOLOR diffuse = 0xFFFF8040, specular = 0xFF4080C0;
  std::vector<TwoColorScreenVertex> square;
  for (auto [x, y] : {std::pair{0.0f, 0.0f}, {64.0f, 0.0f}, {0.0f, 48.0f}, {64.0f, 48.0f}}) {
    square.push_back({x, y, 0.5f, 1, diffuse, specular, 0.5f, 0.5f});
  }
  useVertices(square, kTwoColorScreenFormat);
  ASSERT_EQ(device_->SetPixelShader(handle), S_OK);
  ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
  DWORD current = 0;
  device_->GetPixelShader(&current);
  EXPECT_EQ(current, handle);
  // Channel by channel: v0 t0 + v1 t1.a.
  auto channel = [](int v0, int t0, int v1, int t1a) {
    // Red, for example: 255 * 128 / 255 + 64 * 64 / 255 = 128 + 16 = 144.
    return std::min(255.0, v0 * t0 / 255.0 + v1 * t1a / 255.0);
  };
  const Pixel pixel = at(presentAndRead(), 32, 24);
  EXPECT_NEAR(pixel.red, channel(0xFF, 0x80, 0x40, 0x40), 3);
  EXPECT_NEAR(pixel.green, channel(0x80, 0xC0, 0x80, 0x40), 3);
  EXPECT_NEAR(pixel.blue, channel(0x40, 0xFF, 0xC0, 0x40), 3);

  // Handle 0 returns to the stages: texture times diffuse.
  ASSERT_EQ(device_->SetPixelShader(0), S_OK);
  // The vertices and textures are still set. Only the diffuse product remains, with no specular
  // part: green is 0x80 * 0xC0 / 255 = 0x60.
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
  const Pixel plain = at(presentAndRead(), 32, 24);
  EXPECT_NEAR(plain.red, 0x80, 3);
  EXPECT_NEAR(plain.green, 0x60, 3);
  EXPECT_NEAR(plain.blue, 0x40, 3);
  EXPECT_EQ(device_->DeletePixelShader(handle), S_OK);
  // Once deleted, a handle is refused, even though it was accepted earlier.
  EXPECT_EQ(device_->SetPixelShader(handle), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace D3D8Testing
