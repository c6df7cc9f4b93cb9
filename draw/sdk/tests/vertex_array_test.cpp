/*
 * Checks vertex arrays on the recording driver from three sides: locking and errors, uploading to
 * a device copy, and sharing of equal vertices by reference count. Changes mark an array dirty,
 * and upload() clears that once the data has reached the device copy, so tests count the copy's
 * locks in the log to see whether anything was sent. Counting starts with the first addVertex,
 * incRef or decRef; from then on a slot is either in use or free. The last test runs random edits
 * beside a plain map and compares the two after each step.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "jdraw/compiled_fvf.h"
#include "jdraw/vertex_array.h"
#include "renderer_fixture.h"
#include "vertex_array_impl.h"

namespace DrawTest {
namespace {

using Draw::CompiledFVF;
using Draw::VertexArray;

const unsigned int kBadArgument = 0x80040301u;
const unsigned int kReadOnly = 0x80040306u;
const unsigned int kNotLocked = 0x80040307u;

// Position, normal, the three colours and one texture set: every compared component, 44 bytes.
const unsigned int kFormat = CompiledFVF::kPosition | CompiledFVF::kNormal | CompiledFVF::kMaterialColor |
                             CompiledFVF::kPrimaryColor | CompiledFVF::kSecondaryColor |
                             (1u << CompiledFVF::kTexCoordCountShift);

// Comparison is by bytes, so 0.0f and -0.0f make different vertices, which is how the array tells
// them apart too.
struct Vertex {
  float position[3];
  float normal[3];
  uint32_t colors[3];
  float uv[2];

  bool operator==(const Vertex& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
  bool operator<(const Vertex& other) const { return std::memcmp(this, &other, sizeof *this) < 0; }
};
// Eleven four-byte fields make 44, so there is no padding whose stray bytes could make memcmp call
// equal vertices different.
static_assert(sizeof(Vertex) == 44, "the layout of kFormat");

Vertex vertexAt(float x, uint32_t color = 0) {
  Vertex v{};
  v.position[0] = x;
  v.colors[0] = color;
  return v;
}

class VertexArrayTest : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    ASSERT_NE(create(), nullptr);
  }

  Utils::Ref<VertexArray> make(unsigned int count, unsigned int format = kFormat) {
    return renderer_->createVertexArray(format, count);
  }
  static Draw::VertexArrayImpl& impl(VertexArray& array) { return static_cast<Draw::VertexArrayImpl&>(array); }
  // Takes its own read lock, so the array must be unlocked. An index that vertex() refuses gives a
  // vertex of zeros.
  static Vertex read(VertexArray& array, unsigned int index) {
    Vertex v{};
    array.lock(VertexArray::kRead);
    if (const void* bytes = array.vertex(index)) std::memcpy(&v, bytes, sizeof v);
    array.unlock();
    return v;
  }
  // The device copies' locks since the mark.
  size_t deviceLocks(size_t since) const {
    size_t locks = 0;
    // An upload locks the device copy with mode 3 once, so the number of such calls is the number
    // of uploads that copied data.
    for (const std::string& call : callsSince(since)) locks += call.find(".lock(3)") != std::string::npos;
    return locks;
  }
  // A failing call must return its code, raise the same code as the last error and log its
  // message. The code is cleared afterwards so it can't satisfy a later check; the log is not, so
  // a test that expects a message twice has to empty it in between.
  void expectFailure(unsigned int result, unsigned int code, const char* message) {
    EXPECT_EQ(result, code) << message;
    EXPECT_EQ(Utils::lastError(), code) << message;
    EXPECT_TRUE(errorLogged(message)) << message;
    Utils::clearError();
  }
};

TEST_F(VertexArrayTest, EveryFailureLogsItsMessageAndRaisesItsCode) {
  Utils::Ref<VertexArray> array = make(2);
  expectFailure(array->unlock(), kNotLocked, "Vertex array not locked");
  // One more than the largest size, 65535.
  expectFailure(array->resize(65536), kBadArgument, "Exceeded maximum vertex array size");
  expectFailure(array->reserve(65536), kBadArgument, "Exceeded maximum vertex array size");
  // The array already holds two vertices, and asking for no more than the current size counts as
  // reducing it.
  expectFailure(array->reserve(2), kBadArgument, "Can't reduce the vertex array size with reserve(size_t)");
  const Vertex v = vertexAt(1);
  // Clears the dirty state left by creation, so a change made by the failing call would show.
  impl(*array).upload();
  expectFailure(array->setVertex(2, &v), kBadArgument, "Bad vertex array index");
  EXPECT_FALSE(impl(*array).dirty()) << "a failed setVertex changes nothing";

  void* first = array->lock(VertexArray::kRead);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(array->lock(VertexArray::kRead), nullptr);
  EXPECT_TRUE(errorLogged("Vertex array already locked"));
  EXPECT_EQ(array->vertex(1), static_cast<char*>(first) + 44);
  EXPECT_EQ(array->vertex(2), nullptr);
  EXPECT_TRUE(errorLogged("Bad vertex index"));
  expectFailure(array->setVertex(0, &v), kReadOnly, "Vertex array locked read only");
  EXPECT_EQ(array->unlock(), 0u);
  EXPECT_EQ(array->vertex(0), nullptr);
  EXPECT_TRUE(errorLogged("VertexArray is unlocked"));

  expectFailure(array->incRef(2), kBadArgument, "Bad vertex index");
  // The same message was just logged by incRef and would hide a missing one from decRef.
  errors_->lines.clear();
  expectFailure(array->decRef(5), kBadArgument, "Bad vertex index");
  // Each vertex counts one user when counting starts, so a single decRef frees it.
  EXPECT_EQ(array->decRef(1), 0u);
  EXPECT_EQ(array->size(), 1u) << "the last vertex freed shrinks the array";
  EXPECT_EQ(array->decRef(0), 0u);
  // With counting under way, the slots that resize adds are free: their count is 0, and releasing,
  // writing or reading them is refused.
  array->resize(2);
  EXPECT_EQ(array->refCount(1), 0u);
  expectFailure(array->decRef(1), kBadArgument, "decRef(size_t) called for free vertex");
  expectFailure(array->setVertex(1, &v), kBadArgument, "Accessing free vertex");
  array->lock(VertexArray::kRead);
  errors_->lines.clear();
  EXPECT_EQ(array->vertex(1), nullptr);
  EXPECT_TRUE(errorLogged("Accessing free vertex"));
  array->unlock();
  EXPECT_EQ(array->size(), 2u);
}

TEST_F(VertexArrayTest, AnArrayWithoutStorageButADeviceCopyIsOptimized) {
  Utils::Ref<VertexArray> array = make(3);
  array->lock(VertexArray::kRewrite);
  array->unlock();
  impl(*array).upload();
  ASSERT_NE(impl(*array).deviceCopy(), nullptr);
  // Drops the array's own storage while the device copy stays, the state in which lock() reports
  // the array as optimized. The message is logged without raising an error code.
  array->resize(0);
  EXPECT_EQ(array->lock(VertexArray::kRead), nullptr);
  EXPECT_TRUE(errorLogged("Vertex array optimized"));
  EXPECT_EQ(Utils::lastError(), 0u);
}

TEST_F(VertexArrayTest, CreationSizesTheArrayAndRefusesTooMany) {
  Utils::Ref<VertexArray> empty = make(0);
  EXPECT_EQ(empty->size(), 0u);
  EXPECT_EQ(empty->renderer(), renderer_.get());
  // There is no storage to point to, so the result is null although the lock was taken, as the
  // successful unlock shows.
  EXPECT_EQ(empty->lock(VertexArray::kRewrite), nullptr);
  EXPECT_EQ(empty->unlock(), 0u) << "the lock of an empty array holds";
  EXPECT_FALSE(errorLogged("Vertex array already locked"));

  // Too large a count still yields an array, but an empty one, with the error raised.
  Utils::Ref<VertexArray> tooMany = make(65536);
  ASSERT_NE(tooMany, nullptr);
  EXPECT_EQ(tooMany->size(), 0u);
  EXPECT_EQ(Utils::lastError(), kBadArgument);
  EXPECT_EQ(make(65535)->size(), 65535u);
}

TEST_F(VertexArrayTest, NewVerticesTakeTheDefaultsOfTheirFormat) {
  const unsigned int format = kFormat | CompiledFVF::kReciprocalW | (2u << CompiledFVF::kBlendCountShift) |
                              CompiledFVF::kBlendIndices;
  const CompiledFVF layout(format);
  Utils::Ref<VertexArray> array = make(1, format);
  EXPECT_EQ(array->vertexSize(), layout.stride());
  EXPECT_EQ(array->format(), format);
  array->reserve(3);
  // The capacity follows the size down from 3 to 2, and the second vertex is one that resize made,
  // so the loop checks defaults from creation and from growth.
  array->resize(2);
  EXPECT_EQ(impl(*array).capacity(), 2u);
  const char* storage = static_cast<const char*>(array->lock(VertexArray::kRead));
  for (unsigned int i = 0; i < 2; ++i) {
    const void* v = layout.index(storage, i);
    EXPECT_EQ(layout.getCoord(v).x, 0.0f);
    EXPECT_EQ(layout.getCoord(v).z, 0.0f);
    EXPECT_EQ(layout.getRHW(v), 0.0f);
    EXPECT_EQ(layout.getBlend(v, 1), 0.0f);
    EXPECT_EQ(layout.getNormal(v).y, 0.0f);
    EXPECT_EQ(layout.getMaterialColor(v), 0xFFFFFFFFu);
    EXPECT_EQ(layout.getPrimaryColor(v), 0xFFFFFFFFu);
    EXPECT_EQ(layout.getSecondaryColor(v), 0u);
    EXPECT_EQ(layout.getTexCoord(v, 0).y, 0.0f);
  }
  array->unlock();
}

TEST_F(VertexArrayTest, ReserveKeepsTheSizeAndTheCurrentCapacityKeepsTheStorage) {
  Utils::Ref<VertexArray> array = make(2);
  const Vertex v = vertexAt(5);
  array->setVertex(1, &v);
  EXPECT_EQ(array->reserve(10), 0u);
  EXPECT_EQ(array->size(), 2u);
  EXPECT_EQ(impl(*array).capacity(), 10u);
  EXPECT_EQ(read(*array, 1), v);
  void* before = array->lock(VertexArray::kRead);
  array->unlock();
  // Accepted although the capacity is already 10, because the limit is the size of 2. The same
  // address afterwards shows that the storage was not moved.
  EXPECT_EQ(array->reserve(10), 0u);
  EXPECT_EQ(array->lock(VertexArray::kRead), before);
  array->unlock();
}

TEST_F(VertexArrayTest, UploadCopiesOnlyWhatChangedAndRemakesOnlyATooSmallDeviceCopy) {
  Utils::Ref<VertexArray> array = make(4);
  Draw::VertexArrayImpl& a = impl(*array);
  EXPECT_TRUE(a.dirty()) << "the defaults made at creation are a change";
  a.upload();
  size_t start = mark();
  array->lock(VertexArray::kRead);
  array->unlock();
  a.upload();
  EXPECT_EQ(deviceLocks(start), 0u) << "a read-only lock leaves the array clean";

  const Vertex v = vertexAt(3, 0x12345678);
  EXPECT_EQ(array->setVertex(2, &v), 0u);
  EXPECT_TRUE(a.dirty());
  Draw::SimpleVertexArray* first = a.deviceCopy();
  a.upload();
  EXPECT_EQ(a.deviceCopy(), first);
  EXPECT_EQ(deviceLocks(start), 1u);
  EXPECT_FALSE(a.dirty());
  // Held, so that a copy made in its place cannot take its address.
  const Utils::Ref<Draw::SimpleVertexArray> copy = a.deviceCopy();
  EXPECT_EQ(copy->count(), 4u);
  const Vertex* device = static_cast<const Vertex*>(copy->lock(Draw::SimpleVertexArray::kRead));
  // Vertex 2 was the one changed, so its contents show that the upload reached the device copy.
  EXPECT_EQ(device[2], v);
  copy->unlock();
  start = mark();
  a.upload();
  EXPECT_EQ(deviceLocks(start), 0u);

  // Two vertices fit in the copy made for four, so it is kept; the later six do not, and a copy of
  // six replaces it.
  array->resize(2);
  a.upload();
  EXPECT_EQ(a.deviceCopy(), copy.get()) << "a shrunk array keeps its device copy";
  array->resize(6);
  a.upload();
  EXPECT_NE(a.deviceCopy(), copy.get());
  EXPECT_EQ(a.deviceCopy()->count(), 6u);

  start = mark();
  a.reupload();
  EXPECT_EQ(deviceLocks(start), 1u) << "reupload copies a clean array";
}

TEST_F(VertexArrayTest, TheArrayStaysDirtyWhileTheDeviceGivesNoCopyOrRefusesItsLock) {
  Utils::Ref<VertexArray> array = make(3);
  Draw::VertexArrayImpl& a = impl(*array);
  array->lock(VertexArray::kRewrite);
  array->unlock();
  // First the device gives no copy, then it gives one that refuses its lock. Dirty must survive
  // both, or the later upload would skip data that was never sent.
  script().vertexArrays = false;
  a.upload();
  EXPECT_EQ(a.deviceCopy(), nullptr);
  EXPECT_TRUE(a.dirty());
  script().vertexArrays = true;
  script().vertexLocks = false;
  a.upload();
  EXPECT_NE(a.deviceCopy(), nullptr);
  EXPECT_TRUE(a.dirty());
  script().vertexLocks = true;
  a.upload();
  EXPECT_FALSE(a.dirty());
}

TEST_F(VertexArrayTest, SetVertexOnAnUnlockedArrayTakesItsOwnLock) {
  Utils::Ref<VertexArray> array = make(2);
  const Vertex v = vertexAt(7);
  EXPECT_EQ(array->setVertex(0, &v), 0u);
  EXPECT_TRUE(impl(*array).dirty());
  EXPECT_NE(array->lock(VertexArray::kRead), nullptr) << "left unlocked";
  array->unlock();
  EXPECT_EQ(read(*array, 0), v);
}

TEST_F(VertexArrayTest, EqualVerticesAreSharedAndCounted) {
  Utils::Ref<VertexArray> array = make(0);
  const Vertex a = vertexAt(1), b = vertexAt(2), c = vertexAt(3);
  EXPECT_EQ(array->refCount(0), 0u) << "not sharing yet";
  EXPECT_EQ(array->addVertex(&a), 0u);
  EXPECT_EQ(array->addVertex(&a), 0u);
  EXPECT_EQ(array->refCount(0), 2u);
  EXPECT_EQ(array->addVertex(&b), 1u);
  EXPECT_EQ(array->addVertex(&c), 2u);
  EXPECT_EQ(array->size(), 3u);
  EXPECT_EQ(array->decRef(0), 0u);
  EXPECT_EQ(array->refCount(0), 1u);
  // The second release takes the count from 1 to 0. Slot 0 is not the last, so the size stays at 3
  // and the indices of the others hold, whereas freeing slot 2 below shrinks the array.
  EXPECT_EQ(array->decRef(0), 0u);
  EXPECT_EQ(array->size(), 3u) << "a freed inner vertex goes to the free list";
  EXPECT_EQ(array->addVertex(&a), 0u) << "the free slot is taken again";
  EXPECT_EQ(array->decRef(2), 0u);
  EXPECT_EQ(array->size(), 2u);

  // Reciprocal w and blend indices do not count.
  const unsigned int format = CompiledFVF::kPosition | CompiledFVF::kReciprocalW | CompiledFVF::kBlendIndices;
  Utils::Ref<VertexArray> skinned = make(0, format);
  // Three position floats, reciprocal w and the blend indices, 20 bytes in all. The last two
  // differ, yet both vertices get index 0.
  const float first[5] = {1, 2, 3, 0.5f, 0}, second[5] = {1, 2, 3, 0.25f, 7};
  EXPECT_EQ(skinned->addVertex(first), 0u);
  EXPECT_EQ(skinned->addVertex(second), 0u);
}

TEST_F(VertexArrayTest, SharingStartsWithEveryVertexInUseOnce) {
  Utils::Ref<VertexArray> array = make(3);
  // Starts the counting with one user for each of the three vertices and then adds one, so slot 1
  // has 2 and slot 0 has 1.
  EXPECT_EQ(array->incRef(1), 0u);
  EXPECT_EQ(array->refCount(0), 1u);
  EXPECT_EQ(array->refCount(1), 2u);
  const Vertex defaults = read(*array, 2);
  // The three slots hold equal defaults and are not merged; a lookup finds the first of them.
  EXPECT_EQ(array->addVertex(&defaults), 0u) << "the defaults of the first slot";
  EXPECT_EQ(array->refCount(0), 2u);
  EXPECT_NE(array->lock(VertexArray::kRead), nullptr) << "incRef and addVertex leave the array unlocked";
  array->unlock();
}

// Six vertices with x from 0 to 5 lose slots 1 and 4 to the free list, and the cut to three leaves
// 0 and 2 in use with 1 free. The vertex with x = 5 must be stored anew in slot 1. The next goes
// to the end at 3, and slot 4 is reached by growth, not from a stale free list.
TEST_F(VertexArrayTest, ShrinkingASharedArrayForgetsTheVerticesCutOff) {
  Utils::Ref<VertexArray> array = make(0);
  for (int i = 0; i < 6; ++i) {
    const Vertex v = vertexAt(static_cast<float>(i));
    array->addVertex(&v);
  }
  array->decRef(1);
  array->decRef(4);
  array->resize(3);
  const Vertex cut = vertexAt(5);
  EXPECT_EQ(array->addVertex(&cut), 1u) << "the free slot below the new size";
  const Vertex fourth = vertexAt(3);
  EXPECT_EQ(array->addVertex(&fourth), 3u) << "no shared vertex at or above the new size";
  const Vertex fresh = vertexAt(9);
  EXPECT_EQ(array->addVertex(&fresh), 4u);
}

TEST_F(VertexArrayTest, AddVertexGrowsUpToTheLargestSizeAndFailsBeyondIt) {
  const unsigned int format = CompiledFVF::kPosition;
  Utils::Ref<VertexArray> array = make(60000, format);
  float position[3] = {0, 0, 0};
  for (unsigned int i = 0; i < 60000; ++i) {
    // A float holds whole numbers of this size exactly, so the vertices all differ and none is
    // shared.
    position[0] = static_cast<float>(i);
    array->setVertex(i, position);
  }
  for (unsigned int i = 60000; i < 65535; ++i) {
    position[0] = static_cast<float>(i);
    ASSERT_EQ(array->addVertex(position), i);
  }
  EXPECT_EQ(Utils::lastError(), 0u);
  // Matches no stored vertex, so it needs a new slot, and the array is full.
  position[0] = -1;
  EXPECT_EQ(array->addVertex(position), VertexArray::kNoVertex);
  EXPECT_EQ(Utils::lastError(), kBadArgument);
  EXPECT_TRUE(errorLogged("Exceeded maximum vertex array size"));
  EXPECT_EQ(array->size(), 65535u);
}

// Vertices of few distinct values, with colours whose wrapped differences are not an order and both zeros.
Vertex randomVertex(std::mt19937& random) {
  // The choices below allow 3 * 2 * 3 * 3 = 54 different vertices, so a run of thousands of steps
  // meets equal ones often.
  const float floats[] = {0.0f, -0.0f, 1.0f};
  // Each value is less than 0x80000000 above the one before, and 0 is 0x40000000 above the last
  // when the sum wraps. Comparing by the sign of a difference would thus go round in a circle.
  const uint32_t colors[] = {0u, 0x60000000u, 0xC0000000u};
  Vertex v{};
  v.position[0] = floats[random() % 3];
  v.normal[2] = floats[random() % 2];
  v.colors[1] = colors[random() % 3];
  v.uv[1] = floats[random() % 3];
  return v;
}

TEST_F(VertexArrayTest, RandomEditsAgreeWithAPlainMapOfContentsAndCounts) {
  // A fixed seed, so a failing step comes back on the next run.
  std::mt19937 random(20061);
  Utils::Ref<VertexArray> array = make(0);
  struct Entry {
    Vertex contents;
    unsigned int count;
  };
  // Maps the index of each slot in use to its expected contents and count; free slots have no
  // entry.
  std::map<unsigned int, Entry> inUse;
  for (int step = 0; step < 4000; ++step) {
    SCOPED_TRACE(step);
    const unsigned int operation = random() % 10;
    // Of ten values, five add, three release, one overwrites and one resizes. An empty map forces
    // an add, which also keeps the modulo by its size below from dividing by zero.
    if (operation < 5 || inUse.empty()) {
      const Vertex v = randomVertex(random);
      const unsigned int index = array->addVertex(&v);
      // An index already in the map means the vertex was shared, so the contents must match. A new
      // index is right only if no slot in use holds an equal vertex.
      auto it = inUse.find(index);
      if (it != inUse.end()) {
        ASSERT_EQ(it->second.contents, v) << "shared with an unequal vertex";
        ++it->second.count;
      } else {
        for (const auto& used : inUse) {
          ASSERT_FALSE(used.second.contents == v) << "an equal vertex was not shared";
        }
        inUse[index] = Entry{v, 1};
      }
    } else {
      auto it = inUse.begin();
      std::advance(it, random() % inUse.size());
      if (operation < 8) {
        ASSERT_EQ(array->decRef(it->first), 0u);
        if (--it->second.count == 0) inUse.erase(it);
      } else if (operation < 9) {
        const Vertex v = randomVertex(random);
        ASSERT_EQ(array->setVertex(it->first, &v), 0u);
        // The count stays, since those who share the slot now see the new contents. This can leave
        // equal vertices in two slots, and a later add may return either.
        it->second.contents = v;
      } else {
        const unsigned int size = array->size();
        // Above a size of 2, half the resizes cut one or two vertices, so at least one slot is
        // left; the others add one to three.
        const unsigned int newSize = size > 2 && random() % 2 ? size - 1 - random() % 2 : size + 1 + random() % 3;
        ASSERT_EQ(array->resize(newSize), 0u);
        // Vertices past the new end are gone whatever their count was.
        inUse.erase(inUse.lower_bound(newSize), inUse.end());
      }
    }
    const unsigned int size = array->size();
    ASSERT_TRUE(inUse.empty() || inUse.rbegin()->first < size);
    // vertex() needs a lock, and a read lock leaves the contents unchanged. Slots missing from the
    // map must have a count of 0 and are not read, because vertex() refuses free ones.
    ASSERT_NE(array->lock(VertexArray::kRead), nullptr);
    for (unsigned int i = 0; i < size; ++i) {
      auto it = inUse.find(i);
      ASSERT_EQ(array->refCount(i), it == inUse.end() ? 0u : it->second.count) << i;
      if (it != inUse.end()) {
        ASSERT_EQ(std::memcmp(array->vertex(i), &it->second.contents, sizeof(Vertex)), 0);
      }
    }
    array->unlock();
  }
}

}  // namespace
}  // namespace DrawTest
