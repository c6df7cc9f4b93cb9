// For the tests that look at an export: a glTF scene of a zone node at the origin holding the box "Crate" of
// material "Crate", whose every face shows a map red above blue, the camera "camera" 5 along +Z looking at it
// and the lamp "Lamp" between them; its buffer in a file beside it.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "jkit_testing/png_writer.h"

namespace MayaExportTesting {

// A 16 x 16 map whose top half is red and bottom half blue.
inline void writeRedOverBlue(const std::string& path) {
  std::vector<unsigned char> bgra;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) bgra.insert(bgra.end(), {y < 8 ? uint8_t(0) : uint8_t(255), 0, y < 8 ? uint8_t(255) : uint8_t(0), 255});
  }
  JkitTesting::writePng(path.c_str(), bgra, 16, 16);
}

template <class T>
void appendBytes(std::string& bytes, const std::vector<T>& values) {
  bytes.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

// The cube from (-1, -1, -1) to (1, 1, 1): per face four corners with the face's normal and the whole map
// upright, and two triangles; the offsets of its normals, uvs and indices in the bytes.
inline std::string texturedCube(size_t offsets[3]) {
  struct Side {
    float n[3], u[3], v[3];
  };
  const Side sides[] = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
                        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  const float corners[4][4] = {{-1, -1, 0, 1}, {1, -1, 1, 1}, {1, 1, 1, 0}, {-1, 1, 0, 0}};
  std::vector<float> positions, normals, uvs;
  std::vector<uint16_t> indices;
  for (const Side& side : sides) {
    const auto base = static_cast<uint16_t>(positions.size() / 3);
    for (const auto& corner : corners) {
      for (int i = 0; i < 3; ++i) positions.push_back(side.n[i] + corner[0] * side.u[i] + corner[1] * side.v[i]);
      normals.insert(normals.end(), side.n, side.n + 3);
      uvs.insert(uvs.end(), {corner[2], corner[3]});
    }
    for (const int i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(base + i));
  }
  std::string bytes;
  appendBytes(bytes, positions);
  offsets[0] = bytes.size();
  appendBytes(bytes, normals);
  offsets[1] = bytes.size();
  appendBytes(bytes, uvs);
  offsets[2] = bytes.size();
  appendBytes(bytes, indices);
  return bytes;
}

// Writes the scene "<folder>/<name>.gltf" with its buffer "<name>.bin", naming the map; the scene's file
// properties ask the 3ds Max host for a batch export over "base.j".
inline void writeTexturedScene(const std::string& folder, const std::string& name, const std::string& map) {
  size_t at[3] = {0, 0, 0};
  const std::string buffer = texturedCube(at);
  std::ofstream(folder + "/" + name + ".bin", std::ios::binary) << buffer;
  auto view = [](size_t offset, size_t length) {
    return "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) + ",\"byteLength\":" + std::to_string(length) + "}";
  };
  std::ofstream(folder + "/" + name + ".gltf", std::ios::binary)
      << "{\"asset\":{\"version\":\"2.0\"},\"extensionsUsed\":[\"KHR_lights_punctual\"],"
         "\"extensions\":{\"KHR_lights_punctual\":{\"lights\":[{\"type\":\"point\",\"intensity\":3,\"range\":20}]}},"
         "\"scene\":0,\"scenes\":[{\"nodes\":[0],\"extras\":{\"DoBatchExport\":\"yes\",\"JBaseFilename\":\"base.j\"}}],"
         "\"nodes\":[{\"name\":\"ZONE_Level\",\"children\":[1,2,3]},{\"name\":\"Crate\",\"mesh\":0},"
         "{\"name\":\"camera\",\"camera\":0,\"translation\":[0,0,5]},"
         "{\"name\":\"Lamp\",\"translation\":[0,0,4],\"extensions\":{\"KHR_lights_punctual\":{\"light\":0}}}],"
         "\"cameras\":[{\"type\":\"perspective\",\"perspective\":{\"yfov\":0.8,\"znear\":0.1,\"zfar\":100,"
         "\"aspectRatio\":1}}],"
         "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"NORMAL\":1,\"TEXCOORD_0\":2},\"indices\":3,"
         "\"material\":0}]}],"
         "\"materials\":[{\"name\":\"Crate\",\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0},"
         "\"metallicFactor\":0}}],"
         "\"textures\":[{\"source\":0}],\"images\":[{\"uri\":\""
      << map
      << "\"}],"
         "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":24,\"type\":\"VEC3\",\"min\":[-1,-1,-1],"
         "\"max\":[1,1,1]},{\"bufferView\":1,\"componentType\":5126,\"count\":24,\"type\":\"VEC3\"},"
         "{\"bufferView\":2,\"componentType\":5126,\"count\":24,\"type\":\"VEC2\"},"
         "{\"bufferView\":3,\"componentType\":5123,\"count\":36,\"type\":\"SCALAR\"}],"
         "\"bufferViews\":["
      << view(0, at[0]) << "," << view(at[0], at[1] - at[0]) << "," << view(at[1], at[2] - at[1]) << ","
      << view(at[2], buffer.size() - at[2]) << "],\"buffers\":[{\"byteLength\":" << buffer.size() << ",\"uri\":\""
      << name << ".bin\"}]}";
}

}  // namespace MayaExportTesting
