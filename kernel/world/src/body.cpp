#include "jkworld/body.h"

#include "jkworld/geom.h"

#include "stream_values.h"

namespace {

const JtKnowableDescription<JtBody> kBodyKnowable("LJtStorable<JtBody>;");

}  // namespace

JT_WORLD_REGISTER_PACKED(JtBody)

JtBody::JtBody()
    : JtGeomCaps(0), geomBrand_(0), overrides_(nullptr), lights_(nullptr), generation_(0), cacheObject_(nullptr) {}

JtBody::JtBody(const JtOIDRef<JtGeom>& geom) : JtBody() {
  geom_ = geom;
  init();
}

JtBody::JtBody(JtRegBlank* blank)
    : JtKnowable<JtBody>(blank),
      JtGeomCaps(0),
      geomBrand_(0),
      overrides_(nullptr),
      lights_(nullptr),
      generation_(0),
      cacheObject_(nullptr) {}

JtBody::JtBody(const JtBody& other)
    : JtKnowable<JtBody>(other),
      JtGeomCaps(other),
      geomBrand_(other.geomBrand_),
      mover_(other.mover_),
      geom_(other.geom_),
      box_(other.box_),
      overrides_(nullptr),
      sweepBox_(other.sweepBox_),
      hostCell_(other.hostCell_),
      lights_(nullptr),
      generation_(other.generation_),
      cacheObject_(nullptr) {}

JtBody& JtBody::operator=(const JtBody& other) {
  if (this == &other) return *this;
  JtKnowable<JtBody>::operator=(other);
  JtGeomCaps::operator=(other);
  freeLists();
  geomBrand_ = other.geomBrand_;
  mover_ = other.mover_;
  geom_ = other.geom_;
  box_ = other.box_;
  sweepBox_ = other.sweepBox_;
  hostCell_ = other.hostCell_;
  generation_ = other.generation_;
  cacheObject_ = nullptr;
  return *this;
}

JtBody::~JtBody() { freeLists(); }

void JtBody::init() {
  const JtProtector<JtGeom> geom(geom_.demand());
  if (geom.valid()) {
    box_ = geom->box();
    geomBrand_ = geom->brand();
    setCaps(geom->caps());
  } else {
    box_ = Maths::Box3f(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    geomBrand_ = 0;
  }
  sweepBox_.invalidate();
  cacheObject_ = nullptr;
  generation_ = 0;
}

void JtBody::freeLists() {
  delete overrides_;
  overrides_ = nullptr;
  delete lights_;
  lights_ = nullptr;
}

unsigned int JtBody::pack(DStream& stream) const {
  stream.put(caps());
  stream.put(geomBrand_);
  stream.put(mover_);
  stream.put(geom_);
  JtWorldStream::put(stream, box_);
  const unsigned int overrideCount = overrides_ ? overrides_->count() : 0;
  unsigned int result = stream.put(overrideCount);
  for (unsigned int i = 0; result == 0 && i < overrideCount; ++i) {
    stream.put((*overrides_)[i].from);
    result = stream.put((*overrides_)[i].to);
  }
  return result;
}

// Each override takes two references of at least a tag byte each; a count the stream cannot hold is refused
// before anything is allocated.
unsigned int JtBody::unpack(DStream& stream) {
  unsigned int caps = 0;
  unsigned int result = stream.get(caps);
  if (result == 0) result = stream.get(geomBrand_);
  if (result == 0) result = stream.get(mover_);
  if (result == 0) result = stream.get(geom_);
  if (result == 0) result = JtWorldStream::get(stream, box_);
  unsigned int overrideCount = 0;
  if (result == 0) result = stream.get(overrideCount);
  if (result == 0) result = stream.checkCount(overrideCount, 2);
  if (result != 0) return result;
  JtGeomCaps::setCaps(caps);
  freeLists();
  if (overrideCount == 0) return 0;
  overrides_ = new SurfaceOverrides;
  for (unsigned int i = 0; result == 0 && i < overrideCount; ++i) {
    JtSurfaceOverride pair;
    result = stream.get(pair.from);
    if (result == 0) result = stream.get(pair.to);
    if (result == 0) overrides_->add(pair);
  }
  return result;
}
