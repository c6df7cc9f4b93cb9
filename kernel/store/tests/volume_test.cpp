// Volume files: the bytes of a new volume, space allocation, replace and destroy with their dead marks, the
// root table, reopening, open failures, the recovery walk, encrypted elements, failed writes, large elements
// and the reads of a small volume.
#include "jkstore/volume.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "jkstore/key.h"
#include "jkstore/oid.h"
#include "jkstore/reference_resolver.h"
#include "jkstore/volume_walker.h"
#include "jsys/file_test_hooks.h"
#include "file_faults.h"
#include "store_test_support.h"
#include "volume_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using StoreTest::LogCapture;
using namespace VolumeTest;

// The bytes a created and once flushed volume must hold when nothing was stored.
std::string goldenEmptyVolume() {
  // Builds the file from the format alone, without the volume code, so a change to the stored
  // layout shows up as a difference in bytes. The header names its own type by the OID derived
  // from "VolumeHeader".
  const OID meta = genWellKnownOid(String("VolumeHeader"));
  std::string header;
  header += '@';
  for (uint32_t word : {meta.machineNum(), meta.timeBits(), meta.tickBits()}) header += tagged(word);
  // After the 16 bytes of '@' and OID come the magic, the major and minor version, the info
  // position and size, and the root table position and size. Each is a tag byte and a 4-byte word,
  // so behind the 16-byte head the words lie at file offsets 33, 38, 43, 48, 53, 58 and 63, which
  // the damage tests below patch.
  for (uint32_t word : {0x4B534556u, 0u, 906u, 1040u, 10u, 0u, 0u}) header += tagged(word);
  EXPECT_EQ(51u, header.size());
  // The magic is stored low byte first: 0x4B534556 becomes the bytes 56 45 53 4B. Its tag is at
  // 16, so the text begins at 17.
  EXPECT_EQ("VESK", header.substr(17, 4));
  // The header's head counts the saves in its third word: this is the first.
  std::string file = word32(0xB10B0001u) + word32(1024) + word32(1) + word32(crcXfer(header)) + header;
  // The header element claims the whole first 1024 bytes, as its length word says, though its
  // checksum covers just the 51 bytes in use. The first element after it therefore starts at 1024.
  file.resize(1024, '\0');
  // With nothing stored, the info is 10 bytes: the end of data and a zero. Its head's length word
  // counts the head as well, hence 26, and the header's 1040 is the payload's place, 1024 + 16.
  const std::string info = tagged(1024) + tagged(0);
  file += word32(0xB10B0002u) + word32(26) + word32(0) + word32(crcXfer(info)) + info;
  return file;
}

// The digits 1 to 9 are the customary check input for a CRC. The expected files and the resealed
// damage below rest on this function, so it is pinned against a known value first.
TEST(VolumeCrc, CheckValueOfTheTestsOwnCrc) { EXPECT_EQ(0xBD0BE338u, crcXfer("123456789")); }

TEST_F(VolumeFile, NewVolumeFlushedOnceIsTheGoldenBytesAndReopens) {
  {
    Volume volume(path().c_str());
    EXPECT_FALSE(volume.exists());
    ASSERT_EQ(0u, volume.open());
    EXPECT_TRUE(volume.isOpen());
    // Opening a volume that is already open succeeds and changes nothing.
    EXPECT_EQ(0u, volume.open());
    EXPECT_EQ(1024u, volume.pLimit());
    // Nothing has reached the file before the first flush, so the limit of 1024 exists just in
    // memory so far.
    EXPECT_EQ("", fileBytes());
    ASSERT_EQ(0u, volume.flush());
  }
  // Compared after the scope has ended, so that whatever closing the volume might write would show
  // here too.
  EXPECT_EQ(goldenEmptyVolume(), fileBytes());
  Volume again(path().c_str());
  ASSERT_EQ(0u, again.open());
  EXPECT_EQ(1040u, again.head().infoPos());
  EXPECT_EQ(10u, again.head().infoSize());
  EXPECT_EQ(0u, again.head().rootTablePos());
  // The info element that the header names is kept until the next flush has superseded it.
  EXPECT_EQ(1050u, again.pLimit());
  EXPECT_EQ(0u, again.internalFreeSpace());
  EXPECT_TRUE(again.allowClumps());
  EXPECT_FALSE(again.wrongEndian());
}

TEST_F(VolumeFile, CreateOrTruncateGivesAFreshEmptyVolumeOverAnExistingFile) {
  // The old content is longer than the 1050 bytes of a fresh volume and holds no valid header. The
  // comparison at the end covers the length as well, so a tail left over from the old file would
  // fail it.
  writeFile(std::string(3000, 'x'));
  {
    Volume volume(path().c_str());
    volume.storeAccess(2);
    ASSERT_EQ(0u, volume.open());
    EXPECT_EQ(1024u, volume.pLimit());
    EXPECT_EQ(0u, volume.rootTable().count());
    ASSERT_EQ(0u, volume.flush());
  }
  EXPECT_EQ(goldenEmptyVolume(), fileBytes());
}

TEST_F(VolumeFile, MissingFileReadOnlyFailsWithTheMediaCode) {
  LogCapture log;
  Volume volume(path().c_str());
  // Access 1 asks for an existing file, so a missing one is an error here, whereas the default
  // access in the test above creates it.
  volume.storeAccess(1);
  EXPECT_EQ(0x8004070Bu, volume.open());
  EXPECT_FALSE(volume.isOpen());
  EXPECT_TRUE(LogCapture::mentions(log.errors->lines, "cannot find or access it"));
}

// One program writes a volume: a second writable open is refused, while a read-only one reads the last save.
TEST_F(VolumeFile, AWritableOpenOfAFileThatAnotherWriterHoldsIsRefused) {
  makeVolume({{"a", "alpha"}});
  // This volume has to stay open to the end of the test: the refusal of the second writer and the
  // read beside a live writer both depend on it.
  Volume writer(path().c_str());
  ASSERT_EQ(0u, writer.open());
  {
    LogCapture log;
    Volume second(path().c_str());
    EXPECT_EQ(0x8004070Bu, second.open());
    EXPECT_FALSE(second.isOpen());
    EXPECT_TRUE(LogCapture::mentions(log.errors->lines, "Volume " + path() +
                                                            " is being written by another program: it cannot be "
                                                            "opened for writing"));
  }
  // The reader declares itself read only before the open, which is what lets it in while the
  // writer still holds the file.
  Volume reader(path().c_str());
  reader.readOnly(true);
  ASSERT_EQ(0u, reader.open());
  EXPECT_EQ("alpha", rootPayload(reader, "a"));
}

