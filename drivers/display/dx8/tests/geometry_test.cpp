/*
 * Takes the driver's vertex and primitive arrays through filling, drawing, device loss, failed
 * allocation and skinning, and judges them by pixels read back, by the Direct3D calls recorded and
 * by the last error set. An ordinary frame fills both arrays under their locks, makes the vertex
 * array the source, renders the primitives and presents. Weighted formats take another way:
 * prepare turns the vertices into skin records, skin blends these with the palette matrices, and
 * activating the skin data makes it the source. The device needs its back buffer set before arrays
 * are made, or they get no device memory.
 */
#include <cmath>
#include <cstring>
#include <random>

#include "dx8_fixture.h"
#include "jdisplaydx8/vertex_array.h"
#include "jmaths/maths_manager.h"

namespace DX8Testing {
namespace {

constexpr unsigned int kColorFormat = 0x101;  // position and primary colour
constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kGreen = 0xFF00FF00;
constexpr D3DCOLOR kBlue = 0xFF0000FF;

// Must stay 16 bytes, the stride the array reports for kColorFormat, because whole arrays of it
// are copied into the lock.
struct ColorVertex {
  float x, y, z;
  uint32_t color;
};

// Two triangles in clip space, clockwise on the screen: red on the upper left, green on the lower right.
const ColorVertex kTriangles[] = {{-1, 1, 0.5f, kRed}, {1, 1, 0.5f, kRed},    {-1, -1, 0.5f, kRed},
                                  {1, 1, 0.5f, kGreen}, {1, -1, 0.5f, kGreen}, {-1, -1, 0.5f, kGreen}};

class GeometryTest : public DX8Test {
 protected:
  // Copies without comparing sizes, so bytes must not exceed the array's stride times its count. A
  // failed lock ends only this helper; the calling test goes on.
  void fill(Draw::SimpleVertexArray* array, const void* vertices, std::size_t bytes) {
    void* memory = array->lock(Draw::SimpleVertexArray::kRewrite);
    ASSERT_NE(memory, nullptr);
    std::memcpy(memory, vertices, bytes);
    array->unlock();
  }

  void fill(Draw::DX8PrimitiveArray& primitives, const std::vector<uint16_t>& indices) {
    unsigned short* memory = primitives.lock();
    ASSERT_NE(memory, nullptr);
    // Indices are 16 bits wide, hence two bytes each. The list has to fit the primitive count
    // given at construction: two listed triangles take 6 indices, or 12 bytes.
    std::memcpy(memory, indices.data(), indices.size() * 2);
    EXPECT_FALSE(primitives.unlock());
  }

