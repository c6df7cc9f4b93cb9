// For the benchmarks of the exporters: the large scene both roads export, a generated glTF file of 10^6 textured
// triangles (100 meshes of 10^4 under one zone, a camera, a light and a last empty node), with the base database
// that `jds newfile` makes and the size of what an export wrote.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "scratch_folder.h"

// Writes a glTF scene with its vertex buffer and texture into a scratch folder, and runs and times
// child programs with their output discarded. The scene stores the geometry of one grid, 5151
// vertices and 30000 indices, and the hundred meshes refer to it through the same three accessors,
// so the buffer is 163020 bytes for 10^6 triangles. Making the base database goes through the same
// child runner, which hands on this process's environment. The functions share no state beyond the
// files on disk and the grid constants.
extern char** environ;

namespace ExportScene {

constexpr int kMeshes = 100;
constexpr int kColumns = 100, kRows = 50;  // squares of one mesh: 10^4 triangles

// Copies the values as they lie in memory, so T must be trivially copyable. glTF buffers are
// little-endian, which makes this right on a little-endian host.
template <class T>
inline void append(std::string& bytes, const std::vector<T>& values) {
  bytes.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

// A 64 x 64 map of four colours, as an uncompressed PNG (stored deflate blocks).
inline std::string mapPng() {
  // PNG and the zlib checksum store 32-bit numbers with the highest byte first, whatever the byte
  // order of the host.
  auto word = [](std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFF);
  };
  // The CRC-32 of PNG, worked out bit by bit from the low end without a table. The all-ones start
  // and the final inversion belong to the standard; a reader would reject the chunk without them.
  auto crc = [](const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
  };
  auto chunk = [&](std::string& out, const char* type, const std::string& data) {
    // The length counts the data alone, while the checksum covers the four letters of the type as
    // well.
    word(out, static_cast<uint32_t>(data.size()));
    const std::string body = type + data;
    out += body;
    word(out, crc(body));
  };
  std::string raw;
  for (int y = 0; y < 64; ++y) {
    // Each row starts with its filter byte; 0 means the samples follow unfiltered. A row is thus 1
    // + 64 * 3 = 193 bytes and the picture 12352.
    raw += '\0';
    for (int x = 0; x < 64; ++x) {
      raw += static_cast<char>(x < 32 ? 255 : 0);
      raw += static_cast<char>(y < 32 ? 255 : 0);
      raw += static_cast<char>(128);
    }
  }
  std::string zlib = "\x78\x01";
  // A stored block holds at most 65535 bytes because its length field has 16 bits. The 12352 bytes
  // here fit in one block, which therefore carries the final flag 1; the length and its complement
  // follow, low byte first.
  for (size_t at = 0; at < raw.size(); at += 65535) {
    const size_t length = std::min<size_t>(65535, raw.size() - at);
    zlib += static_cast<char>(at + length == raw.size() ? 1 : 0);
    zlib += static_cast<char>(length & 0xFF);
    zlib += static_cast<char>(length >> 8);
    zlib += static_cast<char>(~length & 0xFF);
    zlib += static_cast<char>((~length >> 8) & 0xFF);
    zlib += raw.substr(at, length);
  }
  // Adler-32 of the uncompressed rows, which closes the zlib stream. Both sums stay below 65521
  // and so fit the two 16-bit halves joined below.
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  word(zlib, b << 16 | a);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  word(header, 64);
  word(header, 64);
  // The length is given because the text contains zero bytes, at which a plain literal would end.
  // They say 8 bits a sample and RGB colour, with the standard compression and filter and no
  // interlacing.
  header += std::string("\x08\x02\x00\x00\x00", 5);
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", zlib);
  chunk(png, "IEND", "");
  return png;
}

// The scene: "scene.gltf" with its buffer "scene.bin" and map "tiles.png" in the folder; every mesh is a grid
// of squares with texture coordinates, each placed apart from the others.
inline void writeScene(const ScratchFolder& folder, const std::string& base) {
  std::vector<float> positions, uvs;
  // The loops include the last row and column, since 100 by 50 squares need 101 by 51 corners. The
  // heights 0, 0.05 and 0.1 keep the grid from being flat, and the bounds written for the position
  // accessor below must follow any change here.
  for (int y = 0; y <= kRows; ++y) {
    for (int x = 0; x <= kColumns; ++x) {
      positions.insert(positions.end(), {x * 0.1f, y * 0.1f, 0.05f * ((x + y) % 3)});
      uvs.insert(uvs.end(), {x / float(kColumns), y / float(kRows)});
    }
  }
  std::vector<uint16_t> indices;
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kColumns; ++x) {
      // A row is kColumns + 1 vertices long. The first square gives 0, 1, 102 and 0, 102, 101,
      // both counter-clockwise seen from +z. The highest index is 5150; a grid of more than 65536
      // vertices would not fit the 16-bit indices.
      const auto corner = static_cast<uint16_t>(y * (kColumns + 1) + x);
      const auto above = static_cast<uint16_t>(corner + kColumns + 1);
      indices.insert(indices.end(), {corner, uint16_t(corner + 1), uint16_t(above + 1), corner, uint16_t(above + 1),
                                     above});
    }
  }
  std::string buffer;
  append(buffer, positions);
  const size_t uvsAt = buffer.size();
  append(buffer, uvs);
  const size_t indicesAt = buffer.size();
  append(buffer, indices);
  std::ofstream(folder.file("scene.bin"), std::ios::binary) << buffer;
  std::ofstream(folder.file("tiles.png"), std::ios::binary) << mapPng();

  const size_t vertices = positions.size() / 3;
  std::string nodes = "{\"name\":\"ZONE_Bench\",\"children\":[";
  // Node 0 is the zone and its children are numbered by their place in the array: 1 to 100 the
  // grids, then 101 the camera, 102 the lamp and 103 the empty node. The appends below must keep
  // this order.
  for (int i = 1; i <= kMeshes + 3; ++i) nodes += (i > 1 ? "," : "") + std::to_string(i);
  nodes += "]}";
  std::string meshes;
  for (int i = 0; i < kMeshes; ++i) {
    // A grid measures 10 by 5, so steps of 12 and 6 leave gaps between neighbours. Grid 23 stands
    // at x = 36, y = 12.
    nodes += ",{\"name\":\"Grid" + std::to_string(i) + "\",\"mesh\":" + std::to_string(i) + ",\"translation\":[" +
             std::to_string((i % 10) * 12) + "," + std::to_string((i / 10) * 6) + ",0]}";
    meshes += std::string(i ? "," : "") +
              "{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"TEXCOORD_0\":1},\"indices\":2,\"material\":0}]}";
  }
  nodes += ",{\"name\":\"camera\",\"camera\":0,\"translation\":[60,30,80]}";
  nodes += ",{\"name\":\"Lamp\",\"translation\":[60,30,20],\"extensions\":{\"KHR_lights_punctual\":{\"light\":0}}}";
  nodes += ",{\"name\":\"End\"}";
  // The base name goes into the JSON text unescaped, so it must contain no quote, backslash or
  // control character.
  const std::string json =
      "{\"asset\":{\"version\":\"2.0\"},\"extensionsUsed\":[\"KHR_lights_punctual\"],"
      "\"extensions\":{\"KHR_lights_punctual\":{\"lights\":[{\"type\":\"point\",\"intensity\":2,\"range\":100}]}},"
      "\"scene\":0,\"scenes\":[{\"nodes\":[0],\"extras\":{\"DoBatchExport\":\"yes\",\"JBaseFilename\":\"" + base +
      "\"}}],\"nodes\":[" + nodes + "],\"meshes\":[" + meshes +
      "],\"cameras\":[{\"type\":\"perspective\",\"perspective\":{\"yfov\":0.8,\"znear\":0.1,\"zfar\":500}}],"
      "\"materials\":[{\"name\":\"Tiles\",\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}}}],"
      "\"textures\":[{\"source\":0}],\"images\":[{\"uri\":\"tiles.png\"}],"
      "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":" + std::to_string(vertices) +
      ",\"type\":\"VEC3\",\"min\":[0,0,0],\"max\":[10,5,0.1]},{\"bufferView\":1,\"componentType\":5126,\"count\":" +
      std::to_string(vertices) + ",\"type\":\"VEC2\"},{\"bufferView\":2,\"componentType\":5123,\"count\":" +
      std::to_string(indices.size()) + ",\"type\":\"SCALAR\"}],"
      "\"bufferViews\":[{\"buffer\":0,\"byteOffset\":0,\"byteLength\":" + std::to_string(uvsAt) +
      "},{\"buffer\":0,\"byteOffset\":" + std::to_string(uvsAt) + ",\"byteLength\":" +
      std::to_string(indicesAt - uvsAt) + "},{\"buffer\":0,\"byteOffset\":" + std::to_string(indicesAt) +
      ",\"byteLength\":" + std::to_string(buffer.size() - indicesAt) + "}],"
      "\"buffers\":[{\"byteLength\":" + std::to_string(buffer.size()) + ",\"uri\":\"scene.bin\"}]}";
  std::ofstream(folder.file("scene.gltf"), std::ios::binary) << json;
}

// The status is the raw value from waitpid, so 0 means a normal exit with code 0; it stays -1 when
// the program could not be started.
struct ChildRun {
  int status = -1;
  double seconds = 0;
};

// The program run with its output thrown away; its exit status and wall time.
inline ChildRun runQuietly(std::vector<std::string> words) {
  // The pointers refer to the strings in words, which this function owns as a by-value parameter
  // and must not alter until the spawn is done. The first word has to be a path, because
  // posix_spawn does not search PATH, and the list ends with a null pointer.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  ChildRun run;
  pid_t child = 0;
  const auto start = std::chrono::steady_clock::now();
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) waitpid(child, &run.status, 0);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

// An empty database made by the data shell at the path.
inline bool makeBase(const char* jds, const std::string& path) { return runQuietly({jds, "newfile", path}).status == 0; }

// The size of a file in megabytes, 0 when there is none.
inline double fileMegabytes(const std::string& path) {
  // The word struct is needed because the function stat has the same name as the type.
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? static_cast<double>(status.st_size) / (1024.0 * 1024.0) : 0.0;
}

}  // namespace ExportScene
