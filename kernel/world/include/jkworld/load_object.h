// Load requests: counted objects that name what the loader brings into memory, how urgent it is (a class,
// lower first, and a priority within the class, lower first), the path seed that ties them to a cell of a
// scope, and how to load their target, post what it depends on and undo a partial load. The kinds: a plain
// load of a stored object, a loaded event, a callback of the clump preload, and the interning of a geom or a
// body into a render cache.
#pragma once

#include <cstdint>

#include "jkstore/oid_ref.h"
#include "jkworld/export.h"
#include "jkworld/path_seed.h"
#include "jutils/object.h"

class JtAssetCollector;
class JtBody;
class JtClip;
class JtEventLoadObject;
class JtGeom;
class JtGeomCache;
class JtTextureEffect;
class JtSimpleLoadObject;

class JKWORLD_API JtLoadObject : public Utils::Object {
 public:
  // The classes in use.
  enum loadPriority : int32_t {
    kUrgent = 0,
    kWhileRendering = 1,
    kScopeCell = 2,
    kClumpUnpacking = 3,
    kClumpReading = 4,
    kLoadedEventWithClump = 5,
    kClumpUnpackingLater = 6,
    kClumpReadingLater = 7,
    kScopeProcess = 8,
    kLevelOfDetail = 9,
  };

  JtLoadObject(unsigned int priority, loadPriority pClass, JtActivePathSeed* path);
  JtLoadObject(const JtLoadObject& other) = default;
  JtLoadObject& operator=(const JtLoadObject& other) = default;
  ~JtLoadObject() override = default;

  // Raises the process-wide sequence counter and gives its new value.
  static unsigned int sequence();

  unsigned int priority() const { return priority_; }
  void priority(unsigned int value) { priority_ = value; }
  loadPriority pClass() const { return pClass_; }
  void pClass(loadPriority value) { pClass_ = value; }
  JtActivePathSeed* path() const { return path_.get(); }
  void path(JtActivePathSeed* seed) { path_ = seed; }

  // +1 when this request runs first, -1 when the other does, 0 when both keys are equal.
  int compare(const JtLoadObject& other) const;
  bool operator<=(const JtLoadObject& other) const { return compare(other) >= 0; }

  // The seed's mark, or the request's own without a seed.
  bool expired() const;
  void expired(bool mark);

  static JtSimpleLoadObject* create(unsigned int priority, loadPriority pClass, JtActivePathSeed* path,
                                    const JtOIDRefBase& target, void* cache, unsigned int flags);
  static JtEventLoadObject* createLoadedEvent(unsigned int priority, loadPriority pClass, JtActivePathSeed* path,
                                              const JtOIDRefBase& target);

  // Loads the packets of a clip that holds no audio, in order, interning each under the token when it is set.
  void executeClip(JtClip* clip, const JtOIDRefBase& token, JtAssetCollector* collector);

  // The render cache of the seed's client; null without seed, client or cache.
  JtGeomCache* renderCache() const;
  // The body's renderable made in that cache when the body is visible and places a geom that is not a
  // light; otherwise its cache object cleared.
  void executeGeom(JtBody* body);

  virtual bool needsExecuting() const = 0;
  // One run: true when it really loaded something.
  virtual bool execute() = 0;
  // Undoes what an expired request started.
  virtual void cleanup() = 0;
  // The request's letter in the loader's trace.
  virtual char toChar() const = 0;

 private:
  static uint32_t sequence_;

  uint32_t priority_;
  loadPriority pClass_;
  Utils::Ref<JtActivePathSeed> path_;
  bool expired_;
};

class JKWORLD_API JtSimpleLoadObject : public JtLoadObject {
 public:
  // Bits of the flags word.
  static constexpr uint32_t kLoadGeoms = 0x1;
  static constexpr uint32_t kCollectPure = 0x2;
  static constexpr uint32_t kCollectDependent = 0x4;
  static constexpr uint32_t kCollectDependentToo = 0x8;
  static constexpr uint32_t kDependenciesPosted = 0x20;

  JtSimpleLoadObject(unsigned int priority, loadPriority pClass, JtActivePathSeed* path, const JtOIDRefBase& target,
                     void* cache, unsigned int flags);