  // One frame: cleared to blue, the primitives drawn from the array with the vertex colours, presented.
  bool drawFrame(Draw::SimpleVertexArray* vertices, Draw::DX8PrimitiveArray& primitives) {
    buffer_->setClearColor(kBlue);
    EXPECT_FALSE(buffer_->clear(Draw::kClearTarget | Draw::kClearDepth));
    device_->setShaderStageStates(1, 0);
    device_->setVertexSource(vertices);
    primitives.render();
    // False is the ordinary outcome. True reports that the device had been lost and was reset,
    // after which the arrays have to be filled again.
    return device_->present();
  }
};

TEST_F(GeometryTest, ATriangleListDrawnThroughTheArraysReadsBackAndSurvivesALostDevice) {
  ASSERT_NE(openWithBuffer(), nullptr);
  Utils::Ref<Draw::SimpleVertexArray> vertices;
  device_->createVertexArray(kColorFormat, 6, vertices);
  ASSERT_EQ(vertices->stride(), 16u);
  fill(vertices.get(), kTriangles, sizeof kTriangles);
  // The 2 counts triangles, not indices, while the range set below names the first and last
  // vertex, both included.
  Draw::DX8PrimitiveArray primitives(device_, Draw::kTriangles, 2);
  fill(primitives, {0, 1, 2, 3, 4, 5});
  primitives.setVertexRange(0, 5);
  ASSERT_FALSE(drawFrame(vertices.get(), primitives));
  const std::vector<unsigned char> first = readFront();
  expectColor(first, 4, 4, kRed);
  expectColor(first, kWidth - 4, kHeight - 4, kGreen);
  // The shared edge runs from the top right to the bottom left corner, where x / 64 + y / 48 = 1.
  // Pixel (60, 2) gives 0.98, just on the red side, so this also checks where the edge lies.
  expectColor(first, kWidth - 4, 2, kRed);

  D3D8Test::loseDevice(device_->direct3DDevice(), 1);
  // This present finds the device lost and resets it, so it gives true, and the cooperative level
  // is good again straight afterwards.
  EXPECT_TRUE(device_->present());
  EXPECT_EQ(device_->direct3DDevice()->TestCooperativeLevel(), S_OK);
  auto* array = static_cast<Draw::DX8VertexArray*>(vertices.get());
  // Direct3D 8 resets only after all default-pool resources are released, so both arrays have let
  // go of their buffers. Their contents are not kept.
  EXPECT_FALSE(array->hasBuffer());
  EXPECT_FALSE(primitives.hasBuffer());
  // Cleared before each call so that the error read after it can come from that call alone.
  Utils::clearError();
  array->activate();
  EXPECT_EQ(Utils::lastError(), Draw::kVertexDataLost);
  Utils::clearError();
  primitives.render();
  EXPECT_EQ(Utils::lastError(), Draw::kIndexDataLost);
  // Refilled, the next frame is the same picture.
  fill(vertices.get(), kTriangles, sizeof kTriangles);
  fill(primitives, {0, 1, 2, 3, 4, 5});
  ASSERT_FALSE(drawFrame(vertices.get(), primitives));
  EXPECT_EQ(readFront(), first);
}

// Weights and bone indices share the platform's blend codes: the index word counts as one more
// weight. So 0x29 | 0x40, two weights with indices and a normal, becomes D3DFVF_XYZB3 with a
// stride of 12 + 8 + 4 + 12 = 36.
TEST_F(GeometryTest, TheLayoutOfTheFormatBitsIsThePlatformsAndArraysHoldAtMost65535Vertices) {
  struct Case {
    unsigned int format;
    DWORD code;
    unsigned int stride;
    bool skinned;
  };
  const Case cases[] = {
      {0x1, D3DFVF_XYZ, 12, false},
      {0x3, D3DFVF_XYZRHW, 16, false},
      {0x25, D3DFVF_XYZB2, 20, true},
      {0x29 | 0x40, D3DFVF_XYZB3 | D3DFVF_NORMAL, 36, true},
      {0x5, D3DFVF_XYZB1, 16, true},
      {0x1 | 0x80 | 0x100, D3DFVF_XYZ | D3DFVF_DIFFUSE, 20, false},
      {0x1 | 0x40 | 0x200 | 0x800, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_SPECULAR | 0x200, 44, false},
  };
  ASSERT_NE(openWithBuffer(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // Each array is asked for with the same flags. A weighted format overrides them: it lies in
    // readable system memory, as the processor has to read it for skinning.
    Draw::DX8VertexArray array(device_, c.format, 4, true, false);
    EXPECT_EQ(array.code(), c.code);
    EXPECT_EQ(array.stride(), c.stride);
    EXPECT_EQ(array.pool(), c.skinned ? D3DPOOL_SYSTEMMEM : D3DPOOL_DEFAULT);
    EXPECT_EQ(array.dynamic(), !c.skinned);
    EXPECT_EQ(array.readable(), c.skinned);
  }
  // Asking for more is no error: the count is cut to what 16-bit indices can address.
  Draw::DX8VertexArray large(device_, 0x1, 70000, false, false);
  EXPECT_EQ(large.count(), 65535u);
  EXPECT_EQ(large.maxCount(), 65535u);
  Draw::DX8PrimitiveArray quads(device_, Draw::kQuads, 2);
  EXPECT_TRUE(quads.hasBuffer());
  EXPECT_EQ(quads.direct3DType(), Draw::DX8PrimitiveArray::kNotDrawable);
  // Emptied first, so the count below covers this render alone. Quads can be filled but have no
  // Direct3D primitive type, so rendering them makes no draw call.
  recorder().clear();
  quads.render();
  EXPECT_EQ(recorder().count("DrawIndexedPrimitive"), 0u);
  Draw::DX8PrimitiveArray particles(device_, Draw::kParticles, 2);
  EXPECT_FALSE(particles.hasBuffer());
  EXPECT_EQ(particles.lock(), nullptr);
}

TEST_F(GeometryTest, OutOfVideoMemoryIsRetriedAfterEvictionsFiveTimesInAllThenLogged) {
  ASSERT_NE(openWithBuffer(), nullptr);
  recorder().clear();
  // Four failures leave the fifth and last attempt to succeed, and a success after retries logs
  // nothing. That has to be checked here, because the logged lines pile up through the test.
  D3D8Test::injectFailure("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY, 4);
  Draw::DX8VertexArray fifth(device_, kColorFormat, 3, false, false);
  EXPECT_TRUE(fifth.hasBuffer());
  EXPECT_EQ(recorder().count("CreateVertexBuffer"), 5u);
  EXPECT_FALSE(errorLogged("DX8VertexArray"));
  recorder().clear();
  // The array gives up after five calls, which leaves one of the six failures unused. It is
  // cleared below so that it can't hit a later creation.
  D3D8Test::injectFailure("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY, 6);
  Draw::DX8VertexArray none(device_, kColorFormat, 3, false, false);
  EXPECT_FALSE(none.hasBuffer());
  EXPECT_EQ(recorder().count("CreateVertexBuffer"), 5u);
  EXPECT_TRUE(errorLogged(" in DX8VertexArray: D3DERR_OUTOFVIDEOMEMORY"));
  D3D8Test::clearInjectedFailures();
  // Only a shortage of video memory is retried; this code fails at the first call.
  D3D8Test::injectFailure("CreateIndexBuffer", E_OUTOFMEMORY, 1);
  recorder().clear();
  Draw::DX8PrimitiveArray indices(device_, Draw::kTriangles, 1);
  EXPECT_FALSE(indices.hasBuffer());
  EXPECT_EQ(recorder().count("CreateIndexBuffer"), 1u);
  EXPECT_TRUE(errorLogged(" in DX8PrimitiveArray: E_OUTOFMEMORY"));
  // The lock makes the buffer again.
  EXPECT_NE(indices.lock(), nullptr);
  indices.unlock();
}

TEST_F(GeometryTest, WithoutADeviceThePresentGivesFalseAndArraysHoldNoDeviceMemory) {
  // The failure is used up by the first attempt. Opening still gives a display device, only one
  // with no Direct3D device behind it.
  D3D8Test::injectFailure("CreateDevice", D3DERR_NOTAVAILABLE, 1);
  ASSERT_NE(openWithBuffer(), nullptr);
  EXPECT_EQ(device_->direct3DDevice(), nullptr);
  EXPECT_TRUE(errorLogged(" in setBuffer: D3DERR_NOTAVAILABLE"));
  EXPECT_FALSE(device_->present());
  Utils::Ref<Draw::SimpleVertexArray> vertices;
  device_->createVertexArray(kColorFormat, 3, vertices);
  ASSERT_TRUE(vertices);
  EXPECT_EQ(vertices->lock(Draw::SimpleVertexArray::kRewrite), nullptr);
  Utils::clearError();
  device_->setVertexSource(vertices.get());
  EXPECT_EQ(Utils::lastError(), Draw::kVertexDataLost);
  // True means that the clear failed, as there is nothing to clear.
  EXPECT_TRUE(buffer_->clear(Draw::kClearTarget));
  // Nothing is checked after this call: it only has to get by without a Direct3D device.
  device_->setCoordinateSystem(1);
  // A later setBuffer tries again.
  device_->setBuffer(buffer_.get());
  EXPECT_NE(device_->direct3DDevice(), nullptr);
}

// Vertices of position, explicit weights, blend indices and one texture pair.
struct SkinSource {
  std::vector<float> words;
};

// Lays out one vertex in the platform's order: position, weights, bone word, texture pair. Two
// weights with indices make 12 + 8 + 4 + 8 = 32 bytes. weightValues must hold at least as many
// values as weights says.
std::vector<unsigned char> skinVertex(unsigned int weights, const std::vector<float>& weightValues, uint32_t bones,
                                      bool withIndices) {
  std::vector<unsigned char> bytes;
  auto put = [&bytes](const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), p, p + size);
  };
  const float position[3] = {1, 2, 3};
  put(position, 12);
  for (unsigned int i = 0; i < weights; ++i) put(&weightValues[i], 4);
  if (withIndices) put(&bones, 4);
  const float uv[2] = {0.25f, 0.75f};
  put(uv, 8);
  return bytes;
}

TEST_F(GeometryTest, SkinRecordsKeepTheWeightsThatCountWithTheirBones) {
  // What goes into a vertex, then what its record should keep. The bones are packed one to a byte,
  // the first in the lowest byte.
  struct Case {
    const char* name;
    unsigned int weights;
    std::vector<float> values;
    bool withIndices;
    std::vector<float> kept;
    uint32_t bones;
  };
  // Each input uses bones 1, 2, 3, 4. For weights 0 and 0.5, the remaining 0.5 falls to bone 3;
  // the zero is dropped with bone 1, which leaves 0.5 and 0.5 on bones 2 and 3, packed as 0x0302.
  // Five weights are cut to four and not scaled up to a sum of 1.
  const Case cases[] = {
      {"explicit weights that sum to 1 leave nothing to the last bone", 2, {0.25f, 0.75f}, true, {0.25f, 0.75f},
       0x0201},
      {"0.6 and 0.4 of three bones keep two", 2, {0.6f, 0.4f}, true, {0.6f, 0.4f}, 0x0201},
      {"one weight leaves the rest to the next bone", 1, {0.3f}, true, {0.3f, 0.7f}, 0x0201},
      {"a zero weight is dropped and the next bone moves down", 2, {0.0f, 0.5f}, true, {0.5f, 0.5f}, 0x0302},
      {"five explicit weights keep four", 5, {0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, true, {0.1f, 0.1f, 0.1f, 0.1f},
       0x04030201},
      {"weights without indices skin with bone 0", 1, {0.4f}, false, {0.4f, 0.6f}, 0},
  };
  ASSERT_NE(openWithBuffer(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The weight count sits from bit 2 up, so two weights with indices and one texture pair give
    // 0x1 | 0x8 | 0x20 | 0x400 = 0x429.
    const unsigned int format = 0x1 | (c.weights << 2) | (c.withIndices ? 0x20 : 0) | 0x400;
    const std::vector<unsigned char> vertex = skinVertex(c.weights, c.values, 0x04030201, c.withIndices);
    Draw::DX8VertexArray array(device_, format, 1, false, false);
    ASSERT_EQ(array.stride(), vertex.size());
    fill(&array, vertex.data(), vertex.size());
    array.prepare();
    ASSERT_NE(array.skinData(), nullptr);
    // Once prepared, the array lives on as skin records only: it has no device buffer and can't be
    // locked again.
    EXPECT_FALSE(array.hasBuffer());
    EXPECT_EQ(array.lock(Draw::SimpleVertexArray::kRewrite), nullptr);
    const Draw::DX8SkinRecord& record = array.skinData()->records()[0];
    ASSERT_EQ(record.weightCount, c.kept.size());
    for (std::size_t i = 0; i < c.kept.size(); ++i) EXPECT_NEAR(record.weights[i], c.kept[i], 1e-6);
    for (std::size_t i = c.kept.size(); i < 4; ++i) EXPECT_EQ(record.weights[i], 0.0f);
    EXPECT_EQ(record.bones, c.bones);
    EXPECT_EQ(record.position[2], 3.0f);
    EXPECT_EQ(record.v, 0.75f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&record) % 32, 0u);
  }
}

TEST(SkinningTest, TheThreeRoutinesAgree) {
  // A fixed seed, so a failure can be repeated.
  std::mt19937 random(35);
  std::uniform_real_distribution<float> value(-2.0f, 2.0f);
  float matrices[8][16];
  const float* palette[8];
  for (int b = 0; b < 8; ++b) {
    for (float& element : matrices[b]) element = value(random);
    // Keeps the matrices affine: with row vectors, the last column has to be 0, 0, 0, 1 for w to
    // stay 1.
    matrices[b][3] = matrices[b][7] = matrices[b][11] = 0;
    matrices[b][15] = 1;
    palette[b] = matrices[b];
  }
  for (uint32_t weights : {1u, 2u, 4u}) {
    SCOPED_TRACE(weights);
    // An odd number, so a routine that takes records in groups has to deal with a remainder.
    std::vector<Draw::DX8SkinRecord> records(257);
    for (Draw::DX8SkinRecord& record : records) {
      record = Draw::DX8SkinRecord{};
      for (float& p : record.position) p = value(random);
      for (float& n : record.normal) n = value(random);
      record.weightCount = weights;
      float left = 1.0f;
      for (uint32_t k = 0; k < weights; ++k) {
        // Each weight takes half of what is left and the last takes the rest, so they sum to 1:
        // four come out as 0.5, 0.25, 0.125, 0.125.
        record.weights[k] = k + 1 == weights ? left : left * 0.5f;
        left -= record.weights[k];
        record.bones |= (random() % 8) << (8 * k);
      }
      record.u = value(random);
      record.v = value(random);
    }
    std::vector<Draw::DX8SkinnedVertex> plain(records.size()), two(records.size()), general(records.size());
    Draw::skinPlain(records.data(), static_cast<unsigned int>(records.size()), palette, plain.data());
    Draw::skinSSE(records.data(), static_cast<unsigned int>(records.size()), palette, general.data());
    if (weights <= 2) {
      Draw::skinSSETwoWeights(records.data(), static_cast<unsigned int>(records.size()), palette, two.data());
    } else {
      // The two-weight routine doesn't apply to four weights; the copy lets the comparisons below
      // run unchanged.
      two = general;
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
      for (int c = 0; c < 3; ++c) {
        // The routines may add in different orders, so blended values get a tolerance. The texture
        // coordinates are only passed on and must match exactly.
        EXPECT_NEAR(plain[i].position[c], general[i].position[c], 1e-5);
        EXPECT_NEAR(plain[i].position[c], two[i].position[c], 1e-5);
        EXPECT_NEAR(plain[i].normal[c], general[i].normal[c], 1e-5);
        EXPECT_NEAR(plain[i].normal[c], two[i].normal[c], 1e-5);
      }
      EXPECT_EQ(plain[i].u, general[i].u);
      EXPECT_EQ(plain[i].v, two[i].v);
    }
  }
}

TEST_F(GeometryTest, ASkinnedStripDrawsLikeTheSameStripTransformedOnTheProcessor) {
  ASSERT_NE(openWithBuffer(), nullptr);
  JFastMaths::MathsManager* maths = JFastMaths::MathsManager::theMathsManager();
  // Bone 0 moves left and shrinks, bone 1 moves up: each corner is blended between them.
  const float bones[2][16] = {{0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, -0.25f, 0, 0, 1},
                              {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.25f, 0, 1}};
  unsigned short handles[2];
  for (int b = 0; b < 2; ++b) {
    handles[b] = maths->allocMatrix();
    std::memcpy(maths->matrixAt(handles[b]), bones[b], sizeof bones[b]);
    device_->setPaletteMatrix(static_cast<unsigned char>(b), handles[b]);
  }
  // 28 bytes: position, one explicit weight, the bone word and a texture pair. In 0x0100 the
  // weight belongs to bone 0 and the rest, 1 - weight, to bone 1.
  struct SkinnedCorner {
    float x, y, z, weight;
    uint32_t bones;
    float u, v;
  };
  const SkinnedCorner corners[4] = {{-0.8f, -0.8f, 0.5f, 0.25f, 0x0100, 0, 0},
                                    {-0.8f, 0.8f, 0.5f, 0.5f, 0x0100, 0, 0},
                                    {0.8f, -0.8f, 0.5f, 0.75f, 0x0100, 0, 0},
                                    {0.8f, 0.8f, 0.5f, 1.0f, 0x0100, 0, 0}};
  Draw::DX8VertexArray skinned(device_, 0x1 | (1 << 2) | 0x20 | 0x400, 4, false, false);
  fill(&skinned, corners, sizeof corners);
  skinned.prepare();
  ASSERT_NE(skinned.skinData(), nullptr);
  // Blends with the palette as it stands at this moment, so the palette matrices have to be set
  // before.
  skinned.skinData()->skin();
  Draw::DX8PrimitiveArray strip(device_, Draw::kTriangleStrip, 2);
  fill(strip, {0, 1, 2, 3});
  strip.setVertexRange(0, 3);
  device_->setCoordinateSystem(0);
  // Culling is off for both frames, so the comparison doesn't depend on the strip's winding.
  device_->direct3DDevice()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  buffer_->setClearColor(kBlue);
  buffer_->clear(Draw::kClearTarget);
  device_->setShaderStageStates(1, 0);
  skinned.skinData()->activate();
  strip.render();
  device_->present();
  const std::vector<unsigned char> onTheDevice = readFront();

  // The same corners blended here, drawn white from a plain array.
  std::vector<float> moved;
  for (const SkinnedCorner& corner : corners) {
    const float w[2] = {corner.weight, 1 - corner.weight};
    float p[3] = {0, 0, 0};
    for (int b = 0; b < 2; ++b) {
      const float* m = bones[b];
      // The first corner, weight 0.25, goes to (-0.65, -0.4) by bone 0 and to (-0.8, -0.55) by
      // bone 1, which blend to (-0.7625, -0.5125).
      for (int c = 0; c < 3; ++c) p[c] += w[b] * (corner.x * m[c] + corner.y * m[4 + c] + corner.z * m[8 + c] + m[12 + c]);
    }
    moved.insert(moved.end(), {p[0], p[1], p[2]});
    moved.push_back(0);
    const uint32_t white = 0xFFFFFFFF;
    // The colour's bits are copied into the float's place, since a conversion to float would
    // change them. Each vertex is then 16 bytes, as kColorFormat needs.
    std::memcpy(&moved.back(), &white, 4);
  }
  Draw::DX8VertexArray plain(device_, kColorFormat, 4, false, false);
  fill(&plain, moved.data(), moved.size() * 4);
  device_->direct3DDevice()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  buffer_->clear(Draw::kClearTarget);
  device_->setShaderStageStates(1, 0);
  device_->setVertexSource(&plain);
  strip.render();
  device_->present();
  const std::vector<unsigned char> onTheProcessor = readFront();
  std::size_t differing = 0, white = 0;
  for (std::size_t i = 0; i < onTheDevice.size(); i += 4) {
    // Three bytes only: alpha is left out of the comparison.
    differing += std::memcmp(&onTheDevice[i], &onTheProcessor[i], 3) != 0;
    // The blue background has no green, so full blue and green together mark a drawn pixel.
    white += onTheProcessor[i] == 0xFF && onTheProcessor[i + 1] == 0xFF;
  }
  // Without this, two empty frames would pass as equal. At least 384 of the 3072 pixels have to be
  // covered.
  EXPECT_GT(white, kWidth * kHeight / 8);
  EXPECT_EQ(differing, 0u);
  for (unsigned short handle : handles) maths->freeMatrix(handle);
}

}  // namespace
}  // namespace DX8Testing
