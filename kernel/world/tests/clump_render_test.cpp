// The unpacking of a clump for a client with a render cache: assets that only draw are passed over once the
// cache holds renderables of the clump's assets, and the assets a renderable no longer needs (a surface) are
// let go of by the clump's cell as soon as the renderable is built.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jkkb/kb.h"
#include "jkworld/asset_collector.h"
#include "jkworld/body.h"
#include "jkworld/clump.h"
#include "jkworld/clump_preload.h"
#include "jkworld/load_object.h"
#include "jkworld/mesh.h"
#include "jkworld/path_seed.h"
#include "jkworld/surface.h"
#include "render_cache_fixture.h"
#include "store_files_support.h"
#include "store_test_support.h"
#include "stored_world_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

// The assets are stored in a volume, where the unpacking finds them by their OIDs.
class ClumpUnpacking : public RenderTest::RenderCacheFixture {
 protected:
  ClumpUnpacking() {
    for (JtMesh* box : {&*mesh, &*spare}) {
      box->addSurface(surface->self());
      box->addBox(Maths::Box3f(-0.5f, -0.5f, 9.5f, 0.5f, 0.5f, 10.5f), surface->self());
    }
    body->setCaps(JtGeomCaps::kVisible);
    volume = attach(folder.file("assets.j"), 4, JtVolume::kCreatable);
    for (const JtOIDRefBase& asset : {JtOIDRefBase(surface->self()), mesh->JtStorableBase::self(),
                                      spare->JtStorableBase::self(), JtOIDRefBase(mover->self()),
                                      JtOIDRefBase(body->self()), JtOIDRefBase(drawnOnly->self()),
                                      JtOIDRefBase(other->self())}) {
      EXPECT_TRUE(JtStoreState::theStoreState().intern(asset, volume));
    }
    for (const JtProtector<JtCell>& cell : chain.cells) {
      EXPECT_TRUE(JtStoreState::theStoreState().intern(cell->root(), volume));
      EXPECT_TRUE(JtStoreState::theStoreState().intern(cell->self(), volume));
    }
    for (const auto& portals : {chain.forwards, chain.backs}) {
      for (const JtProtector<JtPortalInstance>& portal : portals)
        EXPECT_TRUE(JtStoreState::theStoreState().intern(portal->self(), volume));
    }
    EXPECT_TRUE(JtStoreState::theStoreState().intern(chain.portal->self(), volume));
    JtStoreState::theStoreState().flush();
  }
  ~ClumpUnpacking() override {
    world->dropAllAssets();
    if (!volume) return;
    JtKB::theKB().removeScope(volume);
    JtStoreState::theStoreState().detatchVol(volume);
  }

  // A clump into the first cell holding the assets with their collector bits.
  JtProtector<JtClump> clumpOf(const std::vector<std::pair<JtOIDRefBase, uint32_t>>& assets) {
    JtProtector<JtClump> clump(new JtClump(JtOIDRef<JtCell>(), chain.cells[0]->self()));
    for (const auto& [asset, bits] : assets) clump->addAsset(JtAssetCollectorRec(asset, bits), false);
    EXPECT_TRUE(JtStoreState::theStoreState().intern(clump->self(), volume));
    return clump;
  }

  // Unpacks every asset of the clump at once, as the render client's load of the first cell does.
  void unpack(JtClump& clump) {
    JtClumpInfo info;
    info.clump = clump.self();
    JtClumpPreloadState* state = new JtClumpPreloadState;
    state->clumpInfo(&info);
    state->loadEnd(clump.assets().count());
    const Utils::Ref<JtActivePathSeed> seed = JtActivePathSeed::create(chain.cells[0], client);
    const Utils::Ref<JtCallbackLoadObject> request(
        new JtCallbackLoadObject(0, JtLoadObject::kClumpUnpacking, seed.get(), &JtClumpLoad::unpackingCallback,
                                 nullptr, JtProtectorBase(&clump)));
    request->context(state);
    state->hold();
    JtClumpLoad::unpackingCallback(request.get());
    EXPECT_EQ(request->context(), nullptr) << "the unpacking came to its end";
  }

  bool held(const JtOIDRefBase& asset) const { return world->assetManager().asset(asset) != nullptr; }

  JtProtector<JtSurface> surface{new JtSurface};
  JtProtector<JtMesh> mesh{new JtMesh};
  JtProtector<JtMesh> spare{new JtMesh};
  JtProtector<JtMover> mover = chain.moverIn(0);
  JtProtector<JtBody> body{new JtBody(mover->self(), JtOIDRef<JtGeom>(mesh->JtStorableBase::self()))};
  JtProtector<JtMover> drawnOnly = chain.moverIn(0);
  JtProtector<JtMover> other = chain.moverIn(0);
  StoreTest::TempFolder folder;
  JtVolume* volume = nullptr;
};

TEST_F(ClumpUnpacking, AssetsThatOnlyDrawArePassedOverOnceTheCacheHoldsTheClumpsRenderables) {
  struct Case {
    bool renderableMade;
    std::vector<bool> held;
  };
  // The case without a renderable goes first: the other one leaves the mesh's renderable in the cache.
  for (const Case& c : {Case{false, {true, true, true}}, Case{true, {false, false, true}}}) {
    world->dropAllAssets();
    if (c.renderableMade) {
      ASSERT_NE(cache->internGeom(JtOIDRef<JtGeom>(mesh->JtStorableBase::self())), nullptr);
    }
    const std::vector<JtOIDRefBase> assets = {mesh->JtStorableBase::self(), drawnOnly->self(), other->self()};
    JtProtector<JtClump> clump = clumpOf({{assets[0], JtAssetCollectorRec::kPureRender},
                                          {assets[1], JtAssetCollectorRec::kPureRender},
                                          {assets[2], 0}});
    unpack(*clump);
    for (size_t i = 0; i < assets.size(); ++i) {
      EXPECT_EQ(held(assets[i]), c.held[i]) << "renderable made: " << c.renderableMade << ", asset " << i;
    }
    EXPECT_TRUE(world->assetManager().known(chain.cells[0]->self())) << "the assets go under the clump's cell";
  }
}

TEST_F(ClumpUnpacking, AGeomsDataIsLetGoOfByTheCellOnceItsBodysRenderableIsBuilt) {
  JtProtector<JtClump> clump =
      clumpOf({{surface->self(), 0}, {mesh->JtStorableBase::self(), 0}, {body->self(), 0}});
  unpack(*clump);
  EXPECT_TRUE(jtHoldsObject(cache->findInMap(JtOIDRef<JtGeom>(mesh->JtStorableBase::self()))))
      << "the body's renderable was built as it was unpacked";
  EXPECT_TRUE(held(body->self()));
  EXPECT_FALSE(held(surface->self())) << "the renderable holds what the surface gave it";

  world->internAsset(surface->self(), chain.cells[0]->self());
  ASSERT_NE(cache->internGeom(JtOIDRef<JtGeom>(spare->JtStorableBase::self())), nullptr);
  EXPECT_TRUE(held(surface->self())) << "outside a clump's unpacking nothing is let go of";
}

}  // namespace
