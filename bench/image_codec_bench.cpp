// PNG and JPEG decoding and encoding of a 2048 x 2048 RGB picture through Image::Source and
// Image::Destination, against libpng and libjpeg called directly on a plain buffer, in one run. The files
// are made in-process; our side reads into and writes from a pixmap of the source's format (bytes red,
// green, blue) over memory streams. MB/s counts the picture's 12 MiB of samples. Both sides write into
// buffers reserved beforehand.
//
// The peers use the same settings as the codecs: libpng with its default compression and filters, 8-bit RGB,
// not interlaced; libjpeg at quality 90 with baseline tables, decoding to RGB.
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "jcom/com_object.h"
#include "jimage/destination.h"
#include "jimage/source.h"
#include "jnet/stream.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Compares image encoding and decoding through the stream-based Image classes with direct library
// calls on the same samples. One generated picture feeds everything: picturePixmap turns it into a
// pixmap, encodeOurs writes that to a MemoryWriter, and file() keeps the resulting PNG and JPEG,
// which both decoders then read. The stream classes stand between a byte vector and the codecs and
// report the content type. Setup that is costly happens before the timed loops, while stream,
// codec and library objects are made anew in each iteration.
constexpr unsigned int kSide = 2048;
constexpr size_t kSampleBytes = size_t{kSide} * kSide * 3;

// Smooth gradients crossed by fine noise, as a photograph or a painted texture would be.
const Bytes& pictureSamples() {
  static const Bytes samples = [] {
    // The fixed seed gives the same samples, and so the same files, in every run.
    std::mt19937 random(11);
    Bytes v(kSampleBytes);
    for (unsigned int y = 0; y < kSide; ++y) {
      for (unsigned int x = 0; x < kSide; ++x) {
        const unsigned int noise = random() % 8;
        uint8_t* at = &v[(size_t{y} * kSide + x) * 3];
        // One noise value shifts all three channels together. The cast wraps modulo 256: at x =
        // 2047 with noise 7, 262 is stored as 6. Rows are stored top first.
        at[0] = static_cast<uint8_t>(x / 8 + noise);
        at[1] = static_cast<uint8_t>(y / 8 + noise);
        at[2] = static_cast<uint8_t>((x + y) / 16 + noise);
      }
    }
    return v;
  }();
  return samples;
}

// Answers a single text property, Content-Type, matched with exact case, and refuses all others as
// well as every attempt to set one. It keeps the pointer to the type string without copying it, so
// the string must outlive it; the callers pass literals.
class MediaType : public Com::ComObject<Net::MediaObject> {
 public:
  explicit MediaType(const char* type) : type_(type) {}
  bool getTextProperty(const char* name, Utils::String& text) override {
    if (std::strcmp(name, "Content-Type") != 0) return false;
    text = type_;
    return true;
  }
  bool getNumberProperty(const char*, unsigned int&) override { return false; }
  Com::Result setTextProperty(const char*, const char*) override { return Com::kFail; }
  Com::Result setNumberProperty(const char*, unsigned int) override { return Com::kFail; }

 private:
  const char* type_;
};

// Serves a byte vector from a moving position. It holds a reference, so the vector must outlive
// the stream; there is no rewind, and decoding again takes a new reader.
class MemoryReader : public Com::ComObject<Net::ReadStream> {
 public:
  MemoryReader(const Bytes& bytes, const char* type) : bytes_(bytes), type_(type) {}
  Com::Result getMedia(Net::MediaObject** media) override {
    *media = new MediaType(type_);
    return Com::kOk;
  }
  bool read(void* buffer, unsigned int size, unsigned int& got, bool) override {
    // Limits the request to what is left: with 10 bytes remaining, a request for 4096 gets 10 and
    // the next one gets 0. The end shows only in this count, as the call still returns true.
    got = static_cast<unsigned int>(std::min<size_t>(size, bytes_.size() - position_));
    std::memcpy(buffer, bytes_.data() + position_, got);
    position_ += got;
    return true;
  }

 private:
  const Bytes& bytes_;
  const char* type_;
  size_t position_ = 0;
};

