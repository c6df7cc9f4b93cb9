/*
 * Checks the printed text of kernel values against exact strings, values through textOf() and
 * streams through dump(). Stream input is written with put(), which adds a tag, or with putChar(),
 * putInt() and putShort(), which write bare data and so can form broken items. ErrorCapture swaps
 * the error logger for the length of a test and puts it back. The other helpers build a clip with
 * fixed times and a class description in memory, so that their texts are known beforehand.
 */
#include "jkkernelout/printers.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdarg>
#include <sstream>
#include <string>
#include <vector>

#include "jkfs/clip.h"
#include "jkit_testing/config_environment.h"
#include "jkstore/class_factory.h"
#include "jkstore/dstream.h"
#include "jkstore/generic_index.h"
#include "jkstore/index_key.h"
#include "jkstore/java_class.h"
#include "jkstore/oid.h"
#include "jkstore/oid_info.h"
#include "jkstore/oid_ref.h"
#include "jkstore/volume_root_entry.h"
#include "jkwheels/date_time.h"
#include "jkwheels/long_long.h"
#include "jsys/print.h"
#include "jutils/kernel_string.h"
#include "jutils/log.h"
#include "jutils/result.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

// Keeps the error lines of the log for the life of the object, and leaves the error state as it found it.
class ErrorCapture {
 public:
  struct Recorder : Utils::Logger {
    void print(Utils::MessageClass, const char* format, va_list args) override {
      char text[512];
      JIF_vsnprintf(text, sizeof text, format, args);
      lines.push_back(text);
    }
    std::vector<std::string> lines;
  };

  ErrorCapture() : previous_(Utils::Log::theLog()->logger(Utils::MessageClass::Error)) {
    Utils::Log::theLog()->setLogger(Utils::MessageClass::Error, recorder);
  }
  ~ErrorCapture() {
    Utils::Log::theLog()->setLogger(Utils::MessageClass::Error, previous_);
    // The errors provoked on purpose must not remain set for the next test.
    Utils::clearError();
  }
  // Of two copies, the first to end would put the old logger back while the other still records.
  ErrorCapture(const ErrorCapture&) = delete;
  ErrorCapture& operator=(const ErrorCapture&) = delete;

  Utils::Ref<Recorder> recorder = new Recorder;

 private:
  Utils::Ref<Utils::Logger> previous_;
};

