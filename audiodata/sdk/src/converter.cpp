/*
 * Runs a conversion as a pull loop: an open picks a codec and opens its stream on the source, then
 * each convert draws the next bytes until the stream has no more. Codec and stream are built in
 * locals and replace the held ones only on success, so a failed open keeps the earlier conversion.
 * The held source doubles as the open flag. After an open exactly one of destinationFormat_ and
 * destination_ is set, and position_ places the next write in a destination sample.
 */
#include "converter.h"

#include <vector>

#include "components.h"
#include "jaudiodata/results.h"

namespace AudioData {

namespace {

ComponentRef<Format> formatOf(Sample* sample) {
  ComponentRef<Format> format;
  sample->format(format.out());
  return format;
}

}  // namespace

Com::Result ConverterImpl::openStream(Sample* source, Format* sourceFormat, Format* wanted, Format* destination,
                                      ComponentRef<Codec>& codec, ComponentRef<CodecStream>& stream) {
  ComponentRef<JtManager> manager = theManager();
  if (!manager) return kFailure;
  Com::Result result = manager->findCodec(sourceFormat, wanted, codec.out());
  if (Com::failed(result)) return result;
  // The search tries the codecs on a copy of the wanted format, so accept runs again here to put
  // the codec's chosen fields into the caller's destination.
  result = codec->accept(sourceFormat, destination);
  if (Com::failed(result)) return result;
  result = codec->openStream(source, destination, stream.out());
  if (Com::failed(result)) return result;
  // Success without a stream counts as a failure, because start calls the stream at once.
  return stream ? Com::kOk : kFailure;
}

void ConverterImpl::start(ComponentRef<Codec> codec, ComponentRef<CodecStream> stream) {
  codec_ = std::move(codec);
  stream_ = std::move(stream);
  // The header size is taken from the new stream and kept, since it offsets each write to a
  // destination sample.
  headerSize_ = stream_->headerSize();
  position_ = 0;
}

Com::Result ConverterImpl::openSample(Sample* source, Format* wanted) {
  ComponentRef<Format> sourceFormat = formatOf(source);
  ComponentRef<Format> destination = newFormat(wanted);
  if (!sourceFormat || !destination) return kFailure;
  ComponentRef<Codec> codec;
  ComponentRef<CodecStream> stream;
  const Com::Result result =
      openStream(source, sourceFormat.get(), wanted, destination.get(), codec, stream);
  if (Com::failed(result)) return result;
  // The destination began as a copy of the wanted format, so this adds what the codec filled in,
  // and only once the open has succeeded.
  wanted->merge(destination.get());
  source_ = ComponentRef<Sample>(source);
  // A sample left from an earlier open would still receive the output of convert.
  destination_.reset();
  destinationFormat_ = ComponentRef<Format>(wanted);
  start(std::move(codec), std::move(stream));
  return Com::kOk;
}

Com::Result ConverterImpl::openSamples(Sample* source, Sample* destination) {
  ComponentRef<Format> sourceFormat = formatOf(source);
  ComponentRef<Format> destinationFormat = formatOf(destination);
  if (!sourceFormat || !destinationFormat) return kFailure;
  ComponentRef<Codec> codec;
  ComponentRef<CodecStream> stream;
  const Com::Result result = openStream(source, sourceFormat.get(), destinationFormat.get(),
                                        destinationFormat.get(), codec, stream);
  if (Com::failed(result)) return result;
  destination->mergeFormat(destinationFormat.get());
  source_ = ComponentRef<Sample>(source);
  destination_ = ComponentRef<Sample>(destination);
  // outputFormat looks at the destination format first, so a stale one would hide the new sample's
  // format.
  destinationFormat_.reset();
  start(std::move(codec), std::move(stream));
  return Com::kOk;
}

ComponentRef<Format> ConverterImpl::outputFormat() {
  // The stream is opened on a copy, so fields a codec changes do not reach the held format if the
  // opening fails.
  if (destinationFormat_) return newFormat(destinationFormat_.get());
  if (destination_) return formatOf(destination_.get());
  return ComponentRef<Format>();
}

Com::Result ConverterImpl::setCodec(Codec* codec) {
  if (!isOpen()) return kConverterNotOpen;
  ComponentRef<Format> format = outputFormat();
  if (!format) return kFailure;
  ComponentRef<CodecStream> stream;
  // Unlike an open, this does not ask accept; the answer of openStream alone decides whether the
  // codec is taken.
  const Com::Result result = codec->openStream(source_.get(), format.get(), stream.out());
  if (Com::failed(result)) return result;
  if (!stream) return kFailure;
  start(ComponentRef<Codec>(codec), std::move(stream));
  return Com::kOk;
}

Com::Result ConverterImpl::source(Sample** sample) {
  *sample = source_.share();
  return source_ ? Com::kOk : kFailure;
}

Com::Result ConverterImpl::destinationFormat(Format** format) {
  *format = nullptr;
  if (destinationFormat_) {
    *format = destinationFormat_.share();
    // Here the caller gets the very object it passed to openSample, while a destination sample
    // hands out a copy.
    return Com::kOk;
  }
  if (destination_) return destination_->format(format);
  return kFailure;
}

Com::Result ConverterImpl::destination(Sample** sample) {
  *sample = destination_.share();
  return destination_ ? Com::kOk : kFailure;
}

unsigned ConverterImpl::headerSize() { return headerSize_; }

unsigned ConverterImpl::outputSize() { return isOpen() ? stream_->outputSize() : 0; }

unsigned ConverterImpl::position() { return isOpen() ? position_ : 0; }

bool ConverterImpl::hasMore() { return isOpen() && stream_->hasMore(); }

Com::Result ConverterImpl::rewind() {
  if (!isOpen()) return kConverterNotOpen;
  ComponentRef<Format> format = outputFormat();
  if (!format) return kFailure;
  ComponentRef<CodecStream> stream;
  const Com::Result result = codec_->openStream(source_.get(), format.get(), stream.out());
  if (Com::failed(result)) return result;
  if (!stream) return kFailure;
  if (destinationFormat_) {
    // Fields the codec filled while reopening go back to whichever format the output has.
    destinationFormat_->merge(format.get());
  } else {
    destination_->mergeFormat(format.get());
  }
  stream_ = std::move(stream);
  position_ = 0;
  return Com::kOk;
}

Com::Result ConverterImpl::writeToDestination(const void* output, unsigned count) {
  // Output goes behind the header block: with a 44-byte header and 1000 bytes already produced, it
  // lands at offset 1044. This needs position_ from before the current bytes are counted.
  Com::Result failure = destination_->write(headerSize_ + position_, output, count);
  // The header waits for the end of the stream. It is then attempted even if the data write
  // failed, and the data failure is the one reported.
  if (stream_->hasMore()) return failure;
  std::vector<unsigned char> header(headerSize_);
  Com::Result result = stream_->finish(header.data());
  if (!Com::failed(result)) result = destination_->write(0, header.data(), headerSize_);
  return Com::failed(failure) ? failure : result;
}

Com::Result ConverterImpl::convert(void* buffer, unsigned size, unsigned* produced) {
  if (!isOpen()) return Com::kOk;
  std::vector<unsigned char> scratch;
  if (!buffer) {
    // A null buffer suits callers that only want the destination sample filled; `size` still sets
    // how much is converted at a time.
    scratch.resize(size);
    buffer = scratch.data();
  }
  unsigned count = 0;
  Com::Result result = stream_->convert(buffer, size, &count);
  if (Com::failed(result)) return result;
  if (produced) *produced = count;
  if (destination_) {
    const Com::Result written = writeToDestination(buffer, count);
    if (Com::failed(written)) result = written;
  }
  // The stream has moved past these bytes even when writing them failed, so the position advances
  // either way.
  position_ += count;
  return result;
}

Com::Result ConverterImpl::finish(void* buffer, unsigned size) {
  if (!isOpen()) return kConverterNotOpen;
  // The stream's finish is given no size, so this check is what keeps it within the buffer.
  if (size < headerSize_) return kInvalidArgument;
  return stream_->finish(buffer);
}

}  // namespace AudioData
