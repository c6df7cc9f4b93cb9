// The render cache: the renderer-side half of the world, one per renderer. It owns every renderer object the
// world makes (models, textures, shaders, lights), shares one renderable per geom among the bodies that place
// it, keeps the contexts of the renders under way with their frusta and portal views, applies each cell's
// environment, and after every frame deletes the least recently used objects while the renderer's memory is
// above the high mark. Each deleted object is rebuilt when it is next needed.
#pragma once

#include <cstdint>

#include "jdraw/texture.h"
#include "jkstore/oid_ref.h"
#include "jkwheels/list.h"
#include "jkworld/export.h"
#include "jkworld/render_context.h"
#include "jutils/object.h"

class CacheBody;
class JtActivePathSeed;
class CacheLight;
class CacheShader;
class CacheTexture;
class JtBody;
class JtCell;
class JtEnvironment;
class JtGeom;
class JtGeomCache;
class JtSurface;
class JtTextureEffect;
struct JtFadeData;

namespace Draw {
class Renderer;
class VertexArray;
}  // namespace Draw

// The value a renderable slot holds while the load of its object has been asked for.
template <class T>
inline T* jtLoadMarker() {
  return reinterpret_cast<T*>(~uintptr_t(0));
}
inline bool jtIsLoadMarker(const void* slot) { return reinterpret_cast<uintptr_t>(slot) == ~uintptr_t(0); }
// A slot that holds an object: neither empty nor the load marker.
inline bool jtHoldsObject(const void* slot) { return slot && !jtIsLoadMarker(slot); }

// The cell's live path seed, or one made for the world's default client when the cell is in scope; null
// without either.
JKWORLD_API Utils::Ref<JtActivePathSeed> jtSeedOfCell(const JtProtector<JtCell>& cell);

// Every renderer-side object of the world: a link of its cache's resource list, least recently touched first.
class JKWORLD_API CacheObject : public DListRec {
 public:
  explicit CacheObject(JtGeomCache* cache) : cache_(cache) {}
  ~CacheObject() override = default;

  // Moves the object to the recent end of the resource list.
  virtual void touch();
  // Hands the object to the cache, which deletes it.
  void release();
  JtGeomCache* cache() const { return cache_; }

 protected:
  JtGeomCache* cache_;
};

// Whoever is told when the renderable it points at is deleted.
class JKWORLD_API GeomUser {
 public:
  virtual ~GeomUser() = default;
  virtual void renderableRemoved() = 0;
};

// The renderable of a geom, shared by every body that places the geom.
class JKWORLD_API CacheGeom : public CacheObject {
 public:
  CacheGeom(JtGeomCache* cache, const JtOIDRef<JtGeom>& geom) : CacheObject(cache), geom_(geom) {}
  // Out of the geom map, and the holder told.
  ~CacheGeom() override;

  // Draws part `part` for the body renderable; the fade data is null when not fading.
  virtual void render(CacheBody* body, unsigned int part, const JtFadeData* fade, bool clip) = 0;
  virtual void bodyRemoved(CacheBody* body) = 0;

  GeomUser* holder() const { return holder_; }
  void holder(GeomUser* user) { holder_ = user; }
  const JtOIDRef<JtGeom>& geom() const { return geom_; }
  int index() const { return index_; }
  void index(int value) { index_ = value; }
  unsigned int jointCount() const { return jointCount_; }
  void jointCount(unsigned int count) { jointCount_ = count; }

 private:
  GeomUser* holder_ = nullptr;
  JtOIDRef<JtGeom> geom_;
  int index_ = -1;
  unsigned int jointCount_ = 0;
};

// The geom map's entry for one geom: its renderable, none, or the load marker while its load was asked for.
class JKWORLD_API GeomHolder : public GeomUser, public Utils::Countable {
 public:
  GeomHolder(JtGeomCache* cache, const JtOIDRef<JtGeom>& geom) : cache_(cache), geom_(geom) {}
  // Releases a renderable it holds.
  ~GeomHolder() override;
  GeomHolder(const GeomHolder&) = delete;
  GeomHolder& operator=(const GeomHolder&) = delete;

  void renderableRemoved() override { renderable_ = nullptr; }

  // Draws the part through the renderable: true. Without one, asks for the geom's load when `load` is set
  // (the marker is set only when a request went out); false.
  bool render(CacheBody* body, unsigned int part, const JtFadeData* fade, bool load, bool clip);
  // Makes the renderable unless the holder has one or awaits it.
  void createRenderable();
  bool hasRenderable() const { return jtHoldsObject(renderable_); }
  void bodyRemoved(CacheBody* body);
  unsigned int jointCount() const;

  CacheGeom* renderable() const { return renderable_; }
  void renderable(CacheGeom* value) { renderable_ = value; }
  const JtOIDRef<JtGeom>& geom() const { return geom_; }

 private:
  bool requestLoad(CacheBody* body);

  JtGeomCache* cache_;
  JtOIDRef<JtGeom> geom_;
  CacheGeom* renderable_ = nullptr;
};

class JKWORLD_API JtGeomCache {
 public:
  static constexpr unsigned int kRenormalise = 0x20;
  static constexpr unsigned int kFogging = 0x80;
  static constexpr unsigned int kDefaultHighMark = 0x800000;
  static constexpr int kContextSlots = 2;

