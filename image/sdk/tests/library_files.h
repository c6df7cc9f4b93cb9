// PNG and JPEG files made and read by libpng and libjpeg called directly, to hold the codecs against.
#pragma once

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "codec_testing.h"

namespace ImageTesting {

// Describes one PNG in both directions: pngFile writes a file from it and readPng fills one from a
// file. readPng leaves transparentGrey, gamma, srgb and interlaced at their defaults, so those
// four say nothing about a file that was read.
struct PngImage {
  unsigned int width = 0;
  unsigned int height = 0;
  int colourType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  // Packed as the file holds them, top row first.
  std::vector<Bytes> rows;
  // Empty means that no PLTE chunk is written.
  std::vector<png_color> palette;
  // One alpha per palette entry, counted from entry 0. It may be shorter than the palette; PNG
  // takes the remaining entries as opaque.
  Bytes alphas;
  // The grey value that tRNS marks transparent in a grey image, or -1.
  int transparentGrey = -1;
  // Written as gAMA when above 0; the default leaves the chunk out.
  double gamma = 0;
  bool srgb = false;
  bool interlaced = false;
};

// Write callback for libpng. The io pointer is the Bytes object that pngFile registered, so the
// file grows in memory in the order libpng emits it.
inline void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<Bytes*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}

inline Bytes pngFile(const PngImage& image) {
  Bytes file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &file, appendBytes, nullptr);
  // Without this, libpng would check the indices and report those beyond PLTE, which the tests
  // write on purpose.
  png_set_check_for_invalid_index(png, 0);  // rows may hold indices past the palette
  png_set_IHDR(png, info, image.width, image.height, image.bitDepth, image.colourType,
               image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!image.palette.empty()) {
    png_set_PLTE(png, info, image.palette.data(), static_cast<int>(image.palette.size()));
  }
  if (!image.alphas.empty()) {
    png_set_tRNS(png, info, image.alphas.data(), static_cast<int>(image.alphas.size()), nullptr);
  }
  png_color_16 grey{};
  // The default of -1 wraps to 65535 here, which does no harm because the next line uses the value
  // only when it is 0 or more.
  grey.gray = static_cast<png_uint_16>(image.transparentGrey);
  if (image.transparentGrey >= 0) png_set_tRNS(png, info, nullptr, 0, &grey);
  if (image.gamma > 0) png_set_gAMA(png, info, image.gamma);
  if (image.srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  // Emits the header chunks, so the palette, tRNS, gAMA and sRGB must all have been set before
  // this call.
  png_write_info(png, info);
  // Gives 7 passes for Adam7 and 1 otherwise. All full rows are handed over in each pass, and
  // libpng picks the pixels that belong to it.
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    for (const Bytes& row : image.rows) png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return file;
}

// The state behind takeBytes. It borrows the file's bytes, which must stay alive until reading
// ends.
struct ByteReader {
  const Bytes* bytes;
  size_t position;
};

inline void takeBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* reader = static_cast<ByteReader*>(png_get_io_ptr(png));
  std::memcpy(data, reader->bytes->data() + reader->position, length);
  reader->position += length;
}

