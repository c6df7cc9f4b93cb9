// The validators of the scene check: one per node, chosen by the node's kind, which checks the node's engine
// name, tells the name it is filed under, and once every node is filed checks the node's place in the scene
// (a zone above it, a symmetrical portal, what a zone holds). The registry files them by kind and name.
#pragma once

#include "jutils/avl_tree.h"
#include "jutils/object.h"
#include "jutils/string.h"

class INode;
class JExport;
class ValidatorRegistry;

class Validator : public Utils::Object {
 public:
  Validator(INode* validated, JExport* run);

  virtual int kind() const;
  virtual Utils::String registryName() const;
  virtual bool checkStructure(const ValidatorRegistry& registry);
  virtual bool checkName();

  Utils::String jName;
  Utils::String maxName;
  INode* node;
  JExport* exporter;

 protected:
  // The engine name of the nearest ancestor whose engine name begins with "ZONE_"; false without one.
  bool hasZoneAncestor() const;
};

class ZoneValidator : public Validator {
 public:
  using Validator::Validator;
  int kind() const override;
  Utils::String registryName() const override;
  bool checkStructure(const ValidatorRegistry& registry) override;
};

class PortalValidator : public Validator {
 public:
  using Validator::Validator;
  int kind() const override;
  Utils::String registryName() const override;
  bool checkStructure(const ValidatorRegistry& registry) override;
  bool checkName() override;

  Utils::String zoneA;
  Utils::String zoneB;
};

class StartPosValidator : public Validator {
 public:
  using Validator::Validator;
  int kind() const override;
  Utils::String registryName() const override;
  bool checkStructure(const ValidatorRegistry& registry) override;
};

class HeartValidator : public Validator {
 public:
  HeartValidator(INode* validated, JExport* run);
  int kind() const override;
  bool checkName() override;

  bool relative;
};

class FxValidator : public Validator {
 public:
  using Validator::Validator;
  int kind() const override;
  Utils::String registryName() const override;
  bool checkStructure(const ValidatorRegistry& registry) override;
};

class ConnectorValidator : public Validator {
 public:
  using Validator::Validator;
  int kind() const override;
};

// The validator of the node's kind, with the kind; null, after a warning, for no node.
Utils::Ref<Validator> makeValidator(INode* node, JExport* exporter, int& kind);

// Validators by kind, then by registry name; a later one of the same kind and name replaces the earlier.
class ValidatorRegistry {
 public:
  void file(int kind, const Utils::String& name, const Utils::Ref<Validator>& validator);
  Utils::Ref<Validator> find(int kind, const Utils::String& name) const;
  bool holdsKind(int kind) const;
  void clear() { byKind_.clear(); }
  // Every validator, by kind and then name.
  template <class Visit>
  void forEach(Visit visit) const;

 private:
  struct OfKind : Utils::Object {
    Utils::AVLTree<Utils::String, Utils::Ref<Validator>> byName;
  };
  Utils::AVLTree<int, Utils::Ref<OfKind>> byKind_;
};

template <class Visit>
void ValidatorRegistry::forEach(Visit visit) const {
  auto& kinds = const_cast<Utils::AVLTree<int, Utils::Ref<OfKind>>&>(byKind_);
  Utils::AVLTreeIter<int, Utils::Ref<OfKind>, Utils::OrderByLess<int>> kind(kinds);
  for (bool atKind = kind.first(); atKind; atKind = kind.next()) {
    Utils::AVLTreeIter<Utils::String, Utils::Ref<Validator>, Utils::OrderByLess<Utils::String>> entry(
        kind.value()->byName);
    for (bool at = entry.first(); at; at = entry.next()) visit(entry.value());
  }
}
