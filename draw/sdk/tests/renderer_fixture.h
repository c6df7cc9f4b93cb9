// What the renderer and buffer tests share: a renderer over the recording driver on a 640 x 480 window, the
// calls it made since a mark, the errors logged, and the count of free stored matrices of the maths manager.
#pragma once

#include <gtest/gtest.h>
#include <stdarg.h>

#include <string>
#include <vector>

#include "displayrecorder/recorder.h"
#include "jkit_testing/config_environment.h"
#include "jdraw/buffer.h"
#include "jdraw/renderer.h"
#include "jmaths/maths_manager.h"
#include "jsys/config.h"
#include "jsys/print.h"
#include "jutils/log.h"
#include "jutils/result.h"

namespace DrawTest {

using DisplayRecorder::Recorder;

class RecordingLogger : public Utils::Logger {
 public:
  void print(Utils::MessageClass, const char* format, va_list args) override {
    char text[2048];
    JIF_vsnprintf(text, sizeof text, format, args);
    lines.push_back(text);
  }

  std::vector<std::string> lines;
};

// The free stored matrices on the maths manager's first pages: all of them are taken before any handle of a
// later page is given, so the count falls by exactly what a leak keeps.
inline unsigned int freeStoredMatrices() {
  const JFastMaths::MatrixHandle kLimit = 4 * 256;
  JFastMaths::MathsManager* maths = JFastMaths::MathsManager::theMathsManager();
  std::vector<JFastMaths::MatrixHandle> taken;
  unsigned int below = 0;
  for (;;) {
    const JFastMaths::MatrixHandle handle = maths->allocMatrix();
    taken.push_back(handle);
    if (handle >= kLimit) break;
    ++below;
  }
  for (JFastMaths::MatrixHandle handle : taken) maths->freeMatrix(handle);
  return below;
}

class RendererFixture : public ::testing::Test {
 protected:
  static constexpr unsigned int kWidth = 640;
  static constexpr unsigned int kHeight = 480;

  void SetUp() override {
    // The drivers that are missing here stay missing: the kit's driver libraries are not loaded.
    JIF_PutConfigNumber("JDevices.LoadDriverLibraries", 0);
    Recorder::theRecorder().reset();
    previousErrors_ = Utils::Log::theLog()->logger(Utils::MessageClass::Error);
    Utils::Log::theLog()->setLogger(Utils::MessageClass::Error, errors_);
    Utils::clearError();
  }

  void TearDown() override {
    renderer_ = nullptr;
    Utils::Log::theLog()->setLogger(Utils::MessageClass::Error, previousErrors_);
    Utils::clearError();
  }

  Draw::Renderer* create(const char* driver = Recorder::kDriverName) {
    renderer_ = Draw::Renderer::create(nullptr, "Test", driver, kWidth, kHeight, 32, false);
    return renderer_.get();
  }

  DisplayRecorder::Script& script() { return Recorder::theRecorder().script(); }
  size_t mark() const { return Recorder::theRecorder().calls().size(); }
  std::vector<std::string> callsSince(size_t mark) const { return Recorder::theRecorder().callsSince(mark); }
  // The calls since the mark with what follows the closing parenthesis of each left out (the matrices of
  // setMatrix, the names of made objects), and the handles of setMatrix too, which are the maths manager's
  // choice: "device1.setMatrix(view)".
  std::vector<std::string> operationsSince(size_t mark) const {
    const std::string setMatrix = "device1.setMatrix(";
    std::vector<std::string> operations;
    for (const std::string& call : callsSince(mark)) {
      std::string operation = call.substr(0, call.find(')') + 1);
      if (operation.rfind(setMatrix, 0) == 0) operation = setMatrix + operation.substr(operation.find(", ") + 2);
      operations.push_back(operation);
    }
    return operations;
  }
  // The handle of the last matrix of the type sent to the pipeline since the mark.
  JFastMaths::MatrixHandle lastSentHandle(size_t mark, const char* type) const {
    const std::string ending = std::string(", ") + type + ")";
    JFastMaths::MatrixHandle handle = 0xFFFF;
    for (const std::string& call : callsSince(mark)) {
      const std::string operation = call.substr(0, call.find(')') + 1);
      if (operation.rfind("device1.setMatrix(", 0) != 0 || operation.find(ending) == std::string::npos) continue;
      handle = static_cast<JFastMaths::MatrixHandle>(std::stoul(operation.substr(18)));
    }
    return handle;
  }
  bool errorLogged(const std::string& text) const {
    for (const std::string& line : errors_->lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  Utils::Ref<Draw::Renderer> renderer_;
  Utils::Ref<RecordingLogger> errors_ = new RecordingLogger;

 private:
  Utils::Ref<Utils::Logger> previousErrors_;
};

}  // namespace DrawTest