// A file that cannot be written (and that no writer holds) is still read: the open falls back to read only.
TEST_F(VolumeFile, AWritableOpenOfAReadOnlyFileFallsBackToReadOnly) {
  makeVolume({{"a", "alpha"}});
  ASSERT_EQ(0, chmod(path().c_str(), 0444));
  // Permission bits do not bind a privileged user such as root, for whom the open would succeed as
  // writable and the fallback would not be reached.
  if (access(path().c_str(), W_OK) == 0) GTEST_SKIP() << "this user writes read-only files";
  LogCapture log;
  InfoCapture info;
  Volume reader(path().c_str());
  // The fallback has a code of its own, distinct from 0, so a caller who asked for a writable
  // volume can tell that it did not get one.
  EXPECT_EQ(Volume::kOpenedReadOnly, reader.open());
  EXPECT_TRUE(reader.readOnly());
  EXPECT_TRUE(LogCapture::mentions(info.lines(), "Opening volume " + path() + " only read only"));
  EXPECT_EQ("alpha", rootPayload(reader, "a"));
  // With nothing to write, a flush of a read-only volume counts as a success, not an error.
  EXPECT_EQ(0u, reader.flush());
}

// Access 1 reads an existing file: the volume is read only and nothing is ever written to the file.
TEST_F(VolumeFile, AccessOneOpensReadOnlyAndWritesNothing) {
  makeVolume({{"a", "alpha"}});
  const std::string before = fileBytes();
  {
    LogCapture log;
    FileFaults::Disk disk;
    Volume volume(path().c_str());
    volume.storeAccess(1);
    // Read only was asked for here, so the result is a plain 0 and not the code of the fallback.
    ASSERT_EQ(0u, volume.open());
    EXPECT_TRUE(volume.readOnly());
    EXPECT_EQ("alpha", rootPayload(volume, "a"));
    EXPECT_EQ(0u, volume.flush());
    // Counting the write calls is stricter than comparing the bytes below: a write of identical
    // bytes would leave the file unchanged but still be counted.
    EXPECT_EQ(0u, disk.writeCount());
    EXPECT_TRUE(log.errors->lines.empty());
  }
  EXPECT_EQ(before, fileBytes());
}

// Free intervals [1100, 1400) and [2000, 2400): first fit takes fronts, or whole intervals when less than 128
// bytes would remain; what fits nowhere goes at the end of data.
TEST_F(VolumeFile, FirstFitAllocation) {
  OpenVolume volume(path());
  ASSERT_EQ(0u, volume.open());
  // Moving the end of data first and then releasing two ranges gives an exact pattern of free
  // space without storing elements.
  volume.growTo(2400);
  volume.release(1100, 300);
  volume.release(2000, 400);
  struct Step {
    unsigned int payload;
    unsigned int head;
    unsigned int length;
    std::vector<std::pair<unsigned int, unsigned int>> freeAfter;
  };
  // Each payload needs 16 bytes more for its head. 100 takes 116 of 300 and leaves 184. 60 takes
  // 76 of those 184, which would leave 108, less than 128, so it gets all 184. 500 needs 516, more
  // than the 400 left, and goes to the end at 2400. 120 takes 136 of 400 and leaves 264.
  const Step steps[] = {
      {100, 1100, 116, {{1216, 1400}, {2000, 2400}}},
      {60, 1216, 184, {{2000, 2400}}},
      {500, 2400, 516, {{2000, 2400}}},
      {120, 2000, 136, {{2136, 2400}}},
  };
  for (const Step& step : steps) {
    // The size is passed in as the payload's length and comes back as the length reserved, head
    // and slack included.
    unsigned int size = step.payload;
    EXPECT_EQ(step.head, volume.allocate(size)) << step.payload;
    EXPECT_EQ(step.length, size) << step.payload;
    EXPECT_EQ(step.freeAfter, intervals(volume.freeSpace())) << step.payload;
  }
  // Just the third step moved the end of data: 2400 + 516.
  EXPECT_EQ(2916u, volume.pLimit());

  OpenVolume exact(path() + "2");
  ASSERT_EQ(0u, exact.open());
  exact.growTo(1300);
  exact.release(1100, 200);
  // 120 + 16 = 136 of the 200 free bytes would leave 64, so the whole interval is taken and no
  // free space remains.
  unsigned int size = 120;
  EXPECT_EQ(1100u, exact.allocate(size));
  EXPECT_EQ(200u, size);
  EXPECT_EQ(0u, exact.internalFreeSpace());

  OpenVolume appending(path() + "3");
  ASSERT_EQ(0u, appending.open());
  appending.growTo(1300);
  appending.release(1100, 200);
  appending.appendStrategy(true);
  // 26 bytes would fit easily into the free 200, but the append strategy passes over free
  // intervals and places the element at the end, 1300.
  size = 10;
  EXPECT_EQ(1300u, appending.allocate(size));
}

// The head position that the literal first-fit walk over the free intervals gives a payload.
unsigned int literalFirstFit(const Volume& volume, unsigned int payload) {
  // The rule about remainders below 128 bytes is left out on purpose: it changes how much an
  // element takes, not where its head lies.
  const unsigned int need = payload + Volume::kHeadSize;
  for (const auto& interval : intervals(volume.freeSpace())) {
    if (interval.second - interval.first >= need) return interval.first;
  }
  return volume.pLimit();
}

// Random puts, destroys and replaces of random sizes with flushes between them, reopened now and then: every
// put lands where the literal walk over the free intervals before it says.
TEST_F(VolumeFile, PutsInAFragmentedVolumeLandWhereTheLiteralFirstFitWalkSays) {
  // A fixed seed makes each run take the same steps, so a failure reported by round and step can
  // be repeated.
  std::mt19937 random(2024);
  // Holds payload positions, as the volume returns them. It outlives the volume of each round, so
  // positions from an earlier round are destroyed and replaced after a reopen.
  std::vector<unsigned int> live;
  unsigned int checked = 0;
  for (int round = 0; round < 4; ++round) {
    Volume volume(path().c_str());
    ASSERT_EQ(0u, volume.open());
    for (int step = 0; step < 300; ++step) {
      // 0 to 2 destroy, 3 replaces and the rest put. While nothing is live, a destroy or replace
      // falls through to a put.
      const unsigned int choice = random() % 10;
      if (choice < 3 && !live.empty()) {
        const size_t victim = random() % live.size();
        volume.destroyElement(live[victim]);
        live.erase(live.begin() + static_cast<long>(victim));
      } else if (choice < 4 && !live.empty()) {
        const size_t replaced = random() % live.size();
        DStream data = payload(std::string(1 + random() % 400, 'r'));
        // The element may have moved, so the new position has to take the place of the old one, or
        // a later step would destroy space that is no longer this element's.
        live[replaced] = volume.replaceElement(data, live[replaced], Volume::kKindData);
        ASSERT_NE(0u, live[replaced]);
      } else {
        // Mostly small sizes with some up to 600 leave holes of many lengths, some of which are
        // too short for what comes later.
        const unsigned int size = 1 + random() % (choice < 8 ? 100 : 600);
        // Must be worked out before the put, which changes the free intervals and perhaps the end
        // of data.
        const unsigned int expected = literalFirstFit(volume, size);
        DStream data = payload(std::string(size, 'p'));
        const unsigned int pos = volume.putElement(data, Volume::kKindData);
        ASSERT_EQ(expected + Volume::kHeadSize, pos) << round << " " << step;
        live.push_back(pos);
        ++checked;
      }
      // A flush stores a new info element and frees the superseded one, so it reshapes the free
      // space as well.
      if (step % 25 == 24) {
        ASSERT_EQ(0u, volume.flush());
      }
    }
    ASSERT_EQ(0u, volume.flush());
  }
  // Guards against a run that passes because it hardly tested a put: of 1200 steps well over 500
  // should have been puts.
  EXPECT_GT(checked, 500u);
}

