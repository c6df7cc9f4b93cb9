/*
 * Exports the open Maya scene to a J file, using the settings held in the translator's fields.
 * exportFile checks the output, has copyBaseFile fill a temporary file, opens that as the
 * database, lets JBuilder fill it, then saves and commits it over the output. A failure at one
 * stage ends the run, so the output is replaced only by the last step. copyBaseFile also rewrites
 * the base file fields, and a later export on the same translator starts from those.
 */
#include "jclient_translator.h"

#include "hostcommon/files.h"
#include "hostcommon/temporary_output.h"
#include "jbuilder.h"
#include "jserver/database.h"
#include "jsys/config.h"
#include "jsys/file.h"
#include "jutils/log.h"
#include "maya_log.h"
#include "mayaapi/MGlobal.h"

namespace {

const char kDefaultBaseFile[] = "class.j";

MStringArray commandResult(const char* command) {
  MStringArray result;
  MGlobal::executeCommand(command, result, false, false);
  return result;
}

// The kind is tested first, so a folder or a missing path counts as a failed copy and the caller
// can try its next candidate.
bool copyOver(const char* base, const char* file) {
  return HostCommon::fileKind(base) == HostCommon::FileKind::File && HostCommon::copyFile(base, file, false);
}

unsigned int errorsLogged() {
  unsigned int errors = 0, warnings = 0, infos = 0, debugs = 0;
  Utils::Log::theLog()->logStats(errors, warnings, infos, debugs);
  return errors;
}

}  // namespace

jclientTranslator::~jclientTranslator() = default;

MStatus jclientTranslator::reader(const MFileObject&, const MString&, FileAccessMode) { return MStatus::kSuccess; }
MStatus jclientTranslator::writer(const MFileObject&, const MString&, FileAccessMode) { return MStatus::kSuccess; }
bool jclientTranslator::haveReadMethod() const { return false; }
bool jclientTranslator::haveWriteMethod() const { return true; }
MString jclientTranslator::defaultExtension() const { return MString("j"); }
bool jclientTranslator::canBeOpened() const { return true; }

MPxFileTranslator::MFileKind jclientTranslator::identifyFile(const MFileObject&, const char*, short) const {
  return kNotMyFileType;
}

MPxFileTranslator* jclientTranslator::creator() { return new jclientTranslator; }

// With "tex" given, one root "/proj" and one rule "sourceImages", the result is "tex",
// "/proj/sourceImages", "/proj/sourceimages", "/proj/.", "..".
MStringArray jclientTranslator::textureSearchDirectories() const {
  MStringArray directories = textureDirectories_;
  const MStringArray roots = commandResult("workspace -q -rd");
  MStringArray entries = commandResult("workspace -q -rtl");
  entries.append(".");
  for (unsigned int r = 0; r < roots.length(); ++r) {
    for (unsigned int e = 0; e < entries.length(); ++e) {
      directories.append(roots[r] + "/" + entries[e]);
      // On a case-sensitive file system the two spellings are different folders, so both are
      // listed.
      if (entries[e] == "sourceImages") directories.append(roots[r] + "/" + "sourceimages");
    }
  }
  directories.append("..");
  return directories;
}

bool jclientTranslator::copyBaseFile(const char* file) {
  MAYA_INFO("Searching for Base J file");
  if (baseFileGiven_) {
    MAYA_INFO("\tTrying User setting Base J file '%s'", baseFileName_.asChar());
    if (copyOver(baseFileName_.asChar(), file)) return true;
    MAYA_INFO("\tFailed to copy Base J file from '%s'", baseFileName_.asChar());
  }
  // Forgets the user's file once it has failed, so a later export goes straight to the configured
  // one.
  baseFileGiven_ = false;
  baseFileName_ = kDefaultBaseFile;
  char configured[1024];
  if (JIF_GetConfigString("JTools.BaseJFilename", configured, sizeof configured) == 0) {
    MAYA_INFO("\tTrying Registry setting Base J file '%s'", configured);
    if (copyOver(configured, file)) {
      baseFileName_ = configured;
      return true;
    }
    MAYA_INFO("\tFailed to copy Base J file from '%s'", configured);
  }
  MAYA_ERROR("Failed to find and copy a Base J file");
  return false;
}

MStatus jclientTranslator::exportFile(const MString& workingDirectory, const MString& mayaFile,
                                      const MString& outputFile, const MString&, FileAccessMode) {
  const MStringArray searchDirectories = textureSearchDirectories();
  const char* output = outputFile.asChar();
  // The build writes to a temporary file and would not notice a protected output, so this is asked
  // before any work is done.
  if (HostCommon::isReadOnly(output)) {
    MAYA_ERROR("Cannot copy Base J file because output file '%s' exists and is write protected", output);
    return MStatus::kFailure;
  }
  HostCommon::TemporaryOutput temporary;
  // The order matters: the temporary file is created only once the output is known to be neither a
  // folder nor held by a writer.
  if (HostCommon::fileKind(output) == HostCommon::FileKind::Folder || JIF_WriterHolds(output) ||
      !temporary.create(output)) {
    MAYA_ERROR("Cannot open J file '%s' for writing", output);
    return MStatus::kFailure;
  }
  if (!copyBaseFile(temporary.path().c_str())) return MStatus::kFailure;
  MAYA_INFO("Using Base J file '%s'", baseFileName_.asChar());
  // The copy may be marked read-only, and the database is about to be opened for modification.
  HostCommon::setReadOnly(temporary.path().c_str(), false);
  J::Database database = J::Database::open(temporary.path().c_str(), J::Database::kReadModifyCreate);
  if (!database.valid()) {
    MAYA_ERROR("Cannot open J file '%s' for writing", output);
    return MStatus::kFailure;
  }
  // Only errors logged from here on count against the build: 3 before and 4 after fail the export,
  // 3 and 3 do not.
  const unsigned int errorsBefore = errorsLogged();
  MStatus built;
  {
    // The inner block destroys the builder before the database is saved and released.
    JBuilder builder;
    builder.convertCoordinates = convertCoordinates_;
    builder.buildJointBones = buildJointBones_;
    builder.jointsPerVertex = jointsPerVertex_;
    builder.distanceUnit = distanceUnit_;
    builder.workingDirectory = workingDirectory;
    builder.setMayaFile(mayaFile);
    builder.outputFile = outputFile;
    builder.setAnimationQuality(animationQuality_, frameSampling_);
    builder.zoneName = zoneName_;
    builder.exportCameras = exportCameras_;
    builder.exportLights = exportLights_;
    builder.noTextures = !exportTextures_;
    builder.jointsPerSkin = jointsPerSkin_;
    // Must follow the setting of workingDirectory, against which the builder resolves these
    // folders.
    builder.setTextureDirectories(searchDirectories);
    builder.progressBar = progressBar_;
    builder.setDatabase(database);
    built = builder.exportScene();
  }
  // A failed build, or one that logged errors, is never saved: the temporary file goes and the output stays
  // as it was.
  if (built.error()) return built;
  if (errorsLogged() > errorsBefore) return MStatus::kFailure;
  const unsigned int saved = database.save();
  // Drops this handle on the temporary file before commit renames it. After a failed save, commit
  // is not attempted.
  database = J::Database();
  if ((saved & 0x80000000u) || !temporary.commit()) {
    MAYA_ERROR("Failed to save J file '%s'", output);
    return MStatus::kFailure;
  }
  return built;
}
