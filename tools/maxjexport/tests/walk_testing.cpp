/*
 * Builds small glTF scenes in memory, writes them out and runs a batch export over them for the
 * scene walk tests. writeScene gathers JSON fragments and one binary buffer, which goes into the
 * file as a base64 data URI, so a scene is a single file. A test first calls open or present,
 * which leave the presented scene in the fixture, then exportScene, which runs the exporter on it
 * and collects the result, transcript and log; walkLines cuts that log down to the walk. The bytes
 * of the base database are made once and shared by the tests through a static member.
 */
#include <gtest/gtest.h>

#include "walk_testing.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "export_fixture.h"
#include "hostscene/read.h"
#include "jkit_testing/png_writer.h"
#include "jkit_testing/program_location.h"
#include "maxsdk/host_state.h"
#include "maxsdk/prompter.h"
#include "maxsdk/scene_presentation.h"
#include "maxsdk/scripted_prompter.h"

namespace WalkTesting {
namespace {

// A JSON string literal of the text. Quotes, backslashes and newlines are escaped; other control
// characters pass through as they are, so names and property text must not hold them.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

struct Geometry {
  std::vector<float> positions;
  std::vector<uint16_t> indices;
};

// Eight corners and twelve triangles, six indices to a face in the order -z, +z, -y, +y, -x, +x.
// The triangles run counter-clockwise seen from outside, which is the front side in glTF.
Geometry box() {
  Geometry g;
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the signs: bit 0 is x, bit 1 is y and bit 2 is z. Corner 5 (binary 101)
    // is therefore (1, -1, 1).
    g.positions.insert(g.positions.end(), {i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f});
  }
  g.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  return g;
}

// The box with its +x face made of four triangles around a ninth vertex.
Geometry nineVertexBox() {
  Geometry g = box();
  // This relies on box() listing the +x face last: its two triangles, 1 3 5 and 3 7 5, are the six
  // indices dropped here.
  g.indices.resize(g.indices.size() - 6);
  g.positions.insert(g.positions.end(), {1.f, 0.f, 0.f});
  // The new vertex has index 8, after the eight corners. The fan goes round 1, 3, 7, 5, which
  // keeps the face pointing along +x.
  g.indices.insert(g.indices.end(), {8, 1, 3, 8, 3, 7, 8, 7, 5, 8, 5, 1});
  return g;
}

Geometry square() {
  return Geometry{{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3}};
}

// A JSON array of the numbers. std::to_string writes six digits after the point, so a finer
// difference in a translation, rotation or scale does not reach the file.
std::string floats(const double* values, int count) {
  std::string text = "[";
  for (int i = 0; i < count; ++i) text += (i ? "," : "") + std::to_string(values[i]);
  return text + "]";
}

// Appends the floats to the buffer as a view and an accessor of that type; the accessor's index.
int addAccessor(const std::vector<float>& values, const char* type, int width, std::string& buffer,
                std::string& bufferViews, std::string& accessors, int& viewCount) {
  // The buffer length is always a multiple of four here, because floats take four bytes each and
  // writeScene pads after its indices. The view thus starts at an offset that suits float data.
  const size_t offset = buffer.size();
  buffer.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float));
  bufferViews += std::string(viewCount ? "," : "") + "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
                 ",\"byteLength\":" + std::to_string(values.size() * 4) + "}";
  std::string bounds;
  // Only key times have a width of 1, and glTF requires the bounds of an animation's input
  // accessor. Vector outputs go without them.
  if (width == 1) {
    const double low = *std::min_element(values.begin(), values.end());
    const double high = *std::max_element(values.begin(), values.end());
    bounds = ",\"min\":" + floats(&low, 1) + ",\"max\":" + floats(&high, 1);
  }
  // Each accessor has a view of its own with the same index, so viewCount numbers both lists.
  // Whoever adds a view must add its accessor too, or later indices go wrong.
  accessors += std::string(viewCount ? "," : "") + "{\"bufferView\":" + std::to_string(viewCount) +
               ",\"componentType\":5126,\"count\":" + std::to_string(values.size() / width) + ",\"type\":\"" + type +
               "\"" + bounds + "}";
  return viewCount++;
}

