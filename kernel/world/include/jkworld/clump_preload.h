// The run-time load of a clump: its state (which assets are read and unpacked, the pre-read under way, the
// times taken) and the loader callbacks that read the clump's spans ahead and unpack its assets from them.
#pragma once

#include <cstdint>

#include "jkworld/clump.h"
#include "jkworld/export.h"
#include "jutils/string.h"

struct JIF_FileHandle;
class JtCallbackLoadObject;
class JtSimpleLoadObject;

class JKWORLD_API JtClumpPreloadState {
 public:
  // Everything cleared; the state's creation is stamped.
  JtClumpPreloadState();
  JtClumpPreloadState(const JtClumpPreloadState&) = delete;
  JtClumpPreloadState& operator=(const JtClumpPreloadState&) = delete;
  // Ends a pending read; a load that did not finish leaves its clump free to be loaded again.
  ~JtClumpPreloadState();

  JIF_FileHandle* handle() const { return handle_; }
  void handle(JIF_FileHandle* value) { handle_ = value; }
  unsigned int readAt() const { return readAt_; }
  void readAt(unsigned int index) { readAt_ = index; }
  unsigned int loadAt() const { return loadAt_; }
  void loadAt(unsigned int index) { loadAt_ = index; }
  unsigned int loadEnd() const { return loadEnd_; }
  void loadEnd(unsigned int index) { loadEnd_ = index; }
  unsigned int assetCount() const { return assetCount_; }
  void assetCount(unsigned int count) { assetCount_ = count; }
  bool waiting() const { return waiting_; }
  void waiting(bool on) { waiting_ = on; }
  const String& signature() const { return signature_; }
  void signature(const String& text) { signature_ = text; }
  JtClumpInfo* clumpInfo() const { return clumpInfo_; }
  void clumpInfo(JtClumpInfo* info) { clumpInfo_ = info; }
  unsigned int bytesLoaded() const { return bytesLoaded_; }
  void addBytesLoaded(unsigned int bytes) { bytesLoaded_ += bytes; }
  // The last examined asset index of the unpacking, and whether an asset with a renderable was found there.
  unsigned int examinedTo() const { return examinedTo_; }
  void examinedTo(unsigned int index) { examinedTo_ = index; }
  bool renderablesFound() const { return renderablesFound_; }
  void renderablesFound(bool on) { renderablesFound_ = on; }

  bool unpacking() const { return unpacking_; }
  bool reading() const { return reading_; }
  // Setting true stamps the start; false adds the time since to the accumulated time.
  void reading(bool on);
  void unpacking(bool on);
  // The figures go to the clump information and the type-7 message about the clump is sent.
  void done();

  float readingSeconds() const;
  float unpackingSeconds() const;

  // The loader's requests that share the state hold it; the last to let go frees it.
  void hold() { ++holders_; }
  void release();

 private:
  JIF_FileHandle* handle_;
  unsigned int readAt_;
  unsigned int loadAt_;
  unsigned int loadEnd_;
  unsigned int assetCount_;
  unsigned int examinedTo_;
  bool renderablesFound_;
  bool unpacking_;
  bool reading_;
  bool waiting_;
  bool finished_;
  int holders_;
  int64_t readingTime_;
  int64_t unpackingTime_;
  int64_t totalTime_;
  int64_t readingStart_;
  int64_t unpackingStart_;
  int64_t created_;
  unsigned int bytesLoaded_;
  JtClumpInfo* clumpInfo_;
  String signature_;
};

// The loader's side of a clump load.
namespace JtClumpLoad {

// The clump request's branch: marks the clump's information active and posts its reading request; false
// when the information is missing or already active.
JKWORLD_API bool start(JtSimpleLoadObject& request, JtClump& clump);
// The callbacks of the reading and unpacking requests.
JKWORLD_API void readingCallback(JtCallbackLoadObject* request);
JKWORLD_API void unpackingCallback(JtCallbackLoadObject* request);
// What an expired (or flushed) clump request undoes: the pending read waited for, the state freed.
JKWORLD_API void cleanup(JtCallbackLoadObject& request);
// The span limit for a read cache of that size.
JKWORLD_API unsigned int spanLimit(unsigned int cacheSize);

}  // namespace JtClumpLoad
