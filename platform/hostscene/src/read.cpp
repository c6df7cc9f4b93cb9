/*
 * Turns a path into a converted scene or an error that begins with that path. The path, file type
 * and extension are checked first, then the bytes are preflighted, and only then does assimp open
 * the file, with a single importer left registered. Its result is copied into a new scene by the
 * conversion steps, which share one Conversion object. The format picked from the extension steers
 * everything after it: the check, the importer, the glTF extras and the FBX frame rate.
 */
#include "hostscene/read.h"

#include <assimp/BaseImporter.h>
#include <assimp/config.h>
#include <assimp/importerdesc.h>
#include <assimp/postprocess.h>
#include <sys/stat.h>

#include <assimp/Importer.hpp>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>

#include "conversion.h"
#include "preflight.h"

namespace HostScene {

namespace {

// The null scene marks the failure. The path and the ": " after it are what the tests match as the
// error's prefix.
Reading failure(const std::string& path, const std::string& reason) { return {nullptr, path + ": " + reason}; }

bool formatOf(const std::string& path, FileFormat& format) {
  size_t slash = path.find_last_of('/');
  // A dot before the last slash belongs to a folder: "models.v2/scene" has no extension and is
  // refused, while "models.v2/scene.dae" is COLLADA.
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string extension = path.substr(dot + 1);
  // The cast to unsigned char matters, since tolower is undefined for the negative values a char
  // may hold.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == "gltf" || extension == "glb") {
    format = FileFormat::Gltf;
  } else if (extension == "dae") {
    format = FileFormat::Collada;
  } else if (extension == "fbx") {
    format = FileFormat::Fbx;
  } else if (extension == "obj") {
    format = FileFormat::Obj;
  } else {
    return false;
  }
  return true;
}

// keepOnlyImporter compares these strings exactly with the names assimp's importers give
// themselves. A string that matches none would leave no importer to read the file.
const char* importerOf(FileFormat format) {
  switch (format) {
    case FileFormat::Gltf:
      return "glTF2 Importer";
    case FileFormat::Collada:
      return "Collada Importer";
    case FileFormat::Fbx:
      return "Autodesk FBX Importer";
    case FileFormat::Obj:
      return "Wavefront Object Importer";
  }
  return "";
}

// assimp tries every importer it has on a file that the one of its extension refuses; only that one may read.
void keepOnlyImporter(Assimp::Importer& importer, const char* name) {
  // Counts down because unregistering an importer shifts those after it; the indexes still to
  // visit stay valid.
  for (size_t i = importer.GetImporterCount(); i-- > 0;) {
    const aiImporterDesc* info = importer.GetImporterInfo(i);
    if (info && std::strcmp(info->mName, name) == 0) continue;
    Assimp::BaseImporter* other = importer.GetImporter(i);
    // An unregistered importer is no longer freed by the Importer's destructor, so it is deleted
    // here.
    if (importer.UnregisterLoader(other) == AI_SUCCESS) delete other;
  }
}

// Ignores case as formatOf does, so "A.GLB" is taken both as glTF and as binary.
bool isBinaryGltf(const std::string& path) {
  return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".glb") == 0;
}

