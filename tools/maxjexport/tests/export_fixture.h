// For the tests of the exporter plug-in: the plug-in loaded once for the test program, as the host loads it
// (so that its process-wide options live from one export to the next), a fresh folder per test with a base
// database made by `jds newfile`, the plug-in's export objects, and the text of its log file.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "jexport.h"
#include "jkit_testing/config_environment.h"
#include "jkit_testing/program_location.h"
#include "maxsdk/plugin_library.h"
#include "maxsdk/scene.h"
#include "memory_transcript.h"
#include "program_run.h"

namespace ExportTesting {

using MaxHostTesting::ProgramRun;
using MaxHostTesting::exists;
using MaxHostTesting::readFile;
using MaxHostTesting::runProgram;

// The lines of a log file, without their CR LF.
inline std::vector<std::string> logLines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream text(readFile(path));
  for (std::string line; std::getline(text, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The log's lines of the exporter, without the lines of other categories (the system's library loads).
inline std::vector<std::string> exporterLines(const std::string& path) {
  std::vector<std::string> lines;
  for (const std::string& line : logLines(path)) {
    if (line.find("|exporter|") != std::string::npos) lines.push_back(line);
  }
  return lines;
}

class ExportTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!plugin_) {
      std::string error;
      plugin_ = MaxHost::PluginLibrary::load(JEXPORT7_PLUGIN, error).release();
      ASSERT_TRUE(plugin_) << error;
    }
    if (baseBytes_.empty()) baseBytes_ = readFile(JEXPORT7_TEST_BASE);
    ASSERT_FALSE(baseBytes_.empty()) << JEXPORT7_TEST_BASE;
  }

  void SetUp() override {
    ASSERT_TRUE(plugin_);
    char pattern[] = "/tmp/jexport7-test-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    dir_ = pattern;
    writeFile(path("base.j"), baseBytes_);
  }

  void TearDown() override {
    chmod(dir_.c_str(), 0755);
    ASSERT_EQ(system(("chmod -R u+w " + dir_ + " && rm -rf " + dir_).c_str()), 0);
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  static MaxHost::PluginLibrary& plugin() { return *plugin_; }
  static ClassDesc& classDesc() { return *plugin_->classDesc(0); }
  static std::unique_ptr<JExport> newExporter() {
    return std::unique_ptr<JExport>(static_cast<JExport*>(static_cast<SceneExport*>(classDesc().Create(FALSE))));
  }
  static float& scale() { return *static_cast<float*>(plugin_->symbol("exportScale")); }
  static bool& withoutTextures() { return *static_cast<bool*>(plugin_->symbol("noTextures")); }

  // Exports the scene with a new export object; its result.
  int exportScene(MaxHost::Scene& scene, const std::string& output, BOOL suppressPrompts = FALSE) {
    std::unique_ptr<JExport> exporter = newExporter();
    return exportWith(*exporter, scene, output, suppressPrompts);
  }
  int exportWith(JExport& exporter, MaxHost::Scene& scene, const std::string& output, BOOL suppressPrompts = FALSE) {
    ExpInterface exportInterface;
    return exporter.DoExport(output.c_str(), &exportInterface, &scene, suppressPrompts, 0);
  }

  // The files of the test's folder other than those the test made, sorted.
  std::vector<std::string> filesLeft() const {
    std::vector<std::string> names;
    std::unique_ptr<FILE, int (*)(FILE*)> listing(popen(("ls -A " + dir_).c_str(), "r"), pclose);
    char line[512];
    while (listing && fgets(line, sizeof line, listing.get())) {
      std::string name(line);
      name.pop_back();
      names.push_back(name);
    }
    return names;
  }

  static void writeFile(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  }

  std::string dir_;
  // A database as `jds newfile` makes it, made once for the build.
  static inline std::string baseBytes_;

 private:
  static inline MaxHost::PluginLibrary* plugin_ = nullptr;
};

}  // namespace ExportTesting
