/*
 * Checks Direct3D 8 textures from two sides: as resources, through creation, locking, copying,
 * memory use and reset, and as a source of colour in drawn pixels. The drawing tests share one
 * path: texturedStates sets the stage, square builds four screen-space vertices, draw submits them
 * as a strip, and presentAndRead returns the frame whose pixels are compared. Texture colours are
 * chosen so that a pixel tells which level or texel was sampled. Device state carries over from
 * one draw to the next within a test, so each step must undo or overwrite what the previous one
 * set.
 */
#include <cmath>

#include "draw_fixture.h"

namespace D3D8Testing {
namespace {

// The members follow the order that the vertex format fixes: position with rhw, diffuse colour,
// then one pair of texture coordinates, 16 + 4 + 8 = 28 bytes. Reordering them would make the
// device read colours as coordinates.
struct TexturedScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
constexpr DWORD kTexturedScreenFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Red, green, blue and yellow: four opaque colours far enough apart that a sampled pixel
// identifies its level or texel.
constexpr D3DCOLOR kLevelColors[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};

// Two triangles of a screen square from (x, y), side `side`, with texture coordinates 0 to `extent`.
std::vector<TexturedScreenVertex> square(float x, float y, float side, float extent = 1.0f,
                                         D3DCOLOR color = 0xFFFFFFFF) {
  // The order is top left, top right, bottom left, bottom right, as a triangle strip needs to
  // cover the square with two triangles. An rhw of 1 keeps the interpolation of colour and
  // coordinates linear across the screen.
  return {{x, y, 0.5f, 1, color, 0, 0},
          {x + side, y, 0.5f, 1, color, extent, 0},
          {x, y + side, 0.5f, 1, color, 0, extent},
          {x + side, y + side, 0.5f, 1, color, extent, extent}};
}

class TextureTest : public DrawTest {
 protected:
  // Fills every pixel of the locked level with the colour, the level's pitch respected.
  static void fill(IDirect3DTexture8* texture, UINT level, D3DCOLOR color) {
    D3DSURFACE_DESC desc{};
    // A failed ASSERT leaves only this function, and the calling test goes on.
    ASSERT_EQ(texture->GetLevelDesc(level, &desc), S_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), S_OK);
    for (UINT y = 0; y < desc.Height; ++y) {
      // The pitch counts bytes and may exceed Width * 4, so the row is found in bytes before the
      // cast to 32-bit texels.
      auto* row = reinterpret_cast<D3DCOLOR*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
      for (UINT x = 0; x < desc.Width; ++x) row[x] = color;
    }
    ASSERT_EQ(texture->UnlockRect(level), S_OK);
  }

  // Texture times diffuse on the first stage, nearest texels and levels.
  void texturedStates() {
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The tests clear only the colour target, so depth must take no part in what gets drawn.
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // With a white diffuse colour this product is the texel itself, which lets tests compare
    // pixels directly with texture colours.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    // Without a mip filter the device would not choose a level by size, and small squares would
    // read the largest level too.
    device_->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
  }

  // A managed 8 x 8 texture whose four levels hold kLevelColors, largest first.
  IDirect3DTexture8* levelledTexture() {
    IDirect3DTexture8* texture = nullptr;
    // A level count of 0 asks for the whole chain: 8, 4, 2 and 1 texels a side, hence four levels.
    // EXPECT is used because ASSERT cannot return from a function that gives a value. The caller
    // owns the returned reference.
    EXPECT_EQ(device_->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), S_OK);
    if (!texture) return nullptr;
    EXPECT_EQ(texture->GetLevelCount(), 4u);
    for (UINT level = 0; level < 4; ++level) fill(texture, level, kLevelColors[level]);
    return texture;
  }

  void draw(const std::vector<TexturedScreenVertex>& vertices) {
    useVertices(vertices, kTexturedScreenFormat);
    // Two strip triangles use exactly the four vertices of one square, so the vector must hold at
    // least four.
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
  }
};

