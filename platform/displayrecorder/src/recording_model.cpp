/*
 * Records a fixed indexed model's calls and answers them as the script dictates. Render and
 * validate first write their line and then take a result from their own queue in the script, so a
 * call that is answered with a failure is still on record.
 */
#include "recording_model.h"

#include "jdraw/driver_types.h"
#include "jutils/result.h"

namespace DisplayRecorder {

// The caller's array must hold at least indexCount(type, count) entries; they are copied here, so
// it may be freed afterwards.
RecordingModel::RecordingModel(Utils::Ref<Draw::SimpleVertexArray> vertices, const unsigned short* indices,
                               unsigned int type, unsigned int count)
    : vertices_(vertices), indices_(indices, indices + Draw::indexCount(type, count)), type_(type), count_(count),
      recorded_("model", static_cast<Draw::SimpleModel*>(this)) {}

RecordingModel::~RecordingModel() = default;

unsigned int RecordingModel::primitiveCount() { return count_; }

void RecordingModel::prepare() { recorded_.record("prepare()"); }

unsigned int RecordingModel::render(Draw::SimpleShader* shader, Draw::SimpleMaterial* material,
                                    Draw::SimpleLightList* lights, unsigned int ignored) {
  recorded_.record("render(%s, %s, %s, %u) type %u, %u primitives, indices %s", nameOf(shader).c_str(),
                   nameOf(material).c_str(), nameOf(lights).c_str(), ignored, type_, count_, indicesText().c_str());
  // The queue is passed by reference from the recorder's script, so all models draw on the same
  // one, in call order.
  return answer(recorder().script.renderAnswers, script().renderResult);
}

unsigned int RecordingModel::validate() {
  recorded_.record("validate()");
  return answer(recorder().script.validateAnswers, script().validateResult);
}

// The first of the queued answers, else the standing one. A failure is raised, as a driver raises what goes
// wrong while it draws.
unsigned int RecordingModel::answer(std::vector<unsigned int>& queued, unsigned int standing) {
  // A queued zero is a real answer and hides the standing one. With 0 and 5 queued and 7 standing,
  // three calls give success, then raise 5, then raise 7.
  unsigned int result = standing;
  if (!queued.empty()) {
    result = queued.front();
    queued.erase(queued.begin());
  }
  return result ? Utils::raiseError(result) : 0;
}

// The first twelve indices, "[0 1 2 ...]".
std::string RecordingModel::indicesText() const {
  std::string text = "[";
  // Exactly twelve indices are shown in full; the dots appear from the thirteenth on, and an empty
  // model gives "[]".
  for (size_t i = 0; i < indices_.size() && i < 12; ++i) text += (i ? " " : "") + std::to_string(indices_[i]);
  return text + (indices_.size() > 12 ? " ...]" : "]");
}

}  // namespace DisplayRecorder