TEST_F(VolumeFile, ReplaceMarksTheOldCopyDeadOnlyWhenTheNewOneMoves) {
  Volume volume(path().c_str());
  ASSERT_EQ(0u, volume.open());
  DStream first = payload(std::string(100, 'a'));
  const unsigned int pos = volume.putElement(first, Volume::kKindData);
  ASSERT_EQ(1040u, pos);
  EXPECT_EQ(std::string(100, 'a'), bytesAfterHead(first));

  DStream same = payload(std::string(100, 'b'));
  // A payload of the same length fits where the old one lies, so the position stays and the type
  // word carries no dead mark.
  EXPECT_EQ(pos, volume.replaceElement(same, pos, Volume::kKindData));
  EXPECT_EQ(0xB10B000Fu, wordAt(1024));
  EXPECT_EQ(std::string(100, 'b'), elementPayload(volume, pos, 100));

  DStream bigger = payload(std::string(200, 'c'));
  // 200 + 16 bytes do not fit into the 116 at 1024, so the element goes behind it, with its head
  // at 1140 and its payload at 1156. The old head gains the bit 0x8000 and its 116 bytes become
  // free.
  const unsigned int moved = volume.replaceElement(bigger, pos, Volume::kKindData);
  EXPECT_EQ(1040u + 116u, moved);
  EXPECT_EQ(0xB10B800Fu, wordAt(1024));
  EXPECT_EQ((Intervals{{1024, 1140}}), intervals(volume.freeSpace()));

  // Position 0 means no element, so destroying it changes nothing.
  volume.destroyElement(0);
  EXPECT_EQ((Intervals{{1024, 1140}}), intervals(volume.freeSpace()));
  volume.destroyElement(moved);
  EXPECT_EQ(0xB10B800Fu, wordAt(moved - 16));
  // The 216 bytes from 1140 to 1356 touch the interval already free, and the two are joined into
  // one of 332 bytes.
  EXPECT_EQ((Intervals{{1024, 1356}}), intervals(volume.freeSpace()));
  EXPECT_EQ(332u, volume.internalFreeSpace());
}

TEST_F(VolumeFile, RootTableKeepsDuplicateNamesAndDestroyRemovesTheEntry) {
  Volume volume(path().c_str());
  ASSERT_EQ(0u, volume.open());
  DStream one = payload("one");
  DStream two = payload("two");
  const unsigned int first = volume.putRootElement(one, "twin", Volume::kKindData);
  const unsigned int second = volume.putRootElement(two, "twin", Volume::kKindData);
  // A root element is marked by the bit 0x4000 in its type word, besides its kind.
  EXPECT_EQ(0xB10B400Fu, wordAt(first - 16));
  EXPECT_EQ(2u, volume.rootTable().count());
  DStream other = payload("other");
  // Replacing a name that is not in the table adds it, in contrast to putRootElement above, which
  // adds a second entry under a name that exists.
  const unsigned int third = volume.replaceRootElement(other, "alone", Volume::kKindData);
  EXPECT_EQ(3u, volume.rootTable().count());
  EXPECT_EQ(names(volume), (std::vector<std::string>{"alone", "twin", "twin"}));

  // A lookup that finds nothing returns 0 and leaves the caller's stream and size alone, so a
  // value set beforehand can serve as a default.
  DStream untouched = payload("keep");
  EXPECT_EQ(0u, volume.getRootElement(untouched, "nobody"));
  EXPECT_EQ("keep", std::string(untouched.data(), untouched.size()));
  unsigned int size = 77;
  EXPECT_EQ(0u, volume.getRootPosition("nobody", size));
  EXPECT_EQ(77u, size);
  EXPECT_EQ(third, volume.getRootPosition("alone", size));
  EXPECT_EQ(5u, size);

  DStream renewed = payload("renewed!");
  const unsigned int fourth = volume.replaceRootElement(renewed, "alone", Volume::kKindData);
  EXPECT_EQ(3u, volume.rootTable().count());
  EXPECT_EQ(fourth, volume.getRootPosition("alone", size));
  EXPECT_EQ(8u, size);
  EXPECT_EQ("renewed!", rootPayload(volume, "alone"));

  // Destroying by position removes the entry that points there, not the first or every entry of
  // that name: the other twin stays and can still be found.
  volume.destroyElement(first);
  EXPECT_EQ(2u, volume.rootTable().count());
  EXPECT_EQ(second, volume.getRootPosition("twin", size));
  EXPECT_EQ(names(volume), (std::vector<std::string>{"alone", "twin"}));
}

// The recorded state is the one just before the info element took its space: after a reopen that space lies
// at the end of data, and is used again once a flush has written a new header.
TEST_F(VolumeFile, ReopenKeepsRootTableFreeSetAndEndOfData) {
  Intervals freeBefore;
  unsigned int infoHead = 0;
  {
    Volume volume(path().c_str());
    ASSERT_EQ(0u, volume.open());
    std::vector<unsigned int> positions;
    // "first" and "fourth" are both stored under "f", so the reopen must also bring back a
    // duplicate name. Each element takes 216 bytes, with heads at 1024, 1240, 1456 and 1672.
    for (const char* text : {"first", "second", "third", "fourth"}) {
      DStream data = payload(std::string(200, text[0]));
      positions.push_back(volume.putRootElement(data, text[0] == 'f' ? "f" : text, Volume::kKindData));
    }
    volume.destroyElement(positions[1]);
    // Without this the flush could place its own elements into the hole at 1240 and the expected
    // free interval would be gone.
    volume.appendStrategy(true);
    ASSERT_EQ(0u, volume.flush());
    freeBefore = intervals(volume.freeSpace());
    infoHead = volume.head().infoPos() - 16;
  }
  EXPECT_EQ((Intervals{{1240, 1456}}), freeBefore);
  Volume again(path().c_str());
  ASSERT_EQ(0u, again.open());
  EXPECT_EQ(names(again), (std::vector<std::string>{"f", "f", "third"}));
  EXPECT_EQ(std::string(200, 't'), rootPayload(again, "third"));
  EXPECT_EQ(freeBefore, intervals(again.freeSpace()));
  // The info element was the last thing appended. Its space is not part of the free set it
  // records, so the reopened volume has to count it in the end of data, or a put could overwrite
  // the info that the header still names.
  const unsigned int infoEnd = infoHead + 16 + again.head().infoSize();
  EXPECT_EQ(infoEnd, again.pLimit());
  DStream small = payload("small");
  EXPECT_EQ(1240u + 16u, again.putElement(small, Volume::kKindData));
  // After the 21 bytes of "small", 195 of the hole's 216 remain. This element needs 316, so it
  // goes to the end of data.
  DStream large = payload(std::string(300, 'l'));
  EXPECT_EQ(infoEnd + 16, again.putElement(large, Volume::kKindData));
  ASSERT_EQ(0u, again.flush());
  // The flush has written a header that names a new info element, so the old one is marked dead
  // (0x8000 on kind 2) and its space is free.
  EXPECT_EQ(0xB10B8002u, wordAt(infoHead));
  EXPECT_TRUE(covers(intervals(again.freeSpace()), {{infoHead, infoEnd}}));
}