// One animation channel of a node, with its sampler, from keys of N components. The keys are
// written in the order given, so they must be in ascending time as glTF asks. No interpolation is
// named, which in glTF means linear.
template <size_t N>
void addChannel(size_t node, const char* path, const std::vector<std::pair<double, std::array<double, N>>>& keys,
                std::string& buffer, std::string& bufferViews, std::string& accessors, int& viewCount,
                std::string& samplers, std::string& channels, int& samplerCount) {
  if (keys.empty()) return;
  std::vector<float> times, values;
  for (const auto& [time, value] : keys) {
    times.push_back(static_cast<float>(time));
    for (double v : value) values.push_back(static_cast<float>(v));
  }
  const int input = addAccessor(times, "SCALAR", 1, buffer, bufferViews, accessors, viewCount);
  const int output = addAccessor(values, N == 3 ? "VEC3" : "VEC4", N, buffer, bufferViews, accessors, viewCount);
  // Samplers and channels are added in pairs, so samplerCount is the index of this sampler and
  // also tells whether both lists need a comma.
  samplers += std::string(samplerCount ? "," : "") + "{\"input\":" + std::to_string(input) +
              ",\"output\":" + std::to_string(output) + "}";
  channels += std::string(samplerCount ? "," : "") + "{\"sampler\":" + std::to_string(samplerCount) +
              ",\"target\":{\"node\":" + std::to_string(node) + ",\"path\":\"" + path + "\"}}";
  ++samplerCount;
}

}  // namespace

// Standard base64 with padding: three bytes make a 24-bit word, read out as four digits of six
// bits. The single byte "M" (0x4D) gives the word 0x4D0000, digits 19 and 16, and so "TQ==".
std::string base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // The casts to uint8_t matter where char is signed: a byte of 0x80 or more would be extended
    // with ones and spoil the bits of its neighbours.
    uint32_t word = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) word |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) word |= static_cast<uint8_t>(bytes[i + 2]);
    text += kDigits[(word >> 18) & 63];
    text += kDigits[(word >> 12) & 63];
    text += i + 1 < bytes.size() ? kDigits[(word >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? kDigits[word & 63] : '=';
  }
  return text;
}

// A 16 x 16 map whose top half is red and bottom half blue.
void writeRedOverBlue(const std::string& path) {
  std::vector<unsigned char> bgra;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      if (y < 8) {
        // The bytes are in the order blue, green, red, alpha, so this pixel is opaque red.
        bgra.insert(bgra.end(), {0, 0, 255, 255});
      } else {
        bgra.insert(bgra.end(), {255, 0, 0, 255});
      }
    }
  }
  JkitTesting::writePng(path.c_str(), bgra, 16, 16);
}

