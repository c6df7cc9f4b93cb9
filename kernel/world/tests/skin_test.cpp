// Skins: the weight rows and their edits, the joint count, the four skin layouts as they land in vertex memory
// over the recording driver, the palette draw that leaves the model matrix stack as it found it, the rebuild
// after a lost draw and the skin without a layout.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "jdraw/compiled_fvf.h"
#include "jdraw/driver_types.h"
#include "jdraw/vertex_array.h"
#include "jkstore/dstream.h"
#include "jkworld/cache_skin.h"
#include "jkworld/mesh_element.h"
#include "jkworld/skin.h"
#include "jkworld/surface.h"
#include "jmaths/matrix4f.h"
#include "render_cache_fixture.h"
#include "store_test_support.h"

namespace {

using DisplayRecorder::Recorder;
using RenderTest::RenderCacheFixture;
using Vec3 = Maths::Vec3<float>;

// The setter for weights answers this when it cannot store a joint, and 0 when it succeeds.
const unsigned int kInvalidArgument = 0x80000003u;

// Copies the bytes instead of casting the pointer, because an offset inside a vertex need not be
// aligned for T. T must be trivially copyable.
template <class T>
T read(const void* vertex, int32_t offset) {
  T value;
  std::memcpy(&value, static_cast<const char*>(vertex) + offset, sizeof value);
  return value;
}

// With N joints per wedge, the row of wedge w is the N entries from w * N on. Here N is 2, so
// wedge 4 owns entries 8 and 9 and the first weight grows the list to 10. A weight is looked up by
// joint, a joint by its place in the row.
TEST(Skin, ARowTakesNJointsAndARemovalMovesTheRestDown) {
  JtSkin skin(2);
  EXPECT_EQ(skin.weight(4, 3, 0.5f), 0u);
  EXPECT_EQ(skin.weight(4, 5, 0.25f), 0u);
  EXPECT_EQ(skin.weights().count(), 10u) << "grown to the row's end";
  EXPECT_EQ(skin.weight(4, 9, 0.1f), kInvalidArgument) << "the row is full";
  EXPECT_EQ(skin.weight(4, 3, 0.75f), 0u) << "a joint already in the row takes the new weight";
  EXPECT_EQ(skin.weight(4, 3), 0.75f);
  // A weight of zero removes the joint. Joint 5 moves from the second place to the first, and the
  // place it left reads as joint 0 with weight 0.
  EXPECT_EQ(skin.weight(4, 3, 0.0f), 0u);
  EXPECT_EQ(skin.joint(4, 0), 5u);
  EXPECT_EQ(skin.weight(4, 5), 0.25f);
  EXPECT_EQ(skin.joint(4, 1), 0u);
  EXPECT_EQ(skin.weights()[9].weight, 0.0f) << "the last entry is empty";
  EXPECT_EQ(skin.weight(4, 3), 0.0f);
  // Row 9 would begin at entry 18, past the ten that exist. Reading it gives zero, and removing
  // from it succeeds without doing anything.
  EXPECT_EQ(skin.weight(9, 5), 0.0f) << "a missing row";
  EXPECT_EQ(skin.joint(9, 0), 0u);
  EXPECT_EQ(skin.weight(9, 5, 0.0f), 0u) << "removal from a missing row";

  // A default skin has no places per wedge, so storing a weight is refused as in a full row, while
  // removal still succeeds.
  JtSkin none;
  EXPECT_EQ(none.weight(0, 1, 0.5f), kInvalidArgument);
  EXPECT_EQ(none.weight(0, 1, 0.0f), 0u);
  EXPECT_EQ(none.jointCount(), 1u) << "a skin without weights";
  // The count is the highest joint in use plus one: joint 5 remains, which gives 6 although only
  // one joint has a weight.
  EXPECT_EQ(skin.jointCount(), 6u);
}

// A joint index gets one byte of the vertex word, so 255 is the highest that fits. The setter
// accepts 256 all the same; the limit is enforced when the skin is read from its stream.
TEST(Skin, ComesBackFromItsStreamAndAJointBeyondTheIndexByteIsRefused) {
  JtSkin skin(2);
  skin.addBox(Maths::Box3f(0, 0, 0, 1, 1, 1), JtOIDRef<JtSurface>());
  ASSERT_EQ(skin.weight(1, 4, 0.5f), 0u);
  DStream packed;
  ASSERT_EQ(skin.pack(packed), 0u);
  // Packing leaves the position at the end, so the stream is rewound before it is read.
  packed.pos(0);
  JtSkin read(static_cast<JtRegBlank*>(nullptr));
  ASSERT_EQ(read.unpack(packed), 0u);
  EXPECT_EQ(read.jointsPerWedge(), 2u);
  EXPECT_EQ(read.weight(1, 4), 0.5f);
  EXPECT_EQ(read.triangleCount(), skin.triangleCount());

  ASSERT_EQ(skin.weight(1, 256, 0.5f), 0u);
  DStream crafted;
  ASSERT_EQ(skin.pack(crafted), 0u);
  crafted.pos(0);
  StoreTest::LogCapture log;
  JtSkin refused(static_cast<JtRegBlank*>(nullptr));
  // Unpacking still reports success. The refusal shows in the log and in a skin stripped of its
  // weights and of its joints per wedge.
  ASSERT_EQ(refused.unpack(crafted), 0u);
  EXPECT_TRUE(log.errorMentions("joint 256 does not fit"));
  EXPECT_EQ(refused.jointsPerWedge(), 0u) << "the skin draws nothing";
  EXPECT_EQ(refused.weights().count(), 0u);
}

// Draws skins through the cache with the recording driver in place of a real one: a test builds a
// skin, fetches its renderable, then reads the vertex memory or counts the recorded draws.
class SkinRenderable : public RenderCacheFixture {
 protected:
  SkinRenderable() {
    EXPECT_TRUE(cache->pushContext());
    renderer->setPerspective(Maths::Box2<float>(-1, -1, 1, 1), 1.0f, 1000.0f);
    renderer->disable(Draw::kClipping);
  }
  // Pops until no context is left, so the one pushed by the constructor goes even if a test pushed
  // more.
  ~SkinRenderable() override {
    while (cache->contextDepth() > 0) cache->popContext();
  }