template <class T>
std::string textOf(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Takes a stream that is not const, because printing moves its position; textOf() passes its value
// on as const.
std::string dump(DStream& stream) {
  std::ostringstream out;
  out << stream;
  return out.str();
}

JtStreamable* buildNothing() { return nullptr; }

// A clip with given times whose packets are entered as they are, so that nothing restamps it.
class StampedClip : public JtClip {
 public:
  // The header is written in the order in which unpack() takes it: type, creation time, change
  // time, packet size and a last 0.
  StampedClip(const JtDateTime& created, const JtDateTime& changed, const char* type) {
    DStream header;
    header.put(String(type));
    header.put(created.jd());
    header.put(changed.jd());
    header.put(kDefaultIdealPacketSize);
    header.put(0u);
    // Reading has to start at the first field.
    header.pos(0);
    unpack(header);
  }
  using JtClip::addPacket;
};

// A class description without a record, as the class factory builds one.
struct Description : JavaClass {
  Description() : JavaClass(static_cast<JtRegBlank*>(nullptr)) {
    // The magic number, the version and the superclass are not set here; the dump shows them as
    // cafebabe, 45.3 and Object.
    buildBlank();
    thisClass(String("Point"));
    intern(new FieldInfo(this, "x", "F"));
    intern(new FieldInfo(this, "count", "I"));
    internMethod(new FieldInfo(this, "draw", "()V"));
  }
};

TEST(PrintersTest, PlainValues) {
  String withZero("a");
  // The zero byte is appended on its own, and the expected text states its length 3, because a C
  // string would end at the zero.
  withZero += static_cast<char>(0);
  withZero += 'b';
  EXPECT_EQ(textOf(withZero), std::string("a\0b", 3));
  EXPECT_EQ(textOf(LongLong(-5)), "-5");
  // The high word comes first: 1 * 2^32 + 0.
  EXPECT_EQ(textOf(LongLong(1u, 0u)), "4294967296");
  // Day 1.5 is the first day at noon.
  EXPECT_EQ(textOf(JtDateTime(2000, 1, 1.5)), "Saturday 1 January 2000, 12:0:0");
  EXPECT_EQ(textOf(VolumeRootEntry(String("KBScope"), 24u, 4096u)), "KBScope 24:4096");
}

TEST(PrintersTest, ReferencesAndRecords) {
  EXPECT_EQ(textOf(JtOIDRefBase()), "nullref");
  EXPECT_EQ(textOf(JtOIDRefBase::nullRef()), "nullref");
  const JtOIDRefBase meta(new OIDInfo(OID(0x12u, 0xABu, 0x3u)));
  // The first two parts print as eight hexadecimal digits and the last without padding: 12, AB and
  // 3 give 00000012, 000000AB and 3.
  EXPECT_EQ(textOf(meta), "00000012000000AB3");

  const JtOIDRefBase described(new OIDInfo(OID(1u, 0x20000000u, 7u), meta, 0, 0));
  EXPECT_EQ(textOf(described), "00000001200000007");
  // The record prints the OID of its meta reference, not its own, which ends in 7.
  EXPECT_EQ(textOf(*described.info()), "00000012000000AB3");
  EXPECT_EQ(textOf(OIDInfo()), "0");

  // A resident object's record without a meta reference shows the object's class.
  const JtOIDRefBase resident = (new JtGenericIndex(4))->self();
  EXPECT_EQ(textOf(*resident.info()), std::string(genWellKnownOid("JtGenericIndex").asText()));
}

TEST(PrintersTest, WellKnownRecordsShowWhetherTheyHoldAnImage) {
  WNMInfo builderOnly(String("PrinterShape"), buildNothing);
  const std::string head = "PrinterShape " + std::string(genWellKnownOid("PrinterShape").asText());
  EXPECT_EQ(textOf(builderOnly), head);

  WNMInfo withImage(String("PrinterShape"), buildNothing);
  const char image[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  withImage.objImage(image, sizeof image);
  EXPECT_EQ(textOf(withImage), head + " VTABLE");
}

TEST(PrintersTest, StreamDumpShowsEachItemFollowedByABlank) {
  DStream stream;
  stream.put(genWellKnownOid("VolumeRootEntry"));
  // The factory has no name for this OID, so its text is printed, unlike the one before.
  stream.put(OID(1u, 0x20000000u, 0x1Fu));
  stream.put(4294967295u);
  stream.put(-1);
  stream.put(String("two words"));
  // An empty string prints as nothing but still gets its blank, hence the two at the end.
  stream.put(String());
  const std::string expected = "VolumeRootEntry 0000000120000000" "1F 4294967295 -1 two words  ";
  EXPECT_EQ(dump(stream), expected);
  EXPECT_EQ(stream.pos(), stream.size());
  // The second dump rewinds first, so it gives the same text although the position was at the end.
  EXPECT_EQ(dump(stream), expected);
}

TEST(PrintersTest, UnknownTagsAreReportedAndTheirDataReadAsTags) {
  DStream charItem;
  // A character item is its tag 'B', 66, followed by the character, 65. Neither is a tag the dump
  // knows, so each is reported.
  charItem.put('A');
  EXPECT_EQ(dump(charItem), "Unknown code: 66\n Unknown code: 65\n ");

  // The byte after the unknown tag is itself the tag of a signed value.
  DStream hidden;
  hidden.put('I');
  // putInt() adds no tag of its own, so the 'I' before it serves as one and 0xFFFFFFFE reads as
  // -2. After that the dump is back in step and shows 7.
  hidden.putInt(0xFFFFFFFEu);
  hidden.put(7u);
  EXPECT_EQ(dump(hidden), "Unknown code: 66\n -2 7 ");

  DStream high;
  high.putChar(static_cast<char>(200));
  EXPECT_EQ(dump(high), "Unknown code: 200\n ");
}

TEST(PrintersTest, TruncatedStreamsEndTheDumpAtTheirData) {
  const ErrorCapture errors;
  const struct {
    const char* name;
    void (*write)(DStream&);
    const char* text;
  } cases[] = {
      {"array longer than its data",
       [](DStream& s) {
         s.putChar('[');
         // The length claims ten bytes where two follow the element tag.
         s.putInt(10);
         s.putChar('B');
         s.putChar('a');
         s.putChar('b');
       },
       "ab "},
      {"array without its length", [](DStream& s) { s.putChar('['); }, " "},
      {"value cut short",
       [](DStream& s) {
         s.putChar('i');
         // Two bytes stand where four are needed; the value reads as 0.
         s.putShort(7);
       },
       "0 "},
      {"oid cut short",
       [](DStream& s) {
         s.putChar('@');
         // The tag 'i' and its four bytes are too few for an OID, which prints as 0.
         s.put(1u);
       },
       "0 "},
  };
  for (const auto& c : cases) {
    DStream stream;
    c.write(stream);
    EXPECT_EQ(dump(stream), c.text) << c.name;
    // The position must reach the end even after a cut item, since the dump loop stops on nothing
    // else.
    EXPECT_EQ(stream.pos(), stream.size()) << c.name;
  }
  // Only the cut OID goes through a checked read, which reports the stream as corrupt.
  const std::vector<std::string> expected = {"error|database|corrupt file",
                                             "error|utils|Raising error: Generic failure"};
  EXPECT_EQ(errors.recorder->lines, expected);
}

TEST(PrintersTest, ClassDescriptionDump) {
  Description plain;
  const std::string body =
      "2 fields.\n"
      "Field: public F x\n"
      "Field: public I count\n"
      "1 methods.\n"
      "Method: public ()V draw\n";
  std::ostringstream out;
  // The 255 after the dump would print as ff if the printer left the stream in hexadecimal.
  out << plain << 255;
  EXPECT_EQ(out.str(), "cafebabe\nVersion 45.3\nclass Point extends Object\n" + body + "255");

  Description attributed;
  attributed.superClass(String("LBase;"));
  attributed.setProperty("size", "8", &attributed);
  attributed.setProperty("align", "4", &attributed);
  // Set last but shown first: the attributes come out in byte order of their names, capitals
  // before small letters. An empty value drops the colon.
  attributed.setProperty("Box<T>", "", &attributed);
  EXPECT_EQ(textOf(attributed),
            "cafebabe\nVersion 45.3\nclass Point extends LBase; [Box<T>,align:4,size:8]\n" + body);

  EXPECT_EQ(textOf(*plain.field(1)), "public I count");
  EXPECT_EQ(textOf(*attributed.attribute(1)), "align:4");
}

TEST(PrintersTest, GenericIndexPrintsOneLinePerEntryInIndexOrder) {
  JtGenericIndex index(4);
  EXPECT_EQ(textOf(index), "");
  const char* names[] = {"m", "c", "x", "a", "q", "f", "k", "z", "b", "t"};
  for (unsigned int i = 0; i < 10; ++i) {
    // The last part of the OID records the order of entry: "m" comes first and gets A0, "a" comes
    // fourth and gets A3.
    index.intern(POS<IndexKey>(new IndexKeyString(String(names[i]))), OID(1u, 0x20000000u, 0xA0u + i));
  }
  // A second "a" does not replace the first; the one with the null OID prints before it.
  index.intern(POS<IndexKey>(new IndexKeyString(String("a"))), OID::nullOID());
  EXPECT_EQ(textOf(index),
            "a 0\n"
            "a 0000000120000000A3\n"
            "b 0000000120000000A8\n"
            "c 0000000120000000A1\n"
            "f 0000000120000000A5\n"
            "k 0000000120000000A6\n"
            "m 0000000120000000A0\n"
            "q 0000000120000000A4\n"
            "t 0000000120000000A9\n"
            "x 0000000120000000A2\n"
            "z 0000000120000000A7\n");
}

TEST(PrintersTest, ClipSummaryShowsNameTimesTypeAndSize) {
  StampedClip* made = new StampedClip(JtDateTime(2000, 1, 1.5), JtDateTime(2001, 2, 3.25), "audio/pcm/22050/mono");
  const JtOIDRef<JtClip> clip(made->self());
  const JtOIDRef<JtPacket> first((new JtPacket(100))->self());
  const JtOIDRef<JtPacket> second((new JtPacket(50))->self());
  ASSERT_TRUE(made->addPacket(0, first));
  // The 50 bytes go in at offset 1000, so the size is 1000 + 50 = 1050 and counts the gap after
  // the first 100 bytes.
  ASSERT_TRUE(made->addPacket(1000, second));
  const std::string rest =
      "create time: Saturday 1 January 2000, 12:0:0\n"
      "modifiy time: Saturday 3 February 2001, 6:0:0\n"
      "type audio/pcm/22050/mono\n"
      "size: 1050 in 2 packets\n";
  EXPECT_EQ(textOf(clip), "name: \n" + rest);
  ASSERT_TRUE(made->name("printed-clip"));
  EXPECT_EQ(textOf(clip), "name: printed-clip\n" + rest);
  EXPECT_EQ(clip.destroy(), 0u);

  EXPECT_EQ(textOf(JtOIDRef<JtClip>()), "nullref");
}

TEST(PrintersTest, StoreTemplateClassesAreRegisteredWithTheirBuilders) {
  const char* names[] = {
      "StreamableVector<OID>",
      "StreamableVector<JtOIDiRef>",
      "StreamableVector<JtOIDRef<BTreeNode<OID,JtOIDiRef,0>>>",
      "StreamableOrderedVector<OID>",
      "StreamableOrderedVector<JtOIDiRef>",
      "StreamableOrderedVector<VolumeRootEntry>",
      "StreamableOrderedVector<POS<IndexKey>>",
      "StreamableOrderedVector<POS<WNMInfo>>",
      "SIntervalSet<unsigned int>",
      "JtOIDiRef",
      "BTree<OID,JtOIDiRef,0>",
      "BTreeNode<OID,JtOIDiRef,0>",
      "BTreeNode<POS<IndexKey>,OID,0>",
  };
  for (const char* name : names) {
    // Building by the OID made from the name works if the class is registered under that name and
    // with a builder.
    JtStreamable* built = ClassFactory::theClassFactory()->build(genWellKnownOid(name));
    ASSERT_NE(built, nullptr) << name;
    EXPECT_STREQ(built->className(), name);
    delete built;
  }
}

}  // namespace
