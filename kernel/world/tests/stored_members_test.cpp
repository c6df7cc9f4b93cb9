// The classes that pack themselves: what a blank object reads back from a packed one, and counts a stream
// cannot hold refused before anything is allocated, the object left without the list.
#include <gtest/gtest.h>

#include "jkworld/camera_instance.h"
#include "jkworld/cell.h"
#include "jkworld/cell_pair.h"
#include "jkworld/clump.h"
#include "jkworld/media_assets.h"
#include "jkworld/mover.h"
#include "jkworld/polygon.h"
#include "jkworld/portal.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

// Packs the source and reads the same bytes into the target, which callers construct blank so that
// its values come from the stream. A failed ASSERT leaves only this helper, and the calling test
// carries on with its own checks.
template <class T>
void roundTrip(const T& source, T& target) {
  DStream stream;
  ASSERT_EQ(source.pack(stream), 0u);
  // Packing leaves the position at the end of the data, so without this rewind unpack would find
  // nothing to read.
  stream.pos(0);
  ASSERT_EQ(target.unpack(stream), 0u);
  // Ending exactly at the size shows that unpack consumed what pack wrote. A member written but
  // not read would leave bytes over.
  EXPECT_EQ(stream.pos(), stream.size());
}

TEST(StoredMembers, AMoverReadsBackItsFlagsAndTransform) {
  JtProtector<JtMover> mover(new JtMover);
  EXPECT_EQ(mover->flags(), 0x83u);
  // A mover built normally has a matrix from the start, while a blank one holds kNoMatrix until
  // unpack. That difference is what makes the last check of this test meaningful.
  EXPECT_NE(mover->worldMatrixValue(), JtMover::kNoMatrix);
  JtMover blank(static_cast<JtRegBlank*>(nullptr));
  EXPECT_EQ(blank.worldMatrixValue(), JtMover::kNoMatrix);
  roundTrip(*mover, blank);
  EXPECT_EQ(blank.flags(), 0x83u);
  EXPECT_EQ(blank.scaleVec().x, 1.0f);
  EXPECT_EQ(blank.orientation().w, 1.0f);
  EXPECT_EQ(blank.dynamicsRecord(), nullptr);
  EXPECT_EQ(blank.bodiesRecord(), nullptr);
  EXPECT_EQ(blank.playbackBinding(), nullptr);
  EXPECT_NE(blank.worldMatrixValue(), JtMover::kNoMatrix) << "a mover read takes its world matrix at once";
}

TEST(StoredMembers, ACopiedMoverHasNoMatrixOfItsOwn) {
  JtProtector<JtMover> mover(new JtMover);
  // The copy takes over the OID and the flags but not the matrix, so equal OIDs do not mean that
  // two movers share their matrix.
  JtMover copy(*mover);
  EXPECT_EQ(copy.worldMatrixValue(), JtMover::kNoMatrix);
  EXPECT_TRUE(copy.oid() == mover->oid());
  EXPECT_EQ(copy.flags(), mover->flags());
}

// The flags of a stored polygon name the axes its point tests project on: one beyond the three is refused, as
// a corrupt stream, and the portal read into keeps no polygon.
TEST(StoredMembers, APortalWhosePolygonNamesAnAxisBeyondTheThreeIsRefused) {
  // In binary these are 110, 111 and 1110: bits 1 and 2 are set in each, alone, with bit 0 and
  // with bit 3. The neighbouring bits must not hide the bad axis.
  for (uint16_t axes : {0x6, 0x7, 0xE}) {
    JtProtector<JtPortal> portal(new JtPortal);
    JtPolygon* polygon = new JtPolygon;
    polygon->plane(Maths::Plane4f(Maths::Vec3<float>(0, 0, 1), 0));
    for (const Maths::Vec3<float>& corner : {Maths::Vec3<float>(0, 0, 0), Maths::Vec3<float>(1, 0, 0),
                                             Maths::Vec3<float>(0, 1, 0)}) {
      polygon->add(corner);
    }
    // Set last, so the value under test is the one packed, whatever plane and add leave in the
    // flags.
    polygon->flags(axes);
    portal->polygon(polygon);
    DStream stream;
    // Packing accepts the bad flags; the refusal comes on reading, which is why the stream can be
    // produced by the class itself.
    ASSERT_EQ(portal->pack(stream), 0u);
    stream.pos(0);
    JtPortal read(static_cast<JtRegBlank*>(nullptr));
    EXPECT_EQ(read.unpack(stream), DStream::kCorrupt) << axes;
    EXPECT_EQ(read.polygon(), nullptr) << axes;
  }
}