TEST_F(VolumeFile, RepeatedFlushesFreeTheSupersededInfoAndRootTable) {
  Volume volume(path().c_str());
  ASSERT_EQ(0u, volume.open());
  DStream data = payload("named");
  volume.putRootElement(data, "name", Volume::kKindData);
  ASSERT_EQ(0u, volume.flush());
  const unsigned int firstInfo = volume.head().infoPos();
  const unsigned int firstRoot = volume.head().rootTablePos();
  ASSERT_EQ(0u, volume.flush());
  // The new info may not overwrite the old one, because until the new header is written the file
  // is read through the old.
  EXPECT_NE(firstInfo, volume.head().infoPos());
  EXPECT_EQ(0xB10B8002u, wordAt(firstInfo - 16));
  EXPECT_EQ(0xB10B8003u, wordAt(firstRoot - 16));
  // The first few flushes may still extend the file while old and new copies take turns. After
  // that, each flush should find room in what earlier ones freed.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(0u, volume.flush());
  const unsigned int limit = volume.pLimit();
  // If a flush failed to give back even one info element, the end of data would creep upwards over
  // these twenty.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(0u, volume.flush());
  EXPECT_EQ(limit, volume.pLimit());
  volume.close();
  Volume again(path().c_str());
  ASSERT_EQ(0u, again.open());
  EXPECT_EQ("named", rootPayload(again, "name"));
}

TEST_F(VolumeFile, FlushOfAnUnchangedRootTableWritesOnlyInfoAndHeader) {
  makeVolume({{"a", "alpha"}});
  Volume volume(path().c_str());
  ASSERT_EQ(0u, volume.open());
  const unsigned int openedInfo = volume.head().infoPos();
  // Installed after the open, so it records the writes of the flush alone.
  WriteRecorder writes;
  ASSERT_EQ(0u, volume.flush());
  // The new info, the header, then the dead mark of the info that the old header named.
  ASSERT_EQ(3u, writes.offsets.size());
  // The order protects the last save. A header written before its info could name bytes that are
  // not there yet, and a dead mark set before the header would hit the info that the file still
  // depends on.
  EXPECT_EQ(volume.head().infoPos() - 16, writes.offsets[0]);
  EXPECT_EQ(0u, writes.offsets[1]);
  EXPECT_EQ(openedInfo - 16, writes.offsets[2]);
}

struct OpenFailure {
  const char* name;
  // A plain function pointer, so the damages are lambdas without captures and take what they need
  // from the file's own bytes.
  void (*damage)(std::string& file);
  const char* message;
};

TEST_F(VolumeFile, OpenFailuresGiveTheirTextAndCodeAndCloseTheFile) {
  // The first three cases leave the header's checksum stale and still get their specific text, so
  // version and magic are judged before the checksum. The next two change the info position
  // without resealing and are caught as a corrupt header. The root cases need a header that
  // passes, so that the open gets as far as the root table.
  const OpenFailure cases[] = {
      {"version", [](std::string& file) { putWord(file, 43, 905); }, "version is 0.905, expecting 0.906."},
      {"major", [](std::string& file) { putWord(file, 38, 1); }, "version is 1.906, expecting 0.906."},
      {"magic", [](std::string& file) { file.replace(33, 4, "KSEV"); }, "invalid magic header."},
      {"no info", [](std::string& file) { putWord(file, 48, 0); }, "corrupt header"},
      {"torn header", [](std::string& file) { putWord(file, 48, wordIn(file, 48) + 20); }, "corrupt header"},
      {"format", [](std::string& file) { file[32] = 'x'; }, "invalid format"},
      {"short", [](std::string& file) { file.resize(40); }, "invalid format"},
      {"root crc", [](std::string& file) { file[wordIn(file, 58) + 3] ^= 1; }, "corrupt source"},
      {"root size",
       [](std::string& file) {
         // The root table's recorded size no longer agrees with the element it points to.
         // Resealing keeps the header's checksum right, or the case would end earlier as a corrupt
         // header.
         putWord(file, 63, 200);
         resealHeader(file);
       },
       "corrupt source"},
      {"huge root size",
       [](std::string& file) {
         // A size near 3 GB, far beyond the file, has to be refused as corrupt like any other
         // wrong size.
         putWord(file, 63, 0xB8B8B8B8u);
         resealHeader(file);
       },
       "corrupt source"},
  };
  for (const OpenFailure& failure : cases) {
    makeVolume({{"a", "alpha"}, {"b", "beta"}});
    std::string file = fileBytes();
    failure.damage(file);
    writeFile(file);
    LogCapture log;
    Volume volume(path().c_str());
    EXPECT_EQ(Volume::kFileCorrupt, volume.open()) << failure.name;
    EXPECT_FALSE(volume.isOpen()) << failure.name;
    const std::string expected = "Failed to open database \"" + path() + "\", " + failure.message;
    EXPECT_TRUE(LogCapture::mentions(log.errors->lines, expected)) << failure.name;
    // The failed open leaves the object closed and usable, and a second attempt gives the same
    // answer. A flush of the closed volume does nothing, which the comparison with the damaged
    // bytes confirms.
    EXPECT_EQ(Volume::kFileCorrupt, volume.open()) << failure.name;
    EXPECT_EQ(0u, volume.flush()) << failure.name;
    EXPECT_EQ(file, fileBytes()) << failure.name;
  }
}

TEST_F(VolumeFile, VersionNineHundredFourOpensWithoutClumps) {
  makeVolume({{"a", "alpha"}});
  std::string file = fileBytes();
  putWord(file, 43, 904);
  // Unlike the refused versions above, 904 is accepted, so the checksum is checked next and has to
  // match the patched header.
  resealHeader(file);
  writeFile(file);
  Volume volume(path().c_str());
  ASSERT_EQ(0u, volume.open());
  EXPECT_FALSE(volume.allowClumps());
  EXPECT_EQ(904u, volume.head().versionMinor());
  EXPECT_EQ("alpha", rootPayload(volume, "a"));
}

