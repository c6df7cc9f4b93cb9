// Path seeds: they tie load requests to the cells of a scope. A live seed stands in the library's list of
// live seeds, in order of creation; when a scope moves on, the seeds of the cells it left expire and every
// request that carries them is cleaned up instead of carried out. A seed may carry the token under which the
// loader interns the assets it loads.
#pragma once

#include <cstdint>
#include <set>

#include "jkstore/oid_ref.h"
#include "jkworld/export.h"
#include "jutils/object.h"

class JtCell;
class JtClient;

class JKWORLD_API JtActivePathSeed : public Utils::Object {
 public:
  // A live seed with the next path id (the first is 1).
  static Utils::Ref<JtActivePathSeed> create(const JtProtector<JtCell>& cell, JtClient* client);
  // A live seed of the same path id and client on another cell.
  Utils::Ref<JtActivePathSeed> generate(const JtProtector<JtCell>& cell) const;
  // The first live seed on the cell; null when none.
  static Utils::Ref<JtActivePathSeed> find(const JtProtector<JtCell>& cell);
  // Every live seed on the cell, or of the client.
  static void expire(const JtProtector<JtCell>& cell);
  static void expire(JtClient* client);
  static unsigned int activeCount();

  // A copy is a live seed of its own, with the same id, cell, client, mark and token.
  JtActivePathSeed(const JtActivePathSeed& other);
  JtActivePathSeed& operator=(const JtActivePathSeed& other);
  // Expires the seed.
  ~JtActivePathSeed() override;

  bool expired() const { return expired_; }
  // True takes a live seed out of the list of live seeds; the mark is kept in any case.
  void expired(bool mark);

  unsigned int pathId() const { return pathId_; }
  JtClient* client() const { return client_; }
  const JtProtector<JtCell>& cell() const { return cell_; }
  // The cell's reference; null without a cell.
  JtOIDRef<JtCell> cellRef() const;
  const JtOIDRefBase& token() const { return token_; }
  void token(const JtOIDRefBase& reference) { token_ = reference; }

  // Whether the object's knowledge-base links are still to be posted under this seed; true once per object.
  bool firstLinksOf(const JtOIDRefBase& object);

 private:
  JtActivePathSeed(uint32_t pathId, const JtProtector<JtCell>& cell, JtClient* client);
  void enlist();
  void delist();

  static uint32_t lastPathId_;

  uint32_t pathId_;
  JtProtector<JtCell> cell_;
  JtClient* client_;
  bool expired_;
  JtOIDRefBase token_;
  std::set<JtOIDRefBase> linked_;
};