// The file's header, palette and rows as stored (no transformation), for files that are not interlaced.
inline PngImage readPng(const Bytes& file) {
  PngImage image;
  ByteReader reader{&file, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_read_fn(png, &reader, takeBytes);
  png_read_info(png, info);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  png_get_IHDR(png, info, &width, &height, &image.bitDepth, &image.colourType, nullptr, nullptr, nullptr);
  image.width = width;
  image.height = height;
  png_colorp palette = nullptr;
  int entries = 0;
  // The palette belongs to libpng and goes away with the read struct, so it is copied out here.
  if (png_get_PLTE(png, info, &palette, &entries)) image.palette.assign(palette, palette + entries);
  png_bytep alphas = nullptr;
  int alphaCount = 0;
  // For an image without a palette tRNS holds a colour instead of alphas, so the call can succeed
  // and still give a null pointer.
  if (png_get_tRNS(png, info, &alphas, &alphaCount, nullptr) && alphas) image.alphas.assign(alphas, alphas + alphaCount);
  for (unsigned int y = 0; y < height; ++y) {
    Bytes row(png_get_rowbytes(png, info));
    png_read_row(png, row.data(), nullptr);
    image.rows.push_back(row);
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

// A baseline JPEG of `components` (1 grey, 3 RGB) samples a pixel, top row first.
inline Bytes jpegFile(const Bytes& samples, unsigned int width, unsigned int height, int components, int quality) {
  jpeg_compress_struct encoder{};
  jpeg_error_mgr errors{};
  // The error manager has to be in place before jpeg_create_compress, which may already report an
  // error through it.
  encoder.err = jpeg_std_error(&errors);
  jpeg_create_compress(&encoder);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Starting from a null buffer and size 0, libjpeg allocates the memory itself. Both variables
  // are final only after jpeg_finish_compress, and the buffer is the caller's to free.
  jpeg_mem_dest(&encoder, &buffer, &size);
  encoder.image_width = width;
  encoder.image_height = height;
  encoder.input_components = components;
  encoder.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on in_color_space, so it must be set first.
  jpeg_set_defaults(&encoder);
  jpeg_set_quality(&encoder, quality, TRUE);
  jpeg_start_compress(&encoder, TRUE);
  while (encoder.next_scanline < height) {
    auto* row = const_cast<JSAMPLE*>(samples.data() + encoder.next_scanline * width * components);
    jpeg_write_scanlines(&encoder, &row, 1);
  }
  jpeg_finish_compress(&encoder);
  jpeg_destroy_compress(&encoder);
  Bytes file(buffer, buffer + size);
  std::free(buffer);
  return file;
}

// The RGB samples of a JPEG, top row first.
inline Bytes readJpeg(const Bytes& file, unsigned int* width = nullptr, unsigned int* height = nullptr) {
  jpeg_decompress_struct decoder{};
  jpeg_error_mgr errors{};
  decoder.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&decoder);
  jpeg_mem_src(&decoder, file.data(), file.size());
  jpeg_read_header(&decoder, TRUE);
  // Must stand between reading the header, which picks a default, and starting the decompression.
  // Grey files then come out as three equal channels.
  decoder.out_color_space = JCS_RGB;
  jpeg_start_decompress(&decoder);
  Bytes samples(decoder.output_width * decoder.output_height * 3);
  while (decoder.output_scanline < decoder.output_height) {
    JSAMPLE* row = samples.data() + decoder.output_scanline * decoder.output_width * 3;
    jpeg_read_scanlines(&decoder, &row, 1);
  }
  if (width) *width = decoder.output_width;
  if (height) *height = decoder.output_height;
  jpeg_finish_decompress(&decoder);
  jpeg_destroy_decompress(&decoder);
  return samples;
}

// The RGB samples of a pixmap, top row first.
inline Bytes rgbSamples(const Pixmap* pixmap) {
  Bytes samples;
  // Row 0 of a pixmap is its bottom row, so the walk goes down from height - 1. Testing before
  // decrementing ends the unsigned loop after row 0 and skips a height of 0.
  for (unsigned int y = pixmap->height(); y-- > 0;) {
    for (unsigned int x = 0; x < pixmap->width(); ++x) {
      const Color4b colour = pixel(pixmap, x, y);
      samples.insert(samples.end(), {static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
                                     static_cast<uint8_t>(colour.blue())});
    }
  }
  return samples;
}

// Peak signal-to-noise ratio in decibels. b must have at least as many samples as a. If all
// samples differ by 8, the mean square is 64 and the result is 10 * log10(65025 / 64), about 30.1.
// Equal inputs would divide by zero, so they return 100.
inline double psnr(const Bytes& a, const Bytes& b) {
  double squares = 0;
  for (size_t i = 0; i < a.size(); ++i) squares += (a[i] - b[i]) * (a[i] - b[i]);
  if (squares == 0) return 100;
  return 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / squares);
}

// A smooth picture of RGB samples, top row first.
inline Bytes gradient(unsigned int width, unsigned int height) {
  Bytes samples;
  for (unsigned int y = 0; y < height; ++y) {
    for (unsigned int x = 0; x < width; ++x) {
      // Integer division keeps the values below 255: a width of 4 gives red 0, 63, 127, 191.
      samples.insert(samples.end(), {static_cast<uint8_t>(x * 255 / width), static_cast<uint8_t>(y * 255 / height),
                                     static_cast<uint8_t>((x + y) * 127 / (width + height))});
    }
  }
  return samples;
}

}  // namespace ImageTesting