// The info element only holds the free space: when it is damaged the volume walks its elements, keeps
// everything it cannot account for, and a later flush loses nothing.
TEST_F(VolumeFile, DamagedInfoElementLeadsToRecoveryNotAnEmptyVolume) {
  makeVolume({{"a", "alpha"}, {"b", std::string(300, 'b')}});
  std::string file = fileBytes();
  const unsigned int infoPos = wordIn(file, 48);
  // Changes one bit of the recorded end of data, just behind its tag byte, so the info no longer
  // matches its checksum while header and root table stay intact.
  file[infoPos + 1] ^= 0x40;
  writeFile(file);
  LogCapture log;
  InfoCapture info;
  {
    Volume volume(path().c_str());
    ASSERT_EQ(0u, volume.open());
    EXPECT_TRUE(LogCapture::mentions(log.errors->lines, "Volume data CRC fail."));
    EXPECT_TRUE(LogCapture::mentions(info.lines(), "Attempt to recover volume " + path()));
    EXPECT_EQ("alpha", rootPayload(volume, "a"));
    // With the recorded end of data unusable, the file's size takes its place, so new elements go
    // behind all that is there.
    EXPECT_EQ(file.size(), volume.pLimit());
    EXPECT_EQ(0u, volume.internalFreeSpace());
    ASSERT_EQ(0u, volume.flush());
  }
  // The whole old file behind the header area is unchanged after the flush, so the new info was
  // appended and no old element was overwritten or marked.
  EXPECT_EQ(file.substr(1024), fileBytes().substr(1024, file.size() - 1024));
  Volume again(path().c_str());
  ASSERT_EQ(0u, again.open());
  EXPECT_EQ("alpha", rootPayload(again, "a"));
  EXPECT_EQ(std::string(300, 'b'), rootPayload(again, "b"));
}

// A load reads each element into a stream kept from the load before: the bytes an object kept from that
// stream stay as they were, and a failed read leaves the stream empty.
TEST_F(VolumeFile, AReadIntoAReusedStreamLeavesItsCopiesAloneAndAFailedOneEmptiesIt) {
  Volume volume(path().c_str());
  ASSERT_EQ(0u, volume.open());
  DStream first = payload("first element");
  DStream second = payload("second");
  const unsigned int firstPos = volume.putElement(first, Volume::kKindData);
  const unsigned int secondPos = volume.putElement(second, Volume::kKindData);
  ASSERT_EQ(0u, volume.flush());
  DStream read;
  ASSERT_EQ(0u, volume.getElement(read, firstPos, 13));
  // Copied while the stream holds the first element. If the next read filled the same bytes in
  // place, this copy would turn into "second".
  const DStream kept(read);
  ASSERT_EQ(0u, volume.getElement(read, secondPos, 6));
  EXPECT_EQ("second", rest(read));
  EXPECT_EQ("first element", rest(kept));
  ASSERT_EQ(0u, volume.getElement(read, firstPos, 13));
  EXPECT_EQ("first element", rest(read));
  LogCapture log;
  // The element holds 6 bytes and 7 are asked for, so the read fails on the length in the head.
  EXPECT_EQ(Volume::kFileCorrupt, volume.getElement(read, secondPos, 7));
  EXPECT_EQ(0u, read.size());
  // Fills the stream again, so that the next failure has something to empty. Position 4 cannot be
  // an element, since its head would begin before the file.
  ASSERT_EQ(0u, volume.getElement(read, secondPos, 6));
  EXPECT_EQ(Volume::kFileCorrupt, volume.getElement(read, 4, 6));
  EXPECT_EQ(0u, read.size());
  EXPECT_EQ("first element", rest(kept));
}

// A volume keeps no more than four read streams, none of a buffer above 1 MiB, and none once it is closed.
TEST_F(VolumeFile, KeptReadStreamsAreFewSmallAndGoWithTheClose) {
  Volume volume(path().c_str());
  ASSERT_EQ(0u, volume.open());
  const auto keepOfSize = [&volume](unsigned int size) {
    DStream stream;
    stream.bufferToFill(size);
    volume.keepReadStream(stream);
  };
  // 2 MiB is above the limit, so the stream is dropped and the next take gets an empty one.
  keepOfSize(2u << 20);
  EXPECT_EQ(0u, volume.takeReadStream().size());
  // The fifth stream finds four already kept and is dropped. The others come back last in, first
  // out, from 400 down to 100, and a take from the empty store gives a fresh stream of size 0.
  for (unsigned int size : {100u, 200u, 300u, 400u, 500u}) keepOfSize(size);
  for (unsigned int size : {400u, 300u, 200u, 100u, 0u}) EXPECT_EQ(size, volume.takeReadStream().size());
  keepOfSize(1u << 20);
  volume.close();
  EXPECT_EQ(0u, volume.takeReadStream().size());
}

// An element of 64 KiB or more has its head written on its own: the file holds the same head and payload,
// gathered or not.
TEST_F(VolumeFile, ALargeElementIsItsHeadThenItsPayloadGatheredOrNot) {
  std::string bytes(100000, '\0');
  // The term i / 251 breaks the 256-byte period of i * 7, so a piece written at a wrong offset
  // shows up as different bytes.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  for (bool gathered : {false, true}) {
    // Each pass starts without a file, so the positions and bytes of one mode do not depend on the
    // other.
    unlink(path().c_str());
    Volume volume(path().c_str());
    ASSERT_EQ(0u, volume.open());
    volume.bufferWrites(gathered);
    DStream small = payload("small");
    const unsigned int smallPos = volume.putElement(small, Volume::kKindData);
    DStream large = payload(bytes);
    const unsigned int pos = volume.putElement(large, Volume::kKindData);
    // Elements lie back to back without padding: 5 bytes of payload, then the next head of 16.
    ASSERT_EQ(smallPos + 5 + 16, pos) << gathered;
    ASSERT_EQ(0u, volume.flush());
    const std::string file = fileBytes();
    EXPECT_EQ(0xB10B000Fu, wordIn(file, pos - 16));
    // The length word counts the head, the checksum two words further covers the payload alone.
    EXPECT_EQ(bytes.size() + 16, wordIn(file, pos - 12));
    EXPECT_EQ(0u, wordIn(file, pos - 8));
    EXPECT_EQ(crcXfer(bytes), wordIn(file, pos - 4));
    EXPECT_TRUE(file.compare(pos, bytes.size(), bytes) == 0) << gathered;
    EXPECT_EQ(bytes, elementPayload(volume, pos, static_cast<unsigned int>(bytes.size())));
    EXPECT_EQ("small", elementPayload(volume, smallPos, 5));
    volume.close();
  }
}

