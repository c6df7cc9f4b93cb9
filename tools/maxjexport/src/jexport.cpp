/*
 * Drives one export from the host's call to the saved file. DoExport wraps run, which sets up the
 * helpers and the log, settles the base file and options from the batch script or from dialogs,
 * and opens a temporary copy of the base as the database. The scene is then validated, walked into
 * that database and saved, and only a successful save commits the copy to the output name.
 * DoExport cleans up after every outcome, including an exception. Options and exportScale must be
 * settled before the walk, and the log before anything is reported.
 */
#include "jexport.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "batch_parameters.h"
#include "exporter_log.h"
#include "export_options.h"
#include "jcom/factory_manager.h"
#include "jserver/application.h"
#include "jsys/config.h"
#include "jsys/file.h"
#include "jutils/loggers.h"
#include "jutils/version.h"
#include "maxsdk/dialogs.h"
#include "maxsdk/file_attributes.h"
#include "maxsdk/open_file_dialog.h"
#include "maxsdk/shell.h"
#include "hostcommon/files.h"
#include "hostcommon/temporary_output.h"
#include "output_file.h"
#include "plugin_entry.h"
#include "resource_ids.h"
#include "texture_search_path.h"
#include "walk/coordinates.h"
#include "walk/node_kinds.h"
#include "walk/object_creation.h"
#include "walk/scene_walk.h"

JExport* theExporter = nullptr;

namespace {

const char kLogFileName[] = "JExport.log";
const char kBaseFileName[] = "class.j";
const char kErrorCaption[] = "J MAX Exporter Error";
const size_t kBaseFileSize = 1024;

// Tests by really opening the file, so a path that exists but cannot be read is refused too.
bool canOpen(const char* path) {
  JIF_FileHandle* file = JIF_Open(path, 0);
  if (file == JIF_INVALID_FILE) return false;
  JIF_Close(file);
  return true;
}

// The user's configured base file, when the key holds one that opens.
bool configuredBaseFile(char* baseFile) {
  char configured[kBaseFileSize];
  if (JIF_GetConfigString("JTools.BaseJFilename", configured, sizeof configured) != 0) return false;
  if (!canOpen(configured)) return false;
  // Copies the whole buffer, so `baseFile` must have room for kBaseFileSize bytes. It is written
  // only on success.
  memcpy(baseFile, configured, sizeof configured);
  return true;
}

// Gives "1 error" but "0 errors" and "2 errors".
const char* plural(unsigned int count) { return count == 1 ? "" : "s"; }

void errorAndWarningCounts(unsigned int& errors, unsigned int& warnings) {
  unsigned int infos = 0, debugs = 0;
  Utils::Log::theLog()->logStats(errors, warnings, infos, debugs);
}

void readFlagKey(const char* key, bool& flag) {
  int32_t value = 0;
  // A key that cannot be read leaves the flag as it was; a key that can turns it on for 1 and off
  // for any other number.
  if (JIF_GetConfigNumber(key, &value) == 0) flag = value == 1;
}

// ProgressStart wants a function to call, but the export runs in the caller, so this one has
// nothing to do.
DWORD noWork(void*) { return 0; }

}  // namespace

JExport::JExport() {
  theExporter = this;
  J::Application::app().init();
}

JExport::~JExport() {
  // The log is process-wide and outlives this object, so the run's loggers are taken off it.
  Utils::Log::theLog()->setLogger(Utils::Ref<Utils::Logger>());
  // A later exporter may already have taken the pointer over; it is cleared only if it is still
  // ours.
  if (theExporter == this) theExporter = nullptr;
}

void JExport::objectCreated(const J::Object& object) { tagCreated(object); }

void JExport::beginRun() {
  nodesDone = nodesTotal = 0;
  geomConfigMgr = new GeomConfigMgr;
  animMgr = new AnimMgr(2, false);
  meshMgr = new MeshMgr(*this);
  userPropMgr = new UserPropMgr;
  textureCreator = JServerHelpers::TextureCreator::create();
  textureCreator->addListener(this);
  // A map that is no texture level is resampled to one rather than left out.
  textureCreator->resampleImagesToLevels();
#if JEXPORT_IK_CHAINS
  ikRegistry = new IKRegistry;
#endif
#if JEXPORT_SKINS
  skinMgr = new SkinMgr(*this);
#endif
  portalNodes_.clear();
  clearKindCache();
}

