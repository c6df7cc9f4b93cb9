// A stream over a file, opened through jnet's file component, which the component library "jnet" holds.
#pragma once

#include <cstring>

#include "com_ref.h"
#include "jcom/factory_manager.h"
#include "jnet/file_component.h"
#include "jnet/stream.h"

namespace Image {

// The stream of the file opened in the mode; none for a name without ".", or when the component, the file or
// the stream interface is missing.
template <class Stream>
ComRef<Stream> openFileStream(const char* fileName, Net::FileComponent::Mode mode) {
  if (!fileName || !std::strchr(fileName, '.')) return {};
  Net::FileComponent* component = nullptr;
  if (Com::failed(Com::FactoryManager::createInstance(Net::kFileComponentClassId, nullptr, Net::FileComponent::iid,
                                                      reinterpret_cast<void**>(&component), Net::kLibraryName)) ||
      !component) {
    return {};
  }
  const ComRef<Net::FileComponent> file = ComRef<Net::FileComponent>::adopt(component);
  if (file->open(fileName, mode) < 0) return {};
  Stream* stream = nullptr;
  if (Com::failed(file->queryInterface(Stream::iid, reinterpret_cast<void**>(&stream)))) return {};
  return ComRef<Stream>::adopt(stream);
}

}  // namespace Image