// A small writable volume serves its reads from the bytes it read in large blocks until it writes: what it
// writes afterwards, even into space that its earlier reads covered, reads back as written.
TEST_F(VolumeFile, ASmallWritableVolumeReadsWhatItWritesAfterItsFirstReads) {
  // Adding 10 gives two digits for 0 to 19, so each "element-" text is 10 bytes, and so is
  // "replaced13". The same length lets the replacement fit the freed space exactly.
  const auto text = [](const char* stem, int i) { return stem + std::to_string(10 + i); };
  std::vector<unsigned int> positions;
  {
    Volume volume(path().c_str());
    ASSERT_EQ(0u, volume.open());
    for (int i = 0; i < 20; ++i) {
      DStream data = payload(text("element-", i));
      positions.push_back(volume.putElement(data, Volume::kKindData));
    }
    ASSERT_EQ(0u, volume.flush());
  }
  Volume volume(path().c_str());
  ASSERT_EQ(0u, volume.open());
  // These reads bring the blocks around each element into memory, including the place that is
  // rewritten below.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(text("element-", i), elementPayload(volume, positions[i], 10));
  volume.destroyElement(positions[3]);
  ASSERT_EQ(0u, volume.flush());
  DStream data = payload(text("replaced", 3));
  EXPECT_EQ(positions[3], volume.putElement(data, Volume::kKindData));
  // Blocks kept from before the write would still give "element-13" here.
  EXPECT_EQ(text("replaced", 3), elementPayload(volume, positions[3], 10));
  // 2 and 4 are the direct neighbours of the rewritten element, 0 and 19 the ends of the row.
  for (int i : {0, 2, 4, 19}) EXPECT_EQ(text("element-", i), elementPayload(volume, positions[i], 10));
  ASSERT_EQ(0u, volume.flush());
  volume.close();
  // After the reopen the values have to come from the file and not from anything the volume held
  // in memory.
  ASSERT_EQ(0u, volume.open());
  EXPECT_EQ(text("replaced", 3), elementPayload(volume, positions[3], 10));
  EXPECT_EQ(text("element-", 4), elementPayload(volume, positions[4], 10));
}

// Records the reads of one file: where each began and how many bytes it asked for.
class ReadCalls {
 public:
  // There is one hook for all files, and it is given this object's address. So one recorder can be
  // active at a time, and it cannot be copied.
  explicit ReadCalls(JIF_FileHandle* file) : file_(file) { JIF_SetReadCallHook(&ReadCalls::onRead, this); }
  ~ReadCalls() { JIF_SetReadCallHook(nullptr, nullptr); }
  ReadCalls(const ReadCalls&) = delete;
  ReadCalls& operator=(const ReadCalls&) = delete;

  std::vector<std::pair<uint32_t, int32_t>> calls;

 private:
  static void onRead(void* data, JIF_FileHandle* handle, uint32_t offset, int32_t count) {
    ReadCalls* const self = static_cast<ReadCalls*>(data);
    // The hook is called for other files too, so their reads are sorted out here.
    if (handle == self->file_) self->calls.emplace_back(offset, count);
  }

  JIF_FileHandle* file_;
};

// Elements of a read-only volume lie scattered over the file: each is read once, where it lies and at its
// own size, with no read rounded out to blocks besides. The save count beside it (4 bytes at 8) is all
// else that is read.
TEST_F(VolumeFile, AReadOnlyVolumeReadsEachElementOnceWhereItLiesAtItsOwnSize) {
  std::vector<std::pair<unsigned int, unsigned int>> elements;
  {
    Volume volume(path().c_str());
    ASSERT_EQ(0u, volume.open());
    for (unsigned int i = 0; i < 40; ++i) {
      // Sizes grow from 30 to 10677 bytes, so the elements read span several scales, and the
      // letters tell neighbours apart.
      const std::string bytes(30 + i * i * 7, static_cast<char>('a' + i % 26));
      DStream data = payload(bytes);
      elements.emplace_back(volume.putElement(data, Volume::kKindData), static_cast<unsigned int>(bytes.size()));
    }
    ASSERT_EQ(0u, volume.flush());
  }
  Volume volume(path().c_str());
  volume.readOnly(true);
  ASSERT_EQ(0u, volume.open());
  const uint32_t blockReads = JIF_SystemReadCount();
  // Set after the open, so the reads that load header, info and root table are not counted.
  ReadCalls reads(volume.fileHandle());
  std::vector<std::pair<uint32_t, int32_t>> expected;
  uint64_t elementBytes = 0;
  // Taking each third element leaves gaps between them, so a read that ran on into a neighbour
  // would differ from the expected length.
  for (unsigned int i = 0; i < elements.size(); i += 3) {
    const auto& element = elements[i];
    EXPECT_EQ(std::string(element.second, static_cast<char>('a' + i % 26)),
              elementPayload(volume, element.first, element.second));
    // Head and payload are fetched by a single call that starts at the head.
    expected.emplace_back(element.first - 16, static_cast<int32_t>(element.second + 16));
    elementBytes += element.second + 16;
  }
  std::vector<std::pair<uint32_t, int32_t>> elementReads;
  uint64_t bytesRead = 0;
  for (const auto& call : reads.calls) {
    bytesRead += static_cast<uint32_t>(call.second);
    if (call != std::make_pair(uint32_t{8}, int32_t{4})) elementReads.push_back(call);
  }
  // Compares order as well as content, so an element read twice or in two parts fails.
  EXPECT_EQ(expected, elementReads);
  EXPECT_EQ(blockReads, JIF_SystemReadCount()) << "no read goes through the read buffer's blocks";
  // What is left after the element reads is 4 bytes for each check of the save count, so the total
  // leaves no room for extra bytes.
  EXPECT_EQ(elementBytes + 4 * (reads.calls.size() - elementReads.size()), bytesRead);
}

TEST_F(VolumeFile, CheckedReadsRefuseBadHeadsAndCrcs) {
  Volume volume(path().c_str());
  ASSERT_EQ(0u, volume.open());
  DStream data = payload("payload!");
  const unsigned int pos = volume.putElement(data, Volume::kKindData);
  ASSERT_EQ(0u, volume.flush());
  EXPECT_EQ("payload!", elementPayload(volume, pos, 8));
  LogCapture log;
  DStream bigger;
  EXPECT_EQ(Volume::kFileCorrupt, volume.getElement(bigger, pos, 9));
  EXPECT_TRUE(LogCapture::mentions(log.errors->lines, "Corrupt file element, expected 9 not 8"));
  EXPECT_EQ(0u, bigger.size());

  struct Damage {
    unsigned int offset;
    uint32_t word;
    const char* message;
  };
  // The bad type is printed as a signed number: 0xB10A000F is -1324744689. The length word
  // includes the head, so 20 means a payload of 4 and a length of 4 gives -12, which must not be
  // taken for a huge unsigned size.
  const Damage damages[] = {
      {pos - 16, 0xB10A000Fu, "Corrupt file element, invalid type -1324744689"},
      {pos - 12, 20, "Corrupt file element, expected 8 not 4"},
      {pos - 12, 4, "Corrupt file element, expected 8 not -12"},
      {pos - 4, 1, "Volume data CRC fail."},
  };
  for (const Damage& damage : damages) {
    const std::string good = fileBytes();
    std::string file = good;
    putWord(file, damage.offset, damage.word);
    // Closed before the file is changed from outside, so that the next open and read meet the
    // damaged bytes and nothing held from before.
    volume.close();
    writeFile(file);
    ASSERT_EQ(0u, volume.open());
    DStream read;
    EXPECT_EQ(Volume::kFileCorrupt, volume.getElement(read, pos, 8)) << damage.message;
    EXPECT_TRUE(LogCapture::mentions(log.errors->lines, damage.message)) << damage.message;
    EXPECT_EQ(0u, read.size());
    volume.close();
    writeFile(good);
    ASSERT_EQ(0u, volume.open());
  }
  DStream wide;
  volume.close();
  // The upper half has all the bits of 0xB10B set and more, and the element is still accepted.
  // 0xB10A above lacks one of those bits and is refused.
  putWordInFile(pos - 16, 0xFFFF000Fu);
  ASSERT_EQ(0u, volume.open());
  EXPECT_EQ(0u, volume.getElement(wide, pos, 8));
}