TEST(StoredMembers, BodiesPortalsAndCamerasReadBackTheirMembers) {
  JtProtector<JtPortal> portal(new JtPortal);
  JtPortal blankPortal(static_cast<JtRegBlank*>(nullptr));
  // This portal has no polygon, so the round trip covers the absent case: the null pointer must
  // come back as null and the stream must still be used up.
  roundTrip(*portal, blankPortal);
  EXPECT_EQ(blankPortal.caps(), 0x106u);
  EXPECT_EQ(blankPortal.polygon(), nullptr);
  EXPECT_TRUE(blankPortal.box() == portal->box());

  JtProtector<JtCameraInstance> camera(new JtCameraInstance);
  camera->JtGeomCaps::setCaps(JtGeomCaps::kListener);
  JtCameraInstance blankCamera(static_cast<JtRegBlank*>(nullptr));
  roundTrip(*camera, blankCamera);
  EXPECT_EQ(blankCamera.caps(), JtGeomCaps::kListener);
  // The test sets none of the frustum values. They are those of a new camera, carried to the blank
  // one by the stream.
  EXPECT_EQ(blankCamera.frustum().far, 100.0f);
  EXPECT_EQ(blankCamera.frustum().bottom, -0.2f);
  EXPECT_EQ(blankCamera.geomBrand(), 0u);
  EXPECT_EQ(blankCamera.surfaceOverrides(), nullptr);
  EXPECT_EQ(blankCamera.cacheObject(), nullptr);

  JtProtector<JtClump> clump(new JtClump);
  JtClump blankClump(static_cast<JtRegBlank*>(nullptr));
  roundTrip(*clump, blankClump);
  EXPECT_FALSE(blankClump.active());
  EXPECT_EQ(blankClump.assets().count(), 0u);
}

TEST(StoredMembers, ABodyCopyStartsWithoutTheSourcesOverrides) {
  DStream stream;
  // The stream is written by hand in the order unpack reads it: caps, geometry brand, two
  // references, six floats, then the count of surface overrides and two references for the single
  // one. A change in the body's stored layout has to be repeated here and in the refused count
  // test.
  stream.put(JtGeomCaps::kVisible);
  stream.put(110u);
  stream.put(JtOIDRefBase::nullRef());
  stream.put(JtOIDRefBase::nullRef());
  for (int i = 0; i < 6; ++i) stream.put(1.0f);
  stream.put(1u);
  stream.put(JtOIDRefBase::nullRef());
  stream.put(JtOIDRefBase::nullRef());
  stream.pos(0);
  JtProtector<JtBody> body(new JtBody);
  ASSERT_EQ(body->unpack(stream), 0u);
  ASSERT_NE(body->surfaceOverrides(), nullptr);
  EXPECT_EQ(body->surfaceOverrides()->count(), 1u);
  EXPECT_EQ(body->geomBrand(), 110u);
  EXPECT_EQ(body->caps(), JtGeomCaps::kVisible);
  // Copying keeps the brand and the OID but leaves the override list behind. Assignment follows
  // the same rule below, and the source still has its one override afterwards, so the list is
  // neither shared nor moved.
  JtBody copy(*body);
  EXPECT_EQ(copy.surfaceOverrides(), nullptr);
  EXPECT_EQ(copy.geomBrand(), 110u);
  EXPECT_TRUE(copy.oid() == body->oid());
  JtBody assigned(static_cast<JtRegBlank*>(nullptr));
  assigned = *body;
  EXPECT_EQ(assigned.surfaceOverrides(), nullptr);
  EXPECT_EQ(body->surfaceOverrides()->count(), 1u);
}

