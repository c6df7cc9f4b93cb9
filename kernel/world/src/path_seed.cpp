/*
 * Keeps one shared list of raw pointers to the path seeds that have not expired, and answers which
 * cell has a live seed. Construction puts a seed on the list and expiry or destruction takes it
 * off; the list itself owns nothing. Seeds made by generate share the path number and client of
 * their source, while create starts a new number.
 */
#include "jkworld/path_seed.h"

#include "jkworld/cell.h"
#include "jkworld/world_library.h"

uint32_t JtActivePathSeed::lastPathId_ = 0;

JtActivePathSeed::JtActivePathSeed(uint32_t pathId, const JtProtector<JtCell>& cell, JtClient* client)
    : pathId_(pathId), cell_(cell), client_(client), expired_(false) {
  enlist();
}

JtActivePathSeed::JtActivePathSeed(const JtActivePathSeed& other)
    : Utils::Object(other),
      pathId_(other.pathId_),
      cell_(other.cell_),
      client_(other.client_),
      expired_(other.expired_),
      token_(other.token_) {
  // An expired original gives an expired copy, which must stay off the list.
  if (!expired_) enlist();
}

JtActivePathSeed& JtActivePathSeed::operator=(const JtActivePathSeed& other) {
  pathId_ = other.pathId_;
  cell_ = other.cell_;
  client_ = other.client_;
  token_ = other.token_;
  // expired() can take a seed off the list but not put it on, so a live value needs the enlist
  // below, which ignores a seed already listed.
  expired(other.expired_);
  if (!expired_) enlist();
  return *this;
}

// Delisting here keeps a dangling pointer out of the list.
JtActivePathSeed::~JtActivePathSeed() { expired(true); }

Utils::Ref<JtActivePathSeed> JtActivePathSeed::create(const JtProtector<JtCell>& cell, JtClient* client) {
  // The increment comes first, so the first path gets number 1.
  return Utils::Ref<JtActivePathSeed>(new JtActivePathSeed(++lastPathId_, cell, client));
}

Utils::Ref<JtActivePathSeed> JtActivePathSeed::generate(const JtProtector<JtCell>& cell) const {
  return Utils::Ref<JtActivePathSeed>(new JtActivePathSeed(pathId_, cell, client_));
}

Utils::Ref<JtActivePathSeed> JtActivePathSeed::find(const JtProtector<JtCell>& cell) {
  const Utils::Vector<JtActivePathSeed*>& seeds = jtActivePathSeeds();
  for (unsigned int i = 0; i < seeds.count(); ++i) {
    if (seeds[i]->cell_ == cell) return Utils::Ref<JtActivePathSeed>(seeds[i]);
  }
  return Utils::Ref<JtActivePathSeed>();
}

void JtActivePathSeed::expire(const JtProtector<JtCell>& cell) {
  Utils::Vector<JtActivePathSeed*>& seeds = jtActivePathSeeds();
  unsigned int i = 0;
  // Expiring a seed removes it from this list, so i moves on only past a seed that stays. With
  // seeds A, B, C and a match on B and C, i stays at 1 while both go.
  while (i < seeds.count()) {
    if (seeds[i]->cell_ == cell) {
      seeds[i]->expired(true);
    } else {
      ++i;
    }
  }
}

void JtActivePathSeed::expire(JtClient* client) {
  Utils::Vector<JtActivePathSeed*>& seeds = jtActivePathSeeds();
  unsigned int i = 0;
  while (i < seeds.count()) {
    if (seeds[i]->client_ == client) {
      seeds[i]->expired(true);
    } else {
      ++i;
    }
  }
}

unsigned int JtActivePathSeed::activeCount() { return jtActivePathSeeds().count(); }

void JtActivePathSeed::expired(bool mark) {
  if (mark && !expired_) delist();
  expired_ = mark;
}

JtOIDRef<JtCell> JtActivePathSeed::cellRef() const {
  return cell_.valid() ? cell_->self() : JtOIDRef<JtCell>();
}

bool JtActivePathSeed::firstLinksOf(const JtOIDRefBase& object) { return linked_.insert(object).second; }

void JtActivePathSeed::enlist() {
  Utils::Vector<JtActivePathSeed*>& seeds = jtActivePathSeeds();
  for (unsigned int i = 0; i < seeds.count(); ++i) {
    if (seeds[i] == this) return;
  }
  seeds.add(this);
}

void JtActivePathSeed::delist() {
  Utils::Vector<JtActivePathSeed*>& seeds = jtActivePathSeeds();
  for (unsigned int i = 0; i < seeds.count(); ++i) {
    if (seeds[i] == this) {
      seeds.removeAtOrdered(i);
      return;
    }
  }
}
