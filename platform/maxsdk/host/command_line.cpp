/*
 * One pass over the arguments sorts them into option values and a flat list of files. Checks that
 * depend on the whole line wait until after the loop, so options and scenes can be mixed in any
 * order. An error yields no value and a message in `error`, which success leaves untouched.
 */
#include "command_line.h"

#include <string.h>

const char kUsage[] =
    "usage: jmaxhost [options] SCENE OUTPUT [SCENE OUTPUT ...]\n"
    "Exports each scene file (.gltf, .glb, .dae, .fbx, .obj) to its output file through the exporter plug-in.\n"
    "options:\n"
    "  --plugin PATH     the plug-in library (default: jexport7.so beside jmaxhost)\n"
    "  --batch           suppress the plug-in's prompts; boxes take their default button\n"
    "  --answers FILE    answer the plug-in's boxes and dialogs from FILE, one answer a line, with a transcript\n"
    "                    on the standard output\n"
    "  --prop NAME=VALUE a file property of every scene (text), over the file's own\n"
    "  --zone NAME       link the top-level nodes of every scene under a new Dummy named NAME\n"
    "  --map-dir DIR     a map directory after the scene's folder and texture folders (repeatable)\n"
    "  --describe        print the plug-in's answers to the host and exit\n"
    "  --help            print this text and exit\n"
    "Exit status: 0 when every export succeeded, 1 when one failed, 2 for an error of the host.\n";

namespace {

// A name added here also needs its own branch in parseCommandLine(), whose last `else` treats
// whatever is left as --prop.
bool takesValue(const std::string& option) {
  return option == "--plugin" || option == "--answers" || option == "--prop" || option == "--zone" ||
         option == "--map-dir";
}

}  // namespace

std::optional<CommandLine> parseCommandLine(int argc, char** argv, std::string& error) {
  CommandLine line;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // A single dash does not make an option, so "-x" is taken as a file, while a bare "--" is
    // reported as unknown.
    if (argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
      files.push_back(argument);
      continue;
    }
    if (takesValue(argument)) {
      if (i + 1 == argc) {
        error = "option '" + argument + "' needs a value";
        return std::nullopt;
      }
      // The next argument is taken as it stands, even if it begins with "--".
      const std::string value = argv[++i];
      // Repeating --plugin, --answers or --zone keeps the last value; --map-dir and --prop collect
      // theirs in order.
      if (argument == "--plugin") line.plugin = value;
      else if (argument == "--answers") line.answers = value;
      else if (argument == "--zone") line.zone = value;
      else if (argument == "--map-dir") line.mapDirectories.push_back(value);
      else {
        const size_t equals = value.find('=');
        // The split is at the first '=', so "note=a=b" sets note to "a=b". An empty value is
        // allowed, an empty name is not.
        if (equals == 0 || equals == std::string::npos) {
          error = "--prop needs NAME=VALUE, not '" + value + "'";
          return std::nullopt;
        }
        line.properties.emplace_back(value.substr(0, equals), value.substr(equals + 1));
      }
    } else if (argument == "--batch") {
      line.batch = true;
    } else if (argument == "--describe") {
      line.describe = true;
    } else if (argument == "--help") {
      line.help = true;
    } else {
      error = "unknown option '" + argument + "'";
      return std::nullopt;
    }
  }
  // Help skips the checks on files below, but a bad option anywhere on the line has already
  // failed.
  if (line.help) return line;
  if (files.size() % 2 != 0) {
    error = "a scene without its output file";
    return std::nullopt;
  }
  if (files.empty() && !line.describe) {
    error = "no scene to export";
    return std::nullopt;
  }
  if (!files.empty() && line.describe) {
    error = "--describe takes no scenes";
    return std::nullopt;
  }
  // The count is even by now, so each scene has its output: A B C D gives the pairs A, B and C, D.
  for (size_t i = 0; i < files.size(); i += 2) line.exports.emplace_back(files[i], files[i + 1]);
  return line;
}