TEST(StoredMembers, AnEnvironmentReadsBackItsFogAndDirectionalLights) {
  JtProtector<JtEnvironment> environment(new JtEnvironment);
  EXPECT_EQ(environment->lightCount(), 0u);
  // Fog is turned on and sky box lighting off, so a read that mixed up the two settings would
  // fail.
  environment->fogging(true);
  environment->setSkyBoxLighting(false);
  environment->fogStart(2.0f);
  environment->fogEnd(40.0f);
  environment->fogColor(Maths::Color4b(10, 20, 30));
  EXPECT_EQ(environment->setLightCount(2), 0u);
  EXPECT_EQ(environment->lightColor(1).x, 0.0f) << "new lights are zero";
  environment->setLight(0, {0.0f, -1.0f, 0.0f}, {1.0f, 0.9f, 0.8f});
  environment->setLight(1, {1.0f, 0.0f, 0.0f}, {0.2f, 0.3f, 0.4f});
  // Cleared here so that the next call can be judged. With two lights the valid indices are 0 and
  // 1; index 2 returns 0 like a success, yet stores nothing and leaves the environment unmodified.
  environment->modified(false);
  EXPECT_EQ(environment->setLight(2, {9.0f, 9.0f, 9.0f}, {9.0f, 9.0f, 9.0f}), 0u);
  EXPECT_FALSE(environment->modified()) << "an index at the count changes nothing";

  JtEnvironment blank(static_cast<JtRegBlank*>(nullptr));
  roundTrip(*environment, blank);
  EXPECT_TRUE(blank.fogging());
  EXPECT_FALSE(blank.skyBoxLighting());
  EXPECT_EQ(blank.fogStart(), 2.0f);
  EXPECT_EQ(blank.fogEnd(), 40.0f);
  EXPECT_EQ(blank.fogColor().value(), Maths::Color4b(10, 20, 30).value());
  // The test never sets the ambient colour, so 0.6 is the value of a new environment, brought over
  // by the stream.
  EXPECT_EQ(blank.sceneAmbient().y, 0.6f);
  ASSERT_EQ(blank.lightCount(), 2u);
  // Each light is checked on components where the two differ: direction y is -1 for light 0 and 0
  // for light 1. Swapped or repeated entries would therefore show.
  EXPECT_EQ(blank.lightDirection(0).y, -1.0f);
  EXPECT_EQ(blank.lightColor(0).z, 0.8f);
  EXPECT_EQ(blank.lightDirection(1).x, 1.0f);
  EXPECT_EQ(blank.lightColor(1).y, 0.3f);
}

TEST(StoredMembers, CountsTheStreamCannotHoldAreRefused) {
  DStream bodyStream;
  bodyStream.put(0u);
  bodyStream.put(0u);
  bodyStream.put(JtOIDRefBase::nullRef());
  bodyStream.put(JtOIDRefBase::nullRef());
  for (int i = 0; i < 6; ++i) bodyStream.put(0.0f);
  // The stream ends right after this count, so no element can follow. Unpack has to compare the
  // count with what is left in the stream before it makes room for the list.
  bodyStream.put(0x7FFFFFFFu);
  bodyStream.pos(0);
  JtBody body(static_cast<JtRegBlank*>(nullptr));
  // The top bit of a result marks failure. Testing that bit accepts any failure code, where the
  // polygon test above insists on kCorrupt.
  EXPECT_NE(body.unpack(bodyStream) & 0x80000000u, 0u);
  EXPECT_EQ(body.surfaceOverrides(), nullptr);

  DStream moverStream;
  moverStream.put(static_cast<unsigned short>(0x83));
  moverStream.put(static_cast<unsigned char>(0));
  // Here the huge count comes after the 16-bit flags and one zero byte, and the bodies record must
  // stay null.
  moverStream.put(0x7FFFFFFFu);
  moverStream.pos(0);
  JtMover mover(static_cast<JtRegBlank*>(nullptr));
  EXPECT_NE(mover.unpack(moverStream) & 0x80000000u, 0u);
  EXPECT_EQ(mover.bodiesRecord(), nullptr);

  DStream portalStream;
  portalStream.put(0x106u);
  portalStream.put(static_cast<unsigned char>(1));
  for (int i = 0; i < 4; ++i) portalStream.put(0.0f);
  portalStream.put(static_cast<unsigned short>(0));
  // The polygon's count comes after its earlier fields, so the refusal happens partway through
  // reading. The portal must still end without a polygon, not with a half-read one.
  portalStream.put(0x7FFFFFFFu);
  portalStream.pos(0);
  JtPortal portal(static_cast<JtRegBlank*>(nullptr));
  EXPECT_NE(portal.unpack(portalStream) & 0x80000000u, 0u);
  EXPECT_EQ(portal.polygon(), nullptr);

  DStream environmentStream;
  // The first word is 1 and not 0 so that settings stored before the count is checked would be
  // noticed: fogging must still be off after the refusal.
  environmentStream.put(1u);
  for (int i = 0; i < 2; ++i) environmentStream.put(0.0f);
  environmentStream.put(0u);
  for (int i = 0; i < 3; ++i) environmentStream.put(0.0f);
  environmentStream.put(JtOIDRefBase::nullRef());
  environmentStream.put(0x7FFFFFFFu);
  environmentStream.pos(0);
  JtEnvironment environment(static_cast<JtRegBlank*>(nullptr));
  EXPECT_NE(environment.unpack(environmentStream) & 0x80000000u, 0u);
  EXPECT_EQ(environment.lightCount(), 0u);
  EXPECT_FALSE(environment.fogging()) << "nothing is taken from a refused stream";
}

