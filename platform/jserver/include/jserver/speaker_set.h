// The world's sound output, as a program opens it for its user: the sound device every sound of the world
// plays through (the "Sound" driver "DX8" through jaudio), with the master level of all it plays, the level of
// the environments' ambient sounds and the size of the sound memory that buffers are kept in. A handle is valid
// while the output is open; closing it silences the world and leaves every handle of it invalid. The output
// stays open while a handle of it is held.
#pragma once

#include <memory>

#include "jserver/export.h"

namespace J {

class JSERVER_API SpeakerSet {
 public:
  class Impl;

  // An invalid handle.
  SpeakerSet();

  // The output open now, or a newly opened one; invalid when no sound device opens.
  static SpeakerSet open();
  // The output open now (while a handle of it is held), or an invalid handle.
  static SpeakerSet current();
  // Closes the open output: the world goes silent until the next `open`. Nothing for an invalid handle.
  void close();

  bool valid() const;
  bool operator==(const SpeakerSet& other) const { return impl_ == other.impl_; }
  bool operator!=(const SpeakerSet& other) const { return impl_ != other.impl_; }

  // Levels in decibels: 0 is full, the silence level the quietest heard. The setters fail (bit 0x80000000),
  // with nothing changed, on an invalid handle; a level below silence is taken as silence, one above 0 as 0.
  float masterVolume() const;
  unsigned int setMasterVolume(float volume);
  float ambientVolume() const;
  unsigned int setAmbientVolume(float volume);
  float silenceLevel() const;
  // Bytes of sound memory; a size below what the buffers loaded hold fails.
  unsigned int cacheSize() const;
  unsigned int setCacheSize(unsigned int bytes);

 private:
  explicit SpeakerSet(std::shared_ptr<Impl> impl);

  std::shared_ptr<Impl> impl_;
};

}  // namespace J
