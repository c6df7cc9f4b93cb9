// The sample component: a copy of its location, its own format, the sizes, and the file it reads and writes
// through while bound to a file or a section of one.
#pragma once

#include "jaudiodata/component_ref.h"
#include "jaudiodata/sample.h"
#include "jcom/com_object.h"

namespace AudioData {

class SampleImpl : public Com::ComObject<Sample> {
 public:
  SampleImpl();
  ~SampleImpl() override;

  Com::Result setLocation(AudioDataLocation* location) override;
  Com::Result create(AudioDataLocation* location, Format* format) override;
  Com::Result readLocation(AudioDataLocation** location) override;
  Com::Result writeLocation(AudioDataLocation** location) override;
  Com::Result format(Format** format) override;
  unsigned size() override;
  unsigned dataSize() override;
  bool isReadOnly() override;
  Com::Result mergeFormat(Format* format) override;
  Com::Result makeWritable() override;
  Com::Result makeReadOnly() override;
  Com::Result read(unsigned offset, void* buffer, unsigned count) override;
  Com::Result write(unsigned offset, const void* buffer, unsigned count) override;

 private:
  // Opens the location's file for reading or for writing; a section's file is the caller's.
  Com::Result open(AudioDataLocation* location, bool readOnly);
  void close();
  Com::Result locationCopy(AudioDataLocation** location);
  // Where byte `offset` of the data lies in the file, or false when that is past 4 GiB.
  bool filePosition(unsigned offset, unsigned& position);
  Com::Result readFile(unsigned position, void* buffer, unsigned count);
  Com::Result writeFile(unsigned position, const void* buffer, unsigned count);

  bool readOnly_ = true;
  ComponentRef<AudioDataLocation> location_;
  ComponentRef<Format> format_;
  unsigned size_ = 0;
  unsigned dataSize_ = 0;
  JIF_FileHandle* file_ = JIF_INVALID_FILE;
};

}  // namespace AudioData
