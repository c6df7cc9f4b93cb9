// The recorder's state: the script, the calls recorded so far and the names of the living objects.
#pragma once

#include <cstdarg>
#include <map>
#include <string>
#include <vector>

#include "displayrecorder/recorder.h"

namespace DisplayRecorder {

class Recorder::Impl {
 public:
  Script script;
  std::vector<std::string> calls;
  // The vertex memory of the living dynamic models, by name.
  std::map<std::string, const std::vector<unsigned char>*> dynamicVertices;

  // A new name of the kind ("texture" gives "texture1", "texture2", ...) filed under the object's address.
  std::string enter(const void* object, const char* kind);
  void leave(const void* object);
  std::string nameOf(const void* object) const;
  void record(const std::string& who, const char* format, va_list arguments);
  void reset();

 private:
  std::map<std::string, unsigned int> counts_;
  std::map<const void*, std::string> names_;
};

// The name of one recorded object, held by it as a member: files the name while the object lives and
// records the object's calls under it. The address is the one that callers hand back to the recorder (the
// object's interface pointer), so that arguments are recorded by name.
class RecordedName {
 public:
  RecordedName(const char* kind, const void* object);
  ~RecordedName();
  RecordedName(const RecordedName&) = delete;
  RecordedName& operator=(const RecordedName&) = delete;

  const std::string& name() const { return name_; }
  // Records "name.<formatted call>".
  void record(const char* format, ...) const __attribute__((format(printf, 2, 3)));

 private:
  const void* object_;
  std::string name_;
};

Recorder::Impl& recorder();
const Script& script();
// The recorded name of an argument, as a C string for the formats.
std::string nameOf(const void* object);

}  // namespace DisplayRecorder