TEST_F(TextureTest, LevelsArePaddedLockableOutsideTheDefaultPoolAndCopiedIntoItWithCopyRects) {
  D3D8Test::AdapterProfile profile = D3D8Test::hostProfile();
  // Padding makes the pitch differ from the packed row size, so code that ignores it is caught. It
  // is set before the texture is created.
  profile.pitchPadding = 12;
  D3D8Test::setAdapterProfile(profile);
  IDirect3DTexture8* managed = nullptr;
  ASSERT_EQ(device_->CreateTexture(16, 16, 3, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &managed), S_OK);
  EXPECT_EQ(managed->GetLevelCount(), 3u);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(managed->LockRect(1, &locked, nullptr, 0), S_OK);
  // Level 1 of a 16-texel texture is 8 texels wide; at 2 bytes each, plus the padding, its pitch
  // is 28.
  EXPECT_EQ(locked.Pitch, 8 * 2 + 12);
  // A level takes one lock at a time, and below, one unlock for each lock.
  EXPECT_EQ(managed->LockRect(1, &locked, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(managed->UnlockRect(1), S_OK);
  EXPECT_EQ(managed->UnlockRect(1), D3DERR_INVALIDCALL);
  // Three levels are numbered 0 to 2, so 3 is the first index out of range.
  EXPECT_EQ(managed->LockRect(3, &locked, nullptr, 0), D3DERR_INVALIDCALL);
  managed->Release();

  IDirect3DTexture8* video = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &video), S_OK);
  // A default-pool texture created with no usage flags cannot be locked, so its texels are written
  // and read through CopyRects with image surfaces.
  EXPECT_EQ(video->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
  IDirect3DSurface8* level = nullptr;
  ASSERT_EQ(video->GetSurfaceLevel(0, &level), S_OK);
  IDirect3DSurface8* image = nullptr;
  ASSERT_EQ(device_->CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &image), S_OK);
  ASSERT_EQ(image->LockRect(&locked, nullptr, 0), S_OK);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      // Each texel carries its own position, row in the high digit and column in the low one: row
      // 2, column 3 holds 0xFF000023.
      reinterpret_cast<D3DCOLOR*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = 0xFF000000u | (y << 4) | x;
    }
  }
  EXPECT_EQ(device_->CopyRects(image, nullptr, 0, level, nullptr), D3DERR_INVALIDCALL) << "a locked source";
  image->UnlockRect();
  // A null list of rectangles copies the whole surface. The same call was refused above, so the
  // lock alone made the difference.
  ASSERT_EQ(device_->CopyRects(image, nullptr, 0, level, nullptr), S_OK);
  IDirect3DSurface8* wrongFormat = nullptr;
  ASSERT_EQ(device_->CreateImageSurface(4, 4, D3DFMT_R5G6B5, &wrongFormat), S_OK);
  // CopyRects converts no formats: source and destination must match.
  EXPECT_EQ(device_->CopyRects(wrongFormat, nullptr, 0, level, nullptr), D3DERR_INVALIDCALL);
  // The right edge, 5, lies one past the 4-texel width.
  const RECT outside = {2, 2, 5, 4};
  EXPECT_EQ(device_->CopyRects(image, &outside, 1, level, nullptr), D3DERR_INVALIDCALL);
  wrongFormat->Release();
  // The level holds the copy: one of its rows read back through a copy into a second image surface.
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device_->CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &back), S_OK);
  // Right and bottom are exclusive, so this is one row of four texels. Copied to the origin it
  // lands in row 0 of the second surface, where element 3 is the texel from row 2, column 3.
  const RECT row2 = {0, 2, 4, 3};
  const POINT origin = {0, 0};
  ASSERT_EQ(device_->CopyRects(level, &row2, 1, back, &origin), S_OK);
  ASSERT_EQ(back->LockRect(&locked, nullptr, 0), S_OK);
  EXPECT_EQ(static_cast<D3DCOLOR*>(locked.pBits)[3], 0xFF000023u);
  back->UnlockRect();
  back->Release();
  image->Release();
  // The level counts with its texture: the texture lives until the level's reference goes too.
  EXPECT_EQ(video->Release(), 1u);
  EXPECT_EQ(level->Release(), 0u);
}

