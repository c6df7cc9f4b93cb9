// The built-in codec: reads the format of RIFF/WAVE PCM files and converts PCM into PCM of another shape,
// into a WAV file (behind its header block) or into bare data.
#include "jaudiodata/codec.h"
#include "jaudiodata/results.h"
#include "jcom/class_factory_base.h"
#include "jcom/com_object.h"
#include "location_bytes.h"
#include "pcm_shape.h"
#include "pcm_stream.h"
#include "wave_file.h"

namespace Acm {

namespace {

// Each method first reduces the formats it is given to a PcmShape and decides on that alone.
class PcmCodec : public Com::ComObject<AudioData::Codec> {
 public:
  Com::Result placeholder() override { return AudioData::kNotImplemented; }

  Com::Result accept(AudioData::Format* source, AudioData::Format* destination) override {
    PcmShape shape;
    // The destination is written only once its shape is accepted, so a refused format keeps its
    // fields.
    if (!destinationShape(source, destination, shape)) return AudioData::kNoCodecConverts;
    describe(shape, destination);
    return Com::kOk;
  }

  Com::Result readFormat(AudioData::AudioDataLocation* location, AudioData::Format* format,
                         unsigned* dataSize) override {
    LocationBytes bytes(location);
    if (!bytes.valid()) return AudioData::kFileNotFound;
    WaveLayout layout;
    if (!readWaveLayout(bytes, layout)) return AudioData::kNoCodecReadsFormat;
    describe(layout.shape, format);
    // This replaces the offset describe() has just set, which is that of a header written by this
    // codec. A file with an 18-byte format chunk, for instance, has its data at 12 + 8 + 18 + 8 =
    // 46, not 44.
    format->setDataOffset(layout.dataOffset);
    *dataSize = layout.dataSize;
    return Com::kOk;
  }

  Com::Result openStream(AudioData::Sample* source, AudioData::Format* destination,
                         AudioData::CodecStream** stream) override {
    *stream = nullptr;
    AudioData::ComponentRef<AudioData::Format> sourceFormat;
    source->format(sourceFormat.out());
    PcmShape from;
    PcmShape to;
    // destinationShape() works out the source shape too but does not hand it back, and the stream
    // needs it.
    if (!sourceFormat || !sourceShape(sourceFormat.get(), from) ||
        !destinationShape(sourceFormat.get(), destination, to)) {
      return AudioData::kNoCodecConverts;
    }
    // Without an offset in the format, the data is taken to start at byte 0 of the source.
    const bool hasOffset = (sourceFormat->validFields() & AudioData::kDataOffsetField) != 0;
    auto* made = new PcmStream(source, from, hasOffset ? sourceFormat->dataOffset() : 0, source->dataSize(), to);
    // Sizes are reported in 32 bits, so a longer output is refused here, before outputSize() or
    // the header's size fields could cut it short.
    if (made->totalOutput() + made->headerSize() > 0xFFFFFFFFu) {
      made->release();
      return AudioData::kNoCodecConverts;
    }
    *stream = made;
    return Com::kOk;
  }
};

const Com::ClassRegistrar<Com::NonAggregatableClassFactory<PcmCodec>> registrar(AudioData::kBuiltInCodecClassId);

}  // namespace

}  // namespace Acm