// Collects the encoded file in a public vector, which encodeOurs moves out while the stream still
// exists. The space reserved is that of the raw samples, so output up to that size never
// reallocates.
class MemoryWriter : public Com::ComObject<Net::WriteStream> {
 public:
  explicit MemoryWriter(const char* type) : type_(type) { bytes.reserve(kSampleBytes); }
  Com::Result getMedia(Net::MediaObject** media) override {
    *media = new MediaType(type_);
    return Com::kOk;
  }
  bool write(const void* buffer, unsigned int size, unsigned int& done, bool) override {
    const auto* data = static_cast<const uint8_t*>(buffer);
    // Takes the whole block each time, so done equals size and there are no partial writes.
    bytes.insert(bytes.end(), data, data + size);
    done = size;
    return true;
  }

  Bytes bytes;

 private:
  const char* type_;
};

// The picture in a pixmap of bytes red, green, blue, bottom row first.
Utils::Ref<Image::Pixmap> picturePixmap() {
  Utils::Ref<Image::Pixmap> pixmap = new Image::Pixmap(kSide, kSide, Image::Format::create(Image::Format::Rgb888));
  for (unsigned int y = 0; y < kSide; ++y) {
    // Flips the picture vertically: sample row 0 goes to pixmap row 2047. Each row is 2048 * 3 =
    // 6144 bytes.
    std::memcpy(pixmap->format()->row(kSide - 1 - y, pixmap.get()), &pictureSamples()[size_t{y} * kSide * 3],
                kSide * 3);
  }
  return pixmap;
}

// Runs one complete encoding and returns the file. A failure aborts the program, since the
// decoding benchmarks would otherwise measure a broken file.
Bytes encodeOurs(Image::Pixmap* pixmap, const char* type) {
  auto* stream = new MemoryWriter(type);
  Utils::Ref<Image::Destination> destination = Image::Destination::create(stream, pixmap);
  destination->write();
  if (!destination->stored()) std::abort();
  // The bytes must be moved out before the release below, which may end the stream's life.
  Bytes bytes = std::move(stream->bytes);
  stream->release();
  return bytes;
}

// Both files are encoded on the first call for either type and then kept, so repeated runs of a
// benchmark reuse them. Any type other than image/png yields the JPEG.
const Bytes& file(const char* type) {
  static const Bytes png = encodeOurs(picturePixmap().get(), "image/png");
  static const Bytes jpeg = encodeOurs(picturePixmap().get(), "image/jpeg");
  return std::strcmp(type, "image/png") == 0 ? png : jpeg;
}

// The pixmap is made once, as the peers decode into one buffer.
void decodeOurs(benchmark::State& state, const char* type) {
  const Bytes& bytes = file(type);
  Utils::Ref<Image::Pixmap> pixmap = new Image::Pixmap(kSide, kSide, Image::Format::create(Image::Format::Rgb888));
  for (auto _ : state) {
    auto* stream = new MemoryReader(bytes, type);
    Utils::Ref<Image::Source> source = Image::Source::create(stream);
    // Gives up this function's own reference at once; the read below relies on the source holding
    // one itself.
    stream->release();
    // Decoding must be into the file's own format for a fair comparison with the libraries, so a
    // mismatch marks the run as an error.
    if (source->format()->type() != pixmap->format()->type()) state.SkipWithError("another format");
    source->read(pixmap.get(), 0);
    if (!source->valid()) state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(pixmap->data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSampleBytes));
}

void encodeOursLoop(benchmark::State& state, const char* type) {
  Utils::Ref<Image::Pixmap> pixmap = picturePixmap();
  // The pixmap is shared by all iterations, but the writer and its reserved buffer are made in
  // each, as the library versions do with theirs.
  for (auto _ : state) benchmark::DoNotOptimize(encodeOurs(pixmap.get(), type).size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSampleBytes));
}

void BM_PngDecode_Ours(benchmark::State& state) { decodeOurs(state, "image/png"); }
void BM_PngEncode_Ours(benchmark::State& state) { encodeOursLoop(state, "image/png"); }
void BM_JpegDecode_Ours(benchmark::State& state) { decodeOurs(state, "image/jpeg"); }
void BM_JpegEncode_Ours(benchmark::State& state) { encodeOursLoop(state, "image/jpeg"); }

// The cursor that libpng hands back to readFromBuffer through its I/O pointer; the position
// carries over from one callback to the next.
struct BufferReader {
  const Bytes* bytes;
  size_t position;
};