// May run twice for one export, from run and again from DoExport; clearing what is already clear
// has no effect.
void JExport::endRun() {
  clearKindCache();
  validators.clear();
  creatorRelation = J::Concept();
  creatorValue = J::Concept();
  animMgr = nullptr;
  meshMgr = nullptr;
  userPropMgr = nullptr;
  textureCreator = nullptr;
#if JEXPORT_IK_CHAINS
  ikRegistry = nullptr;
#endif
#if JEXPORT_SKINS
  skinMgr = nullptr;
#endif
}

void JExport::logFilePath(Utils::String& path) const {
  // The log lies beside the output file, so outputName must be set before setupLog runs.
  path = (directoryPart(static_cast<const char*>(outputName)) + kLogFileName).c_str();
}

void JExport::setupLog() {
  Utils::Log* log = Utils::Log::theLog();
  log->setLogger(Utils::Ref<Utils::Logger>());
  Utils::String path;
  logFilePath(path);
  // Cleared first, so that a nonzero value afterwards comes from making the logger and not from
  // some earlier call.
  errno = 0;
  Utils::Ref<Utils::FileLogger> logger = new Utils::FileLogger(path, Utils::FileLogger::Replace);
  // Saved at once, before making the next logger can change errno.
  const int reason = errno;
  // Errors and warnings are shown on the terminal too, and alone when the log file cannot be made.
  const Utils::Ref<Utils::Logger> terminal = new Utils::StdLogger(Utils::StdLogger::Error);
  if (!logger->valid()) {
    log->setLogger(Utils::MessageClass::Error, terminal);
    log->setLogger(Utils::MessageClass::Warning, terminal);
    // The counts are reset before the error below, so the missing log file counts as an error of
    // this run.
    log->resetLogStats();
    EXPORTER_ERROR("Cannot make the log file '%s': %s", static_cast<const char*>(path),
                   reason ? strerror(reason) : "the file could not be opened");
    MessageBoxA(nullptr, "Failed to setup logging", kErrorCaption, MB_OK | MB_TASKMODAL | MB_ICONERROR);
    return;
  }
  const Utils::Ref<Utils::Logger> both = new TwoWayLogger(logger, terminal);
  log->setLogger(Utils::MessageClass::Error, both);
  log->setLogger(Utils::MessageClass::Warning, both);
  // Information and debug messages go to the file only; the terminal sees just errors and
  // warnings.
  log->setLogger(Utils::MessageClass::Info, logger);
  log->setLogger(Utils::MessageClass::Debug, logger);
  log->resetLogStats();
  EXPORTER_INFO("Exporting using J Version %s", static_cast<const char*>(Utils::Version::theVersion()->asText()));
}

// Returns 0 when this is no batch export, 1 when it is and a base file was found, and -1 when none
// can be used. The base is sought in the script's own property, then as class.j beside the output,
// then in the configuration key.
int JExport::readBatchParameters(Interface* i, char* baseFile) {
  Utils::String text;
  if (getBatchString(i, "DoBatchExport", text) == -1) return 0;
  EXPORTER_INFO("Locating Base J file, checking script");
  if (getBatchString(i, "JBaseFilename", text) == 0) {
    // The length test leaves room for the terminator: at most 1023 characters fit. A file named by
    // the script that fails here ends the export, with no fall back to the other places.
    if (strlen(text) >= kBaseFileSize || !canOpen(text)) {
      EXPORTER_ERROR("Can't open Base J file from script property '%s'", static_cast<const char*>(text));
      return -1;
    }
    EXPORTER_INFO("Using script configured base file '%s'", static_cast<const char*>(text));
    strcpy(baseFile, text);
  } else {
    EXPORTER_INFO("Base J file not configured in the script.");
    const std::string candidate = directoryPart(static_cast<const char*>(outputName)) + kBaseFileName;
    if (candidate.size() < kBaseFileSize && canOpen(candidate.c_str())) {
      EXPORTER_INFO("Using base file '%s'", candidate.c_str());
      strcpy(baseFile, candidate.c_str());
    } else if (configuredBaseFile(baseFile)) {
      EXPORTER_INFO("Using registry configured Base J file '%s'", baseFile);
    } else {
      EXPORTER_ERROR("Can not locate Base J file '%s'", kBaseFileName);
      return -1;
    }
  }
  readOptionParameters(i);
  return 1;
}

