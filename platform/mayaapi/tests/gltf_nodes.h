// For the tests of the Maya stand-in and its exporter: writes a glTF file of named nodes with their
// placements (metres, Y up) below one another, each node with the triangle mesh of its number, if any (nodes
// with the same number share it).
#pragma once

#include <stdio.h>

#include <fstream>
#include <string>
#include <vector>

namespace MayaTesting {

struct GltfNode {
  std::string name;
  int parent = -1;
  double translation[3] = {0.0, 0.0, 0.0};
  double rotation[4] = {0.0, 0.0, 0.0, 1.0};  // x, y, z, w
  double scale[3] = {1.0, 1.0, 1.0};
  int mesh = -1;
};

inline std::string gltfNumbers(const double* values, int count) {
  std::string text = "[";
  for (int i = 0; i < count; ++i) {
    char number[64];
    snprintf(number, sizeof number, "%s%.17g", i ? "," : "", values[i]);
    text += number;
  }
  return text + "]";
}

// The text of the file: one scene whose top-level nodes are those without a parent.
inline std::string gltfText(const std::vector<GltfNode>& nodes) {
  // One triangle: (0,0,0), (1,0,0), (0,1,0) as 36 bytes of little-endian floats.
  const char* triangle = "AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA";
  std::string text = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[)";
  bool first = true;
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].parent >= 0) continue;
    text += (first ? "" : ",") + std::to_string(i);
    first = false;
  }
  text += "]}],\"nodes\":[";
  for (size_t i = 0; i < nodes.size(); ++i) {
    const GltfNode& node = nodes[i];
    text += i ? ",{" : "{";
    text += "\"name\":\"" + node.name + "\",\"translation\":" + gltfNumbers(node.translation, 3) +
            ",\"rotation\":" + gltfNumbers(node.rotation, 4) + ",\"scale\":" + gltfNumbers(node.scale, 3);
    if (node.mesh >= 0) text += ",\"mesh\":" + std::to_string(node.mesh);
    std::string children;
    for (size_t c = 0; c < nodes.size(); ++c) {
      if (nodes[c].parent == static_cast<int>(i)) children += (children.empty() ? "" : ",") + std::to_string(c);
    }
    if (!children.empty()) text += ",\"children\":[" + children + "]";
    text += "}";
  }
  int meshes = 1;
  for (const GltfNode& node : nodes) meshes = node.mesh >= meshes ? node.mesh + 1 : meshes;
  text += "],\"meshes\":[";
  for (int m = 0; m < meshes; ++m) {
    text += std::string(m ? "," : "") + "{\"name\":\"triangle" + std::to_string(m) +
            "\",\"primitives\":[{\"attributes\":{\"POSITION\":0}}]}";
  }
  text += "],";
  text += R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]}],)";
  text += R"("bufferViews":[{"buffer":0,"byteLength":36}],)";
  text += std::string(R"("buffers":[{"byteLength":36,"uri":"data:application/octet-stream;base64,)") + triangle +
          "\"}]}";
  return text;
}

inline void writeGltf(const std::string& path, const std::vector<GltfNode>& nodes) {
  std::ofstream(path, std::ios::binary) << gltfText(nodes);
}

}  // namespace MayaTesting