JtOIDRef<JtCell> refTo(const JtProtector<JtCell>& cell) { return JtOIDRef<JtCell>(cell->JtStorableBase::self()); }

TEST(CellPairs, OrderByFromThenToWithACrossingFromNowhereFirst) {
  JtProtector<JtCell> a(new JtCell);
  JtProtector<JtCell> b(new JtCell);
  // References order by the address of their record, which need not follow the objects' addresses.
  const bool aLower = refTo(a) < refTo(b);
  // Sorting the two references first makes the expectations below hold wherever the cells' records
  // were allocated.
  const JtOIDRef<JtCell> low = aLower ? refTo(a) : refTo(b);
  const JtOIDRef<JtCell> high = aLower ? refTo(b) : refTo(a);
  const JtCellPair fromNowhere{JtOIDRef<JtCell>(), high};
  const JtCellPair lowHigh{low, high};
  const JtCellPair highLow{high, low};
  const JtCellPair highHigh{high, high};
  // The result is 1 when the left pair comes first and -1 when it comes second, the opposite of
  // strcmp. An empty from reference sorts ahead of a real one.
  EXPECT_EQ(fromNowhere.compare(lowHigh), 1);
  EXPECT_EQ(lowHigh.compare(fromNowhere), -1);
  // Both pairs leave from the same cell, so the destination decides, and low comes before high. In
  // the next line the from cells differ and settle the order, although the destinations there run
  // the other way.
  EXPECT_EQ(highLow.compare(highHigh), 1);
  EXPECT_EQ(lowHigh.compare(highLow), 1);
  EXPECT_TRUE(highLow == (JtCellPair{high, low}));
  EXPECT_FALSE(highLow == highHigh);
  EXPECT_TRUE(highLow <= highHigh);
  // The operator is strict despite its spelling: a pair is not <= itself. Code that needs "equal
  // or before" must test == as well.
  EXPECT_FALSE(highLow <= highLow);
  EXPECT_FALSE(highHigh <= highLow);
}

TEST(ClumpInfos, CopiesShareTheClumpAndEntriesMatchByClump) {
  JtProtector<JtClump> clump(new JtClump);
  JtClumpInfo info;
  info.clump = JtOIDRef<JtClump>(clump->JtStorableBase::self());
  info.active = true;
  info.bytesLoaded = 512;
  info.readingTime = 0.25f;
  // Read before the copy is made, so the increase of one is due to the copy alone. It shows that
  // the copy holds its own counted reference to the same clump.
  const unsigned int refs = info.clump.refCount();
  JtClumpInfo copy = info;
  EXPECT_EQ(info.clump.refCount(), refs + 1);
  // init clears the active flag, the byte count and the reading time but keeps the clump. The copy
  // therefore still equals the original although 512 bytes became 0: equality looks at the clump,
  // not at the figures. A default entry has no clump and does not match.
  copy.init();
  EXPECT_TRUE(copy == info);
  EXPECT_FALSE(copy.active);
  EXPECT_EQ(copy.bytesLoaded, 0u);
  EXPECT_EQ(copy.readingTime, 0.0f);
  EXPECT_FALSE(copy == JtClumpInfo());
}

}  // namespace
