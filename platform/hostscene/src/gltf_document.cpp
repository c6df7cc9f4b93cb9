/*
 * Pulls a few values out of a glTF file's JSON and hands them on as a GltfDocument. The caller
 * first gets the text with gltfJson, which unwraps a binary file, then passes it to
 * readGltfDocument, which parses it once and lets small readers fill one result. Lookups go
 * through helpers that accept a missing or mistyped member and leave a default. The pointers they
 * return point into the parsed document and live no longer than it does.
 */
#include "gltf_document.h"

#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>

namespace HostScene {

namespace {

using Json = nlohmann::ordered_json;  // members stay in file order

constexpr float kPi = 3.14159265358979323846f;

// The caller must make sure that at + 3 lies inside the string. Bytes are taken from the highest
// down, so 10 01 00 00 (hex) gives 0x110 = 272.
uint32_t littleEndian32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The JSON chunk of a binary file: after the 12-byte header, the first chunk's length, its type and its bytes.
std::string jsonChunk(const std::string& bytes) {
  // 20 bytes are the 12 of the file header plus 8 for the chunk's length and type; this check also
  // keeps the subtraction below from wrapping. With 30 bytes in all, a length of 10 is taken and
  // 11 gives an empty string.
  if (bytes.size() < 20) return {};
  uint32_t length = littleEndian32(bytes, 12);
  if (littleEndian32(bytes, 16) != 0x4E4F534A || length > bytes.size() - 20) return {};
  return bytes.substr(20, length);
}

float number(const Json& object, const char* key, float fallback) {
  if (!object.is_object()) return fallback;
  auto found = object.find(key);
  return found != object.end() && found->is_number() ? found->get<float>() : fallback;
}

const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

const Json* defaultScene(const Json& document) {
  const Json* scenes = member(document, "scenes");
  if (!scenes || !scenes->is_array() || scenes->empty()) return nullptr;
  // Without a usable "scene" member the first scene counts. An index past the end gives null
  // instead, which leaves sceneNodeCount at -1.
  size_t index = 0;
  if (const Json* chosen = member(document, "scene"); chosen && chosen->is_number_unsigned()) {
    index = chosen->get<size_t>();
  }
  return index < scenes->size() ? &(*scenes)[index] : nullptr;
}

void readSceneExtras(const Json& scene, GltfDocument& read, std::vector<std::string>& warnings) {
  const Json* extras = member(scene, "extras");
  if (!extras) return;
  if (!extras->is_object()) {
    warnings.push_back("The scene's extras are not an object: the file properties are not read");
    return;
  }
  for (const auto& [name, value] : extras->items()) {
    Property property;
    property.name = name;
    if (value.is_string()) {
      property.type = Property::Type::Text, property.text = value.get<std::string>();
    } else if (value.is_boolean()) {
      property.type = Property::Type::Boolean, property.boolean = value.get<bool>();
    } else if (value.is_number_integer() && !(value.is_number_unsigned() && value.get<uint64_t>() > INT64_MAX)) {
      // Reached by whole numbers that fit int64_t; a larger unsigned one, such as 2^63, falls to
      // the next branch and is kept as a real.
      property.type = Property::Type::Integer, property.integer = value.get<int64_t>();
    } else if (value.is_number()) {
      property.type = Property::Type::Real, property.real = value.get<double>();
    } else {
      warnings.push_back("File property '" + name + "' is neither text, a number nor a truth value: not read");
      continue;
    }
    read.sceneExtras.push_back(property);
  }
}

void readLights(const Json& document, GltfDocument& read) {
  const Json* extensions = member(document, "extensions");
  const Json* punctual = extensions ? member(*extensions, "KHR_lights_punctual") : nullptr;
  const Json* lights = punctual ? member(*punctual, "lights") : nullptr;
  if (!lights || !lights->is_array()) return;
  // Each light adds an entry, even with members missing, so positions here match those in the
  // file's list.
  for (const Json& light : *lights) {
    GltfLight own;
    if (const Json* colour = member(light, "color"); colour && colour->is_array() && colour->size() == 3) {
      float rgb[3] = {1.0f, 1.0f, 1.0f};
      for (size_t i = 0; i < 3; ++i) rgb[i] = (*colour)[i].is_number() ? (*colour)[i].get<float>() : 1.0f;
      own.colour = {rgb[0], rgb[1], rgb[2], 1.0f};
    }
    own.intensity = number(light, "intensity", 1.0f);
    const Json* spot = member(light, "spot");
    const Json none = Json::object();
    // The file gives half angles and GltfLight holds full ones, hence the doubling: with no
    // outerConeAngle, pi/4 becomes a full cone of pi/2. A light without a spot gets these defaults
    // too.
    own.innerCone = 2.0f * number(spot ? *spot : none, "innerConeAngle", 0.0f);
    own.outerCone = 2.0f * number(spot ? *spot : none, "outerConeAngle", kPi / 4.0f);
    read.lights.push_back(own);
  }
}

void readCameras(const Json& document, GltfDocument& read) {
  const Json* cameras = member(document, "cameras");
  if (!cameras || !cameras->is_array()) return;
  for (const Json& camera : *cameras) {
    const Json* perspective = member(camera, "perspective");
    read.cameraVerticalAngles.push_back(perspective ? number(*perspective, "yfov", 0.0f) : 0.0f);
  }
}

}  // namespace

std::string gltfJson(const std::string& bytes, bool binary) { return binary ? jsonChunk(bytes) : bytes; }

GltfDocument readGltfDocument(const std::string& json, std::vector<std::string>& warnings) {
  GltfDocument read;
  // With exceptions turned off, text that does not parse, the empty string included, comes back as
  // discarded.
  Json document = Json::parse(json, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return read;
  read.read = true;
  if (const Json* scene = defaultScene(document)) {
    const Json* nodes = member(*scene, "nodes");
    read.sceneNodeCount = nodes && nodes->is_array() ? static_cast<int>(nodes->size()) : 0;
    readSceneExtras(*scene, read, warnings);
  }
  readLights(document, read);
  readCameras(document, read);
  const Json* materials = member(document, "materials");
  read.materialCount = materials && materials->is_array() ? static_cast<unsigned int>(materials->size()) : 0;
  return read;
}

}  // namespace HostScene