// One pass over the nodes fills the fragments, and the document is put together at the end, when
// the counts are known. Data shared between entries only looks backwards: a node must come after
// its parent and after the entry whose mesh it shares.
void writeScene(const std::string& path, const std::vector<NodeSpec>& nodes) {
  std::string buffer, bufferViews, accessors, meshes, cameras, lights, list, top, samplers, channels;
  int meshCount = 0, cameraCount = 0, lightCount = 0, viewCount = 0, samplerCount = 0;
  // The mesh index of each entry so far, or -1 for an entry without one.
  std::vector<int> meshOfNode(nodes.size(), -1);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const NodeSpec& node = nodes[i];
    std::string extra;
    if (node.meshOf >= 0) {
      // The entry named must already have a mesh, since a -1 would be written out as the index. An
      // entry number past the end of the list throws from at().
      extra = ",\"mesh\":" + std::to_string(meshOfNode.at(static_cast<size_t>(node.meshOf)));
      // Recorded for this entry as well, so that a later node can share the mesh through it.
      meshOfNode[i] = meshOfNode[static_cast<size_t>(node.meshOf)];
    } else if (node.shape == Shape::Box || node.shape == Shape::NineVertexBox || node.shape == Shape::Square) {
      const Geometry g = node.shape == Shape::Box ? box() : node.shape == Shape::Square ? square() : nineVertexBox();
      const size_t positionsAt = buffer.size();
      buffer.append(reinterpret_cast<const char*>(g.positions.data()), g.positions.size() * sizeof(float));
      const size_t indicesAt = buffer.size();
      buffer.append(reinterpret_cast<const char*>(g.indices.data()), g.indices.size() * sizeof(uint16_t));
      while (buffer.size() % 4) buffer += '\0';
      // A mesh takes two views and two accessors, positions first and indices second. For a first
      // box they are 0 and 1: 96 bytes of positions at offset 0, then 72 bytes of indices at
      // offset 96.
      bufferViews += std::string(viewCount ? "," : "") + "{\"buffer\":0,\"byteOffset\":" + std::to_string(positionsAt) +
                     ",\"byteLength\":" + std::to_string(g.positions.size() * 4) + "},{\"buffer\":0,\"byteOffset\":" +
                     std::to_string(indicesAt) + ",\"byteLength\":" + std::to_string(g.indices.size() * 2) + "}";
      // glTF requires bounds on the position accessor. The array is flat, so p % 3 picks the axis.
      float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
      for (size_t p = 0; p < g.positions.size(); ++p) {
        low[p % 3] = std::min(low[p % 3], g.positions[p]);
        high[p % 3] = std::max(high[p % 3], g.positions[p]);
      }
      const double lowD[3] = {low[0], low[1], low[2]}, highD[3] = {high[0], high[1], high[2]};
      accessors += std::string(viewCount ? "," : "") + "{\"bufferView\":" + std::to_string(viewCount) +
                   ",\"componentType\":5126,\"count\":" + std::to_string(g.positions.size() / 3) +
                   ",\"type\":\"VEC3\",\"min\":" + floats(lowD, 3) + ",\"max\":" + floats(highD, 3) +
                   "},{\"bufferView\":" + std::to_string(viewCount + 1) + ",\"componentType\":5123,\"count\":" +
                   std::to_string(g.indices.size()) + ",\"type\":\"SCALAR\"}";
      meshes += std::string(meshCount ? "," : "") + "{\"primitives\":[{\"attributes\":{\"POSITION\":" +
                std::to_string(viewCount) + "},\"indices\":" + std::to_string(viewCount + 1) + "}]}";
      meshOfNode[i] = meshCount;
      extra = ",\"mesh\":" + std::to_string(meshCount++);
      viewCount += 2;
    } else if (node.shape == Shape::Camera || node.shape == Shape::OrthographicCamera) {
      cameras += std::string(cameraCount ? "," : "") +
                 (node.shape == Shape::Camera
                      ? "{\"type\":\"perspective\",\"perspective\":{\"yfov\":0.8,\"znear\":0.1,\"zfar\":100,\"aspectRatio\":1.5}}"
                      : "{\"type\":\"orthographic\",\"orthographic\":{\"xmag\":2,\"ymag\":2,\"znear\":0.1,\"zfar\":100}}");
      extra = ",\"camera\":" + std::to_string(cameraCount++);
    } else if (node.shape == Shape::PointLight || node.shape == Shape::SpotLight ||
               node.shape == Shape::DirectionalLight) {
      lights += std::string(lightCount ? "," : "") +
                (node.shape == Shape::PointLight         ? "{\"type\":\"point\",\"color\":[1,1,1]}"
                 : node.shape == Shape::DirectionalLight ? "{\"type\":\"directional\",\"color\":[1,1,1]}"
                                                         : "{\"type\":\"spot\",\"color\":[1,1,1],\"spot\":{\"innerConeAngle\":0.2,"
                                                           "\"outerConeAngle\":0.5}}");
      extra = ",\"extensions\":{\"KHR_lights_punctual\":{\"light\":" + std::to_string(lightCount++) + "}}";
    }
    std::string children;
    // The search starts after i, so a node whose parent is itself or a later entry would be
    // neither a child nor a top-level node and would drop out of the scene.
    for (size_t j = i + 1; j < nodes.size(); ++j) {
      if (nodes[j].parent == static_cast<int>(i)) children += (children.empty() ? "" : ",") + std::to_string(j);
    }
    if (node.parent < 0) top += (top.empty() ? "" : ",") + std::to_string(i);
    list += std::string(i ? "," : "") + "{\"name\":" + quoted(node.name) + extra +
            ",\"translation\":" + floats(node.translation.data(), 3) + ",\"rotation\":" +
            floats(node.rotation.data(), 4) + ",\"scale\":" + floats(node.scale.data(), 3);
    if (!children.empty()) list += ",\"children\":[" + children + "]";
    std::string extras;
    if (!node.properties.empty()) extras = "\"UserProperties\":" + quoted(node.properties);
    // The connector is already JSON and goes in without quotes. The inner parentheses make a
    // std::string first, because two character pointers cannot be added.
    if (!node.connector.empty()) extras += (extras.empty() ? "" : ",") + ("\"Connector\":" + node.connector);
    if (!extras.empty()) list += ",\"extras\":{" + extras + "}";
    list += "}";
    addChannel(i, "translation", node.translationKeys, buffer, bufferViews, accessors, viewCount, samplers, channels,
               samplerCount);
    addChannel(i, "rotation", node.rotationKeys, buffer, bufferViews, accessors, viewCount, samplers, channels,
               samplerCount);
    addChannel(i, "scale", node.scaleKeys, buffer, bufferViews, accessors, viewCount, samplers, channels, samplerCount);
  }
  std::string json = "{\"asset\":{\"version\":\"2.0\"}";
  // Lists that would be empty are left out from here on, since glTF does not allow empty top-level
  // arrays. The lights themselves live in the extension object of the document, and nodes refer to
  // them by index.
  if (lightCount) {
    json += ",\"extensionsUsed\":[\"KHR_lights_punctual\"],\"extensions\":{\"KHR_lights_punctual\":{\"lights\":[" +
            lights + "]}}";
  }
  json += ",\"scene\":0,\"scenes\":[{\"nodes\":[" + top + "]}],\"nodes\":[" + list + "]";
  if (meshCount) json += ",\"meshes\":[" + meshes + "]";
  if (viewCount) {
    json += ",\"accessors\":[" + accessors + "],\"bufferViews\":[" + bufferViews +
            "],\"buffers\":[{\"byteLength\":" + std::to_string(buffer.size()) +
            ",\"uri\":\"data:application/octet-stream;base64," + base64(buffer) + "\"}]";
  }
  if (samplerCount) {
    json += ",\"animations\":[{\"name\":\"Take\",\"samplers\":[" + samplers + "],\"channels\":[" + channels + "]}]";
  }
  if (cameraCount) json += ",\"cameras\":[" + cameras + "]";
  json += "}";
  // The temporary stream is closed at the end of the statement, so the file is complete when the
  // caller reads it.
  std::ofstream(path, std::ios::binary) << json;
}

