// For the tests of the Maya exporter: a fresh folder per test with the base database that `jds newfile` made,
// small scenes written as glTF, the converter run as a program, and the lines that the log printed while a
// capture lived.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "gltf_nodes.h"
#include "jkit_testing/log_capture.h"
#include "jkit_testing/program_location.h"
#include "jkit_testing/temporary_folder.h"
#include "jutils/version.h"
#include "program_run.h"

namespace MayaExportTesting {

using MaxHostTesting::ProgramRun;
using MaxHostTesting::exists;
using MaxHostTesting::readFile;

// Every message printed while it lives, each class's lines as the log formats them.
class AllLines {
 public:
  AllLines() {
    Utils::Log* log = Utils::Log::theLog();
    for (int c = 0; c < 4; ++c) {
      previous_[c] = log->logger(static_cast<Utils::MessageClass>(c));
      log->setLogger(static_cast<Utils::MessageClass>(c), lines_);
    }
    log->resetLogStats();
  }
  ~AllLines() {
    for (int c = 0; c < 4; ++c) Utils::Log::theLog()->setLogger(static_cast<Utils::MessageClass>(c), previous_[c]);
  }
  AllLines(const AllLines&) = delete;
  AllLines& operator=(const AllLines&) = delete;

  // The lines of the category "exporter".
  std::vector<std::string> exporter() const {
    std::vector<std::string> kept;
    for (const std::string& line : lines_->lines) {
      if (line.find("|exporter|") != std::string::npos) kept.push_back(line);
    }
    return kept;
  }

 private:
  Utils::Ref<JkitTesting::RecordingLogger> lines_ = new JkitTesting::RecordingLogger;
  Utils::Ref<Utils::Logger> previous_[4];
};

// The usage text, line by line.
inline std::string usage() {
  return "mayaToJ Version " + std::string(static_cast<const char*>(Utils::Version::theVersion()->asText())) +
         "\n\n"
         "Convert a Maya file to a J database (.j file).\n"
         "Usage: mayaToJ <options> <maya file>\n"
         "\n"
         "Options:\n"
         "[-b <fully qualified base file name>] [-v] [-r] [-c]\n"
         "[-o <fully qualified output file name>] [-s]\n"
         "[-j <jointPerVertexLimit>] [-t] [-f <batchFile>]\n"
         "[-q <1..5>] [-h|-?] [-d <texture dir>]\n"
         "[-z <zoneName>] [-nolights] [-nocameras] [-notextures]\n"
         "[-k <jointPerSkinLimit>]\n"
         "maximum 'jointLimit' per vertex is 4\n"
         "\n";
}

class MayaTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.empty());
    if (baseBytes_.empty()) baseBytes_ = readFile(MAYAEXPORT_TEST_BASE);
    ASSERT_FALSE(baseBytes_.empty()) << MAYAEXPORT_TEST_BASE;
    writeFile(path("base.j"), baseBytes_);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  static void writeFile(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  }
  // A scene of one node with a triangle, written in the test's folder.
  std::string writeScene(const std::string& name) const {
    MayaTesting::GltfNode node;
    node.name = "box";
    node.mesh = 0;
    MayaTesting::writeGltf(path(name), {node});
    return path(name);
  }
  // The converter run in the test's folder.
  ProgramRun convert(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), MAYA65TOJ_PROGRAM);
    return MaxHostTesting::runProgram(arguments, dir_);
  }
  // The names in the test's folder, sorted, the base database left out.
  std::vector<std::string> filesLeft(const std::string& folder = "") const {
    std::vector<std::string> names;
    FILE* listing = popen(("ls -A '" + path(folder) + "'").c_str(), "r");
    char line[512];
    while (listing && fgets(line, sizeof line, listing)) {
      std::string name(line);
      name.pop_back();
      if (name != "base.j") names.push_back(name);
    }
    if (listing) pclose(listing);
    return names;
  }

  JkitTesting::TemporaryFolder folder_;
  const std::string& dir_ = folder_.path();
  static inline std::string baseBytes_;
};

}  // namespace MayaExportTesting