TEST_F(TextureTest, DefaultPoolTexturesTakeVideoMemoryAndHoldBackAReset) {
  D3D8Test::AdapterProfile profile = D3D8Test::hostProfile();
  // The budget is 16384 + 4096 = 20480 bytes, exactly the two levels of the first texture. Nothing
  // remains, so even a 2 x 2 texture of one byte per texel must fail.
  profile.videoMemory = 64 * 64 * 4 + 32 * 32 * 4;
  D3D8Test::setAdapterProfile(profile);
  IDirect3DTexture8* first = nullptr;
  IDirect3DTexture8* second = nullptr;
  ASSERT_EQ(device_->CreateTexture(64, 64, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &first), S_OK);
  EXPECT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8, D3DPOOL_DEFAULT, &second), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(device_->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &second), S_OK)
      << "managed textures take no video memory";
  second->Release();
  // A 64-texel side halves down to 1 in seven levels, so eight is one too many.
  EXPECT_EQ(device_->CreateTexture(64, 64, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &second), D3DERR_INVALIDCALL)
      << "more levels than the chain";
  EXPECT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, &second), D3DERR_INVALIDCALL);

  IDirect3DSurface8* image = nullptr;
  ASSERT_EQ(device_->CreateImageSurface(2, 2, D3DFMT_A8R8G8B8, &image), S_OK);
  D3DLOCKED_RECT locked{};
  image->LockRect(&locked, nullptr, 0);
  // A marked pixel shows after the reset whether the surface kept its memory.
  static_cast<D3DCOLOR*>(locked.pBits)[0] = 0xFF123456;
  image->UnlockRect();
  // The living default-pool texture blocks the reset; it has to be released first.
  EXPECT_EQ(device_->Reset(&parameters_), D3DERR_INVALIDCALL);
  first->Release();
  // Success here shows that the release gave its memory back. This texture too must go before the
  // reset below.
  EXPECT_EQ(device_->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &second), S_OK);
  second->Release();
  ASSERT_EQ(device_->Reset(&parameters_), S_OK);
  image->LockRect(&locked, nullptr, 0);
  EXPECT_EQ(static_cast<D3DCOLOR*>(locked.pBits)[0], 0xFF123456u) << "image surfaces survive a reset";
  image->UnlockRect();
  image->Release();
}

TEST_F(TextureTest, EachSizeSamplesItsLevelAndTheMaximumMipLevelHoldsBackTheLargerOnes) {
  texturedStates();
  IDirect3DTexture8* texture = levelledTexture();
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(device_->SetTexture(0, texture), S_OK);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  // Squares of 8, 4, 2 and 1 pixels sample levels 0, 1, 2 and 3.
  const float sides[4] = {8, 4, 2, 1};
  // Each square spans the whole texture, so its side sets the texels per pixel: 8 / 8 = 1 picks
  // level 0 and 8 / 1 = 8 picks level 3. Steps of 10 pixels keep the squares apart.
  for (int i = 0; i < 4; ++i) draw(square(static_cast<float>(10 * i), 0, sides[i]));
  // The value is the index of the largest level allowed, so an 8-pixel square that would read
  // level 0 now reads level 2, blue.
  device_->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, 2);
  draw(square(0, 20, 8));
  const std::vector<BYTE> frame = presentAndRead();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Samples just before the middle, away from the edges: pixel 3 for side 8, 1 for side 4, and 0
    // for sides 2 and 1. The guard keeps the unsigned subtraction from going below zero.
    const UINT inside = sides[i] > 1 ? static_cast<UINT>(sides[i] / 2) - 1 : 0;
    expectNear(at(frame, static_cast<UINT>(10 * i) + inside, inside), kLevelColors[i]);
  }
  expectNear(at(frame, 3, 23), kLevelColors[2]);
  // Changed levels are copied again at the next draw.
  fill(texture, 0, 0xFF00FFFF);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  // The limit must be lifted, or the refilled level 0 would not be the one sampled.
  device_->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, 0);
  draw(square(0, 0, 8));
  expectNear(at(presentAndRead(), 3, 3), 0xFF00FFFF);
  texture->Release();
  // A texture that went away unbinds itself: the stage reads white again.
  IDirect3DBaseTexture8* bound = reinterpret_cast<IDirect3DBaseTexture8*>(1);
  ASSERT_EQ(device_->GetTexture(0, &bound), S_OK);
  EXPECT_EQ(bound, nullptr);
  // Grey diffuse times white gives the same grey, which could not come from the cyan drawn before.
  draw(square(0, 0, 8, 1, 0xFF808080));
  expectNear(at(presentAndRead(), 3, 3), 0xFF808080);
}