// Runs the program once and keeps the database as bytes, because the folder is local to this call.
// A later suite built on this fixture finds the bytes there and returns at once.
void WalkTest::SetUpTestSuite() {
  if (!baseBytes_.empty()) return;
  PropsTesting::TemporaryFolder folder;
  const ExportTesting::ProgramRun made = ExportTesting::runProgram({JDS_PROGRAM, "newfile", "base.j"}, folder.path());
  ASSERT_EQ(made.status, 0) << made.err;
  baseBytes_ = ExportTesting::readFile(folder.file("base.j"));
  ASSERT_FALSE(baseBytes_.empty());
}

void WalkTest::SetUp() {
  // Checked again for each test, so that a base that could not be made fails here and not
  // somewhere inside the export.
  ASSERT_FALSE(baseBytes_.empty());
  folder_.write("class.j", baseBytes_);
}

MaxHost::Scene& WalkTest::open(const std::vector<NodeSpec>& nodes, const std::string& zone) {
  writeScene(file("level.gltf"), nodes);
  HostScene::Reading reading = HostScene::read(file("level.gltf"));
  // An ASSERT needs a function returning void, so a failed reading is recorded with EXPECT and an
  // empty scene stands in, which still gives the caller a valid reference.
  EXPECT_TRUE(reading.scene) << reading.error;
  return present(reading.scene ? std::move(reading.scene) : std::make_unique<HostScene::Scene>(), zone);
}

MaxHost::Scene& WalkTest::present(std::unique_ptr<HostScene::Scene> model, const std::string& zone) {
  // The model is kept in the fixture beside the scene presented from it. As scene_ is declared
  // after model_, it is destroyed first when the test ends.
  model_ = std::move(model);
  MaxHost::PresentationOptions options;
  options.zone = zone;
  options.properties.emplace_back("DoBatchExport", "yes");
  scene_ = MaxHost::presentScene(*model_, options);
  scene_->makeCurrent();
  return *scene_;
}

// Needs a scene from open or present, as scene_ is null before that. The answers are handed to a
// scripted prompter that is installed only for the length of the export.
Export WalkTest::exportScene(const std::vector<std::string>& answers) {
  Export run;
  char* text = nullptr;
  size_t size = 0;
  // The stream allocates its own buffer. The pointer and the size are reliable only after a flush
  // or close, hence the fclose before they are read, and the buffer must be freed here.
  FILE* transcript = open_memstream(&text, &size);
  {
    MaxHost::ScriptedPrompter prompter(answers, transcript);
    MaxHost::setPrompter(&prompter);
    // Cancelling is host state that outlives an export, so it is cleared before this one starts.
    MaxHost::clearCancel();
    JExport exporter;
    ExpInterface exportInterface;
    run.result = exporter.DoExport(file("out.j").c_str(), &exportInterface, scene_.get(), TRUE, 0);
    // The prompter is uninstalled before the block destroys it, and the block ends before the
    // transcript it was given is closed.
    MaxHost::setPrompter(nullptr);
  }
  fclose(transcript);
  run.transcript.assign(text, size);
  free(text);
  run.log = ExportTesting::logLines(file("JExport.log"));
  return run;
}

std::vector<std::string> WalkTest::walkLines(const Export& run) {
  std::vector<std::string> lines;
  bool started = false;
  for (const std::string& line : run.log) {
    // Tested before the marker is looked for, so the marker line itself is left out. A log without
    // the marker gives an empty list.
    if (started) lines.push_back(line);
    if (line.find("Doing Batch export...") != std::string::npos) started = true;
  }
  return lines;
}

}  // namespace WalkTesting