struct CraftedHead {
  const char* name;
  uint32_t type;
  uint32_t size;
};

// Behind two good elements, one dead, a crafted head ends the walk: the space behind it is neither free
// nor walked.
TEST_F(VolumeFile, RecoveryWalkStopsAtCraftedHeads) {
  // A length below the 16 bytes of a head cannot be stepped over, and 0 would keep the walk in
  // place forever. The last case has a plausible mark and length, and its checksum is what gives
  // it away.
  const CraftedHead cases[] = {
      {"size 0", 0xB10B800Fu, 0},
      {"size 8", 0xB10B800Fu, 8},
      {"past the end", 0xB10B800Fu, 100000},
      {"no mark", 0x0000800Fu, 64},
      {"stale dead head", 0xB10B800Fu, 64},
  };
  for (const CraftedHead& crafted : cases) {
    unsigned int deadEnd = 0;
    {
      Volume volume(path().c_str());
      volume.storeAccess(2);
      ASSERT_EQ(0u, volume.open());
      volume.appendStrategy(true);
      DStream kept = payload(std::string(40, 'k'));
      DStream gone = payload(std::string(50, 'g'));
      volume.putElement(kept, Volume::kKindData);
      const unsigned int goneAt = volume.putElement(gone, Volume::kKindData);
      volume.destroyElement(goneAt);
      // The kept element takes 1024 to 1080 and the dead one 1080 to 1146, so this is 1146.
      deadEnd = goneAt + 50;
      ASSERT_EQ(0u, volume.flush());
    }
    std::string file = fileBytes();
    // Cuts off the info element that the header names. The open then meets the crafted bytes in
    // its place and has to recover.
    file.resize(deadEnd);
    file += word32(crafted.type) + word32(crafted.size) + word32(0) + word32(12345) + std::string(64, 's');
    // A dead element with a right length and checksum lies behind the crafted head. It must stay
    // out of the free space, as nothing proves where elements begin once the walk has lost its
    // way.
    file += word32(0xB10B800Fu) + word32(80) + word32(0) + word32(crcXfer(std::string(64, 'z'))) +
            std::string(64, 'z');
    writeFile(file);
    LogCapture log;
    InfoCapture info;
    Volume volume(path().c_str());
    ASSERT_EQ(0u, volume.open()) << crafted.name;
    VolumeWalker walker(volume);
    EXPECT_EQ(1024u, walker.pos());
    EXPECT_FALSE(walker.isFree());
    walker.next();
    EXPECT_TRUE(walker.isFree());
    // The walker's size includes the head: 50 + 16.
    EXPECT_EQ(66u, walker.vSize());
    while (walker.valid()) walker.next();
    EXPECT_EQ(deadEnd, walker.pos()) << crafted.name;
    EXPECT_EQ(0u, walker.eType()) << crafted.name;
    volume.recover();
    EXPECT_EQ((Intervals{{1024 + 56, deadEnd}}), intervals(volume.freeSpace())) << crafted.name;
    // All that lies behind the stop still counts as used, so new elements go to the end of the
    // file and not over bytes the walk could not read.
    EXPECT_EQ(file.size(), volume.pLimit()) << crafted.name;
    EXPECT_FALSE(log.errors->lines.empty()) << crafted.name;
  }
}

TEST_F(VolumeFile, RecoveryAcceptsADeadElementWithSlack) {
  unsigned int slackEnd = 0;
  {
    OpenVolume volume(path());
    ASSERT_EQ(0u, volume.open());
    volume.growTo(1224);
    // 116 of the 200 free bytes would leave 84, so the element takes them all. Its head records
    // 200 although the payload has 100 bytes, and the walk must step by that length to reach 1224.
    volume.release(1024, 200);
    DStream slack = payload(std::string(100, 's'));
    const unsigned int pos = volume.putElement(slack, Volume::kKindData);
    ASSERT_EQ(1040u, pos);
    EXPECT_EQ(200u, wordAt(1028));
    volume.destroyElement(pos);
    slackEnd = 1224;
    volume.appendStrategy(true);
    ASSERT_EQ(0u, volume.flush());
  }
  Volume volume(path().c_str());
  ASSERT_EQ(0u, volume.open());
  volume.recover();
  EXPECT_TRUE(covers(intervals(volume.freeSpace()), {{1024, slackEnd}}));
}

TEST_F(VolumeFile, RecoveryOfAShortFileKeepsTheHeaderArea) {
  writeFile(std::string(100, 'x'));
  Volume volume(path().c_str());
  // Called without an open. The file ends inside the header area, but the end of data must not
  // drop below 1024, or a later element could land on the header.
  volume.recover();
  EXPECT_EQ(1024u, volume.pLimit());
  EXPECT_EQ(0u, volume.internalFreeSpace());
}

// Hands the key record the test made to the encrypted-element read.
class OneKeyResolver : public JtReferenceResolver {
 public:
  // Takes the place of the installed resolver and remembers the one before, which the destructor
  // puts back. Nested resolvers must therefore end in reverse order.
  explicit OneKeyResolver(OIDInfo* record) : record_(record), previous_(installed()) { install(this); }
  ~OneKeyResolver() override { install(previous_); }
  OneKeyResolver(const OneKeyResolver&) = delete;
  OneKeyResolver& operator=(const OneKeyResolver&) = delete;
  OIDInfo* resolve(const OID& oid, OIDIndexable*) override {
    return record_ && oid == record_->oid() ? record_ : nullptr;
  }

 private:
  OIDInfo* record_;
  JtReferenceResolver* previous_;
};

