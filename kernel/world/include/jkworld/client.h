// A client of the world: a view of it with its render cache and a host name, and the network stubs it is
// handed. A client starts once it has a network manager, which the world gives every client it activates.
#pragma once

#include "jkworld/export.h"
#include "jutils/kernel_string.h"

class JtGeomCache;

// The network stubs: there is no network.
class JKWORLD_API JtNetManager {};
class JKWORLD_API JtServerBase {};

class JKWORLD_API JtClientBase {
 public:
  JtClientBase(JtGeomCache* cache, JtNetManager* netman, const char* hostname);
  JtClientBase(const JtClientBase& other) = default;
  JtClientBase& operator=(const JtClientBase& other) = default;
  ~JtClientBase() = default;

  JtGeomCache* renderCache() const { return renderCache_; }
  JtNetManager* netman() const { return netman_; }
  void netman(JtNetManager* manager) { netman_ = manager; }
  const String& hostname() const { return hostname_; }
  void hostname(const String& name) { hostname_ = name; }
  bool start() { return false; }

 private:
  JtGeomCache* renderCache_;
  JtNetManager* netman_;
  String hostname_;
};

class JKWORLD_API JtClient : public JtClientBase {
 public:
  JtClient(JtGeomCache* cache, JtNetManager* netman, const char* hostname);
  // A copy takes the view; the block stays with the client that owns it.
  JtClient(const JtClient& other);
  JtClient& operator=(const JtClient& other);
  // Frees the owned block.
  ~JtClient();

  // False while the client owns a block; otherwise whether it has a network manager.
  bool start();

 private:
  void* block_;
};
