// For the tests that draw: writes a read-back frame as an RGB PNG file, so that the picture can be looked at
// beside the test's output.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace JkitTesting {

// `bgra` holds B G R A bytes a pixel, rows from the top; a file that cannot be made is passed over.
inline void writePng(const char* path, const std::vector<unsigned char>& bgra, unsigned int width,
                     unsigned int height) {
  std::vector<unsigned char> raw;
  for (unsigned int y = 0; y < height; ++y) {
    raw.push_back(0);
    for (unsigned int x = 0; x < width; ++x) {
      const unsigned char* p = &bgra[(y * width + x) * 4];
      raw.insert(raw.end(), {p[2], p[1], p[0]});
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<unsigned char> packed(packedSize);
  compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(packedSize);
  FILE* file = std::fopen(path, "wb");
  if (!file) return;
  auto bigEndian = [](uint32_t value) {
    return std::vector<unsigned char>{static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                                      static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
  };
  auto chunk = [&](const char* type, const std::vector<unsigned char>& data) {
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    const std::vector<unsigned char> length = bigEndian(static_cast<uint32_t>(data.size()));
    const std::vector<unsigned char> crc =
        bigEndian(static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
    std::fwrite(length.data(), 1, 4, file);
    std::fwrite(body.data(), 1, body.size(), file);
    std::fwrite(crc.data(), 1, 4, file);
  };
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::fwrite(signature, 1, 8, file);
  std::vector<unsigned char> header = bigEndian(width);
  const std::vector<unsigned char> rows = bigEndian(height);
  header.insert(header.end(), rows.begin(), rows.end());
  header.insert(header.end(), {8, 2, 0, 0, 0});
  chunk("IHDR", header);
  chunk("IDAT", packed);
  chunk("IEND", {});
  std::fclose(file);
}

}  // namespace JkitTesting