  const JtOIDRefBase& target() const { return target_; }
  unsigned int flags() const { return flags_; }
  void* cache() const { return cache_; }

  // Posts a request for the reference with this request's keys, seed and flags; this request's
  // dependencies-posted bit is cleared.
  void loadDependency(const JtOIDRefBase& reference);
  // The same with the next sequence number as priority.
  void loadNewDependency(const JtOIDRefBase& reference);

  bool needsExecuting() const override { return target_.valid(); }
  bool execute() override;
  void cleanup() override;
  char toChar() const override;

 private:
  void postDependency(unsigned int priority, const JtOIDRefBase& reference);
  // While the clump analysis runs: the target recorded under the seed's cell, a portal instance's crossing.
  void recordWithCollector(JtStorableBase& target);
  unsigned int collectorBits() const;
  // What the target's kind depends on; false when the remaining steps are skipped.
  bool postDependencies(JtStorableBase& target);
  void postMoverDependencies(JtStorableBase& target);
  bool postCellDependencies(JtStorableBase& target);
  void postGeomDependencies(JtGeom& geom);
  void postBodyDependencies(JtStorableBase& target);
  void loadTexture(JtTextureEffect& texture);
  void postEnvironmentDependencies(JtStorableBase& target);
  void postSequenceDependencies(JtStorableBase& target);
  void postKnowledgeLinks();
  bool linksDue(bool wasResident);

  JtOIDRefBase target_;
  uint32_t flags_;
  void* cache_;
};

class JKWORLD_API JtEventLoadObject : public JtLoadObject {
 public:
  JtEventLoadObject(unsigned int priority, loadPriority pClass, JtActivePathSeed* path, const JtOIDRefBase& target);

  const JtOIDRefBase& target() const { return target_; }

  bool needsExecuting() const override { return true; }
  // A cell with a clump from nowhere waits for its clump (posted again as class 5); otherwise the type-3
  // message about the target is sent.
  bool execute() override;
  void cleanup() override {}
  char toChar() const override { return 'E'; }

 private:
  JtOIDRefBase target_;
};

class JKWORLD_API JtCallbackLoadObject : public JtLoadObject {
 public:
  typedef void (*Callback)(JtCallbackLoadObject* request);

  JtCallbackLoadObject(unsigned int priority, loadPriority pClass, JtActivePathSeed* path, Callback fn,
                       void* context, const JtProtectorBase& pro);
  // A clump request released before it let go of its preload state undoes what it started.
  ~JtCallbackLoadObject() override;

  Callback callback() const { return callback_; }
  void callback(Callback fn) { callback_ = fn; }
  void* context() const { return context_; }
  void context(void* value) { context_ = value; }
  const JtProtectorBase& pro() const { return pro_; }
  void pro(const JtProtectorBase& pin) { pro_ = pin; }

  static bool someoneWaits() { return someoneWaits_; }
  static void someoneWaits(bool value) { someoneWaits_ = value; }

  bool needsExecuting() const override { return true; }
  bool execute() override;
  // With a clump preload state: the pending read waited for and the state let go of.
  void cleanup() override;
  char toChar() const override { return 'b'; }

 private:
  static bool someoneWaits_;

  Callback callback_;
  void* context_;
  JtProtectorBase pro_;
};

class JKWORLD_API JtCallbackInternGeom : public JtLoadObject {
 public:
  JtCallbackInternGeom(unsigned int priority, loadPriority pClass, JtActivePathSeed* path, JtGeom* geom);

  bool needsExecuting() const override { return true; }
  // Interns the geom into the render cache; true.
  bool execute() override;
  void cleanup() override {}
  char toChar() const override { return 'g'; }

 private:
  JtProtectorBase geom_;
};

class JKWORLD_API JtCallbackInternBody : public JtLoadObject {
 public:
  JtCallbackInternBody(unsigned int priority, loadPriority pClass, JtActivePathSeed* path, JtBody* body);

  bool needsExecuting() const override { return true; }
  // Makes the body's renderable now that its geom came in; true.
  bool execute() override;
  void cleanup() override {}
  char toChar() const override { return 'g'; }

 private:
  JtProtectorBase body_;
};
