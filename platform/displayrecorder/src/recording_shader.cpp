/*
 * Stores shader stages for reading back, while the state bits and alpha test settings leave
 * nothing behind but their recorded calls.
 */
#include "recording_shader.h"

namespace DisplayRecorder {

RecordingShader::RecordingShader() : recorded_("shader", static_cast<Draw::SimpleShader*>(this)) {}

RecordingShader::~RecordingShader() = default;

void RecordingShader::setStage(unsigned int index, const Draw::ShaderStage& stage) {
  recorded_.record("setStage(%u, %s, %s, 0x%X, %u, %u, %u)", index, stage.isDefault ? "default" : "set",
                   nameOf(stage.texture).c_str(), stage.states, stage.first, stage.second, stage.third);
  // Setting a stage past the end creates the skipped ones as default stages: setting stage 2 on a
  // new shader makes stageCount() 3.
  if (index >= stages_.size()) stages_.resize(index + 1);
  stages_[index] = stage;
}

// An index past the stored stages leaves out untouched, so the caller's earlier value stays.
void RecordingShader::stage(unsigned int index, Draw::ShaderStage& out) {
  if (index < stages_.size()) out = stages_[index];
}

unsigned int RecordingShader::stageCount() { return static_cast<unsigned int>(stages_.size()); }

void RecordingShader::enableState(unsigned int bit) {
  recorded_.record("enableState(%u)", bit);
}

void RecordingShader::disableState(unsigned int bit) {
  recorded_.record("disableState(%u)", bit);
}

void RecordingShader::setAlphaFunction(unsigned int function) { recorded_.record("setAlphaFunction(%u)", function); }

void RecordingShader::setAlphaReference(unsigned int reference) {
  recorded_.record("setAlphaReference(%u)", reference);
}

}  // namespace DisplayRecorder
