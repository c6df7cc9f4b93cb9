/*
 * Checks the object identifier as three words, machine, time and tick, through its number space,
 * ordering, text, hashing, conversion to a date and packed form. The space sits in the top four
 * bits of the time word, so several tests build or mask that word by hand. Hashed identifiers are
 * compared with a separate MD5 computation, and packing is checked against literal bytes, so that
 * a change to either stored form is noticed.
 */
#include "jkstore/oid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <md5.h>
#include <string.h>

#include "jkstore/dstream.h"
#include "store_test_support.h"

namespace {

// The identifier a name must get: digest words 0-2 read big-endian as tick, time (low 28 bits) and machine.
OID expectedHash(const char* text, unsigned int space) {
  unsigned char digest[MD5_DIGEST_LENGTH];
  MD5_CTX context;
  MD5Init(&context);
  MD5Update(&context, reinterpret_cast<const uint8_t*>(text), strlen(text));
  MD5Final(digest, &context);
  auto word = [&](int at) {
    return (unsigned int)digest[at] << 24 | (unsigned int)digest[at + 1] << 16 | (unsigned int)digest[at + 2] << 8 |
           (unsigned int)digest[at + 3];
  };
  // For "abc" the digest's second word is 3CD24FB0. Its low 28 bits give 0CD24FB0 in space 0 and
  // FCD24FB0 in space 15.
  return OID(word(8), (word(4) & 0x0FFFFFFFu) | (space << 28), word(0));
}

TEST(OIDTest, SpacesAndKinds) {
  OID id(7, 0xD0000123u, 9);
  EXPECT_EQ(13u, id.space());
  EXPECT_FALSE(id.isMetaOID());
  EXPECT_TRUE(OID(7, 0xF0000000u, 0).isMetaOID());
  EXPECT_TRUE(OID(1, 0x0FFFFFFFu, 0).isReserved());
  EXPECT_FALSE(OID(1, 0x10000000u, 0).isReserved());
  // The null OID lies in space 0 as well but does not count as reserved.
  EXPECT_FALSE(OID::nullOID().isReserved());
  for (unsigned int space = 0; space < 16; ++space) {
    OID moved = id.reSpace(space);
    EXPECT_EQ(space, moved.space());
    EXPECT_EQ(0x0000123u, moved.timeBits() & 0x0FFFFFFFu);
    EXPECT_EQ(7u, moved.machineNum());
    EXPECT_EQ(9u, moved.tickBits());
  }
  EXPECT_TRUE(id.reSpace(13) == id);
}

TEST(OIDTest, OrderFollowsWordsWhileCompareHasTheOppositeSign) {
  OID a(1, 5, 0), b(1, 6, 0), c(2, 0, 0);
  // compare answers 1 when the left side is the smaller one, so its result cannot be used like
  // that of strcmp.
  EXPECT_EQ(1, a.compare(b));
  EXPECT_EQ(-1, b.compare(a));
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(b < c);
  EXPECT_TRUE(c > a);
  EXPECT_FALSE(b < a);
  OID same(1, 5, 0);
  EXPECT_EQ(0, a.compare(same));
  EXPECT_TRUE(a <= same);
  EXPECT_TRUE(a >= same);
  EXPECT_TRUE(OID(0xFFFFFFFFu, 0, 0) > OID(1, 0xFFFFFFFFu, 0xFFFFFFFFu));

  OID2 a2(a), b2(b);
  EXPECT_EQ(1, a2.compare(b2));
  EXPECT_TRUE(a2 <= b2);
  EXPECT_FALSE(b2 <= a2);
  EXPECT_TRUE(OID3(a) == OID3(same));
}

TEST(OIDTest, TextForms) {
  EXPECT_STREQ("0", OID(0, 0, 0).asText());
  EXPECT_TRUE(OID(0, 0, 0) == OID::nullOID());
  EXPECT_TRUE(OID("0") == OID::nullOID());
  EXPECT_TRUE(OID("") == OID::nullOID());
  EXPECT_TRUE(OID(static_cast<const char*>(nullptr)) == OID::nullOID());
  for (const OID& id : {OID(0xD6963F7Du, 0x0CD24FB0u, 0x90015098u), OID(1, 2, 0), OID(0, 0, 3)}) {
    EXPECT_TRUE(OID(id.asText()) == id) << static_cast<const char*>(id.asText());
  }
}

TEST(OIDTest, WellKnownOidsComeFromTheMd5OfTheName) {
  OID abc = OID::hash("abc", 0);
  EXPECT_EQ(0xD6963F7Du, abc.machineNum());
  EXPECT_EQ(0x0CD24FB0u, abc.timeBits());
  EXPECT_EQ(0x90015098u, abc.tickBits());
  EXPECT_STREQ("D6963F7D0CD24FB090015098", abc.asText());
  EXPECT_EQ(0xFCD24FB0u, OID::hash("abc", 15).timeBits());
  EXPECT_TRUE(OID::hash("abc", 15).isMetaOID());

  for (const char* name : {"OIDInfo", "JtKey", "BTree<OID,JtOIDiRef,0>", ""}) {
    OID known = genWellKnownOid(name);
    EXPECT_TRUE(known == expectedHash(name, 0)) << name;
    EXPECT_TRUE(known.isReserved()) << name;
    for (unsigned int space = 0; space < 16; ++space) EXPECT_EQ(space, OID::hash(name, space).space());
  }
}

TEST(OIDTest, AsTimeIsTheJulianDayOfTheTimeAndTick) {
  EXPECT_DOUBLE_EQ(2440587.5 + 602883519.0 / 86400.0, OID(5, 0, 0).asTime().jd());
  // Time counts seconds, and the tick adds a fraction in steps of 1/65536: 0x8000 is half a
  // second. 2440587.5 is the Julian day of the Unix epoch.
  EXPECT_DOUBLE_EQ(2440587.5 + (602883519.0 + 0xF0000000u + 0.5) / 86400.0, OID(5, 0xF0000000u, 0x8000).asTime().jd());
}

TEST(OIDTest, PackAndUnpack) {
  DStream stream;
  OID id(0x01020304u, 0x05060708u, 0x090A0B0Cu);
  EXPECT_EQ(0u, stream.put(id));
  // A tag '@', then each word as 'i' and four bytes, lowest first: 1 + 3 * 5 = 16 bytes.
  EXPECT_EQ(std::string("@i\x04\x03\x02\x01i\x08\x07\x06\x05i\x0C\x0B\x0A\x09", 16), StoreTest::bytesOf(stream));
  OID back(0, 0, 0);
  EXPECT_EQ(0u, stream.get(back));
  EXPECT_TRUE(back == id);
  EXPECT_TRUE(stream.eof());
}

TEST(OIDTest, UnpackOfAMissingOrMistaggedWordLeavesTheOidNull) {
  StoreTest::LogCapture log;
  DStream full;
  OID(1, 2, 3).pack(full);
  std::string bytes = StoreTest::bytesOf(full);
  std::string mistagged = bytes;
  // Spoils the tag of the second word, which follows the five bytes of the first.
  mistagged[5] = 'I';
  for (const std::string& input : {bytes.substr(0, 5), mistagged, bytes.substr(0, 8)}) {
    DStream stream = StoreTest::streamOf(input);
    // Starts with nonzero words, so that the null result must come from unpack, even where the
    // first word was read intact.
    OID id(9, 9, 9);
    EXPECT_EQ(DStream::kCorrupt, id.unpack(stream));
    EXPECT_TRUE(id == OID::nullOID());
  }
  EXPECT_TRUE(StoreTest::LogCapture::mentions(log.errors->lines, "corrupt file"));
}

}  // namespace
