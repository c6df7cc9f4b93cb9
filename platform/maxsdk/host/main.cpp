// jmaxhost: the host program of the 3ds Max exporter plug-ins. It loads a plug-in by path, presents each scene
// file as the host's scene and exports it through a new export object of the plug-in's class description.
#include <limits.h>
#include <stdio.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "command_line.h"
#include "hostcommon/temporary_output.h"
#include "hostscene/read.h"
#include "maxsdk/host_state.h"
#include "maxsdk/plugin_library.h"
#include "maxsdk/scene_export.h"
#include "maxsdk/scene_presentation.h"
#include "maxsdk/scripted_prompter.h"
#include "maxsdk/terminal_prompter.h"

namespace {

// Control runs in stages: parse the arguments, load the plug-in, check its first class
// description, choose a prompter, read and present the scenes, then export them in the order
// given. An error reported before the exports ends the program with status 2 and a message on
// stderr. An export that does not succeed gives status 1, and the later ones still run. Help and
// the plug-in description leave early with 0.
const int kHostError = 2;

int hostError(const std::string& message) {
  fprintf(stderr, "jmaxhost: %s\n", message.c_str());
  return kHostError;
}

// readlink writes no terminator, so the string is built from the returned length. Cutting after
// the last slash turns /opt/bin/jmaxhost into /opt/bin/ plus `name`; if the link cannot be read,
// the bare name is returned.
std::string besideProgram(const char* name) {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return name;
  const std::string program(self, static_cast<size_t>(length));
  return program.substr(0, program.rfind('/') + 1) + name;
}

// Passing a null pointer to printf for %s is undefined, so a text the plug-in leaves out is
// printed as a marker.
const char* text(const char* answer) { return answer ? answer : "(null)"; }

void describe(const MaxHost::PluginLibrary& plugin, ClassDesc& classDesc) {
  printf("LibNumberClasses: %d\n", plugin.numberClasses());
  printf("LibDescription: %s\n", text(plugin.description()));
  printf("LibVersion: 0x%08lX\n", plugin.version());
  printf("class description 0:\n");
  printf("  IsPublic: %d\n", classDesc.IsPublic());
  printf("  ClassName: %s\n", text(classDesc.ClassName()));
  printf("  Category: %s\n", text(classDesc.Category()));
  printf("  SuperClassID: 0x%X\n", classDesc.SuperClassID());
  printf("  ClassID: (0x%08X, 0x%08X)\n", classDesc.ClassID().PartA(), classDesc.ClassID().PartB());
  // Create returns void*, so this cast relies on main having checked the superclass id first. The
  // caller owns the object, which is deleted on return.
  std::unique_ptr<SceneExport> exporter(static_cast<SceneExport*>(classDesc.Create(FALSE)));
  printf("export object:\n");
  printf("  ExtCount: %d\n", exporter->ExtCount());
  for (int i = 0; i < exporter->ExtCount(); ++i) printf("  Ext(%d): %s\n", i, text(exporter->Ext(i)));
  printf("  LongDesc: %s\n", text(exporter->LongDesc()));
  printf("  ShortDesc: %s\n", text(exporter->ShortDesc()));
  printf("  AuthorName: %s\n", text(exporter->AuthorName()));
  printf("  CopyrightMessage: %s\n", text(exporter->CopyrightMessage()));
  printf("  OtherMessage1: %s\n", text(exporter->OtherMessage1()));
  printf("  OtherMessage2: %s\n", text(exporter->OtherMessage2()));
  printf("  Version: %u\n", exporter->Version());
  printf("  SupportsOptions(0, 0): %d\n", exporter->SupportsOptions(0, 0));
}

// An answers file takes precedence over batch mode and over the terminal. Null is returned only
// when that file cannot be read, with the reason in `error`.
std::unique_ptr<MaxHost::Prompter> makePrompter(const CommandLine& line, std::string& error) {
  if (!line.answers.empty()) {
    std::optional<std::vector<std::string>> answers = MaxHost::ScriptedPrompter::readAnswers(line.answers, error);
    if (!answers) return nullptr;
    return std::make_unique<MaxHost::ScriptedPrompter>(std::move(*answers), stdout);
  }
  // Without a terminal on stdin, as with input redirected from a file, the silent prompter is used
  // even if batch mode was not asked for.
  if (line.batch || !isatty(STDIN_FILENO)) return std::make_unique<MaxHost::SilentPrompter>();
  return std::make_unique<MaxHost::TerminalPrompter>(stdin, stderr);
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const std::optional<CommandLine> line = parseCommandLine(argc, argv, error);
  if (!line) {
    fprintf(stderr, "jmaxhost: %s\n%s", error.c_str(), kUsage);
    return kHostError;
  }
  if (line->help) {
    fputs(kUsage, stdout);
    return 0;
  }
  const std::string pluginPath = line->plugin.empty() ? besideProgram("jexport7.so") : line->plugin;
  std::unique_ptr<MaxHost::PluginLibrary> plugin = MaxHost::PluginLibrary::load(pluginPath, error);
  if (!plugin) return hostError("cannot load the plug-in '" + pluginPath + "': " + error);
  // Description 0 is requested only when the library reports at least one class.
  ClassDesc* classDesc = plugin->numberClasses() > 0 ? plugin->classDesc(0) : nullptr;
  if (!classDesc || classDesc->SuperClassID() != SCENE_EXPORT_CLASS_ID) {
    return hostError("the plug-in '" + pluginPath + "' has no scene exporter class");
  }
  if (line->describe) {
    describe(*plugin, *classDesc);
    return 0;
  }
  std::unique_ptr<MaxHost::Prompter> prompter = makePrompter(*line, error);
  if (!prompter) return hostError(error);

  MaxHost::PresentationOptions options;
  options.properties = line->properties;
  options.zone = line->zone;
  options.mapDirectories = line->mapDirectories;
  // Every scene is read before the first export, so that a scene the reader refuses leaves every output as
  // it was. The models live through the exports: they own the folders of their embedded images.
  std::vector<std::unique_ptr<HostScene::Scene>> models;
  // Declared after `models` and so destroyed before it. Each pass adds one entry or returns, so
  // scenes[i] belongs to line->exports[i].
  std::vector<std::unique_ptr<MaxHost::Scene>> scenes;
  for (const auto& [scenePath, output] : line->exports) {
    HostScene::Reading reading = HostScene::readGuarded(scenePath);
    if (!reading.scene) return hostError(reading.error);
    for (const std::string& warning : reading.scene->warnings) fprintf(stderr, "jmaxhost: %s\n", warning.c_str());
    std::unique_ptr<MaxHost::Scene> scene = MaxHost::presentScene(*reading.scene, options, &error);
    if (!scene) return hostError(scenePath + ": " + error);
    scenes.push_back(std::move(scene));
    // Moving the pointer leaves the model at the same address, so references to it stay valid.
    models.push_back(std::move(reading.scene));
  }

  MaxHost::setPrompter(prompter.get());
  // A termination request removes the temporary file of the export under way; an interrupt cancels it.
  HostCommon::removeTemporaryOutputOnInterrupt();
  MaxHost::cancelOnInterrupt();
  int status = 0;
  ExpInterface exportInterface;
  for (size_t i = 0; i < scenes.size(); ++i) {
    scenes[i]->makeCurrent();
    // A cancel stays set until cleared; without this, Ctrl-C during one export would carry over to
    // the next.
    MaxHost::clearCancel();
    // Each scene gets a fresh export object, so no state kept in the object passes between
    // exports.
    std::unique_ptr<SceneExport> exporter(static_cast<SceneExport*>(classDesc->Create(FALSE)));
    const int result = exporter->DoExport(line->exports[i].second.c_str(), &exportInterface, scenes[i].get(),
                                          line->batch ? TRUE : FALSE, 0);
    // DoExport returns 1 for success. If the second of three exports fails, the third still runs
    // and the status stays 1.
    if (result != 1) status = 1;
  }
  // The host was given a raw pointer, so it is withdrawn before `prompter` is destroyed on return.
  MaxHost::setPrompter(nullptr);
  return status;
}