  // A box in front of the camera whose wedge i follows joints 2 + i % 3, 7, 9 and 11 in turn, with weights.
  JtProtector<JtSkin> skinOf(unsigned int n) {
    JtProtector<JtSkin> skin(new JtSkin(n));
    skin->addBox(Maths::Box3f(-0.5f, -0.5f, 9.5f, 0.5f, 0.5f, 10.5f), surface->self());
    const unsigned int joints[4] = {2, 7, 9, 11};
    for (unsigned int i = 0; i < skin->wedgeCount(); ++i) {
      for (unsigned int j = 0; j < n; ++j) {
        // The first joint runs through 2, 3 and 4, none of which occurs among the later ones; a
        // repeated joint would replace a weight instead of filling a place. Wedge 4 with n = 3
        // gets joints 3, 7 and 9 with weights 0.1, 0.2 and 0.3. The table has four entries, so n
        // may be at most 4.
        const unsigned int joint = j == 0 ? 2 + i % 3 : joints[j];
        EXPECT_EQ(skin->weight(i, joint, 0.1f * static_cast<float>(j + 1)), 0u);
      }
    }
    return skin;
  }
  CacheSkin* renderableOf(JtSkin& skin) {
    // The cast is unchecked and holds only because the geometry interned here is a skin.
    return static_cast<CacheSkin*>(cache->internGeom(JtOIDRef<JtGeom>(skin.JtStorableBase::self())));
  }
  // Counts the calls recorded since the mark that are both a render and list indices, which leaves
  // out state changes and draws without indices.
  unsigned int modelDraws(size_t from) const {
    unsigned int count = 0;
    for (const std::string& call : Recorder::theRecorder().callsSince(from)) {
      count += call.find("render(") != std::string::npos && call.find("indices [") != std::string::npos ? 1 : 0;
    }
    return count;
  }

