/*
 * Holds what a client works with, its render cache, net manager and host name, and a memory block
 * that the destructor frees.
 */
#include "jkworld/client.h"

#include "jutils/allocator.h"

JtClientBase::JtClientBase(JtGeomCache* cache, JtNetManager* netman, const char* hostname)
    : renderCache_(cache), netman_(netman), hostname_(hostname ? hostname : "") {}

JtClient::JtClient(JtGeomCache* cache, JtNetManager* netman, const char* hostname)
    : JtClientBase(cache, netman, hostname), block_(nullptr) {}

// The block is not copied, since both destructors would free it; assignment likewise leaves it
// alone.
JtClient::JtClient(const JtClient& other) : JtClientBase(other), block_(nullptr) {}

JtClient& JtClient::operator=(const JtClient& other) {
  JtClientBase::operator=(other);
  return *this;
}

JtClient::~JtClient() {
  if (block_) Utils::Allocator::theAllocator()->free(block_);
}

bool JtClient::start() { return !block_ && netman() != nullptr; }
