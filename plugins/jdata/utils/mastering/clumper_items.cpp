/*
 * Counts the sizes shown in the mastering tool's zone list and presents them as rows. A ZoneItem
 * works out its sizes from the clumps while it is constructed and passes them to addSize(), which
 * adds them to the row and the rows above it, so group and summary rows hold sums. The summary row
 * keeps the claims: the first zone to claim an asset carries its memory, later ones list it
 * without that size. Within a zone the essential assets come first, as the luxury and texture
 * steps work from them and from the claims.
 */
#include "mastering/clumper_items.h"

#include <QtGui/QFont>

#include <algorithm>

#include "jserver/clip.h"
#include "jserver/fx_class.h"
#include "jserver/lodholder.h"
#include "jserver/shader.h"
#include "mastering/clumper_limits.h"
#include "mastering/clumper_sizes.h"
#include "mastering/zone_list.h"
#include "zone/zone_builder.h"

namespace ClumperHelpers {

namespace {

// The total that an essential or luxury counter also adds to; the counter itself for the others.
ClumperItem::Counter totalOf(ClumperItem::Counter counter) {
  switch (counter) {
    case ClumperItem::kEssentialMemory:
    case ClumperItem::kLuxuryMemory:
      return ClumperItem::kTotalMemory;
    case ClumperItem::kEssentialDisk:
    case ClumperItem::kLuxuryDisk:
      return ClumperItem::kTotalDisk;
    case ClumperItem::kEssentialTexture:
    case ClumperItem::kLuxuryTexture:
      return ClumperItem::kTotalTexture;
    default:
      // Returning the counter itself tells add() that there is no total to raise as well.
      return counter;
  }
}

QString nameOf(const J::Object& object) { return QString::fromUtf8(static_cast<const char*>(object.name())); }

// The image clip a bitmap's pixels come from; invalid when it has none.
J::Clip imageClipOf(const J::Bitmap& bitmap) {
  if (!bitmap.valid()) return J::Clip();
  const J::Text name = bitmap.clipName();
  if (!*static_cast<const char*>(name)) return J::Clip();
  return J::Clip::find(name, "image");
}

uint64_t clumpDiskSize(const J::Clump& clump) {
  const J::List assets = clump.assets();
  uint64_t size = 0;
  for (unsigned int i = 0; i < assets.size(); ++i) size += JEditor::clumperDiskSize(assets.at(i));
  return size;
}

// The texels of a square texture of side 2^level and all its smaller levels: 1 + 4 + ... + 4^level.
uint64_t mipChainTexels(unsigned int level) { return ((uint64_t{1} << (2 * (level + 1))) - 1) / 3; }

}  // namespace

// The largest 64-bit number has twenty digits, so padded strings compare as numbers do: 9 comes
// before 10, which plain text would reverse.
QString numericKey(const QString& text) { return text.rightJustified(20, QLatin1Char('0')); }

// A virtual call in a constructor stays within this class, so GroupItem's override does not run
// before its format is set. GroupItem's own constructor sets the title instead.
ClumperItem::ClumperItem(QTreeWidget* parent) : QTreeWidgetItem(parent) { updateTexts(); }

ClumperItem::ClumperItem(QTreeWidgetItem* parent) : QTreeWidgetItem(parent) { updateTexts(); }

// Passes the question up the tree. This version gives null at a row without a ClumperItem above
// it, and ZoneItem::calculate() then counts nothing.
SummaryItem* ClumperItem::summary() {
  auto* above = dynamic_cast<ClumperItem*>(parent());
  return above ? above->summary() : nullptr;
}

void ClumperItem::updateTexts() {
  for (int counter = 0; counter < kCounterCount; ++counter) {
    // Column 0 is the title, so a counter stands one column further on, in whole kilobytes: 1535
    // bytes show as 1.
    setText(counter + 1, QString::number(counters_[counter] >> 10));
  }
}

double ClumperItem::loadTime(uint64_t bytes) const {
  const JEditor::ClumperLimits* given = limits();
  const uint64_t speed = given ? given->accessSpeedBytes() : 0;
  // In seconds: 3145728 bytes at 1048576 a second give 3. A missing or zero speed gives 0 instead
  // of a division by zero.
  return speed == 0 ? 0.0 : static_cast<double>(bytes) / static_cast<double>(speed);
}

void ClumperItem::addSize(Counter counter, uint64_t bytes) {
  for (ClumperItem* row = this; row; row = dynamic_cast<ClumperItem*>(row->parent())) row->add(counter, bytes);
}

void ClumperItem::add(Counter counter, uint64_t bytes) {
  counters_[counter] += bytes;
  const Counter total = totalOf(counter);
  // Callers hand in the essential or luxury part and the total follows here; adding to the total
  // as well would count the bytes twice.
  if (total != counter) counters_[total] += bytes;
  updateTexts();
}

QColor ClumperItem::textColour() const {
  static const QColor overEssential(192, 0, 0);
  static const QColor overTotal(192, 192, 0);
  static const QColor within(0, 0, 0);
  const JEditor::ClumperLimits* given = limits();
  if (!given) return within;
  const uint64_t limit = given->memoryLimitBytes();
  // The essential part is tested first because the total includes it. With a limit of 64 MB, 70
  // essential gives red, 50 essential in a total of 70 gives yellow, and a total of exactly 64
  // stays black.
  if (counters_[kEssentialMemory] > limit) return overEssential;
  if (counters_[kTotalMemory] > limit) return overTotal;
  return within;
}

QString ClumperItem::key(int column) const {
  if (column == 0) return text(0);
  return numericKey(text(column));
}

bool ClumperItem::operator<(const QTreeWidgetItem& other) const {
  const auto* row = dynamic_cast<const ClumperItem*>(&other);
  const QTreeWidget* list = treeWidget();
  if (!row || !list) return QTreeWidgetItem::operator<(other);
  const int column = list->sortColumn();
  return key(column) < row->key(column);
}

QVariant ClumperItem::data(int column, int role) const {
  if (role == Qt::ForegroundRole) return textColour();
  if (role == Qt::TextAlignmentRole && column > 0) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  return QTreeWidgetItem::data(column, role);
}

const JEditor::ClumperLimits* ClumperItem::limits() const {
  const auto* list = dynamic_cast<const ZoneList*>(treeWidget());
  return list ? list->limits() : nullptr;
}

SummaryItem::SummaryItem(QTreeWidget* parent, const J::Zone& startZone)
    : ClumperItem(parent), startZone_(startZone) {
  setText(0, QStringLiteral("Zone %1").arg(nameOf(startZone)));
}

QVariant SummaryItem::data(int column, int role) const {
  if (role != Qt::FontRole) return ClumperItem::data(column, role);
  QFont font = treeWidget() ? treeWidget()->font() : QFont();
  font.setWeight(QFont::Bold);
  return font;
}

bool SummaryItem::claim(const J::Object& asset, const J::Object& zone) {
  if (!claims_) claims_ = std::make_unique<std::map<J::Object, J::Object>>();
  // emplace() leaves an existing entry alone, so the first claim stands. A second claim by the
  // same zone is refused too, which keeps an asset that is listed twice from being counted twice.
  return claims_->emplace(asset, zone).second;
}

J::Object SummaryItem::owner(const J::Object& asset) const {
  if (!claims_) return J::Object();
  const auto found = claims_->find(asset);
  return found == claims_->end() ? J::Object() : found->second;
}

GroupItem::GroupItem(ClumperItem* parent, const char* format, const char* sortKey)
    : ClumperItem(parent), format_(format), sortKey_(sortKey) {
  updateTitle();
}

void GroupItem::updateTitle() {
  setText(0, QString::fromLatin1(format_).arg(loadTime(size(kEssentialDisk)), 0, 'g'));
}

void GroupItem::updateTexts() {
  ClumperItem::updateTexts();
  updateTitle();
}

// Ignores the column, so that sorting by a size still compares "1" with "2" and keeps In-Scope
// before Fringe in ascending order.
QString GroupItem::key(int) const { return QString::fromLatin1(sortKey_); }

InScopeItem::InScopeItem(ClumperItem* parent) : GroupItem(parent, "In-Scope (load time %1s)", "1") {}

FringeItem::FringeItem(ClumperItem* parent) : GroupItem(parent, "Fringe (load time %1s)", "2") {}

ZoneItem::ZoneItem(ClumperItem* parent, const J::Zone& zone, unsigned int level,
                   const std::vector<J::Clump>& clumps)
    : ClumperItem(parent), zone_(zone), level_(level) {
  setText(0, nameOf(zone));
  if (const QPixmap* pixmap = JEditor::ZoneBuilder::instance()->pixmap()) setIcon(0, QIcon(*pixmap));
  calculate(clumps);
}

void ZoneItem::addEssential(const J::Object& asset) {
  // The vector keeps the order for walking through the assets; the set answers membership quickly
  // in luxury().
  essential_.push_back(asset);
  essentialSet_.insert(asset);
}

void ZoneItem::addLuxury(const J::Object& asset) {
  luxury_.push_back(asset);
  luxurySet_.insert(asset);
}

void ZoneItem::calculate(const std::vector<J::Clump>& clumps) {
  SummaryItem* top = summary();
  if (!top) return;
  // The entry is the clump that leads here from no zone; it supplies the essential assets and the
  // knowledge. The entering clumps are those the disk size is taken from: at level 1 the ones from
  // the start zone, at other levels the ones from any zone, and at level 0 the entry too.
  J::Clump entry;
  std::vector<const J::Clump*> entering;
  for (const J::Clump& clump : clumps) {
    if (clump.toZone() != zone_) continue;
    const J::Zone from = clump.fromZone();
    if (!from.valid()) {
      entry = clump;
      if (level_ == 0) entering.push_back(&clump);
    } else if (level_ != 1 || from == top->startZone()) {
      entering.push_back(&clump);
    }
  }
  if (!entry.valid()) return;
  essentialMemory(*top, entry);
  addSize(kKnowledge, entry.knowledge().memorySize());
  uint64_t largest = 0;
  // The largest single clump counts, not their sum: clumps of 300 KB and 500 KB give 500 KB.
  // Claims play no part in this size.
  for (const J::Clump* clump : entering) largest = std::max(largest, clumpDiskSize(*clump));
  addSize(kEssentialDisk, largest);
  luxury(*top);
  textures(*top);
}

void ZoneItem::essentialMemory(SummaryItem& top, const J::Clump& entry) {
  const J::List assets = entry.assets();
  uint64_t sum = 0;
  for (unsigned int i = 0; i < assets.size(); ++i) {
    const J::Object asset = assets.at(i);
    if (top.claim(asset, zone_)) sum += JEditor::clumperMemorySize(asset);
    // Added even when another zone holds the claim, so the asset is listed here and luxury() still
    // looks for its dependants.
    addEssential(asset);
  }
  addSize(kEssentialMemory, sum);
}

std::vector<J::Object> ZoneItem::luxuryDependants(const J::Object& asset) {
  std::vector<J::Object> dependants;
  if (const J::Texture texture = J::Texture::cast(asset); texture.valid()) {
    bool first = true;
    for (unsigned int level = 0; level < texture.levels(); ++level) {
      const J::Bitmap bitmap = texture.level(level);
      const J::Clip clip = imageClipOf(bitmap);
      if (!clip.valid()) continue;
      // The first level with an image clip is left out. With clips at levels 0, 1 and 3, the
      // bitmaps and clips of 1 and 3 are returned.
      if (!first) {
        dependants.push_back(bitmap);
        dependants.push_back(clip);
      }
      first = false;
    }
  } else if (const J::LodHolder holder = J::LodHolder::cast(asset); holder.valid()) {
    // The last LOD is left out: of three, 0 and 1 are returned. Adding to the level rather than
    // subtracting from the count keeps a count of 0 from wrapping round.
    for (unsigned int level = 0; level + 1 < holder.lodCount(); ++level) dependants.push_back(holder.lod(level));
  }
  return dependants;
}

void ZoneItem::luxury(SummaryItem& top) {
  uint64_t memory = 0;
  uint64_t disk = 0;
  for (const J::Object& asset : essential_) {
    for (const J::Object& dependant : luxuryDependants(asset)) {
      if (!dependant.valid() || luxurySet_.count(dependant) || essentialSet_.count(dependant)) continue;
      if (top.claim(dependant, zone_)) {
        memory += JEditor::clumperMemorySize(dependant);
        disk += JEditor::clumperDiskSize(dependant);
      }
      // Reached for a dependant claimed elsewhere as well; it is listed without adding to the
      // sizes.
      addLuxury(dependant);
    }
  }
  addSize(kLuxuryMemory, memory);
  addSize(kLuxuryDisk, disk);
}

void ZoneItem::textures(const SummaryItem& top) {
  TextureBytes bytes;
  for (const J::Object& asset : essential_) {
    // Shaders and particles claimed by another zone are passed over, so their textures are not
    // measured through this one.
    if (top.owner(asset) != zone_) continue;
    if (const J::Shader shader = J::Shader::cast(asset); shader.valid()) {
      addTextureSizes(top, shader.diffuseMap(), false, bytes);
      addTextureSizes(top, shader.specularMap(), true, bytes);
    } else if (const J::FxClassParticle particle = J::FxClassParticle::cast(asset); particle.valid()) {
      addTextureSizes(top, particle.texture(), false, bytes);
    }
  }
  addSize(kEssentialTexture, bytes.essential);
  addSize(kLuxuryTexture, bytes.luxury);
}

void ZoneItem::addTextureSizes(const SummaryItem& top, const J::TextureEffect& effect, bool specular,
                               TextureBytes& bytes) const {
  if (const J::FrameTexture frame = J::FrameTexture::cast(effect); frame.valid()) {
    // The wrapped texture is measured in place of the frame texture.
    addTextureSizes(top, frame.texture(), specular, bytes);
    return;
  }
  const J::Texture texture = J::Texture::cast(effect);
  // The texture itself must be claimed by this zone too, and it is measured once however many
  // shaders use it. The first use decides the size, so a shader with one texture in both maps has
  // it measured as diffuse.
  if (!texture.valid() || top.owner(texture) != zone_ || !bytes.seen.insert(texture).second) return;
  bool counted = false;
  uint64_t least = 0;
  uint64_t most = 0;
  for (unsigned int level = texture.lowestLoadLevel(); level < texture.levels(); ++level) {
    const J::Bitmap bitmap = texture.level(level);
    if (!imageClipOf(bitmap).valid()) continue;
    uint64_t texels = mipChainTexels(level);
    // A specular map counts one byte a texel, others the bitmap's depth: level 2 at 32 bits gives
    // 21 * 4 = 84 bytes.
    if (!specular) texels *= bitmap.depth() / 8;
    most = std::max(most, texels);
    // The flag marks the first level measured; without it the initial 0 would win every
    // comparison.
    least = counted ? std::min(least, texels) : texels;
    counted = true;
  }
  if (!counted) return;
  // The smallest chain is essential and the rest up to the largest is luxury: 4 bytes at level 0
  // and 84 at level 2 give 4 and 80. A single level adds no luxury.
  bytes.luxury += most - least;
  bytes.essential += least;
}

}  // namespace ClumperHelpers