void JExport::readOptionParameters(Interface* i) {
  Utils::String scale;
  if (getBatchString(i, "JScale", scale) == 0) {
    const float value = static_cast<float>(atof(scale));
    // Unreadable text becomes 0 and is refused like a negative scale, with a warning and the
    // previous scale kept.
    if (value > 0) {
      exportScale = value;
    } else {
      EXPORTER_WARNING("Batch parameter 'JScale' is '%s', which is not greater than 0: the scale stays %g",
                       static_cast<const char*>(scale), exportScale);
    }
  }
  getBatchBool(i, "NoTextures", noTextures);
  getBatchList(i, "JBitmapPathPrefix", bitmapPathPrefixes);
  getBatchList(i, "JBitmapPathSuffix", bitmapPathSuffixes);
  getBatchBool(i, "OldShaderNaming", oldShaderNaming);
  getBatchBool(i, "DisableIntersectionMeshes", disableIntersectionMeshes);
  getBatchBool(i, "DefaultMissingMap", defaultMissingMap);
  bool oldCoordinateConversion = false;
  // The script states the old conversion while the member holds the new one, so the value is
  // inverted, and only when the script gives it.
  if (getBatchBool(i, "OldCoordinateConversion", oldCoordinateConversion) == 0) {
    newCoordinateConversion = !oldCoordinateConversion;
  }
}

// Looks for class.j beside the output, then in the configuration key, and asks the user only when
// both fail. False means that the user backed out or a dialog failed.
bool JExport::chooseBaseFileAndOptions(bool promptsSuppressed, char* baseFile, Interface* i) {
  const std::string candidate = directoryPart(static_cast<const char*>(outputName)) + kBaseFileName;
  if (candidate.size() < kBaseFileSize && canOpen(candidate.c_str())) {
    EXPORTER_INFO("Using base file '%s'", candidate.c_str());
    strcpy(baseFile, candidate.c_str());
  } else if (!configuredBaseFile(baseFile)) {
    // Serves as both the suggested name and the result buffer; its 256 bytes fit easily into
    // `baseFile`.
    char chosen[256] = "class.j";
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400;
    dialog.hwndOwner = i->GetMAXHWnd();
    // Label and pattern pairs, each ended by a null. The list needs a second null at its end,
    // which the literal's own terminator provides.
    dialog.lpstrFilter = "Base .j file (class.j)\0class.j\0All .j files (*.j)\0*.j\0All files (*.*)\0*.*\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = chosen;
    dialog.nMaxFile = sizeof chosen;
    dialog.lpstrTitle = "Find base .j file (class.j)";
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_LONGNAMES;
    if (!GetOpenFileNameA(&dialog)) {
      EXPORTER_ERROR("Failure in 'find base .j file' dialog");
      return false;
    }
    EXPORTER_INFO("Using dialogue choice base file '%s'", chosen);
    strcpy(baseFile, chosen);
  }
  // Any result below 1 stops the export: Cancel gives 0, and a dialog that cannot be shown gives 0
  // or -1.
  if (!promptsSuppressed &&
      DialogBoxParamA(moduleHandle(), MAKEINTRESOURCEA(IDD_PANEL), GetActiveWindow(), exportOptionsDlgProc,
                      reinterpret_cast<LPARAM>(this)) < 1) {
    EXPORTER_ERROR("User cancelled scale dialog");
    return false;
  }
  return true;
}

void JExport::readConfigurationKeys() {
  readFlagKey("JTools.MaxExporter.OldShaderNaming", oldShaderNaming);
  readFlagKey("JTools.MaxExporter.DefaultMissingMap", defaultMissingMap);
  // Starts from the inverse of the current setting, so a missing key inverts back to the same
  // value.
  bool oldCoordinateConversion = !newCoordinateConversion;
  readFlagKey("JTools.MaxExporter.OldCoordinateConversion", oldCoordinateConversion);
  newCoordinateConversion = !oldCoordinateConversion;
  readFlagKey("JTools.MaxExporter.DisableIntersectionMeshes", disableIntersectionMeshes);
}