// libpng expects exactly length bytes from each call, so the buffer must hold a complete PNG.
void readFromBuffer(png_structp png, png_bytep data, png_size_t length) {
  auto* reader = static_cast<BufferReader*>(png_get_io_ptr(png));
  std::memcpy(data, reader->bytes->data() + reader->position, length);
  reader->position += length;
}

void appendToBuffer(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<Bytes*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}

void BM_PngDecode_Libpng(benchmark::State& state) {
  const Bytes& bytes = file("image/png");
  Bytes samples(kSampleBytes);
  for (auto _ : state) {
    // A fresh cursor per iteration starts the file again from byte 0.
    BufferReader reader{&bytes, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &reader, readFromBuffer);
    png_read_info(png, info);
    // For 8-bit RGB this is 2048 * 3 = 6144, so the rows fill samples exactly.
    const size_t rowBytes = png_get_rowbytes(png, info);
    for (unsigned int y = 0; y < png_get_image_height(png, info); ++y) {
      png_read_row(png, &samples[y * rowBytes], nullptr);
    }
    // Reads on to the end of the file, so the trailing chunks are part of the measured work.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(samples.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSampleBytes));
}

void BM_PngEncode_Libpng(benchmark::State& state) {
  const Bytes& samples = pictureSamples();
  for (auto _ : state) {
    Bytes bytes;
    bytes.reserve(kSampleBytes);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, appendToBuffer, nullptr);
    // The header fields must be set before png_write_info, which writes them ahead of the rows.
    png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (unsigned int y = 0; y < kSide; ++y) png_write_row(png, &samples[size_t{y} * kSide * 3]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    benchmark::DoNotOptimize(bytes.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSampleBytes));
}

void BM_JpegDecode_Libjpeg(benchmark::State& state) {
  const Bytes& bytes = file("image/jpeg");
  Bytes samples(kSampleBytes);
  for (auto _ : state) {
    jpeg_decompress_struct decoder{};
    jpeg_error_mgr errors{};
    // The error manager must be in place before the decoder is created, because creation can
    // already report errors.
    decoder.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decoder);
    jpeg_mem_src(&decoder, bytes.data(), bytes.size());
    jpeg_read_header(&decoder, TRUE);
    // Reading the header sets a default output colour space, so the choice comes after it and
    // before decompression starts.
    decoder.out_color_space = JCS_RGB;
    jpeg_start_decompress(&decoder);
    // The library advances output_scanline as rows are delivered, so it serves as both loop
    // counter and row index.
    while (decoder.output_scanline < decoder.output_height) {
      JSAMPLE* row = &samples[size_t{decoder.output_scanline} * kSide * 3];
      jpeg_read_scanlines(&decoder, &row, 1);
    }
    jpeg_finish_decompress(&decoder);
    jpeg_destroy_decompress(&decoder);
    benchmark::DoNotOptimize(samples.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSampleBytes));
}

void BM_JpegEncode_Libjpeg(benchmark::State& state) {
  const Bytes& samples = pictureSamples();
  for (auto _ : state) {
    jpeg_compress_struct encoder{};
    jpeg_error_mgr errors{};
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    // Goes in as the buffer's capacity and comes out as the length of the JPEG once compression is
    // finished.
    unsigned long size = kSampleBytes;
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(size));
    jpeg_mem_dest(&encoder, &buffer, &size);
    encoder.image_width = kSide;
    encoder.image_height = kSide;
    encoder.input_components = 3;
    encoder.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; quality follows, as the
    // defaults would overwrite it.
    jpeg_set_defaults(&encoder);
    jpeg_set_quality(&encoder, 90, TRUE);
    jpeg_start_compress(&encoder, TRUE);
    while (encoder.next_scanline < kSide) {
      // The interface takes non-const rows, though the compressor only reads them.
      auto* row = const_cast<JSAMPLE*>(&samples[size_t{encoder.next_scanline} * kSide * 3]);
      jpeg_write_scanlines(&encoder, &row, 1);
    }
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    benchmark::DoNotOptimize(size);
    // Freed only after jpeg_finish_compress, which stores the final buffer pointer and size.
    std::free(buffer);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSampleBytes));
}

}  // namespace

// Each pair of registrations puts our codec directly before the library it is measured against.
BENCHMARK(BM_PngDecode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecode_Libpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngEncode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngEncode_Libpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegDecode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegDecode_Libjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegEncode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegEncode_Libjpeg)->Unit(benchmark::kMillisecond);
