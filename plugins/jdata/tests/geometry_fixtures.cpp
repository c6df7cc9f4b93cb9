/*
 * Makes small objects in a given database for the tests, along two roads. A transition and a
 * camera texture are built from the world's own classes, filed in the volume that bears the
 * database's name, and then looked up by name to get a run-time handle. A texture and a skin are
 * made through the handles' own create calls. On the first road an unmatched volume or a failed
 * filing gives an invalid handle.
 */
#include "geometry_fixtures.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>

#include <string>

#include "jkstore/store_state.h"
#include "jkworld/frame_texture.h"
#include "jkworld/mesh.h"
#include "jkworld/transition.h"
#include "jserver/bitmap.h"
#include "jserver/clip.h"
#include "jserver/mesh.h"
#include "jserver/texture.h"

namespace JDataTest {

namespace {

// The volume the database is mounted on.
JtVolume* volumeOf(const J::Database& database) {
  const JtStoreState& store = JtStoreState::theStoreState();
  const std::string wanted(static_cast<const char*>(database.name()));
  // Volume numbers start at 1, so the loop includes nVols() itself. A number may have no volume,
  // hence the null test before the names are compared.
  for (unsigned int number = 1; number <= store.nVols(); ++number) {
    JtVolume* volume = store.findVolume(number);
    if (volume && wanted == static_cast<const char*>(volume->name())) return volume;
  }
  return nullptr;
}

// The object is named only once it has been interned in the volume, since && stops at the first
// failure.
template <class T>
bool file(const JtProtector<T>& object, JtVolume* volume, const char* name) {
  return JtStoreState::theStoreState().intern(object->JtStorableBase::self(), volume) && object->name(name);
}

}  // namespace

J::Transition transitionOfOneMesh(const J::Database& database, const char* name, const char* levelName,
                                  unsigned int levels) {
  JtVolume* volume = volumeOf(database);
  const JtProtector<JtMesh> level(new JtMesh);
  const JtProtector<JtTransition> transition(new JtTransition);
  // The null test stands first, so file() is not reached without a volume.
  if (!volume || !file(level, volume, levelName) || !file(transition, volume, name)) return J::Transition();
  // Each index refers to the same mesh: with `levels` at 3, geoms 0, 1 and 2 are one object.
  for (unsigned int index = 0; index < levels; ++index) {
    transition->geom(index, JtOIDRef<JtGeom>(level->JtStorableBase::self()));
  }
  return J::Transition::find(name);
}

J::TextureEffect cameraTextureOf(const J::Database& database, const char* name) {
  JtVolume* volume = volumeOf(database);
  const JtProtector<JtCameraTexture> texture(new JtCameraTexture);
  if (!volume || !file(texture, volume, name)) return J::TextureEffect();
  return J::TextureEffect::cast(J::Object::find(name, J::CameraTexture::classType()));
}

J::Texture textureWithHoles(const J::Database& database, const char* name) {
  QImage image(2, 2, QImage::Format_ARGB32);
  // The fill is opaque; the two pixels of row 1, the lower one, then get alpha 0. So alpha is 255
  // or 0 and nothing between.
  image.fill(qRgba(90, 60, 30, 255));
  image.setPixel(0, 1, qRgba(0, 0, 0, 0));
  image.setPixel(1, 1, qRgba(0, 0, 0, 0));
  QBuffer png;
  png.open(QIODevice::WriteOnly);
  image.save(&png, "PNG");
  const std::string level = std::string(name) + "_2";
  J::Clip clip = J::Clip::create(level.c_str(), "image/png", database);
  unsigned int done = 0;
  clip.write(0, png.data().constData(), static_cast<unsigned int>(png.data().size()), done);
  J::Texture texture = J::Texture::create(name, 2, database);
  texture.setLevel(1, J::Bitmap::create(level.c_str(), clip, database));
  return texture;
}

J::Skin skinOfShaders(const J::Database& database, const char* name, const std::vector<J::Shader>& shaders) {
  J::Skin skin = J::Skin::create(name, database);
  J::VertexIterator vertices = skin.vertices();
  // A right triangle in the plane z = 0, wound so that its normal is (0, 0, 1), the same normal
  // the wedges are given.
  const unsigned int corners[3] = {vertices.add({0, 0, 0}), vertices.add({1, 0, 0}), vertices.add({0, 1, 0})};
  J::WedgeIterator wedges = skin.wedges();
  unsigned int placed[3];
  for (int corner = 0; corner < 3; ++corner) {
    placed[corner] = wedges.add(corners[corner], Maths::Color4b(0xFFFFFFFFu), {0, 0, 1}, {0, 0});
  }
  J::TriangleIterator triangles = skin.triangles();
  // The triangles share the three wedges and lie on one another, differing only in shader. An
  // empty list leaves the vertices and wedges without a triangle.
  for (const J::Shader& shader : shaders) triangles.add(placed[0], placed[1], placed[2], shader);
  return skin;
}

}  // namespace JDataTest
