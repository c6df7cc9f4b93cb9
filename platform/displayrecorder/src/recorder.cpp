/*
 * Keeps one process-wide log of driver calls and a table from object addresses to readable names.
 * A recorded object holds a RecordedName, which enters the name on construction, removes it on
 * destruction and appends the object's calls to the log in between. Tests and drivers reach the
 * same state through theRecorder.
 */
#include "displayrecorder/recorder.h"

#include <cstdio>

#include "recorder_impl.h"

namespace DisplayRecorder {

Recorder& Recorder::theRecorder() {
  static Recorder instance;
  return instance;
}

Recorder::Recorder() : impl_(new Impl) {}

Recorder::~Recorder() { delete impl_; }

Script& Recorder::script() { return impl_->script; }

const std::vector<std::string>& Recorder::calls() const { return impl_->calls; }

std::vector<std::string> Recorder::callsSince(size_t skip) const {
  const std::vector<std::string>& all = impl_->calls;
  // The clamp makes a skip beyond the end give an empty list.
  return std::vector<std::string>(all.begin() + static_cast<long>(std::min(skip, all.size())), all.end());
}

std::string Recorder::nameOf(const void* object) const { return impl_->nameOf(object); }

std::vector<unsigned char> Recorder::heldVertices(const std::string& name) const {
  const auto found = impl_->dynamicVertices.find(name);
  // Returns a copy of the bytes, which stays valid after the model is gone.
  return found == impl_->dynamicVertices.end() ? std::vector<unsigned char>() : *found->second;
}

void Recorder::reset() { impl_->reset(); }

Recorder::Impl& Recorder::impl() { return *impl_; }

std::string Recorder::Impl::enter(const void* object, const char* kind) {
  // Each kind counts separately, starting from 1.
  std::string name = kind + std::to_string(++counts_[kind]);
  names_[object] = name;
  return name;
}

void Recorder::Impl::leave(const void* object) { names_.erase(object); }

std::string Recorder::Impl::nameOf(const void* object) const {
  if (!object) return "null";
  const auto found = names_.find(object);
  return found == names_.end() ? "?" : found->second;
}

void Recorder::Impl::record(const std::string& who, const char* format, va_list arguments) {
  char call[512];
  // A call longer than 511 characters is cut to fit.
  std::vsnprintf(call, sizeof call, format, arguments);
  calls.push_back(who + "." + call);
}

void Recorder::Impl::reset() {
  script = Script();
  calls.clear();
  // names_ is left alone, so objects still alive keep resolving, while numbering starts again at
  // 1.
  counts_.clear();
}

RecordedName::RecordedName(const char* kind, const void* object)
    : object_(object), name_(recorder().enter(object, kind)) {}

RecordedName::~RecordedName() { recorder().leave(object_); }

void RecordedName::record(const char* format, ...) const {
  va_list arguments;
  va_start(arguments, format);
  recorder().record(name_, format, arguments);
  va_end(arguments);
}

Recorder::Impl& recorder() { return Recorder::theRecorder().impl(); }

const Script& script() { return recorder().script; }

std::string nameOf(const void* object) { return recorder().nameOf(object); }

}  // namespace DisplayRecorder
