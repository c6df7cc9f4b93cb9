// Volumes changed by hand inside their elements and sealed again with good CRCs, as a crafted file would be:
// counts far beyond what the element holds, in the root table and in the object index's node list, and a node
// record whose meta leads back to the node itself. Mounting such a file fails with the corrupt-file code and a
// log line, at once, and leaves the file as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "jkstore/jt_volume.h"
#include "jkstore/storable.h"
#include "jkstore/store_state.h"
#include "store_files_support.h"
#include "store_test_support.h"
#include "volume_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using namespace VolumeTest;

class CraftedItem : public JtStorable<CraftedItem> {
 public:
  CraftedItem() {}
  explicit CraftedItem(JtRegBlank* blank) : JtStorable<CraftedItem>(blank) {}
  unsigned int pack(DStream& stream) const override { return stream.put(value); }
  unsigned int unpack(DStream& stream) override { return stream.get(value); }
  unsigned int loadSize() const override { return sizeof(CraftedItem); }
  using JtStorableBase::loadSize;
  JT_STREAMABLE_MEMBERS(CraftedItem)

  int value = 0;
};

// Bytes of the stream forms: a meta OID or OID ('@' and three tagged words), and where the first tagged count
// of a streamable object's payload lies.
const size_t kOIDForm = 16;
const size_t kCountWord = kOIDForm + 1;
// An entry of the node list: the record as a streamable object, its OID and meta OID first.
const size_t kNodeEntry = kOIDForm + kOIDForm + kOIDForm + 2 + 5 + 5 + 3;
const size_t kFirstEntry = kCountWord + 4;

const uint32_t kHeaderRootTablePos = 58;
const uint32_t kHeaderRootTableSize = 63;

// Seals the element whose payload of `size` bytes is at `pos` with the CRC of its bytes as they are now.
void reseal(std::string& file, uint32_t pos, uint32_t size) { putWord(file, pos - 4, crcXfer(file.substr(pos, size))); }

struct Element {
  uint32_t pos;
  uint32_t size;
};

}  // namespace

JT_DEFINE_STORABLE(CraftedItem)

class CraftedVolume : public ::testing::Test {
 protected:
  CraftedVolume() : state_(JtStoreState::theStoreState()) {
    JtVolume* volume = nullptr;
    EXPECT_EQ(0u, state_.attachVol(path().c_str(), 4, 1, 4, &volume));
    for (int i = 0; i < 2500; ++i) {
      CraftedItem* item = new CraftedItem;
      item->value = i;
      oids_.push_back(item->oid());
      EXPECT_TRUE(state_.intern(item->self(), volume));
    }
    EXPECT_TRUE(state_.detatchVol(volume));
    original_ = fileBytes();
    Volume reader(path().c_str());
    reader.readOnly(true);
    EXPECT_EQ(0u, reader.open());
    master_.pos = reader.getRootPosition("masterIndex", master_.size);
  }
  ~CraftedVolume() override {
    while (state_.nVols() > 0) state_.detatchVol(state_.findVolume(1));
  }