TEST_F(TextureTest, AddressingModesBorderColourAndTheTextureMatrixPlaceTheTexels) {
  texturedStates();
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), S_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
  // Red and green on the top row, blue and yellow below.
  for (int y = 0; y < 2; ++y) {
    auto* row = reinterpret_cast<D3DCOLOR*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
    row[0] = kLevelColors[2 * y];
    row[1] = kLevelColors[2 * y + 1];
  }
  texture->UnlockRect(0);
  device_->SetTexture(0, texture);
  // The two colours are those expected just past coordinate 1, to the right on the top row and
  // below on the left column.
  struct Case {
    DWORD addressU, addressV;
    D3DCOLOR beyondRight, beyondBelow;
  };
  const D3DCOLOR border = 0xFFFF00FF;
  // For instance, at u a little over 1, wrapping returns to the left texel, red, while clamping
  // and mirroring both stay on the right one, green. The last case mixes modes to show that u and
  // v are addressed independently.
  const Case cases[] = {
      {D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, kLevelColors[0], kLevelColors[0]},
      {D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, kLevelColors[1], kLevelColors[2]},
      {D3DTADDRESS_BORDER, D3DTADDRESS_BORDER, border, border},
      {D3DTADDRESS_MIRROR, D3DTADDRESS_WRAP, kLevelColors[1], kLevelColors[0]},
  };
  device_->SetTextureStageState(0, D3DTSS_BORDERCOLOR, border);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.addressU);
    device_->SetTextureStageState(0, D3DTSS_ADDRESSU, c.addressU);
    device_->SetTextureStageState(0, D3DTSS_ADDRESSV, c.addressV);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // 16 pixels over coordinates 0 to 2: each texel covers 4 pixels.
    draw(square(0, 0, 16, 2));
    const std::vector<BYTE> frame = presentAndRead();
    expectNear(at(frame, 1, 1), kLevelColors[0]);
    expectNear(at(frame, 5, 1), kLevelColors[1]);
    expectNear(at(frame, 1, 5), kLevelColors[2]);
    expectNear(at(frame, 9, 1), c.beyondRight);
    expectNear(at(frame, 1, 9), c.beyondBelow);
  }
  // A texture matrix that moves two-component coordinates by half the texture: its translation in row 2.
  device_->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  device_->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
  // Vectors multiply from the left and a two-component coordinate is extended with 1 in third
  // place, so row 2 is added: pixel 1 of 8 moves from about 0.15 to 0.65 on both axes and reads
  // the lower right texel, yellow.
  const D3DMATRIX shift = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0.5f, 0.5f, 1, 0}, {0, 0, 0, 1}}};
  device_->SetTransform(D3DTS_TEXTURE0, &shift);
  // The matrix has no effect until this flag turns the transform on, with two components passed
  // on.
  device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  draw(square(0, 0, 8));
  expectNear(at(presentAndRead(), 1, 1), kLevelColors[3]);
  texture->Release();
}

TEST_F(TextureTest, StagesCombineTextureDiffuseAndTheTextureFactor) {
  texturedStates();
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), S_OK);
  // One texel covers the whole square, so coordinates do not matter. Its alpha, 0x80, is about one
  // half and serves the blend case.
  fill(texture, 0, 0x80C08040);
  device_->SetTexture(0, texture);
  device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF808080);
  struct Case {
    DWORD operation, first, second;
    D3DCOLOR expected;
  };
  const D3DCOLOR diffuse = 0xFF80FF00;
  // Worked on red, with texture 0xC0 and diffuse 0x80: modulating gives 192 * 128 / 255 = 96, or
  // 0x60; adding gives 320, which saturates to 0xFF; blending by texture alpha gives about 96 + 64
  // = 160, or 0xA0.
  const Case cases[] = {
      {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFF608000},
      {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_TFACTOR, 0xFF808080},
      {D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFFFFFF40},
      {D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_TFACTOR, 0xFFC08040},
      {D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFFA0C020},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, c.operation);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, c.first);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, c.second);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    draw(square(0, 0, 8, 1, diffuse));
    expectNear(at(presentAndRead(), 3, 3), c.expected, 3);
  }
  texture->Release();
}

}  // namespace
}  // namespace D3D8Testing
