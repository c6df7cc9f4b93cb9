/*
 * Turns a command line into a list of Maya files and exports them one after another until one
 * fails. runConverter sets up the logging, has CommandLine fill a RunOptions, and hands that to
 * convertAll, which starts Maya and calls convertFile for each name. Parsing either returns
 * nothing, meaning go on, or a Stop that carries the exit code. Loggers have to be ready before
 * parsing, because the parser reports its errors through them. The error count of the log also
 * decides whether an export succeeded.
 */
#include "converter.h"
#include "maya_build.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <climits>
#include <optional>

#include "file_names.h"
#include "hostcommon/files.h"
#include "hostcommon/progress_bar.h"
#include "hostcommon/temporary_output.h"
#include "jbuilder.h"
#include "jclient_translator.h"
#include "jserver/application.h"
#include "jsys/file.h"
#include "jutils/version.h"
#include "maya_log.h"
#include "mayaapi/MFileIO.h"
#include "mayaapi/MLibrary.h"

namespace {

const int kMaximumJoints = 4;

// The run's options, as the command line sets them.
struct RunOptions {
  MString workingDirectory;
  // The one file named outside a batch; parse() adds it to files after the last argument.
  std::optional<std::string> mayaFile;
  std::vector<std::string> files;
  MStringArray textureDirectories;
  std::optional<std::string> baseFile;
  // Used for the first file converted only; the others, and the first when this is empty, get a
  // name derived from the Maya file.
  MString outputFile;
  MString zoneName = "tempZone";
  bool convertCoordinates = true;
  bool buildJointBones = false;
  bool frameSampling = false;
  bool centimetres = false;
  // Zero-based, one less than the number given to -q: the default 2 equals -q 3.
  int animationQuality = 2;
  // Here and in jointsPerSkin, -1 means that no limit was given and the translator keeps its own.
  int jointsPerVertex = -1;
  int jointsPerSkin = -1;
  bool exportCameras = true;
  bool exportLights = true;
  bool exportTextures = true;
};

// How the command line ends early: with the usage, an exit code, or both.
struct Stop {
  // The defaults describe a command-line error, so Stop{} prints the usage and exits with 1.
  bool usage = true;
  int code = 1;
};

void printUsage() {
  printf("mayaToJ Version %s\n\n", static_cast<const char*>(Utils::Version::theVersion()->asText()));
  printf("Convert a Maya file to a J database (.j file).\n");
  printf("Usage: mayaToJ <options> <maya file>\n\n");
  printf("Options:\n");
  printf("[-b <fully qualified base file name>] [-v] [-r] [-c]\n");
  printf("[-o <fully qualified output file name>] [-s]\n");
  printf("[-j <jointPerVertexLimit>] [-t] [-f <batchFile>]\n");
  printf("[-q <1..5>] [-h|-?] [-d <texture dir>]\n");
  printf("[-z <zoneName>] [-nolights] [-nocameras] [-notextures]\n");
  printf("[-k <jointPerSkinLimit>]\n");
  printf("maximum 'jointLimit' per vertex is %d\n\n", kMaximumJoints);
  fflush(stdout);
}

// The options that an argument of one '/' and letters names; any other such argument is a file when one of
// that name exists.
bool isSlashOption(const char* argument) {
  static const char* const kWords[] = {"?", "h", "b", "c", "d", "f", "j", "k", "o", "q", "r", "s", "t", "v", "z",
                                       "nocameras", "nolights", "notextures"};
  const char* word = argument + 1;
  for (const char* known : kWords) {
    if (strcmp(word, known) == 0) return true;
  }
  // Accepts the limit written onto the letter, as in /j3; /joe is no option, and a bare /j was
  // matched above.
  if (word[0] != 'j' || word[1] == '\0') return false;
  for (const char* c = word + 1; *c; ++c) {
    if (*c < '0' || *c > '9') return false;
  }
  return true;
}

enum class ArgumentKind { Option, File, UnknownOption };

// A leading dash makes an option. '//home/a.mb' is a file without a check on disk, '/q' is an
// option even where such a file exists, and '/home/a.mb' is a file only if it is found; otherwise
// it is unknown, which ends the parse.
ArgumentKind kindOf(const char* argument) {
  if (argument[0] == '-') return ArgumentKind::Option;
  if (argument[0] != '/' || argument[1] == '/') return ArgumentKind::File;
  if (argument[1] == '\0' || isSlashOption(argument)) return ArgumentKind::Option;
  if (HostCommon::fileKind(argument) == HostCommon::FileKind::File) return ArgumentKind::File;
  return ArgumentKind::UnknownOption;
}

// A file argument as the system names it: the two slashes of an absolute path become one.
std::string fileArgument(const char* argument) {
  return argument[0] == '/' && argument[1] == '/' ? std::string(argument + 1) : std::string(argument);
}

// Scans ahead of the real parse, since the loggers need the answer before parse() can log.
bool verboseRequested(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (kindOf(argv[i]) == ArgumentKind::Option && strlen(argv[i]) > 1 && argv[i][1] == 'v') return true;
  }
  return false;
}