  // All boxes of a test share this surface, which is why a skin comes out as a single mesh
  // element.
  JtProtector<JtSurface> surface{new JtSurface};
};

// The nth weight of a wedge has no place in the vertex, so n joints store n - 1 weights. The
// format rises by 4 with each further joint, from 0x461 to 0x46D.
TEST_F(SkinRenderable, EachLayoutHoldsNMinusOneWeightsAndTheBlendIndexWord) {
  const unsigned int formats[4] = {0x461, 0x465, 0x469, 0x46D};
  for (unsigned int n = 1; n <= 4; ++n) {
    JtProtector<JtSkin> skin = skinOf(n);
    CacheSkin* renderable = renderableOf(*skin);
    ASSERT_NE(renderable, nullptr);
    EXPECT_EQ(renderable->jointCount(), skin->jointCount());
    const std::vector<MeshElement*> elements = renderable->elements();
    ASSERT_EQ(elements.size(), 1u);
    Draw::VertexArray* vertices = elements[0]->model()->vertexArray();
    ASSERT_EQ(vertices->format(), formats[n - 1]) << n;
    EXPECT_EQ(CacheSkin::format(n), formats[n - 1]);
    const Draw::CompiledFVF layout(formats[n - 1]);
    ASSERT_EQ(layout.blendCount(), n - 1);
    const void* base = vertices->lock(1);
    for (unsigned int i = 0; i < skin->wedgeCount(); ++i) {
      const void* vertex = layout.index(base, i);
      uint32_t word = 0;
      // The joint in place j takes bits 8 * j and up. Wedge 0 with n = 3 has joints 2, 7 and 9,
      // which gives 0x00090702.
      for (unsigned int j = 0; j < n; ++j) word |= skin->joint(i, j) << (8 * j);
      EXPECT_EQ(read<uint32_t>(vertex, layout.blendIndicesOffset()), word) << n << " " << i;
      for (unsigned int j = 0; j + 1 < n; ++j) {
        // Exact comparison works because skinOf computes the weight with the same float
        // expression.
        EXPECT_EQ(read<float>(vertex, layout.blendOffset(j)), 0.1f * static_cast<float>(j + 1)) << n << " " << i;
      }
      const Vec3 position = read<Vec3>(vertex, layout.coordOffset());
      EXPECT_EQ(position.z, skin->vertexRef(skin->wedgeRef(i).vertex()).z);
      EXPECT_EQ(read<Vec3>(vertex, layout.normalOffset()).x, skin->wedgeRef(i).normal().x);
    }
    vertices->unlock();
    EXPECT_EQ(elements[0]->model()->primitiveCount(), skin->triangleCount());
  }
}

// Only wedge 0 is weighted, and its vertex is the first in memory, so the base pointer is read
// directly. Joint 2 fills the low byte and joint 7 the next; 0.6 is stored, 0.4 is not.
TEST_F(SkinRenderable, JointsTwoAndSevenMakeTheWord0x0702) {
  JtProtector<JtSkin> skin(new JtSkin(2));
  skin->addBox(Maths::Box3f(-0.5f, -0.5f, 9.5f, 0.5f, 0.5f, 10.5f), surface->self());
  ASSERT_EQ(skin->weight(0, 2, 0.6f), 0u);
  ASSERT_EQ(skin->weight(0, 7, 0.4f), 0u);
  const Draw::CompiledFVF layout(0x465);
  Draw::VertexArray* vertices = renderableOf(*skin)->elements()[0]->model()->vertexArray();
  const void* base = vertices->lock(1);
  EXPECT_EQ(read<uint32_t>(base, layout.blendIndicesOffset()), 0x00000702u);
  EXPECT_EQ(read<float>(base, layout.blendOffset(0)), 0.6f);
  vertices->unlock();
}

TEST_F(SkinRenderable, ThePaletteDrawLeavesTheModelStackAsDeepAsItFoundIt) {
  JtProtector<JtSkin> skin = skinOf(2);
  CacheSkin* renderable = renderableOf(*skin);
  Maths::Matrix4f below;
  below.setIdentity();
  // The two matrices differ in their translation, so the checks can tell which one is on top.
  below[3] = Maths::Vec4<float>(1, 2, 3, 1);
  Maths::Matrix4f body;
  body.setIdentity();
  body[3] = Maths::Vec4<float>(5, 5, 5, 1);
  renderer->pushMatrix(Draw::kModelMatrix, below);
  renderer->pushMatrix(Draw::kModelMatrix, body);
  const size_t from = mark();
  renderable->render(nullptr, 0, nullptr, false);
  EXPECT_EQ(modelDraws(from), 1u);
  Maths::Matrix4f top;
  renderer->getMatrix(Draw::kModelMatrix, top);
  EXPECT_TRUE(top == below) << "the body's matrix gave way to a copy of the one under it";
  // Takes off the entry the draw pushed. Had the draw popped without pushing, this would remove
  // the lower matrix itself and the next check would fail.
  renderer->popMatrix(Draw::kModelMatrix);
  renderer->getMatrix(Draw::kModelMatrix, top);
  EXPECT_TRUE(top == below) << "one entry popped, one pushed";
  renderer->popMatrix(Draw::kModelMatrix);
}

TEST_F(SkinRenderable, ALostDrawRebuildsAndTheNextDrawSucceeds) {
  JtProtector<JtSkin> skin = skinOf(3);
  CacheSkin* renderable = renderableOf(*skin);
  // Both the draw and the validation report lost data, so the render has to go through the
  // rebuild.
  Recorder::theRecorder().script().renderResult = Draw::kVertexDataLost;
  Recorder::theRecorder().script().validateResult = Draw::kVertexDataLost;
  renderer->pushMatrixCopy(Draw::kModelMatrix);
  renderable->render(nullptr, 0, nullptr, false);
  // The recorder is shared by the whole process, so the scripted failures must be lifted before
  // the next draw.
  Recorder::theRecorder().script().renderResult = 0;
  Recorder::theRecorder().script().validateResult = 0;
  ASSERT_EQ(renderable->elements().size(), 1u);
  EXPECT_EQ(renderable->elements()[0]->model()->primitiveCount(), skin->triangleCount());
  const size_t from = mark();
  renderable->render(nullptr, 0, nullptr, false);
  EXPECT_EQ(modelDraws(from), 1u);
  renderer->popMatrix(Draw::kModelMatrix);
}

// The vertex layouts end at four joints per wedge. A fifth leaves the renderable valid but without
// elements, so drawing it records nothing.
TEST_F(SkinRenderable, ASkinOfFiveJointsPerWedgeDrawsNothingAndSaysSo) {
  StoreTest::LogCapture log;
  JtProtector<JtSkin> skin(new JtSkin(5));
  skin->addBox(Maths::Box3f(-0.5f, -0.5f, 9.5f, 0.5f, 0.5f, 10.5f), surface->self());
  CacheSkin* renderable = renderableOf(*skin);
  ASSERT_NE(renderable, nullptr);
  EXPECT_TRUE(renderable->elements().empty());
  EXPECT_TRUE(log.warningMentions("5 joints per wedge"));
  const size_t from = mark();
  renderer->pushMatrixCopy(Draw::kModelMatrix);
  renderable->render(nullptr, 0, nullptr, false);
  renderer->popMatrix(Draw::kModelMatrix);
  EXPECT_EQ(modelDraws(from), 0u);
  // The warning comes once, when the renderable is made; the draw that follows adds none.
  EXPECT_EQ(log.warnings->lines.size(), 1u);
}

}  // namespace
