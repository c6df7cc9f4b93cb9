// Drawing the world: a render walks the portal views of its context, each cell draws the visible bodies of
// its index and hands its microphones to the sound cache, and each portal seen opens a view of the cell
// behind it.
#include <algorithm>
#include <cfloat>

#include "jdraw/buffer.h"
#include "jdraw/renderer.h"
#include "jdraw/vertex_array.h"
#include "jkworld/camera_instance.h"
#include "jkworld/cell.h"
#include "jkworld/geom_cache.h"
#include "jkworld/media_assets.h"
#include "jkworld/mover.h"
#include "jkworld/nbody.h"
#include "jkworld/portal.h"
#include "jkworld/sound_manager.h"
#include "jkworld/sound_object.h"
#include "jkworld/world.h"
#include "jmaths/maths_manager.h"

namespace {

// Draws what a camera sees by working through a list of portal views that can grow while it is
// drawn. JtWorld::render starts the list with the camera's cell, and drawView draws each view
// under its own clip rectangle and transform. A cell's index picks the bodies that overlap the
// view box; a portal projects its polygon to a window rectangle, and openView adds a view of the
// cell behind it. The geometry cache carries the state these steps share: the current view, the
// frustum and the list.
const Maths::Box2<float> kEmptyRectangle(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
// The most corners of a polygon the renderer clips (it refuses 32 and more).
const unsigned int kMostClippedCorners = 31;

// The point is added as a box of no size. On kEmptyRectangle, whose minimum lies above its
// maximum, the first point therefore sets all four edges.
void grow(Maths::Box2<float>& rectangle, float x, float y) { rectangle.add(Maths::Box2<float>(x, y, x, y)); }

// The rectangle grows by what is left of the polygon of the given corners once clipped; false when nothing is.
bool growByClipped(Draw::Renderer* renderer, Draw::VertexArray* array, unsigned int count,
                   const unsigned short* corners, Maths::Box2<float>& rectangle) {
  Draw::VertexArray* result = nullptr;
  if (!renderer->clipPolygon(array, count, corners, &result) || !result) return false;
  Utils::Ref<Draw::VertexArray> owned = result;
  const unsigned int left = result->size();
  if (left == 0 || !result->lock(0)) return false;
  for (unsigned int i = 0; i < left; ++i) {
    const Maths::Vec3<float>& point = *static_cast<const Maths::Vec3<float>*>(result->vertex(i));
    // The clipped corners are used as they come, without the division by w that projectedRectangle
    // makes for projected ones.
    grow(rectangle, point.x, point.y);
  }
  result->unlock();
  return true;
}

Maths::Box2<float> clipBox(Draw::Renderer* renderer) {
  Draw::Buffer* buffer = renderer->buffer();
  // Without a buffer the result is the inverted rectangle, which openView turns down because its
  // width is below 1.
  return buffer ? buffer->clip() : kEmptyRectangle;
}

void drawView(JtGeomCache* cache, JtPortalView* view) {
  Draw::Renderer* renderer = cache->renderer();
  // Set before the cell is drawn, because openView reads the current view to build the transform
  // of the views it adds.
  cache->currentPortalView(view);
  Draw::Buffer* buffer = renderer->buffer();
  // This clip and the view matrix pushed below are both taken off again before the return, so the
  // next view starts from the state this one found.
  if (buffer) buffer->pushClip(view->rectangle);
  JtProtector<JtCell> cell(view->cell.demand());
  if (cell.valid()) {
    const bool transformed = !view->transform.isIdentity();
    if (transformed) {
      renderer->pushMatrixCopy(Draw::kViewMatrix);
      renderer->multMatrix(Draw::kViewMatrix, view->transform);
    }
    cell->render(cache);
    if (transformed) renderer->popMatrix(Draw::kViewMatrix);
  }
  if (buffer) buffer->popClip();
}

}  // namespace

void JtWorld::render(JtGeomCache* cache, const JtOIDRef<JtCameraInstance>& camera,
                     const Maths::Box2<float>& screenBox) {
  JtProtector<JtCameraInstance> pinned(camera.demand());
  if (!pinned.valid()) return;
  JtProtector<JtMover> mover(pinned->mover().demand());
  if (!mover.valid()) return;
  const JtOIDRef<JtCell> cell = mover->cell();
  // The context is pushed last, once nothing else can fail, so a successful push is matched by the
  // popContext at the end.
  if (!cell.valid() || !cache->pushContext()) return;
  cache->addPortalView(new JtPortalView(cell, clipBox(cache->renderer()), JtOIDRef<JtPortalInstance>()));
  JtViewFrustum frustum;
  frustum.front = pinned->frontClip();
  frustum.far = pinned->farClip();
  frustum.left = screenBox.x0;
  frustum.right = screenBox.x1;
  frustum.top = screenBox.y1;
  frustum.bottom = screenBox.y0;
  cache->frustum(frustum);
  DList& views = cache->portalViews();
  // Drawing a view can add more views, so the successor is read only after drawView returns. The
  // list is circular: coming back to the first record ends the walk.
  for (DListRec* at = views.first(); at; at = at->next() == views.first() ? nullptr : at->next())
    drawView(cache, static_cast<JtPortalView*>(at));
  cache->popContext();
}

void JtCell::render(JtGeomCache* cache) {
  // The handle lives until the function ends, which keeps the environment pinned while the cache
  // holds its plain address and the bodies are drawn.
  JtProtector<JtEnvironment> environment;
  if (environment_.valid()) environment = JtProtector<JtEnvironment>(environment_.demand());
  cache->setEnvironment(environment.valid() ? &*environment : nullptr, this);
  if (nbody_) nbody_->render(cache);
}

void JtNBody::render(JtGeomCache* cache) const {
  renderTree(cache);
  JtSoundCache& sounds = JtSoundCache::theCache();
  for (unsigned int i = 0; i < microphones_.count(); ++i) sounds.add(microphones_[i]);
}

void JtNBody::renderTree(JtGeomCache* cache) const {
  const JtViewFrustum& f = cache->frustum();
  // Scales the extents given at the front plane to just short of the far one. With front 1, far
  // 100.01 and left -0.5, k is 100 and the box reaches to -50.
  const float k = (f.far - 0.01f) / f.front;
  Maths::Box3f view;
  view.add(Maths::Vec3<float>(k * f.left, k * f.bottom, 0.0f));
  view.add(Maths::Vec3<float>(k * f.right, k * f.top, f.far));
  Maths::Matrix4f camera;
  // For a cell seen through a transforming portal, drawView has already multiplied that transform
  // into this matrix.
  cache->renderer()->getMatrix(Draw::kViewMatrix, camera);
  JFastMaths::MathsManager* maths = JFastMaths::MathsManager::theMathsManager();
  maths->setMatrix(camera);
  Maths::Box3f world;
  maths->transformBox(view, world);
  float low[JtBodyKey::kDimensions];
  float high[JtBodyKey::kDimensions];
  JtNBTree::overlapRange(world, low, high);
  // Bodies are gathered first and drawn once the query is over, so no render call runs inside the
  // tree walk.
  Utils::Vector<JtBody*> found;
  tree_.rangeQuery(
      low, high,
      [](const JtBodyKey& key, void* out) {
        // A body that is audible but not visible still gets its render call.
        if (key.body->caps() & (JtGeomCaps::kVisible | JtGeomCaps::kAudible))
          static_cast<Utils::Vector<JtBody*>*>(out)->add(&*key.body);
        return true;
      },
      &found);
  for (unsigned int i = 0; i < found.count(); ++i) found[i]->render(cache, true);
}

void JtPortalInstance::render(JtGeomCache* cache, bool) {
  if (disabled() || !neighbour().valid()) return;
  JtProtector<JtMover> onMover(mover().demand());
  JtProtector<JtPortal> portal(geom().demand());
  if (!onMover.valid() || !portal.valid()) return;
  Draw::Renderer* renderer = cache->renderer();
  // The early returns all come before this push, so it is matched by the pop below.
  // JtPortal::render reads the matrix back to find the eye.
  renderer->pushMatrixCopy(Draw::kModelMatrix);
  renderer->multMatrixHandle(Draw::kModelMatrix, onMover->worldMatrixValue());
  portal->render(cache, this);
  renderer->popMatrix(Draw::kModelMatrix);
}

Draw::VertexArray* JtPortal::vertexArray(JtGeomCache* cache) const {
  Draw::VertexArray* array = cache->portalArray(self());
  if (array) return array;
  const unsigned int n = polygon_->vertexCount();
  Utils::Ref<Draw::VertexArray> made = cache->renderer()->createVertexArray(1, n);
  if (!made) return nullptr;
  if (made->lock(3)) {
    for (unsigned int i = 0; i < n; ++i) made->setVertex(i, &polygon_->vertex(i));
    made->unlock();
  }
  cache->portalArray(self(), made.get());
  return made.get();
}

// The window rectangle of the polygon's projection, or of what is left of it once clipped; false when
// nothing of it lies in front of the eye. The renderer clips polygons of up to 31 corners: a larger one (it
// is convex) is clipped as a fan of pieces that share its first corner, and the rectangle holds every piece.
bool JtPortal::projectedRectangle(JtGeomCache* cache, Maths::Box2<float>& rectangle) const {
  Draw::Renderer* renderer = cache->renderer();
  Draw::VertexArray* array = vertexArray(cache);
  if (!array || !array->lock(0)) return false;
  const unsigned int n = polygon_->vertexCount();
  rectangle = kEmptyRectangle;
  bool clipped = false, beyondNear = false, inFront = false;
  unsigned int sides = 0;
  for (unsigned int i = 0; i < n; ++i) {
    const Maths::Vec3<float>& point = *static_cast<const Maths::Vec3<float>*>(array->vertex(i));
    Maths::Vec4<float> window;
    unsigned int code = 0;
    renderer->project(point, window, code);
    // One corner with a nonzero code is enough to send the whole polygon through the clipping
    // below.
    if (code == 0)
      grow(rectangle, window.x / window.w, window.y / window.w);
    else
      clipped = true;
    if (code & 0x10) beyondNear = true;
    // The side bits are gathered over all corners: codes 0x3 and 0xC together give 0xF, though
    // neither corner has all four.
    sides |= code & 0xF;
    if (window.w > 0.0f) inFront = true;
  }
  array->unlock();
  if (!inFront) return false;
  if (!clipped) return true;
  // Here the whole clip box is taken without clipping, which may be more than the polygon covers.
  if (beyondNear && sides == 0xF) {
    rectangle = clipBox(renderer);
    return true;
  }
  // The corners gathered so far are dropped, since the clipped pieces supply the rectangle anew.
  rectangle = kEmptyRectangle;
  bool seen = false;
  unsigned short corners[kMostClippedCorners];
  corners[0] = 0;
  // Neighbouring pieces share a corner so that no gap is left. With 40 corners the first piece is
  // 0 and 1 to 30, the second 0 and 30 to 39.
  for (unsigned int first = 1; first + 1 < n; first += kMostClippedCorners - 2) {
    const unsigned int count = std::min(n - first, kMostClippedCorners - 1);
    for (unsigned int i = 0; i < count; ++i) corners[i + 1] = static_cast<unsigned short>(first + i);
    // The call stands to the left of the or, so that later pieces still widen the rectangle once
    // one has been seen.
    seen = growByClipped(renderer, array, count + 1, corners, rectangle) || seen;
  }
  return seen;
}

void JtPortal::render(JtGeomCache* cache, JtPortalInstance* instance) const {
  if (disabled() || !polygon_ || polygon_->vertexCount() == 0) return;
  Draw::Renderer* renderer = cache->renderer();
  Maths::Matrix4f model, view;
  renderer->getMatrix(Draw::kModelMatrix, model);
  renderer->getViewMatrix(view);
  // The eye is brought into the polygon's own space, where its signed distance to the plane can be
  // taken.
  const Maths::Vec3<float> eye = (model * view).invert().position();
  const float a = polygon_->plane().distance(eye);
  Maths::Box2<float> rectangle;
  if (a <= -0.01f) return;
  // An eye within 0.01 behind the plane, say at -0.005, or on it counts as passing through. The
  // polygon would project to almost a line there, so the whole clip box is used.
  if (a <= 0.0f)
    rectangle = clipBox(renderer);
  else if (!projectedRectangle(cache, rectangle))
    return;
  openView(cache, instance, rectangle);
}

// Less than a pixel on either axis opens nothing.
void JtPortal::openView(JtGeomCache* cache, JtPortalInstance* instance, const Maths::Box2<float>& rectangle) {
  if (rectangle.x1 - rectangle.x0 < 1.0f || rectangle.y1 - rectangle.y0 < 1.0f) return;
  JtProtectorBase neighbour;
  instance->neighbour().probe(neighbour, false);
  if (!neighbour.valid()) return;
  auto* other = static_cast<JtPortalInstance*>(*neighbour);
  JtProtector<JtMover> otherMover(other->mover().demand());
  if (!otherMover.valid()) return;
  const JtOIDRef<JtCell> cell = otherMover->cell();
  if (!cell.valid()) return;
  JtPortalView* view = new JtPortalView(cell, rectangle, other->self());
  const Maths::Matrix4f& transform = instance->transform();
  const JtPortalView* current = cache->currentPortalView();
  // When both transforms are identities the new view keeps the one it was made with; otherwise the
  // current view's transform is combined with this portal's, so a chain of portals accumulates.
  if ((current && !current->transform.isIdentity()) || !transform.isIdentity())
    view->transform = current ? current->transform * transform : transform;
  cache->addPortalView(view);
}
