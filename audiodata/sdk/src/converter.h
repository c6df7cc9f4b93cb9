// The converter component: the source, the destination sample or format, the codec and its open stream, the
// size of the header block and how many output bytes the stream gave since it was opened.
#pragma once

#include "jaudiodata/component_ref.h"
#include "jaudiodata/converter.h"
#include "jcom/com_object.h"

namespace AudioData {

class ConverterImpl : public Com::ComObject<Converter> {
 public:
  Com::Result openSample(Sample* source, Format* wanted) override;
  Com::Result openSamples(Sample* source, Sample* destination) override;
  Com::Result setCodec(Codec* codec) override;
  Com::Result source(Sample** sample) override;
  Com::Result destinationFormat(Format** format) override;
  Com::Result destination(Sample** sample) override;
  unsigned headerSize() override;
  unsigned outputSize() override;
  unsigned position() override;
  bool hasMore() override;
  Com::Result rewind() override;
  Com::Result convert(void* buffer, unsigned size, unsigned* produced) override;
  Com::Result finish(void* buffer, unsigned size) override;

 private:
  bool isOpen() const { return static_cast<bool>(source_); }
  // A copy of the format the output goes to: the destination format's, else the destination sample's.
  ComponentRef<Format> outputFormat();
  // The codec chosen for S into D, accepted and with its stream open on the source.
  Com::Result openStream(Sample* source, Format* sourceFormat, Format* wanted, Format* destination,
                         ComponentRef<Codec>& codec, ComponentRef<CodecStream>& stream);
  void start(ComponentRef<Codec> codec, ComponentRef<CodecStream> stream);
  // Writes the output just produced, and the header block once the stream has no more; the first failure.
  Com::Result writeToDestination(const void* output, unsigned count);

  ComponentRef<Sample> source_;
  ComponentRef<Sample> destination_;
  ComponentRef<Format> destinationFormat_;
  ComponentRef<Codec> codec_;
  ComponentRef<CodecStream> stream_;
  unsigned headerSize_ = 0;
  unsigned position_ = 0;
};

}  // namespace AudioData