std::optional<int> wholeNumber(const char* text) {
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so it is cleared first. "3x"
  // fails on the leftover character, "" on end == text, and 3000000000 on the int range where long
  // is wider.
  errno = 0;
  const long value = strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

class CommandLine {
 public:
  CommandLine(int argc, char** argv, RunOptions& options) : argc_(argc), argv_(argv), options_(options) {}

  // Nothing when the conversion is to run, else how the program ends.
  std::optional<Stop> parse();

 private:
  std::optional<Stop> option(const char* argument);
  // The next argument as the option's value; nothing, with the error logged, when there is none.
  const char* value(const char* missingMessage);
  std::optional<Stop> jointsPerVertex(const char* argument);
  std::optional<Stop> jointsPerSkin();
  std::optional<Stop> animationQuality();
  std::optional<Stop> batchFile();

  int argc_;
  char** argv_;
  RunOptions& options_;
  // Index of the argument being handled; value() moves it on, so the loop in parse() does not meet
  // an option's value as an argument of its own.
  int at_ = 1;
};

std::optional<Stop> CommandLine::parse() {
  for (; at_ < argc_; ++at_) {
    const char* argument = argv_[at_];
    // Without this the letter would be the second dash, which no option uses.
    if (strcmp(argument, "--help") == 0) argument = "-h";
    const ArgumentKind kind = kindOf(argument);
    if (kind == ArgumentKind::UnknownOption) return Stop{};
    if (kind == ArgumentKind::Option) {
      if (std::optional<Stop> stop = option(argument)) return stop;
      continue;
    }
    // Only one file may be named directly; further ones have to come from -f.
    if (options_.mayaFile) {
      MAYA_ERROR("Unrecognised parameter '%c'", argument[1]);
      return Stop{};
    }
    options_.mayaFile = fileArgument(argument);
  }
  // Added after the loop, so batch files come first: 'a.mb -f list' with b.mb and c.mb in the list
  // converts b.mb, c.mb, a.mb, and -o then names the output for b.mb.
  if (options_.mayaFile) options_.files.push_back(*options_.mayaFile);
  return std::nullopt;
}

const char* CommandLine::value(const char* missingMessage) {
  if (at_ + 1 >= argc_) {
    MAYA_ERROR("%s", missingMessage);
    return nullptr;
  }
  // The next argument is taken whatever it looks like, even with a leading dash; the pointer is
  // argv's own.
  return argv_[++at_];
}

// The options that set a switch.
struct SwitchOption {
  char letter;
  bool RunOptions::*member;
  bool value;
};
// -r turns a default off, while the other three turn a switch on.
const SwitchOption kSwitches[] = {{'c', &RunOptions::centimetres, true},
                                  {'r', &RunOptions::convertCoordinates, false},
                                  {'s', &RunOptions::buildJointBones, true},
                                  {'t', &RunOptions::frameSampling, true}};

// The options whose value is the next argument, kept as it is.
struct TextOption {
  char letter;
  const char* missing;
  void (*keep)(RunOptions& options, const char* text);
};
// Repeating -d adds a directory; repeating -b, -o or -z replaces the earlier value.
const TextOption kTextOptions[] = {
    {'b', "Base J filename expected after option 'b'", [](RunOptions& o, const char* text) { o.baseFile = text; }},
    {'d', "Directory expected after option 'd'",
     [](RunOptions& o, const char* text) { o.textureDirectories.append(text); }},
    {'o', "Output filename expected after option 'o'", [](RunOptions& o, const char* text) { o.outputFile = text; }},
    {'z', "Zone name expected after option 'z'", [](RunOptions& o, const char* text) { o.zoneName = text; }}};

std::optional<Stop> CommandLine::option(const char* argument) {
  // One letter selects the option, and the tables are tried before the switch, so a letter listed
  // in them never reaches it.
  const char letter = argument[1];
  for (const SwitchOption& option : kSwitches) {
    if (option.letter == letter) {
      options_.*option.member = option.value;
      return std::nullopt;
    }
  }
  for (const TextOption& option : kTextOptions) {
    if (option.letter != letter) continue;
    const char* text = value(option.missing);
    if (!text) return Stop{};
    option.keep(options_, text);
    return std::nullopt;
  }
  switch (letter) {
    case '?':
    case 'h':
      return Stop{true, 0};
    case 'f':
      return batchFile();
    case 'j':
      return jointsPerVertex(argument);
    case 'k':
      return jointsPerSkin();
    case 'n':
      if (strcmp(argument + 1, "nocameras") == 0) options_.exportCameras = false;
      if (strcmp(argument + 1, "nolights") == 0) options_.exportLights = false;
      if (strcmp(argument + 1, "notextures") == 0) options_.exportTextures = false;
      return std::nullopt;
    case 'q':
      return animationQuality();
    // Already acted on by verboseRequested(); accepted here so that it does not count as unknown.
    case 'v':
      return std::nullopt;
    default:
      return Stop{};
  }
}

std::optional<Stop> CommandLine::jointsPerSkin() {
  const char* text = value("Joint limit must be specified for -k option.");
  if (!text) return Stop{};
  options_.jointsPerSkin = atoi(text);
  if (options_.jointsPerSkin < 1) {
    MAYA_ERROR("Joint count of less than 1 specified. Not setting a Joint limit.");
    // Unlike -j, a bad limit is dropped instead of clamped; atoi yields 0 for text without a
    // number, which ends up here too.
    options_.jointsPerSkin = -1;
  }
  return std::nullopt;
}

std::optional<Stop> CommandLine::animationQuality() {
  // Not read through value(), so a missing and an invalid number give the same message.
  const char* quality = at_ + 1 < argc_ ? argv_[++at_] : nullptr;
  const std::optional<int> number = quality ? wholeNumber(quality) : std::nullopt;
  if (!number || *number < 1 || *number > 5) {
    MAYA_ERROR("Value between 1 and 5 must be specified for -q option.");
    return Stop{};
  }
  MAYA_INFO("-q setting Animation Sampling Quality to '%d'", *number);
  options_.animationQuality = *number - 1;
  return std::nullopt;
}

std::optional<Stop> CommandLine::jointsPerVertex(const char* argument) {
  // The limit may be attached or follow: -j3 and -j 3 are the same. 0 becomes 1 and 9 becomes 4.
  const char* text = argument + 2;
  if (*text == '\0' && !(text = value("Joint limit must be specified for -j option."))) return Stop{};
  int joints = atoi(text);
  if (joints < 1) {
    joints = 1;
    MAYA_ERROR("Joint count of less than 1 specified. Clamping to 1.");
  } else if (joints > kMaximumJoints) {
    joints = kMaximumJoints;
    MAYA_ERROR("Joint count too large. Clamping to %d.", kMaximumJoints);
  }
  options_.jointsPerVertex = joints;
  return std::nullopt;
}

std::optional<Stop> CommandLine::batchFile() {
  const char* name = value("Batch filename expected after option 'f'");
  if (!name) return Stop{};
  const std::optional<std::string> text = readWholeFile(name);
  if (!text) {
    MAYA_ERROR("Failed to open batch filename '%s'", name);
    return Stop{};
  }
  // Names are queued while the options are still being read, so several -f lists keep their order.
  for (const std::string& file : batchFileNames(*text)) {
    MAYA_INFO("Found batch file '%s'", file.c_str());
    options_.files.push_back(file);
  }
  return std::nullopt;
}

std::string currentDirectory() {
  char folder[PATH_MAX];
  std::string directory = getcwd(folder, sizeof folder) ? folder : ".";
  for (char& c : directory) {
    if (c == '\\') c = '/';
  }
  return directory;
}

unsigned int errorCount() {
  unsigned int errors = 0, warnings = 0, infos = 0, debugs = 0;
  Utils::Log::theLog()->logStats(errors, warnings, infos, debugs);
  return errors;
}

void configure(jclientTranslator& translator, const RunOptions& options) {
  translator.convertCoordinates(options.convertCoordinates);
  translator.animationQuality(options.animationQuality);
  translator.frameSampling(options.frameSampling);
  translator.textureDirectories(options.textureDirectories);
  translator.zoneName(options.zoneName);
  translator.exportLights(options.exportLights);
  translator.buildJointBones(options.buildJointBones);
  translator.exportCameras(options.exportCameras);
  translator.exportTextures(options.exportTextures);
  if (options.jointsPerVertex > 0) {
    MAYA_INFO("Setting joint-per-vertex count to %d", options.jointsPerVertex);
    translator.jointsPerVertex(options.jointsPerVertex);
  }
  if (options.jointsPerSkin > 0) {
    MAYA_INFO("Setting joints-per-skin count to %d", options.jointsPerSkin);
    translator.jointsPerSkin(options.jointsPerSkin);
  }
  if (options.centimetres) MAYA_INFO("Setting units to centimeters.");
  translator.distanceUnit(options.centimetres ? MDistance::kCentimeters : MDistance::kMeters);
  if (options.baseFile) translator.baseFileName(MString(*options.baseFile));
}

// Converts one file; false when it failed.
bool convertFile(const RunOptions& options, const std::string& name, bool first, HostCommon::ProgressBar* bar) {
  // Made anew for each file, which keeps the settings and state of one export out of the next.
  jclientTranslator translator;
  configure(translator, options);
  // Forced, so the previous scene is dropped without regard to unsaved changes; the open below is
  // not forced and relies on an unmodified scene.
  MFileIO::newFile(true);
  const MString mayaFile = makeAbsolutePath(options.workingDirectory, MString(name));
  MAYA_INFO("Opening Maya file '%s'...", mayaFile.asChar());
  const MStatus opened = MFileIO::open(mayaFile, nullptr, false);
  if (!opened) {
    opened.perror(mayaFile);
    MAYA_ERROR("Failed to open Maya file'%s'", mayaFile.asChar());
    return false;
  }
  MAYA_INFO("Opened Maya file.");
  const MString chosen = first && options.outputFile.length() > 0 ? options.outputFile : defaultOutputName(mayaFile);
  const MString output = makeAbsolutePath(options.workingDirectory, chosen);
  MAYA_INFO("Exporting to J file '%s'", output.asChar());
  translator.progressBar(bar);
  bool failed = !translator.exportFile(options.workingDirectory, mayaFile, output, MString(),
                                       static_cast<MPxFileTranslator::FileAccessMode>(mayaBuild().exportAccessMode));
  if (!failed) {
    MAYA_INFO("Completed J file export for '%s'", output.asChar());
    // An export that returned success still fails if the log has counted an error.
    failed = errorCount() > 0;
  }
  if (failed) MAYA_ERROR("Problem exporting J file '%s'", output.asChar());
  return !failed;
}

int convertAll(const RunOptions& options, const char* program) {
  MAYA_INFO("Initialising Maya, please wait...");
  const MStatus started = MLibrary::initialize(program, false);
  if (!started) {
    started.perror("MLibrary::initialize");
    return 99;
  }
  MAYA_INFO("Initialised Maya.");
  // A terminal shows the progress of each file; piped output gets none.
  HostCommon::ProgressBar terminalBar(stderr);
  HostCommon::ProgressBar* bar = isatty(STDERR_FILENO) ? &terminalBar : nullptr;
  bool failed = false;
  // The first failure ends the run; files after it are not attempted.
  for (size_t i = 0; i < options.files.size() && !failed; ++i) {
    failed = !convertFile(options, options.files[i], i == 0, bar);
  }
  MAYA_INFO("Shutting down Maya");
  unsigned int errors = 0, warnings = 0, infos = 0, debugs = 0;
  Utils::Log::theLog()->logStats(errors, warnings, infos, debugs);
  if (errors != 0 || warnings != 0) {
    MAYA_INFO("%u ERROR%s and %u WARNING%s reported, see log for details", errors, errors == 1 ? "" : "S", warnings,
              warnings == 1 ? "" : "S");
  }
  MAYA_INFO("Exporter finished.");
  return failed ? 1 : 0;
}

}  // namespace

int runConverter(int argc, char** argv) {
  RunOptions options;
  options.workingDirectory = currentDirectory();
  J::Application::app().init(argc, argv);
  readTransformDumpThreshold();
  setUpLoggers(verboseRequested(argc, argv));
  HostCommon::removeTemporaryOutputOnInterrupt();
  if (const std::optional<Stop> stop = CommandLine(argc, argv, options).parse()) {
    if (stop->usage) printUsage();
    return stop->code;
  }
  // Reached for example when the only argument is -v or a batch file lists no names.
  if (options.files.empty()) {
    MAYA_ERROR("Expected maya filename and/or batch file.");
    printUsage();
    return 1;
  }
  return convertAll(options, argv[0]);
}