// The two tests on the output file come first, so a file that could not be replaced is reported
// before any work is done. All writing then goes to the temporary copy.
bool JExport::openOutput(const char* baseFile, HostCommon::TemporaryOutput& output) {
  if (HostCommon::isReadOnly(outputFile)) {
    EXPORTER_ERROR("Cannot copy Base J file because output file '%s' exists and is write protected", outputFile);
    return false;
  }
  if (JIF_WriterHolds(outputFile)) {
    EXPORTER_ERROR("Cannot open J file '%s' for writing", outputFile);
    return false;
  }
  if (!output.create(outputFile) || !CopyFileA(baseFile, output.path().c_str(), FALSE)) {
    EXPORTER_ERROR("Failed to copy Base J file '%s' to '%s'", baseFile, outputFile);
    return false;
  }
  // CopyFileA carries the attributes over, so a read-only base would give a copy that cannot be
  // written.
  SetFileAttributesA(output.path().c_str(), GetFileAttributesA(output.path().c_str()) & ~FILE_ATTRIBUTE_READONLY);
  database = J::Database::open(output.path().c_str(), J::Database::kReadModifyCreate);
  if (!database.valid()) {
    // The copy was made: what does not open is the base.
    EXPORTER_ERROR("Base J file '%s' is not a J volume", baseFile);
    return false;
  }
  textureCreator->setDatabase(database);
  return true;
}

bool JExport::saveOutput(HostCommon::TemporaryOutput& output) {
  // The top bit of the result marks failure, as in an HRESULT.
  const unsigned int saved = database.save();
  // The database handle is dropped before the commit, and also when the save failed.
  database = J::Database();
  // The order matters: after a failed save, commit is not called and the output file stays as it
  // was.
  if ((saved & 0x80000000u) || !output.commit()) {
    EXPORTER_ERROR("Failed to save J file '%s'", outputFile);
    return false;
  }
  return true;
}

// Both `info` and `question` are format strings and must take a count and a plural ending, twice,
// in that order. A batch run gets the log line only, with no box to wait on.
void JExport::reportCounts(const char* info, const char* question, const char* caption, UINT icon, bool batch) {
  unsigned int errors = 0, warnings = 0;
  errorAndWarningCounts(errors, warnings);
  EXPORTER_INFO(info, errors, plural(errors), warnings, plural(warnings));
  if (batch) return;
  char text[516];
  snprintf(text, sizeof text, question, errors, plural(errors), warnings, plural(warnings));
  // The second button, No, is the default, so pressing Enter does not open the log.
  if (MessageBoxA(owner_, text, caption, MB_YESNO | MB_DEFBUTTON2 | icon | MB_TASKMODAL) != IDYES) return;
  Utils::String path;
  logFilePath(path);
  ShellExecuteA(owner_, nullptr, path, nullptr, nullptr, SW_SHOWNORMAL);
}

void JExport::applyGeomConfig(INode* node, const J::Geom& geometry) {
  if (geomConfigMgr) geomConfigMgr->applyTo(node, geometry);
}

bool JExport::wantsIntersectionMesh(INode* node) {
  return !disableIntersectionMeshes && geomConfigMgr && geomConfigMgr->wantsIntersectionMesh(node);
}

// Must run before the walk, since tagCreated uses the two concepts kept here.
void JExport::createDesignAttributes() {
  findOrCreateConcept("_Tools_DesignAttribute");
  creatorRelation = findOrCreateConcept("_Tools_CreatorPackage");
  creatorValue = findOrCreateConcept("JMaxExporter");
}

void JExport::tagCreated(const J::Object& object) {
  if (!object.valid()) return;
  J::Concept concept(object);
  // Objects that are not concepts are left untagged.
  if (concept.valid()) concept.let(creatorRelation, J::ConceptValue(creatorValue));
}

