#include "jkworld/portal.h"

#include "stream_values.h"

namespace {

constexpr unsigned int kPortalCaps = JtGeomCaps::kVisible | JtGeomCaps::kIntersectable | JtGeomCaps::kPortal;

Maths::Box3f zeroBox() { return Maths::Box3f(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f); }

Maths::Matrix4f identity() {
  Maths::Matrix4f matrix;
  matrix.setIdentity();
  return matrix;
}

unsigned int putPolygon(DStream& stream, const JtPolygon* polygon) {
  stream.put(static_cast<unsigned char>(polygon ? 1 : 0));
  if (!polygon) return 0;
  JtWorldStream::put(stream, polygon->plane().normal());
  stream.put(polygon->plane().distance());
  stream.put(polygon->flags());
  const unsigned int count = polygon->vertices().count();
  unsigned int result = stream.put(count);
  for (unsigned int i = 0; result == 0 && i < count; ++i) result = JtWorldStream::put(stream, polygon->vertices()[i]);
  return result;
}

// Each vertex takes three floats; a count the stream cannot hold is refused before anything is allocated.
unsigned int getPolygon(DStream& stream, JtPolygon*& polygon) {
  unsigned char present = 0;
  unsigned int result = stream.get(present);
  if (result != 0 || present == 0) return result;
  Maths::Vec3<float> normal;
  float distance = 0.0f;
  unsigned short flags = 0;
  unsigned int count = 0;
  result = JtWorldStream::get(stream, normal);
  if (result == 0) result = stream.get(distance);
  if (result == 0) result = stream.get(flags);
  if (result == 0) result = stream.get(count);
  if (result == 0) result = stream.checkCount(count, 3 * sizeof(float));
  if (result != 0) return result;
  JtPolygon read;
  read.plane(Maths::Plane4f(normal, distance));
  read.flags(flags);
  for (unsigned int i = 0; result == 0 && i < count; ++i) {
    Maths::Vec3<float> vertex;
    result = JtWorldStream::get(stream, vertex);
    if (result == 0) read.vertices().add(vertex);
  }
  if (result == 0) polygon = new JtPolygon(read);
  return result;
}

}  // namespace

JT_WORLD_REGISTER_PACKED(JtPortal)
JT_WORLD_REGISTER_PACKED(JtPortalInstance)

JtPortal::JtPortal() : JtGeom(kPortalCaps), polygon_(nullptr), box_(zeroBox()), vertexArray_(nullptr) {}

JtPortal::JtPortal(JtRegBlank* blank) : JtGeom(blank), polygon_(nullptr), vertexArray_(nullptr) {}

JtPortal::JtPortal(const JtPortal& other)
    : JtGeom(other),
      polygon_(other.polygon_ ? new JtPolygon(*other.polygon_) : nullptr),
      box_(other.box_),
      vertexArray_(nullptr) {}

JtPortal& JtPortal::operator=(const JtPortal& other) {
  if (this == &other) return *this;
  JtGeom::operator=(other);
  JtPolygon* copied = other.polygon_ ? new JtPolygon(*other.polygon_) : nullptr;
  delete polygon_;
  polygon_ = copied;
  box_ = other.box_;
  return *this;
}

JtPortal::~JtPortal() { delete polygon_; }

bool JtPortal::rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, JtIntersection& hit, float near,
                            float far) const {
  return defaultRayIntersect(ray, nearest, mode, hit, near, far);
}

bool JtPortal::sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const {
  return defaultSphereIntersect(sphere, hit);
}

void JtPortal::disabled(bool off, JtBody* body) {
  if (!body) setDisabled(off);
}

unsigned int JtPortal::pack(DStream& stream) const {
  stream.put(caps());
  putPolygon(stream, polygon_);
  return JtWorldStream::put(stream, box_);
}

unsigned int JtPortal::unpack(DStream& stream) {
  unsigned int caps = 0;
  unsigned int result = stream.get(caps);
  delete polygon_;
  polygon_ = nullptr;
  if (result == 0) result = getPolygon(stream, polygon_);
  if (result == 0) result = JtWorldStream::get(stream, box_);
  if (result == 0) JtGeomCaps::setCaps(caps);
  return result;
}

JtPortalInstance::JtPortalInstance() : flags_(0), transform_(identity()) {}

JtPortalInstance::JtPortalInstance(JtRegBlank* blank) : JtBody(blank), flags_(0), transform_(identity()) {}

unsigned int JtPortalInstance::pack(DStream& stream) const {
  JtBody::pack(stream);
  stream.put(flags_);
  stream.put(neighbour_);
  return stream.put(neighbourName_);
}

unsigned int JtPortalInstance::unpack(DStream& stream) {
  unsigned int result = JtBody::unpack(stream);
  if (result == 0) result = stream.get(flags_);
  if (result == 0) result = stream.get(neighbour_);
  if (result == 0) result = stream.get(neighbourName_);
  return result;
}