  // The cache built last, or null.
  static JtGeomCache* current() { return current_; }

  explicit JtGeomCache(Draw::Renderer* renderer);
  ~JtGeomCache();
  JtGeomCache(const JtGeomCache&) = delete;
  JtGeomCache& operator=(const JtGeomCache&) = delete;

  // After each frame: eviction, the textures' tick, the white texture's repair, the frame count.
  void finish();

  // Resources.
  void addResource(CacheObject* object);
  void touchResource(CacheObject* object);
  void removeResource(CacheObject* object);
  unsigned int resourceCount() const;
  // The renderer's non-texture memory (allocation colour 1), in bytes.
  static unsigned int totalResourceSize();
  unsigned int resourceHighMark() const { return highMark_; }
  void resourceHighMark(unsigned int bytes) { highMark_ = bytes; }

  // The geom map.
  CacheGeom* findInMap(const JtOIDRef<JtGeom>& geom);
  CacheGeom* internGeom(const JtOIDRef<JtGeom>& geom);
  void addToMap(const JtOIDRef<JtGeom>& geom, CacheGeom* renderable);
  void addToMap(const JtOIDRef<JtGeom>& geom, GeomHolder* holder);
  GeomHolder* getGeomHolder(const JtOIDRef<JtGeom>& geom);
  void removeFromMap(CacheGeom* renderable);
  void removeFromMap(GeomHolder* holder);
  // The geom's post-load.
  void postload(JtGeom* geom);

  // Textures, shaders and lights.
  CacheTexture* createTexture(JtTextureEffect* effect, Draw::Texture::Purpose purpose, bool highPriority);
  void remove(CacheTexture* texture);
  CacheTexture* whiteTexture() const;
  CacheShader* createShader(JtSurface* surface, bool highPriority);
  CacheShader* findShader(const JtOIDRef<JtSurface>& surface);
  void addShader(CacheShader* shader, const JtOIDRef<JtSurface>& surface);
  void removeShader(CacheShader* shader);
  CacheShader* defaultShader() const;
  CacheLight* addLight(JtBody* light);
  // Once per frame: the textures' priorities and their next level loads.
  void tickTextures();
  unsigned int usedTextures() const { return usedTextures_; }
  void textureUsed() { ++usedTextures_; }
  void resetUsedTextures() { usedTextures_ = 0; }
  // The arrays of the portals drawn through this cache's renderer, made on first use and freed with it.
  Draw::VertexArray* portalArray(const JtOIDRefBase& portal);
  void portalArray(const JtOIDRefBase& portal, Draw::VertexArray* array);

  // Contexts, camera and views. A third nested render is refused: false, logged, nothing pushed.
  bool pushContext();
  void popContext();
  JtRenderContext* context() const { return top_ >= 0 ? contexts_[top_] : nullptr; }
  int contextDepth() const { return top_ + 1; }
  const JtViewFrustum& frustum() const { return context()->frustum; }
  void frustum(const JtViewFrustum& value);
  void calculateCameraAngles();
  float xAngle() const { return context()->xAngle; }
  const Maths::Vec3<float>& cameraPosition() const { return context()->cameraPosition; }
  DList& portalViews() { return context()->views; }
  JtPortalView* currentPortalView() const { return context()->currentView; }
  void currentPortalView(JtPortalView* view) { context()->currentView = view; }
  // Takes the view: dropped when its cell is out of scope, merged into the view of its cell when there is one.
  void addPortalView(JtPortalView* view);
  bool lighting() const { return context()->lighting; }
  void cameraLayerStart() {}
  void cameraLayerEnd() {}

  // The environment of the cell about to be drawn through the current view: ambient light, sky box, fog.
  void setEnvironment(JtEnvironment* environment, JtCell* cell);
  // Draws one body of the sky box, asking for its load when it has no renderable.
  void addEnvBody(JtBody* body, const JtOIDRef<JtCell>& cell);

  // The loader's hooks.
  void* startLoader() { return nullptr; }
  void stopLoader(void*) {}

  float lodFactor() const { return lodFactor_; }
  void lodFactor(float value);
  unsigned int lightOptions() const { return lightOptions_; }
  void renormaliseLight(bool on);
  bool fogging() const { return (lightOptions_ & kFogging) != 0; }
  Draw::Renderer* renderer() const { return renderer_; }
  bool shutdown() const { return shutdown_; }
  unsigned int frameCount() const { return frameCount_; }

  class Impl;

 private:
  void evict();
  void repairWhiteTexture();
  void drawSkyBox(JtEnvironment& environment, const JtOIDRef<JtCell>& cell);
  void drawBackdrop();
  void applyFog(JtEnvironment& environment);

  static JtGeomCache* current_;

  Impl* impl_;
  Draw::Renderer* renderer_;
  unsigned int frameCount_ = 0;
  float lodFactor_ = 0.0f;
  bool shutdown_ = false;
  unsigned int lightOptions_ = 0x40;
  unsigned int usedTextures_ = 0;
  unsigned int highMark_ = kDefaultHighMark;
  JtRenderContext* contexts_[kContextSlots] = {nullptr, nullptr};
  int top_ = -1;
};