// "models/a.dae" gives "models", "/a.dae" gives "/" and a bare "a.dae" gives ".", so the result is
// a usable folder in each case.
std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The frames per second of an FBX file's time mode, or of its custom rate; 0 when it names none.
double fbxFrameRate(const aiMetadata* metadata) {
  // Indexed by the time mode: mode 11 gives 24 and mode 13 gives 23.976. A 0 stands where the
  // table names no rate; mode 14 is answered from CustomFrameRate before the table is used.
  static const double kRates[] = {0,     120, 100, 60,   50,     48, 30, 30, 29.97,
                                  29.97, 25,  24,  1000, 23.976, 0,  96, 72, 59.94};
  int32_t mode = -1;
  if (!metadata || !metadata->Get("FrameRate", mode) || mode < 0) return 0.0;
  if (mode == 14) {
    float custom = 0.0f;
    return metadata->Get("CustomFrameRate", custom) && custom > 0.0f ? custom : 0.0;
  }
  // The bound keeps a mode of 18 or more, which the file is free to hold, from reading past the
  // table.
  return static_cast<size_t>(mode) < sizeof(kRates) / sizeof(kRates[0]) ? kRates[mode] : 0.0;
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string preflight(const std::string& bytes, FileFormat format, const std::string& json) {
  switch (format) {
    case FileFormat::Gltf:
      return preflightGltf(json);
    case FileFormat::Collada:
      return preflightCollada(bytes);
    case FileFormat::Fbx:
      return preflightFbx(bytes);
    case FileFormat::Obj:
      return {};
  }
  return {};
}

void convert(const aiScene& source, FileFormat format, const GltfDocument& gltf, Scene& scene) {
  Conversion conversion(source, format, gltf, scene);
  convertNodes(conversion);
  convertMaterials(conversion);
  convertMeshes(conversion);
  convertAnimation(conversion);
  convertCameras(conversion);
  convertLights(conversion);
  if (format == FileFormat::Fbx) {
    // Only a positive rate replaces the scene's own frameRate, so a file that names none leaves
    // the initial value in place.
    double rate = fbxFrameRate(source.mMetaData);
    if (rate > 0.0) scene.frameRate = rate;
  }
  scene.fileProperties = gltf.sceneExtras;
}

}  // namespace

Reading read(const std::string& path) {
  struct stat status;
  // stat follows symbolic links, so a link is judged by what it points to.
  if (stat(path.c_str(), &status) != 0) return failure(path, strerror(errno));
  if (S_ISDIR(status.st_mode)) return failure(path, "is a folder");
  // Refuses pipes and devices, on which reading could block or never end.
  if (!S_ISREG(status.st_mode)) return failure(path, "is not a regular file");
  FileFormat format;
  if (!formatOf(path, format)) {
    return failure(path, "is not a scene file this reader reads (only .gltf, .glb, .dae, .fbx and .obj)");
  }
  if (status.st_size == 0) return failure(path, "is empty");
  std::string bytes = format == FileFormat::Obj ? "" : fileBytes(path);  // OBJ needs no check
  std::string json = format == FileFormat::Gltf ? gltfJson(bytes, isBinaryGltf(path)) : "";
  // This has to come before ReadFile: running out of stack there would end the process, and the
  // catch below could not stop it.
  std::string refusal = preflight(bytes, format, json);
  if (!refusal.empty()) return failure(path, refusal);

  Assimp::Importer importer;
  keepOnlyImporter(importer, importerOf(format));
  // With this set, assimp passes an FBX node's pivots on as a chain of extra nodes instead of
  // merging them into one transform.
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, true);
  // A file without meshes stays without: no mesh is made up to show its skeleton.
  importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
  // The importer owns the returned scene and frees it when this function returns, so nothing in
  // the result may point into it. Validation makes assimp reject a scene whose structure is
  // inconsistent.
  const aiScene* source = importer.ReadFile(path, aiProcess_ValidateDataStructure);
  if (!source || !source->mRootNode) {
    const char* reason = importer.GetErrorString();
    return failure(path, reason && *reason ? reason : "holds no scene");
  }
  auto scene = std::make_unique<Scene>();
  scene->path = path;
  scene->folder = folderOf(path);
  // An exception from the conversion becomes an ordinary failure, and the partly filled scene is
  // freed on the way out.
  try {
    GltfDocument gltf;
    if (format == FileFormat::Gltf) gltf = readGltfDocument(json, scene->warnings);
    convert(*source, format, gltf, *scene);
  } catch (const std::exception& problem) {
    return failure(path, problem.what());
  }
  return {std::move(scene), {}};
}

}  // namespace HostScene
