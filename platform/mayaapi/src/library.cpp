/*
 * Starts and ends the library, opens scene files and answers two workspace queries. newFile, open
 * and cleanup each empty the shared graph first, so handles to the old scene's nodes must not be
 * used after them. open then reads the file, logs the reader's warnings and presents the scene in
 * the graph.
 */
#include <stdlib.h>
#include <unistd.h>

#include <climits>

#include "graph.h"
#include "hostscene/read.h"
#include "jutils/log.h"
#include "mayaapi/MFileIO.h"
#include "mayaapi/MGlobal.h"
#include "mayaapi/MLibrary.h"
#include "mayaapi/scene_graph.h"

namespace {

// The workspace's file rules, as a new workspace has them.
const char* const kFileRules[] = {"scene", "images", "sourceImages", "textures", "renderData", "clips"};

std::string currentFolder() {
  char folder[PATH_MAX];
  // Falls back to the relative folder when getcwd fails, as it does for a path longer than the
  // buffer.
  return getcwd(folder, sizeof folder) ? std::string(folder) : std::string(".");
}

}  // namespace

MStatus MLibrary::initialize(const char* applicationName, bool viewLicense) {
  return initialize(false, applicationName, viewLicense);
}

MStatus MLibrary::initialize(bool, const char*, bool) {
  // The variable counts as soon as it is set, even to an empty text.
  if (getenv("MAYAAPI_TEST_FAIL_INITIALIZE")) return MStatus(MStatus::kLicenseFailure, "the library did not start");
  return MStatus::kSuccess;
}

void MLibrary::cleanup(int) { MayaHost::resetGraph(); }

MStatus MFileIO::newFile(bool) {
  MayaHost::resetGraph();
  return MStatus::kSuccess;
}

MStatus MFileIO::open(const MString& fileName, const char*, bool) {
  // Emptied before the read, so a file that fails to open leaves an empty scene and not the former
  // one.
  MayaHost::resetGraph();
  HostScene::Reading reading = HostScene::readGuarded(fileName.text());
  if (!reading.scene) return MStatus(MStatus::kFailure, reading.error);
  // What the reader could not map is told, as warnings of the category "mayaapi".
  for (const std::string& warning : reading.scene->warnings) {
    Utils::Log::theLog()->print(Utils::MessageClass::Warning, "mayaapi", -2, __FILE__, __LINE__, "%s: %s",
                                fileName.asChar(), warning.c_str());
  }
  // The scene is handed over here, so its warnings have to be logged before.
  MayaHost::presentScene(std::move(reading.scene));
  MayaHost::graph().file = fileName.text();
  return MStatus::kSuccess;
}

MString MFileIO::currentFile() { return MString(MayaHost::graph().file); }

MStatus MGlobal::executeCommand(const MString& command, MStringArray& result, bool, bool) {
  result.clear();
  // Commands are compared as whole texts; any other spelling or spacing ends in kNotImplemented
  // with an empty result.
  if (command == "workspace -q -rd") {
    const std::string folder = MayaHost::sceneFolder();
    result.append(MString(folder.empty() ? currentFolder() : folder));
    return MStatus::kSuccess;
  }
  if (command == "workspace -q -rtl") {
    for (const char* rule : kFileRules) result.append(MString(rule));
    return MStatus::kSuccess;
  }
  return MStatus(MStatus::kNotImplemented, "the command '" + command.text() + "' is not known here");
}
