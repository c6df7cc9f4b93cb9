// For the tests of the Maya stand-in and its exporter: writes a glTF file of named nodes with their
// placements (metres, Y up) below one another, each node with the triangle mesh of its number, if any (nodes
// with the same number share it), and the keys of its translation and rotation at times in seconds, which go
// into a ".bin" file beside the scene.
#pragma once

#include <stdio.h>

#include <array>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace MayaTesting {

inline std::string gltfNumbers(const double* values, int count) {
  std::string text = "[";
  for (int i = 0; i < count; ++i) {
    char number[64];
    snprintf(number, sizeof number, "%s%.17g", i ? "," : "", values[i]);
    text += number;
  }
  return text + "]";
}

struct GltfNode {
  std::string name;
  int parent = -1;
  double translation[3] = {0.0, 0.0, 0.0};
  double rotation[4] = {0.0, 0.0, 0.0, 1.0};  // x, y, z, w
  double scale[3] = {1.0, 1.0, 1.0};
  int mesh = -1;
  std::vector<std::pair<double, std::array<double, 3>>> translationKeys = {};
  std::vector<std::pair<double, std::array<double, 4>>> rotationKeys = {};  // x, y, z, w
};

// The animation of the nodes' keys: its accessors, views, samplers and channels, and the bytes of its buffer.
struct GltfAnimation {
  std::string accessors, views, samplers, channels, bytes;
  int count = 0;

  // An accessor of the floats, `width` to an element; the first accessor is number `first`.
  int add(const std::vector<float>& values, const char* type, int width, int first) {
    const size_t offset = bytes.size();
    bytes.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float));
    const std::string view = std::to_string(first + count);
    views += ",{\"buffer\":1,\"byteOffset\":" + std::to_string(offset) +
             ",\"byteLength\":" + std::to_string(values.size() * sizeof(float)) + "}";
    std::string bounds;
    if (width == 1) {
      const double low = values.front(), high = values.back();
      bounds = ",\"min\":" + gltfNumbers(&low, 1) + ",\"max\":" + gltfNumbers(&high, 1);
    }
    accessors += ",{\"bufferView\":" + view + ",\"componentType\":5126,\"count\":" +
                 std::to_string(values.size() / static_cast<size_t>(width)) + ",\"type\":\"" + type + "\"" + bounds + "}";
    return first + count++;
  }

  template <size_t N>
  void channel(size_t node, const char* path, const std::vector<std::pair<double, std::array<double, N>>>& keys) {
    if (keys.empty()) return;
    std::vector<float> times, values;
    for (const auto& [time, value] : keys) {
      times.push_back(static_cast<float>(time));
      for (const double v : value) values.push_back(static_cast<float>(v));
    }
    const int input = add(times, "SCALAR", 1, 1);
    const int output = add(values, N == 3 ? "VEC3" : "VEC4", static_cast<int>(N), 1);
    const std::string sampler = std::to_string(samplerCount++);
    samplers += std::string(samplers.empty() ? "" : ",") + "{\"input\":" + std::to_string(input) +
                ",\"output\":" + std::to_string(output) + "}";
    channels += std::string(channels.empty() ? "" : ",") + "{\"sampler\":" + sampler +
                ",\"target\":{\"node\":" + std::to_string(node) + ",\"path\":\"" + path + "\"}}";
  }

  int samplerCount = 0;
};

// The text of the file: one scene whose top-level nodes are those without a parent; the keys' buffer is
// `binName`, whose bytes go to `animation`.
inline std::string gltfText(const std::vector<GltfNode>& nodes, const std::string& binName = "",
                            GltfAnimation* animation = nullptr) {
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
  GltfAnimation keys;
  for (size_t i = 0; i < nodes.size(); ++i) {
    keys.channel(i, "translation", nodes[i].translationKeys);
    keys.channel(i, "rotation", nodes[i].rotationKeys);
  }
  const bool animated = keys.samplerCount > 0 && animation;
  text += R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]})";
  if (animated) text += keys.accessors;
  text += R"(],"bufferViews":[{"buffer":0,"byteLength":36})";
  if (animated) text += keys.views;
  text += std::string(R"(],"buffers":[{"byteLength":36,"uri":"data:application/octet-stream;base64,)") + triangle + "\"}";
  if (animated) {
    text += ",{\"byteLength\":" + std::to_string(keys.bytes.size()) + ",\"uri\":\"" + binName + "\"}]";
    text += ",\"animations\":[{\"name\":\"Take\",\"samplers\":[" + keys.samplers + "],\"channels\":[" + keys.channels +
            "]}]";
    animation->bytes = keys.bytes;
  } else {
    text += "]";
  }
  return text + "}";
}

inline void writeGltf(const std::string& path, const std::vector<GltfNode>& nodes) {
  const std::string bin = path.substr(path.find_last_of('/') + 1) + ".bin";
  GltfAnimation animation;
  std::ofstream(path, std::ios::binary) << gltfText(nodes, bin, &animation);
  if (!animation.bytes.empty()) std::ofstream(path + ".bin", std::ios::binary) << animation.bytes;
}

}  // namespace MayaTesting