// Returns 1 once the file is saved, even if errors or warnings were logged on the way, and 0 for
// each earlier stop.
int JExport::run(const char* name, Interface* i, bool promptsSuppressed, HostCommon::TemporaryOutput& output) {
  beginRun();
  outputName = name;
  setupLog();
  char baseFile[kBaseFileSize] = {};
  const int batch = readBatchParameters(i, baseFile);
  if (batch < 0) {
    EXPORTER_ERROR("Bad parameters for batch export");
    return 0;
  }
  if (batch == 1) EXPORTER_INFO("Doing Batch export...");
  if (batch == 0) {
    if (!chooseBaseFileAndOptions(promptsSuppressed, baseFile, i)) {
      EXPORTER_ERROR("User has cancelled export.");
      return 0;
    }
    // Batch runs skip this, so the configuration keys do not override the script's options.
    readConfigurationKeys();
  }
  // The check protects the copy into the fixed buffer below.
  if (strlen(name) >= sizeof outputFile) {
    EXPORTER_ERROR("Output file name '%s' is longer than %u characters", name,
                   static_cast<unsigned>(sizeof outputFile - 1));
    return 0;
  }
  // The extension is put in lower case, "Level.J" becoming "Level.j", unless the base file is the
  // output itself; that name is kept exactly as given.
  strcpy(outputFile, strcmp(baseFile, name) != 0 ? withLowerCaseExtension(name).c_str() : name);
  if (!openOutput(baseFile, output)) return 0;
  host = i;
  // The save, which can take as long as the walk, is the last step of the progress.
  nodesTotal = countSubtree(i->GetRootNode()) + 1;
#if JEXPORT_IK_CHAINS
  ikRegistry->registerTree(i->GetRootNode());
#endif
  // Set before the first reportCounts, which uses it as the parent of its message box.
  owner_ = i->GetMAXHWnd();
  // Validation precedes ProgressStart, so this return has no progress bar to end. Each return
  // after ProgressStart calls ProgressEnd first.
  if (!validateScene(i->GetRootNode())) {
    reportCounts("!!There were %u error%s and %u warning%s were found in the scene. Please check the log files",
                 "%u error%s and %u warning%s were found in the scene.\nDo you want to view the log file ?",
                 kErrorCaption, MB_ICONERROR, batch == 1);
    return 0;
  }
  Com::FactoryManager::loadLibrary("jgamedev");
  // Passes on the scale that the script or the dialog settled above.
  setOldAxisFactors(exportScale);
  addTextureSearchPath(*textureCreator, i, bitmapPathPrefixes, bitmapPathSuffixes);
  i->ProgressStart("Burning database...", TRUE, noWork, nullptr);
  createDesignAttributes();
  const bool walked = exportNode(nullptr, J::Group());
#if JEXPORT_SKINS
  // Has to come before endRun, which drops the skin manager.
  if (walked) skinMgr->reportPending();
#endif
  endRun();
  if (!walked) {
    MessageBoxA(owner_, "J MAX Exporter safely terminating after failed export.", kErrorCaption, MB_OK);
    i->ProgressEnd();
    return 0;
  }
  checkPortalNeighbours();
  const bool saved = saveOutput(output);
  if (saved) i->ProgressUpdate(100, TRUE, nullptr);
  i->ProgressEnd();
  if (!saved) return 0;
  unsigned int errors = 0, warnings = 0;
  errorAndWarningCounts(errors, warnings);
  // Both counts run from the reset in setupLog, so they cover this run only. A clean run ends
  // without a message.
  if (errors == 0 && warnings == 0) return 1;
  reportCounts("A Total of %u error%s and %u warning%s were logged during export. Please check the log files",
               "%u error%s and %u warning%s were logged during export.\nDo you want to view the log file ?",
               "J MAX Exporter Completed", MB_ICONEXCLAMATION, batch == 1);
  return 1;
}

int JExport::DoExport(const char* name, ExpInterface*, Interface* i, BOOL suppressPrompts, DWORD) {
  HostCommon::TemporaryOutput output;
  int result = 0;
  try {
    result = run(name, i, suppressPrompts == 1, output);
  } catch (...) {
    MessageBoxA(i ? i->GetMAXHWnd() : nullptr, "J MAX Exporter terminating with unexpected error", kErrorCaption,
                MB_OK);
    if (i) i->ProgressEnd();
    result = 0;
  }
  // A run that failed after the database was opened leaves it unsaved: its temporary file goes.
  endRun();
  // Repeats what saveOutput does, for the runs that never got that far.
  database = J::Database();
  return result;
}
