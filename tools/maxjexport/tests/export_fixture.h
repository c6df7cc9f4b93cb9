// For the tests of the exporter plug-in: the plug-in loaded once for the test program, as the host loads it
// (so that its process-wide options live from one export to the next), a fresh folder per test with a base
// database made by `jds newfile`, the plug-in's export objects, and the text of its log file.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "jexport.h"
#include "jkit_testing/config_environment.h"
#include "maxsdk/plugin_library.h"
#include "maxsdk/scene.h"
#include "memory_transcript.h"

extern char** environ;

namespace ExportTesting {

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Runs the program in the folder with an empty input; its exit status and what it printed.
inline ProgramRun runProgram(const std::vector<std::string>& arguments, const std::string& folder) {
  ProgramRun run;
  const std::string out = folder + "/.stdout", err = folder + "/.stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = readFile(out);
  run.err = readFile(err);
  unlink(out.c_str());
  unlink(err.c_str());
  return run;
}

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

class ExportTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!plugin_) {
      std::string error;
      plugin_ = MaxHost::PluginLibrary::load(JEXPORT7_PLUGIN, error).release();
      ASSERT_TRUE(plugin_) << error;
    }
    if (baseBytes_.empty()) {
      char pattern[] = "/tmp/jexport7-base-XXXXXX";
      ASSERT_TRUE(mkdtemp(pattern));
      const ProgramRun made = runProgram({JDS_PROGRAM, "newfile", "base.j"}, pattern);
      ASSERT_EQ(made.status, 0) << made.err;
      baseBytes_ = readFile(std::string(pattern) + "/base.j");
      ASSERT_EQ(system((std::string("rm -rf ") + pattern).c_str()), 0);
      ASSERT_FALSE(baseBytes_.empty());
    }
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
  // A database as `jds newfile` makes it, made once for the test program.
  static inline std::string baseBytes_;

 private:
  static inline MaxHost::PluginLibrary* plugin_ = nullptr;
};

}  // namespace ExportTesting