TEST_F(VolumeFile, EncryptedElementsAreRecognisedAndRefused) {
  JtKey* const key = new JtKey;
  const JtOIDRef<JtKey> keyRef = key->self();
  DStream value = StoreTest::streamOf(std::string("K") + word32(7) + word32(9));
  ASSERT_EQ(0u, key->unpack(value));
  EXPECT_EQ(7u, key->keyVal().hi());
  EXPECT_EQ(9u, key->keyVal().lo());
  EXPECT_STREQ("JtKey", key->className());

  Volume volume(path().c_str());
  ASSERT_EQ(0u, volume.open());
  DStream data;
  // The payload of an encrypted element begins with the OID of its key, followed by the data
  // proper.
  data.put(key->oid());
  const unsigned int keyLength = data.size();
  data.put(42u);
  const unsigned int pos = volume.putElement(data, Volume::kKindData | Volume::kEncryptedBit);
  ASSERT_NE(0u, pos);
  ASSERT_EQ(0u, volume.flush());
  volume.close();
  const std::string file = fileBytes();
  // Replaces the stored checksum by one over just the 5 bytes behind the key's OID, the tag and
  // word of 42.
  putWordInFile(pos - 4, crcXfer(file.substr(pos + keyLength, 5)));
  ASSERT_EQ(0u, volume.open());

  LogCapture log;
  {
    OneKeyResolver resolver(nullptr);
    DStream read;
    // putElement has placed the 16-byte head into the stream, so its size less 16 is the
    // payload's.
    EXPECT_EQ(Volume::kFileCorrupt, volume.getElement(read, pos, data.size() - 16));
    EXPECT_TRUE(LogCapture::mentions(log.errors->lines, "Missing key " + std::string(key->oid().asText()) +
                                                            " for encrypted object."));
  }
  {
    OneKeyResolver resolver(keyRef.info());
    DStream read;
    // The key is found now, so the missing-key error is gone, but the read is still refused, with
    // a different code.
    EXPECT_EQ(0x80000001u, volume.getElement(read, pos, data.size() - 16));
  }
  VolumeWalker walker(volume);
  // The walker reads heads and needs no key, so it passes over the encrypted element to the info
  // behind it.
  EXPECT_EQ(Volume::kElementMark | Volume::kKindData | Volume::kEncryptedBit, walker.eType());
  walker.next();
  EXPECT_EQ(Volume::kElementMark | Volume::kKindInfo, walker.eType());
}

TEST_F(VolumeFile, FailedElementWritesAreReportedAndTheFlushedStateStaysReadable) {
  makeVolume({{"a", "alpha"}});
  Volume volume(path().c_str());
  ASSERT_EQ(0u, volume.open());
  const std::string flushed = fileBytes();
  LogCapture log;
  {
    // The first write stops after 3 bytes. The element has 9 bytes and a head, hence the 25 in the
    // message, and the space set aside for it is returned as free.
    FailingWrites failing(1, 3);
    DStream data = payload("beta-beta");
    EXPECT_EQ(0u, volume.putRootElement(data, "b", Volume::kKindData));
  }
  EXPECT_TRUE(LogCapture::mentions(log.errors->lines, "Write to " + path() + ", of 25 bytes failed."));
  EXPECT_EQ(1u, volume.rootTable().count());
  EXPECT_EQ(25u, volume.internalFreeSpace());
  {
    FailingWrites failing(1, -1);
    DStream data = payload("replaced");
    EXPECT_EQ(0u, volume.replaceRootElement(data, "a", Volume::kKindData));
  }
  // The replacement is longer than the old value and needs a new place. As its write failed, the
  // old copy was not marked dead and the entry still points to it.
  EXPECT_EQ("alpha", rootPayload(volume, "a"));
  // No fault is active any more: this flush reports the earlier failed writes, and the one after
  // it succeeds.
  EXPECT_EQ(0x80040003u, volume.flush());
  EXPECT_EQ(0u, volume.flush());
  volume.close();
  Volume again(path().c_str());
  ASSERT_EQ(0u, again.open());
  EXPECT_EQ(names(again), (std::vector<std::string>{"a"}));
  EXPECT_EQ("alpha", rootPayload(again, "a"));
}

// Each write of a flush in turn fails or is cut short: the flush fails and the file still opens with the
// state of the flush before; the next flush succeeds.
TEST_F(VolumeFile, FailedFlushWritesLeaveTheLastFlushedStateReadable) {
  for (int failing = 1; failing <= 3; ++failing) {
    // -1 fails the write outright, 0 and 7 let that many bytes through first.
    for (int32_t allowed : {-1, 0, 7}) {
      makeVolume({{"a", "alpha"}});
      {
        Volume volume(path().c_str());
        ASSERT_EQ(0u, volume.open());
        DStream data = payload("beta");
        // Stored before the faults are set, so the counted writes are those of the flush alone.
        ASSERT_NE(0u, volume.putRootElement(data, "b", Volume::kKindData));
        LogCapture log;
        {
          FailingWrites writes(failing, allowed);
          EXPECT_EQ(0x80040003u, volume.flush()) << failing << " " << allowed;
        }
        // Opened beside the writer, which still holds the file, and so with access 1.
        Volume before(path().c_str());
        before.storeAccess(1);
        ASSERT_EQ(0u, before.open()) << failing << " " << allowed;
        EXPECT_EQ(names(before), (std::vector<std::string>{"a"}));
        EXPECT_EQ("alpha", rootPayload(before, "a"));
        // The failed flush must not have forgotten "b": the retry stores it without a new put.
        ASSERT_EQ(0u, volume.flush());
      }
      Volume after(path().c_str());
      ASSERT_EQ(0u, after.open());
      EXPECT_EQ(names(after), (std::vector<std::string>{"a", "b"}));
      EXPECT_EQ("beta", rootPayload(after, "b"));
    }
  }
}

TEST_F(VolumeFile, AVolumeNeverGrowsToFourGibibytes) {
  makeVolume({{"a", "alpha"}});
  std::string file = fileBytes();
  const unsigned int infoPos = wordIn(file, 48);
  // Raises the recorded end of data to 256 bytes below 4 GiB. The checksum is then made to match,
  // or the open would discard the info and recover the real size.
  putWord(file, infoPos + 1, 0xFFFFFF00u);
  putWord(file, infoPos - 4, crcXfer(file.substr(infoPos, 10)));
  writeFile(file);
  Volume volume(path().c_str());
  ASSERT_EQ(0u, volume.open());
  EXPECT_EQ(0xFFFFFF00u, volume.pLimit());
  LogCapture log;
  DStream data = payload(std::string(300, 'x'));
  // 300 + 16 bytes from there would pass 4 GiB and wrap a 32-bit position round to 60, inside the
  // header. The put is refused and the end of data stays where it was.
  EXPECT_EQ(0u, volume.putElement(data, Volume::kKindData));
  EXPECT_TRUE(LogCapture::mentions(log.errors->lines, "is full"));
  EXPECT_EQ(0xFFFFFF00u, volume.pLimit());
}

}  // namespace
