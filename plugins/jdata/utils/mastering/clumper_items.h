// The rows of the mastering tool's zone list: a summary row per start zone holding the claim map of the assets
// counted so far, its in-scope and fringe groups, and a row per zone. Each row holds ten byte counters shown in
// kilobytes; adding to a row adds to every row above it, and a row's colour tells how it stands against the
// memory limit.
#pragma once

#include <QtWidgets/QTreeWidgetItem>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "jserver/clump.h"
#include "jserver/texture.h"
#include "jserver/zone.h"

namespace JEditor {
class ClumperLimits;
}

namespace ClumperHelpers {

class SummaryItem;

// Hashes engine handles by their object, consistently with ==.
struct HandleHash {
  std::size_t operator()(const J::ObjectBase& object) const { return object.hash(); }
};
using ObjectSet = std::unordered_set<J::Object, HandleHash>;

// The sort key of a column of numbers: the text padded with '0' to 20 characters, so that it sorts by number.
QString numericKey(const QString& text);

class ClumperItem : public QTreeWidgetItem {
 public:
  // Counter i is shown in column i + 1.
  enum Counter {
    kTotalMemory,
    kTotalDisk,
    kTotalTexture,
    kKnowledge,
    kEssentialMemory,
    kEssentialDisk,
    kEssentialTexture,
    kLuxuryMemory,
    kLuxuryDisk,
    kLuxuryTexture,
    kCounterCount
  };

  explicit ClumperItem(QTreeWidget* parent);
  explicit ClumperItem(QTreeWidgetItem* parent);

  // The summary row above this one; a summary row is its own.
  virtual SummaryItem* summary();
  virtual void updateTitle() {}
  // Columns 1 to 10 from the counters, in kilobytes.
  virtual void updateTexts();
  // Seconds to read the bytes at the access speed; 0 without a speed.
  virtual double loadTime(uint64_t bytes) const;

  // Adds to the counter, an essential or luxury counter also to its total, on this row and every row above.
  void addSize(Counter counter, uint64_t bytes);
  uint64_t size(Counter counter) const { return counters_[counter]; }
  // Dark red with the essential memory over the limit, else dark yellow with the total over it, else black.
  QColor textColour() const;

  // The sort key of a column: column 0's text, the counters' columns padded with '0' to sort by number.
  virtual QString key(int column) const;
  bool operator<(const QTreeWidgetItem& other) const override;
  QVariant data(int column, int role) const override;

 protected:
  // The owning dialog's limits; null outside a zone list.
  const JEditor::ClumperLimits* limits() const;

 private:
  void add(Counter counter, uint64_t bytes);

  std::array<uint64_t, kCounterCount> counters_{};
};

class SummaryItem : public ClumperItem {
 public:
  SummaryItem(QTreeWidget* parent, const J::Zone& startZone);

  SummaryItem* summary() override { return this; }
  QVariant data(int column, int role) const override;

  const J::Zone& startZone() const { return startZone_; }
  // Records the zone as the first to count the asset; false when another zone (or this one) did before.
  bool claim(const J::Object& asset, const J::Object& zone);
  // The zone that first counted the asset; an invalid handle when none did.
  J::Object owner(const J::Object& asset) const;

 private:
  J::Zone startZone_;
  std::unique_ptr<std::map<J::Object, J::Object>> claims_;
};

// The zones within the scope radius ("1") and the fringe one step beyond ("2"); titled with the load time of
// their essential disk bytes. Each sorts by its fixed key in every column, the in-scope group first.
class GroupItem : public ClumperItem {
 public:
  GroupItem(ClumperItem* parent, const char* format, const char* sortKey);

  void updateTitle() override;
  void updateTexts() override;
  QString key(int column) const override;

 private:
  const char* format_;
  const char* sortKey_;
};

class InScopeItem : public GroupItem {
 public:
  explicit InScopeItem(ClumperItem* parent);
};

class FringeItem : public GroupItem {
 public:
  explicit FringeItem(ClumperItem* parent);
};

class ZoneItem : public ClumperItem {
 public:
  // Level: the steps from the start zone, 0 for the start zone itself. Under a summary row the row counts
  // itself from the clumps of the scope.
  ZoneItem(ClumperItem* parent, const J::Zone& zone, unsigned int level, const std::vector<J::Clump>& clumps = {});

  const J::Zone& zone() const { return zone_; }
  unsigned int level() const { return level_; }
  // The assets that must be resident on entry, and their high-detail objects, in the order added.
  const std::vector<J::Object>& essentialAssets() const { return essential_; }
  const std::vector<J::Object>& luxuryAssets() const { return luxury_; }
  void addEssential(const J::Object& asset);
  void addLuxury(const J::Object& asset);

  // The objects that only add detail to the asset: a texture's image levels above its first, all but the
  // last level of a level-of-detail holder.
  static std::vector<J::Object> luxuryDependants(const J::Object& asset);

 private:
  // The sums of a texture's mip chains, split into what is loaded first and what may come later.
  struct TextureBytes {
    uint64_t essential = 0;
    uint64_t luxury = 0;
    ObjectSet seen;
  };

  // Memory, knowledge, entry disk, luxury and textures from the clump into this zone and the clumps one
  // enters it by.
  void calculate(const std::vector<J::Clump>& clumps);
  void essentialMemory(SummaryItem& top, const J::Clump& entry);
  void luxury(SummaryItem& top);
  void textures(const SummaryItem& top);
  void addTextureSizes(const SummaryItem& top, const J::TextureEffect& effect, bool specular,
                       TextureBytes& bytes) const;

  J::Zone zone_;
  unsigned int level_;
  std::vector<J::Object> essential_;
  std::vector<J::Object> luxury_;
  ObjectSet essentialSet_;
  ObjectSet luxurySet_;
};

}  // namespace ClumperHelpers