  std::string path() const { return folder_.file("crafted.j"); }
  std::string fileBytes() const {
    std::ifstream in(path(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void writeFile(const std::string& bytes) const { std::ofstream(path(), std::ios::binary | std::ios::trunc) << bytes; }

  Element rootTable() const { return {wordIn(original_, kHeaderRootTablePos), wordIn(original_, kHeaderRootTableSize)}; }

  // Mounts the crafted bytes: refused as a corrupt file, logged, and the file untouched.
  void expectRefused(const std::string& crafted, const char* what) {
    writeFile(crafted);
    StoreTest::LogCapture log;
    InfoCapture quietInfo;
    JtVolume* volume = nullptr;
    EXPECT_EQ(0x80040004u, state_.attachVol(path().c_str(), 4, 1, 4, &volume)) << what;
    EXPECT_EQ(nullptr, volume) << what;
    EXPECT_FALSE(log.errors->lines.empty()) << what;
    EXPECT_EQ(crafted, fileBytes()) << what;
  }

  JtStoreState& state_;
  StoreTest::StoreResolverInstalled resolver_;
  StoreTest::TempFolder folder_;
  std::string original_;
  Element master_ = {0, 0};
  std::vector<OID> oids_;
};

std::string formOf(const OID& oid) {
  DStream stream;
  stream.put(oid);
  return std::string(stream.data(), stream.size());
}

TEST_F(CraftedVolume, CountsBeyondWhatTheElementHoldsAreRefusedBeforeAnythingIsSized) {
  ASSERT_NE(0u, master_.pos);
  for (uint32_t count : {0x7FFFFFFFu, 0x20000000u, 0x08000000u, 0xFFFFFFFFu}) {
    for (const Element& element : {rootTable(), master_}) {
      std::string crafted = original_;
      putWord(crafted, element.pos + kCountWord, count);
      reseal(crafted, element.pos, element.size);
      expectRefused(crafted, (std::to_string(count) + " at " + std::to_string(element.pos)).c_str());
    }
  }
  writeFile(original_);
  JtVolume* volume = nullptr;
  ASSERT_EQ(0u, state_.attachVol(path().c_str(), 4, 1, 4, &volume));
}

TEST_F(CraftedVolume, ANodeRecordWhoseMetaLeadsBackToANodeIsRefused) {
  ASSERT_NE(0u, master_.pos);
  const uint32_t nodes = wordIn(original_, master_.pos + kCountWord);
  ASSERT_GE(nodes, 2u);
  for (uint32_t target : {0u, 1u}) {
    std::string crafted = original_;
    const uint32_t first = master_.pos + kFirstEntry;
    const std::string nodeOID = crafted.substr(first + target * kNodeEntry + kOIDForm, kOIDForm);
    for (uint32_t entry = 0; entry < nodes; ++entry) {
      crafted.replace(first + entry * kNodeEntry + 2 * kOIDForm, kOIDForm, nodeOID);
    }
    reseal(crafted, master_.pos, master_.size);
    expectRefused(crafted, ("meta of every node is node " + std::to_string(target)).c_str());
  }
}

// The record of an object, in the node element that holds it, names as its meta the object itself or another
// object: the volume mounts, and loading the object fails with a log line, at once.
TEST_F(CraftedVolume, AnObjectWhoseClassIsItselfOrAnotherObjectFailsToLoad) {
  for (bool itself : {true, false}) {
    for (size_t k : {size_t{0}, size_t{1500}}) {
      const std::string own = formOf(oids_[k]);
      const size_t key = original_.find(own);
      ASSERT_NE(std::string::npos, key);
      const size_t record = original_.find(own, key + 1);
      ASSERT_NE(std::string::npos, record);
      std::string crafted = original_;
      crafted.replace(record + kOIDForm, kOIDForm, itself ? own : formOf(oids_[k + 1]));
      // The node element that holds the record: elements lie one after the other from the header area on.
      uint32_t head = Volume::kHeaderAreaSize;
      for (uint32_t at = head; at < record; at += wordIn(crafted, at + 4)) head = at;
      reseal(crafted, head + 16, wordIn(crafted, head + 4) - 16);
      writeFile(crafted);
      StoreTest::LogCapture log;
      JtVolume* volume = nullptr;
      ASSERT_EQ(0u, state_.attachVol(path().c_str(), 4, 1, 4, &volume));
      JtProtectorBase pin;
      EXPECT_NE(0u, JtOIDRefBase(oids_[k], volume->index()).demand(pin)) << itself << " " << k;
      EXPECT_TRUE(StoreTest::LogCapture::mentions(log.errors->lines, "file is corrupt")) << itself << " " << k;
      EXPECT_TRUE(JtOIDRefBase(oids_[k + 2], volume->index()).demand(pin) == 0) << itself << " " << k;
      EXPECT_TRUE(state_.detatchVol(volume));
    }
  }
}
