/*
 * Gathers raw vertex bytes in one growing buffer and works out vertex and primitive counts from
 * its size, so no separate counter can fall out of step. The buffer is also listed in the recorder
 * under the model's name, from construction until destruction.
 */
#include "recording_dynamic_model.h"

#include "jdraw/driver_types.h"

namespace DisplayRecorder {

RecordingDynamicModel::RecordingDynamicModel(unsigned int type, unsigned int format)
    : type_(type), layout_(format), recorded_("dynamic", static_cast<Draw::SimpleDynamicModel*>(this)) {
  // The map gets the address of the vector itself, so readers see later adds and resets at once.
  // The entry is valid only while this object lives at this address.
  recorder().dynamicVertices[recorded_.name()] = &bytes_;
}

// A model made after a reset may have taken the name since.
RecordingDynamicModel::~RecordingDynamicModel() {
  auto& models = recorder().dynamicVertices;
  const auto found = models.find(recorded_.name());
  if (found != models.end() && found->second == &bytes_) models.erase(found);
}

unsigned int RecordingDynamicModel::add(const void* vertices, unsigned int count) {
  recorded_.record("add(%u)", count);
  const unsigned char* first = static_cast<const unsigned char*>(vertices);
  // Null vertices add nothing, though the call is still recorded. The count is widened before
  // multiplying, so a 64-bit build does not wrap at 32 bits.
  if (first) bytes_.insert(bytes_.end(), first, first + static_cast<size_t>(count) * layout_.stride());
  // The answer covers everything held since the last reset, not just this call: adding three
  // vertices twice to a triangle list gives 1, then 2.
  return primitiveCount();
}

void RecordingDynamicModel::reset() {
  recorded_.record("reset()");
  bytes_.clear();
}

void RecordingDynamicModel::render(Draw::SimpleShader* shader, Draw::SimpleMaterial* material,
                                   Draw::SimpleLightList* lights, unsigned int ignored) {
  recorded_.record("render(%s, %s, %s, %u) type %u, %u vertices", nameOf(shader).c_str(),
                   nameOf(material).c_str(), nameOf(lights).c_str(), ignored, type_, vertexCount());
}

unsigned int RecordingDynamicModel::vertexCount() const {
  // A layout with zero stride counts as empty, which avoids dividing by zero.
  return layout_.stride() == 0 ? 0 : static_cast<unsigned int>(bytes_.size() / layout_.stride());
}

// The primitives that the vertices held make, by the inverse of the index counts of the kinds.
unsigned int RecordingDynamicModel::primitiveCount() const {
  // Six vertices make 3 lines, 2 triangles or 1 quad, but 5 strip lines, 4 strip or fan triangles
  // and 2 strip quads. The guards stop the unsigned subtractions from wrapping when there are too
  // few vertices.
  const unsigned int n = vertexCount();
  switch (type_) {
    case Draw::kLines: return n / 2;
    case Draw::kTriangles: return n / 3;
    case Draw::kQuads: return n / 4;
    case Draw::kLineStrip: return n > 1 ? n - 1 : 0;
    case Draw::kTriangleStrip:
    case Draw::kTriangleFan: return n > 2 ? n - 2 : 0;
    case Draw::kQuadStrip: return n > 3 ? (n - 2) / 2 : 0;
    default: return n;
  }
}

}  // namespace DisplayRecorder
