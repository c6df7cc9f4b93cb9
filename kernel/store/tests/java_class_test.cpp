/*
 * Tests a class description that is kept as a big-endian Java-style class image together with its
 * parsed pool, fields, methods and attributes. Images are either written by hand or produced by
 * consolidating a class, then loaded through a stream and read back through the accessors. Edits
 * go to the parsed parts, and consolidate() writes them into a new image, so tests that compare
 * bytes after an edit consolidate first. Refused images must leave the target with the image it
 * had. The later tests resolve parents through a small in-memory index and cover media, copies,
 * clones and printed texts.
 */
#include "jkstore/java_class.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "jkstore/dstream.h"
#include "jkstore/oid_indexable.h"
#include "jkstore/oid_info.h"
#include "jkwheels/ra_media.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using Bytes = std::vector<unsigned char>;

// Class images written by hand, big-endian.
struct ImageWriter {
  // The cast keeps the low eight bits, and u2 and u4 rely on that: u2(0x1234) passes 0x12 and then
  // 0x1234, which is stored as 0x34.
  ImageWriter& u1(unsigned int value) {
    bytes.push_back(static_cast<unsigned char>(value));
    return *this;
  }
  ImageWriter& u2(unsigned int value) { return u1(value >> 8).u1(value); }
  ImageWriter& u4(unsigned int value) { return u2(value >> 16).u2(value); }
  // Writes a whole pool entry: tag 1, a two-byte length, then the text without a terminator.
  // "count" therefore takes 3 + 5 = 8 bytes.
  ImageWriter& utf8(const std::string& text) {
    u1(1).u2(static_cast<unsigned int>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  // Ten bytes. The pool count is one more than the highest slot, because slot 0 is counted but has
  // no entry: header(3) announces slots 1 and 2.
  ImageWriter& header(unsigned int poolCount) { return u4(0xCAFEBABE).u2(3).u2(45).u2(poolCount); }
  size_t here() const { return bytes.size(); }

  Bytes bytes;
};

// Returns a copy, so a result taken before a change can still be compared after the class has
// replaced its image.
Bytes bytesOf(const JavaClass& c) { return Bytes(c.data(), c.data() + c.dataSize()); }

// Realizes an image through the stored form, as a load does.
unsigned int realizeBytes(JavaClass& c, const Bytes& bytes) {
  DStream stream;
  stream.writeByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned int>(bytes.size()));
  return c.unpack(stream);
}

// A class without a record, as the class factory builds one.
struct Blank : JavaClass {
  // The base constructor used here leaves the class without an image: HeaderWordsAndLoadSize reads
  // zeros from such an object and its realize() is refused. buildBlank() supplies the 24-byte
  // empty image.
  Blank() : JavaClass(static_cast<JtRegBlank*>(nullptr)) { buildBlank(); }
};

// Pool: 1 Utf8 "Point", 2 Utf8 "Base", 3 Long, 4 (empty), 5 Class -> 4, 6 Class -> 1, 7 Class -> 2,
// 8 Utf8 "x", 9 Utf8 "F", 10 Utf8 "note", 11 Utf8 "~Point", 12 Utf8 "()V".
// This class 6, super 7, one interface, fields x:F (with attribute note "hi") and a static y:F, methods
// ~Point and a virtual f, class attribute note "\x01z". `marks` receives where its counts and lengths lie.
struct Marks {
  // Offsets from the start of the image, for overwriting a number in place without changing the
  // image's size. In pointImage they come to 11, 79, 83, 95, 109 and 127, in an image of 137
  // bytes.
  size_t utf8Length, interfacesCount, fieldsCount, attributeLength, methodsCount, attributesCount;
};

Bytes pointImage(Marks* marks = nullptr) {
  Marks at;
  ImageWriter w;
  w.header(13);
  // Skips the tag byte: the header ends at 10, the tag of "Point" lies there, and its length
  // begins at 11.
  at.utf8Length = w.here() + 1;
  w.utf8("Point").utf8("Base").u1(5).u4(0x01020304).u4(0x05060708);
  w.u1(7).u2(4).u1(7).u2(1).u1(7).u2(2).utf8("x").utf8("F").utf8("note").utf8("~Point").utf8("()V");
  w.u2(0x0001).u2(6).u2(7);
  at.interfacesCount = w.here();
  w.u2(1).u2(7);
  at.fieldsCount = w.here();
  w.u2(2);
  // Flags, name, descriptor and attribute count, followed by the name of the one attribute. Its
  // four-byte length comes next, which is why the offset is taken between the two statements.
  w.u2(0x0001).u2(8).u2(9).u2(1).u2(10);
  at.attributeLength = w.here();
  w.u4(2).u1('h').u1('i');
  // Name index 0 refers to no entry, so this field is unnamed and prints as "public static F".
  w.u2(0x0009).u2(0).u2(9).u2(0);
  at.methodsCount = w.here();
  w.u2(2);
  w.u2(0x0001).u2(11).u2(12).u2(0);
  w.u2(0x0801).u2(0).u2(12).u2(0);
  at.attributesCount = w.here();
  w.u2(1).u2(10).u4(2).u1(1).u1('z');
  if (marks) *marks = at;
  return w.bytes;
}

class JavaClassTest : public ::testing::Test {
 protected:
  StoreTest::LogCapture log;
};

// The 24 empty bytes are a 10-byte header and seven two-byte words. One field adds 8 bytes for
// "count", 4 for "I" and 8 for its own record, which gives 44.
TEST_F(JavaClassTest, BlankClassWithOneFieldConsolidatesToTheFortyFourBytes) {
  Blank c;
  ASSERT_EQ(24u, c.dataSize());
  // An empty pool has size 1, since slot 0 is counted.
  EXPECT_EQ(1u, c.poolSize());
  EXPECT_EQ(0u, c.intern(new FieldInfo(&c, "count", "I")));
  EXPECT_TRUE(c.needConsolidate());
  ASSERT_EQ(0u, c.consolidate());
  const Bytes expected = ImageWriter()
                             .header(3)
                             .utf8("count")
                             .utf8("I")
                             .u2(0)
                             .u2(0)
                             .u2(0)
                             .u2(0)
                             .u2(1)
                             .u2(0x0001)
                             .u2(1)
                             .u2(2)
                             .u2(0)
                             .u2(0)
                             .u2(0)
                             .bytes;
  ASSERT_EQ(44u, expected.size());
  EXPECT_EQ(expected, bytesOf(c));
  EXPECT_FALSE(c.needConsolidate());
  // A class with no super entry still reports "Object" as its super name, while the count of super
  // classes stays 0.
  EXPECT_EQ("Object", std::string(c.superClassName()));
  EXPECT_EQ(0u, c.superClassCount());

  Blank again;
  ASSERT_EQ(0u, realizeBytes(again, bytesOf(c)));
  ASSERT_EQ(1u, again.fieldsCount());
  EXPECT_EQ("public I count", std::string(again.field(0)->asString()));
  EXPECT_EQ(3u, again.constPoolCount());
}

TEST_F(JavaClassTest, LongTakesTwoSlotsAndAClassNamingTheEmptySlotHasNoName) {
  Blank c;
  ASSERT_EQ(0u, realizeBytes(c, pointImage()));
  EXPECT_EQ(13u, c.poolSize());
  EXPECT_EQ(CONSTANT_info::kLong, c.poolTag(3));
  // A Long or Double occupies two slots. The second has tag 0 and yields no entry, so the entry
  // after the Long in slot 3 is in slot 5.
  EXPECT_EQ(0, c.poolTag(4));
  EXPECT_EQ(nullptr, c.poolDemand(4));
  EXPECT_EQ(nullptr, c.poolDemand(0));
  CONSTANT_Long_info* wide = static_cast<CONSTANT_Long_info*>(c.poolDemand(3));
  ASSERT_NE(nullptr, wide);
  EXPECT_EQ(3u, wide->index());
  EXPECT_EQ(0x01020304u, wide->value().hi());
  EXPECT_EQ(0x05060708u, wide->value().lo());
  CONSTANT_Class_info* nameless = static_cast<CONSTANT_Class_info*>(c.poolDemand(5));
  ASSERT_NE(nullptr, nameless);
  EXPECT_EQ(nullptr, nameless->nameInfo());
  EXPECT_EQ("", std::string(nameless->asString()));
  EXPECT_EQ(CONSTANT_info::kUtf8, c.poolDemand(8)->tag());
  EXPECT_EQ("Point", std::string(c.name()));
  EXPECT_EQ("Base", std::string(c.superClassName()));
  EXPECT_EQ(1u, c.interfacesCount());
  EXPECT_EQ(1u, c.accessFlags());
}

// Entries that name entries of the wrong kind (here themselves) refer to nothing.
TEST_F(JavaClassTest, ReferencesToEntriesOfTheWrongKindAreEmpty) {
  // Entry 1 is a Class naming itself, entry 2 a Fieldref whose class is 1 and whose name-and-type
  // is itself, entry 3 a String naming itself. The super class is entry 3, which is not a Class.
  // Loading succeeds, and the mismatched links read as null.
  const Bytes image = ImageWriter()
                          .header(4)
                          .u1(7)
                          .u2(1)
                          .u1(9)
                          .u2(1)
                          .u2(2)
                          .u1(8)
                          .u2(3)
                          .u2(0)
                          .u2(1)
                          .u2(3)
                          .u2(0)
                          .u2(0)
                          .u2(0)
                          .u2(0)
                          .bytes;
  Blank c;
  ASSERT_EQ(0u, realizeBytes(c, image));
  EXPECT_EQ(nullptr, static_cast<CONSTANT_Class_info*>(c.poolDemand(1))->nameInfo());
  CONSTANT_Ref_info* reference = static_cast<CONSTANT_Ref_info*>(c.poolDemand(2));
  // Entry 1 is of the right kind for this link, so it is kept although that class has no name
  // itself.
  EXPECT_EQ(c.poolDemand(1), reference->classInfo());
  EXPECT_EQ(nullptr, reference->nameAndType());
  EXPECT_EQ(nullptr, static_cast<CONSTANT_String_info*>(c.poolDemand(3))->value());
  EXPECT_EQ("", std::string(c.name()));
  EXPECT_EQ(nullptr, c.superClass());
  EXPECT_EQ(0u, c.superClassCount());
}

TEST_F(JavaClassTest, AClassTooLargeForItsImageIsNotConsolidated) {
  Blank c;
  c.intern(new FieldInfo(&c, "count", "I"));
  ASSERT_EQ(0u, c.consolidate());
  const Bytes before = bytesOf(c);
  // 0x10000 is 65536, one more than the two-byte length of a Utf8 entry can hold. Consolidation
  // has to fail before it replaces the image, and the class stays marked as needing it.
  CONSTANT_info* huge = new CONSTANT_Utf8_info(&c, String('x', 0x10000));
  c.intern(huge);
  EXPECT_EQ(JavaClass::kCorrupt, c.consolidate());
  EXPECT_TRUE(StoreTest::LogCapture::mentions(log.errors->lines, "consolidate; class too large for its image"));
  EXPECT_EQ(before, bytesOf(c));
  EXPECT_TRUE(c.needConsolidate());
  // Gives up the test's own reference. The pool is then the last holder of the huge text, so the
  // next consolidation drops it and arrives at the earlier bytes again.
  huge->purge();
  EXPECT_EQ(0u, c.consolidate());
  EXPECT_EQ(before, bytesOf(c));
}

TEST_F(JavaClassTest, ViewsOfAnImage) {
  Blank c;
  ASSERT_EQ(0u, realizeBytes(c, pointImage()));
  ASSERT_EQ(2u, c.fieldsCount());
  EXPECT_EQ("public F x note:hi", std::string(c.field(0)->asString()));
  EXPECT_EQ("public static F", std::string(c.field(1)->asString()));
  EXPECT_EQ("hi", std::string(c.field(0)->getProperty("note")));
  ASSERT_EQ(2u, c.methodsCount());
  EXPECT_EQ("~Point", std::string(c.method(0)->nameText()));
  EXPECT_TRUE(c.method(1)->accVirtual());
  // An index at or past the count gives null.
  EXPECT_EQ(nullptr, c.field(2));
  ASSERT_EQ(1u, c.attributesCount());
  // The attribute value is the byte 1 followed by 'z'. The unprintable byte appears as a backslash
  // and two digits.
  EXPECT_EQ(" note:\\01z", std::string(c.asString()));
  EXPECT_TRUE(c.hasDestructorHere());
}

TEST_F(JavaClassTest, ImageRoundTripsThroughConsolidationPackAndMedia) {
  Blank c;
  ASSERT_EQ(0u, realizeBytes(c, pointImage()));
  CONSTANT_info* kept = new CONSTANT_Double_info(&c, 2.5);
  // This slot is good only until consolidation, which drops the unreferenced Long and nameless
  // class ahead of it and so moves the entry. The test holds its own reference and asks the entry
  // for index() afterwards.
  const unsigned int doubleSlot = c.intern(kept);
  CONSTANT_info* integer = new CONSTANT_Integer_info(&c, -7);
  c.intern(integer);
  CONSTANT_info* real = new CONSTANT_Float_info(&c, 1.5f);
  c.intern(real);
  CONSTANT_info* text = new CONSTANT_Utf8_info(&c, String("payload"));
  CONSTANT_info* quoted = new CONSTANT_String_info(&c, static_cast<CONSTANT_Utf8_info*>(text));
  // The String entry keeps its text alive, so the test can release its own reference before the
  // String is interned. The name, type and name-and-type below are released in the same way once
  // the entry built on them exists.
  text->purge();
  c.intern(quoted);
  CONSTANT_Utf8_info* fieldName = new CONSTANT_Utf8_info(&c, String("x"));
  CONSTANT_Utf8_info* fieldType = new CONSTANT_Utf8_info(&c, String("F"));
  CONSTANT_NameAndType_info* nameAndType = new CONSTANT_NameAndType_info(&c, fieldName, fieldType);
  fieldName->purge();
  fieldType->purge();
  CONSTANT_info* reference = new CONSTANT_Fieldref_info(&c, c.thisClass(), nameAndType);
  nameAndType->purge();
  c.intern(reference);
  c.setProperty("alignment", "4", &c);
  ASSERT_EQ(0u, c.consolidate());
  EXPECT_EQ(CONSTANT_info::kDouble, c.poolTag(kept->index()));
  EXPECT_EQ(0, c.poolTag(kept->index() + 1));
  EXPECT_NE(doubleSlot, kept->index());

  DStream stream;
  ASSERT_EQ(0u, c.pack(stream));
  Blank loaded;
  stream.restart();
  ASSERT_EQ(0u, loaded.unpack(stream));
  EXPECT_EQ(bytesOf(c), bytesOf(loaded));
  EXPECT_EQ(2.5, static_cast<CONSTANT_Double_info*>(loaded.poolDemand(kept->index()))->value());
  EXPECT_EQ(-7, static_cast<CONSTANT_Integer_info*>(loaded.poolDemand(integer->index()))->value());
  EXPECT_EQ(1.5f, static_cast<CONSTANT_Float_info*>(loaded.poolDemand(real->index()))->value());
  EXPECT_EQ("payload", std::string(loaded.poolDemand(quoted->index())->asString()));
  EXPECT_EQ("Point F x", std::string(loaded.poolDemand(reference->index())->asString()));
  EXPECT_EQ("4", std::string(loaded.getProperty("alignment")));
  EXPECT_EQ("Point", std::string(loaded.name()));
  // The hand-written image lists one interface, but consolidation writes an interface count of 0.
  EXPECT_EQ(0u, loaded.interfacesCount());
  ASSERT_EQ(2u, loaded.fieldsCount());
  EXPECT_EQ(*c.field(0), *loaded.field(0));
  EXPECT_EQ(*c.method(1), *loaded.method(1));
  const Bytes consolidated = bytesOf(c);
  // Marks the class by hand although nothing has changed. Packing it again must leave the same
  // bytes, so consolidation has to give a stable result.
  c.needConsolidate(true);
  ASSERT_EQ(0u, c.pack(stream));
  EXPECT_EQ(consolidated, bytesOf(c));
  // These references had to last until here: consolidation drops entries that only the pool holds,
  // and index() is read from them after it.
  for (CONSTANT_info* entry : {kept, integer, real, quoted, reference}) entry->purge();

  // mkdtemp replaces the X characters in place, so this must be a writable array and not a pointer
  // to a literal.
  char folder[] = "/tmp/java-class-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(folder));
  const std::string path = std::string(folder) + "/Point.class";
  RAMedia out{String(path.c_str())};
  ASSERT_EQ(0u, c.writeClass(out));
  RAMedia in{String(path.c_str())};
  JavaClass read(in);
  in.close();
  EXPECT_EQ(bytesOf(c), bytesOf(read));
  EXPECT_EQ("Point", std::string(read.name()));
  unlink(path.c_str());
  rmdir(folder);
}

TEST_F(JavaClassTest, CorruptTagsAreRefusedAndTheClassKeepsItsImage) {
  // Tags that stand for no pool entry. Sixteen zero bytes follow the tag, so the image is refused
  // for the tag itself and not for running out of data.
  for (unsigned int tag : {0u, 2u, 13u, 255u}) {
    SCOPED_TRACE(tag);
    Blank c;
    const Bytes before = bytesOf(c);
    const Bytes bad = ImageWriter().header(2).u1(tag).u2(0).u2(0).u2(0).u2(0).u2(0).u2(0).u2(0).u2(0).bytes;
    EXPECT_EQ(JavaClass::kCorrupt, realizeBytes(c, bad));
    EXPECT_TRUE(StoreTest::LogCapture::mentions(log.errors->lines, "buildPool; corrupt tag"));
    EXPECT_EQ(before, bytesOf(c));
    // The pool is still that of the blank class, so a failed load leaves no half-read entries
    // behind.
    EXPECT_EQ(1u, c.poolSize());
  }
}

// Cuts the 137-byte image at each length from 0 to 136. The last attribute ends exactly at the end
// of the image, so even one missing byte must be noticed, and the target keeps its blank 24 bytes.
TEST_F(JavaClassTest, EveryTruncationOfAnImageIsRefused) {
  const Bytes whole = pointImage();
  for (size_t size = 0; size < whole.size(); ++size) {
    SCOPED_TRACE(size);
    Blank c;
    EXPECT_EQ(JavaClass::kCorrupt, realizeBytes(c, Bytes(whole.begin(), whole.begin() + size)));
    EXPECT_EQ(24u, c.dataSize());
  }
}

// Counts and lengths that run past the end of the image, each refused with the step that found it.
TEST_F(JavaClassTest, CountsAndLengthsPastTheEndAreRefused) {
  struct Case {
    const char* what;
    size_t offset;
    std::vector<unsigned char> bytes;
    const char* message;
  };
  Marks at;
  const Bytes whole = pointImage(&at);
  // Nine fields ask for seven more than the two present, at least 56 bytes where 28 remain. A
  // third method would take the first 8 of the last 10 bytes as its record, read an attribute
  // count of 2 from them, and find two bytes left. The attribute length 0xFFFFFFF0 is near the
  // 32-bit limit, where adding it to an offset would wrap round to a small number.
  const std::vector<Case> cases = {
      {"Utf8 length", at.utf8Length, {0xFF, 0xF0}, "buildPool; class image truncated"},
      {"interfaces count", at.interfacesCount, {0x7F, 0xFF}, "realize; class image truncated"},
      {"fields count", at.fieldsCount, {0x00, 0x09}, "buildFields; class image truncated"},
      {"attribute length", at.attributeLength, {0xFF, 0xFF, 0xFF, 0xF0}, "buildFields; class image truncated"},
      {"methods count", at.methodsCount, {0x00, 0x03}, "buildMethods; class image truncated"},
      {"attributes count", at.attributesCount, {0x00, 0x02}, "buildAttributes; class image truncated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bad = whole;
    std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + c.offset);
    Blank target;
    // Several cases expect the same words, so the lines are cleared to keep a message of an
    // earlier case from satisfying this one.
    log.errors->lines.clear();
    EXPECT_EQ(JavaClass::kCorrupt, realizeBytes(target, bad));
    EXPECT_TRUE(StoreTest::LogCapture::mentions(log.errors->lines, c.message));
  }
}

TEST_F(JavaClassTest, InterningATextAlreadyInThePoolGivesTheExistingSlot) {
  Blank c;
  CONSTANT_info* first = new CONSTANT_Utf8_info(&c, String("speed"));
  const unsigned int slot = c.intern(first);
  EXPECT_EQ(1u, slot);
  CONSTANT_info* second = new CONSTANT_Utf8_info(&c, String("speed"));
  // intern takes the pointer by reference. On finding an equal entry it points the caller's
  // variable at that entry, so `second` equals `first` afterwards.
  EXPECT_EQ(slot, c.intern(second));
  EXPECT_EQ(first, second);
  // One reference belongs to the pool, one to `first` and one to `second`; hence the two purges
  // below, one for each variable.
  EXPECT_EQ(3u, first->refCount());
  EXPECT_EQ(2u, c.poolSize());
  EXPECT_EQ(slot, c.intern(first));
  first->purge();
  second->purge();
  CONSTANT_info* other = new CONSTANT_Utf8_info(&c, String("offset"));
  EXPECT_EQ(2u, c.intern(other));
  other->purge();
}

TEST_F(JavaClassTest, FieldsAndMethodsAreInternedOnce) {
  Blank c;
  EXPECT_EQ(0u, c.intern(new FieldInfo(&c, "a", "I")));
  EXPECT_EQ(1u, c.intern(new FieldInfo(&c, "b", "I")));
  EXPECT_EQ(0u, c.intern(new FieldInfo(&c, "a", "I")));
  // Methods are numbered apart from fields, so the first method gets 0 although two fields exist.
  // An equal name and descriptor gives back the existing number.
  EXPECT_EQ(0u, c.internMethod(new FieldInfo(&c, "+", "I")));
  EXPECT_EQ(0u, c.internMethod(new FieldInfo(&c, "+", "I")));
  EXPECT_EQ(2u, c.fieldsCount());
  EXPECT_EQ(1u, c.methodsCount());
  EXPECT_EQ(Utils::kNotFound, c.intern(static_cast<FieldInfo*>(nullptr)));
  // "a", "I", "b", "+": the shared descriptor is one entry.
  EXPECT_EQ(5u, c.poolSize());
}

TEST_F(JavaClassTest, PropertiesAreKeptInOrderOfName) {
  Blank c;
  EXPECT_EQ("", std::string(c.getProperty("missing")));
  // The result tells whether the property was there already: false when it is added, true when its
  // value is replaced.
  EXPECT_FALSE(c.setProperty("size", "1", &c));
  EXPECT_TRUE(c.setProperty("size", "2", &c));
  EXPECT_FALSE(c.setProperty("align", "8", &c));
  EXPECT_FALSE(c.setProperty("Box<T>", "", &c));
  ASSERT_EQ(3u, c.attributesCount());
  EXPECT_EQ("2", std::string(c.getProperty("size")));
  // The order is by character code, in which capitals come before small letters: "Box<T>" precedes
  // "align" although it was set last.
  EXPECT_EQ("Box<T>", std::string(c.attribute(0)->nameText()));
  EXPECT_EQ("align", std::string(c.attribute(1)->nameText()));
  EXPECT_EQ("size", std::string(c.attribute(2)->nameText()));
  EXPECT_EQ(" Box<T> align:8 size:2", std::string(c.asString()));
  EXPECT_EQ("Box<T>", std::string(c.templateName()));
  EXPECT_TRUE(c.deleteProperty("Box<T>"));
  EXPECT_FALSE(c.deleteProperty("Box<T>"));
  c.thisClass(String("Plain"));
  // While the attribute "Box<T>" exists it supplies the template name. With it deleted, the
  // class's own name is given instead.
  EXPECT_EQ("Plain", std::string(c.templateName()));

  ASSERT_EQ(0u, c.consolidate());
  Blank loaded;
  ASSERT_EQ(0u, realizeBytes(loaded, bytesOf(c)));
  EXPECT_EQ("8", std::string(loaded.getProperty("align")));
  EXPECT_EQ("2", std::string(loaded.getProperty("size")));
  EXPECT_EQ(2u, loaded.attributesCount());
}

TEST_F(JavaClassTest, SeveralParentsComeFromTheSuperName) {
  Blank c;
  EXPECT_EQ(0u, c.superClassCount());
  unsigned int position = 0;
  EXPECT_EQ("", std::string(c.nextParent(position)));
  // One super name holds the whole list of parents, each written as 'L', the name and ';'.
  // superClassName(i) returns a part as written, while nextParent strips the marks, moves
  // `position` on, and returns an empty text at the end.
  c.superClass(String("LA; LB;"));
  ASSERT_EQ(2u, c.superClassCount());
  EXPECT_EQ("LA;", std::string(c.superClassName(0)));
  EXPECT_EQ("LB;", std::string(c.superClassName(1)));
  position = 0;
  EXPECT_EQ("A", std::string(c.nextParent(position)));
  EXPECT_EQ("B", std::string(c.nextParent(position)));
  EXPECT_EQ("", std::string(c.nextParent(position)));

  ASSERT_EQ(0u, c.consolidate());
  Blank loaded;
  ASSERT_EQ(0u, realizeBytes(loaded, bytesOf(c)));
  EXPECT_EQ("LA; LB;", std::string(loaded.superClassName()));
  EXPECT_EQ(2u, loaded.superClassCount());
}

TEST_F(JavaClassTest, RemovingFromThePoolRenumbersTheLaterEntries) {
  Blank c;
  ASSERT_EQ(0u, realizeBytes(c, pointImage()));
  c.removeFromPool(0);
  EXPECT_EQ(13u, c.poolSize());
  // Slot 4 is the empty second half of the Long. Like slot 0, it cannot be removed by itself.
  c.removeFromPool(4);
  EXPECT_EQ(13u, c.poolSize());
  CONSTANT_info* point = c.poolDemand(6);
  point->incRef();
  // Removing the Long frees both of its slots: the size goes from 13 to 11 and the entry "Point"
  // moves from 6 to 4. The class finds its name through the entry and not the old number, so
  // name() is still right.
  c.removeFromPool(3);
  EXPECT_EQ(11u, c.poolSize());
  EXPECT_EQ(4u, point->index());
  EXPECT_EQ(point, c.poolDemand(4));
  EXPECT_EQ("Point", std::string(c.name()));
  point->purge();
  ASSERT_EQ(0u, c.consolidate());
  Blank loaded;
  ASSERT_EQ(0u, realizeBytes(loaded, bytesOf(c)));
  EXPECT_EQ("Point", std::string(loaded.name()));
  EXPECT_EQ("Base", std::string(loaded.superClassName()));
  EXPECT_EQ("public F x note:hi", std::string(loaded.field(0)->asString()));
}

TEST_F(JavaClassTest, CleanPoolDropsWhatOnlyThePoolHolds) {
  Blank c;
  ASSERT_EQ(0u, realizeBytes(c, pointImage()));
  CONSTANT_info* held = new CONSTANT_Integer_info(&c, 42);
  const unsigned int heldSlot = c.intern(held);
  CONSTANT_info* dropped = new CONSTANT_Integer_info(&c, 43);
  c.intern(dropped);
  dropped->purge();
  // The Long, the nameless class and the integer 43 go; the Utf8 texts are all referred to.
  EXPECT_EQ(3u, c.cleanPool());
  // The Long's two slots and the nameless class's one lay ahead of this entry, so it moves down by
  // 3. The integer 43 lay behind it. cleanPool() also returned 3, but it counts entries, not
  // slots: the Long, the class and the 43.
  EXPECT_EQ(heldSlot - 3, held->index());
  EXPECT_EQ(held, c.poolDemand(held->index()));
  EXPECT_EQ(0u, c.cleanPool());
  held->purge();
  // With the last outside reference gone, the entry that survived the earlier calls is dropped
  // too.
  EXPECT_EQ(1u, c.cleanPool());
}

// Of "size", "draw", "hide" and "~Shape", the plain method and the second virtual one go. The
// static field goes as well, and the ordinary field stays.
TEST_F(JavaClassTest, TrimmingKeepsDestructorsAndTheFirstVirtualMethod) {
  Blank c;
  FieldInfo* plain = new FieldInfo(&c, "size", "()I");
  c.internMethod(plain);
  FieldInfo* first = new FieldInfo(&c, "draw", "()V");
  first->accessFlags(FieldInfo::kPublic | FieldInfo::kVirtual);
  c.internMethod(first);
  FieldInfo* second = new FieldInfo(&c, "hide", "()V");
  second->accessFlags(FieldInfo::kVirtual);
  c.internMethod(second);
  c.internMethod(new FieldInfo(&c, "~Shape", "()V"));
  FieldInfo* shared = new FieldInfo(&c, "count", "I");
  shared->accessFlags(FieldInfo::kStatic);
  c.intern(shared);
  c.intern(new FieldInfo(&c, "x", "F"));
  // Interning has already set the mark, so it is cleared here to show that trimming sets it
  // itself.
  c.needConsolidate(false);
  c.trimUnnecessaryFeatures();
  EXPECT_TRUE(c.needConsolidate());
  ASSERT_EQ(2u, c.methodsCount());
  EXPECT_EQ("draw", std::string(c.method(0)->nameText()));
  EXPECT_EQ("~Shape", std::string(c.method(1)->nameText()));
  ASSERT_EQ(1u, c.fieldsCount());
  EXPECT_EQ("x", std::string(c.field(0)->nameText()));
  EXPECT_TRUE(c.hasDestructorHere());
}

// An index that knows class descriptions by name.
class ClassIndex : public OIDIndexable {
 public:
  OIDInfo* find(const OID&) override { return nullptr; }
  OIDInfo* findIfResident(const OID&) override { return nullptr; }
  bool remove(const JtOIDRefBase&) override { return true; }
  JtOIDRef<JtMetaObject> findClassByName(const String& name) override {
    for (JavaClass* c : classes) {
      if (c->name() == name) return JtOIDRef<JtMetaObject>(c->JtStorableBase::self());
    }
    return JtOIDRef<JtMetaObject>();
  }

  // Borrowed pointers: the tests own the classes, and the index neither copies nor deletes them.
  std::vector<JavaClass*> classes;
};

// A class with a record in `index`, its name, super name and methods (a '+' marks a virtual one).
void describe(JavaClass& c, ClassIndex& index, const char* name, const char* superName,
              std::vector<std::string> methods) {
  // The blank image has to come first, because the names and methods below are edits to it.
  c.buildBlank();
  c.thisClass(String(name));
  if (superName) c.superClass(String(superName));
  for (const std::string& method : methods) {
    const bool isVirtual = method[0] == '+';
    FieldInfo* info = new FieldInfo(&c, isVirtual ? method.c_str() + 1 : method.c_str(), "()V");
    if (isVirtual) info->accessFlags(FieldInfo::kVirtual);
    c.internMethod(info);
  }
  // Parents are looked up through the index of the class's own record, so without this link
  // findClassByName() above would not be reached.
  c.JtStorableBase::self().info()->mIndex(&index);
  index.classes.push_back(&c);
}

// A class has a table if it or a parent has a virtual method, and defines one if it has a virtual
// method and no parent brings a table. "Derived" overrides draw but gets its table from "Base".
// "Again" has no methods, passes over the unknown "Other" with a warning, and finds a table by way
// of "Derived". A JtStorable parent counts as having a table though the index does not hold it.
// "Orphan" defines its own, since a missing parent contributes none.
TEST_F(JavaClassTest, VirtualTablesComeFromMethodsAndParents) {
  ClassIndex index;
  JavaClass base, derived, again, storable, orphan, plain;
  describe(base, index, "Base", nullptr, {"+draw"});
  describe(derived, index, "Derived", "LBase;", {"+draw"});
  describe(again, index, "Again", "LOther; LDerived;", {});
  describe(storable, index, "Stored", "LJtStorable<Stored>;", {"+draw"});
  describe(orphan, index, "Orphan", "LMissing;", {"+draw"});
  describe(plain, index, "Plain", nullptr, {"size"});

  EXPECT_TRUE(base.hasVTable());
  EXPECT_TRUE(base.definesVTable());
  EXPECT_TRUE(derived.hasVTable());
  EXPECT_FALSE(derived.definesVTable());
  EXPECT_TRUE(again.hasVTable());
  EXPECT_FALSE(again.definesVTable());
  EXPECT_TRUE(storable.hasVTable());
  EXPECT_FALSE(storable.definesVTable());
  EXPECT_FALSE(plain.hasVTable());
  EXPECT_FALSE(plain.definesVTable());
  EXPECT_TRUE(StoreTest::LogCapture::mentions(log.warnings->lines, "Can't locate meta class for parent: Other"));
  // Drops the warnings so far, so that the next check sees what definesVTable() itself logs.
  log.warnings->lines.clear();
  EXPECT_TRUE(orphan.definesVTable());
  EXPECT_TRUE(StoreTest::LogCapture::mentions(log.warnings->lines, "Can't locate meta class for parent: Missing"));
  for (JavaClass* c : index.classes) c->JtStorableBase::self().info()->mIndex(nullptr);
}

TEST_F(JavaClassTest, AClassAmongItsOwnAncestorsEndsTheWalk) {
  ClassIndex index;
  JavaClass loop;
  // The index can find "Loop", yet the walk treats a class that is its own ancestor as a parent
  // not found. It warns and ends instead of going round without end.
  describe(loop, index, "Loop", "LLoop;", {"size"});
  EXPECT_FALSE(loop.hasVTable());
  EXPECT_TRUE(StoreTest::LogCapture::mentions(log.warnings->lines, "Can't locate meta class for parent: Loop"));
  loop.JtStorableBase::self().info()->mIndex(nullptr);
}

// A medium that cannot tell its size.
class Unsized : public Media {
 public:
  bool isOpen() const override { return true; }
  unsigned int open(unsigned int, unsigned int) override { return 0; }
  unsigned int close() override { return 0; }
  unsigned int read(void*, unsigned int, unsigned int&) override { return 0; }
  unsigned int write(const void*, unsigned int, unsigned int& done) override {
    // Reports success but a single byte written, so writeClass must compare the count with what it
    // asked for and not rely on the return code.
    done = 1;
    return 0;
  }
};

TEST_F(JavaClassTest, MediaWithoutSizeAndShortWritesFail) {
  Blank c;
  Unsized medium;
  EXPECT_EQ(JavaClass::kCorrupt, c.readClass(medium));
  EXPECT_TRUE(StoreTest::LogCapture::mentions(log.errors->lines, "readClass; media size not supported"));
  EXPECT_EQ(24u, c.dataSize());
  EXPECT_NE(0u, c.writeClass(medium));
}

// The copy has the same data pointer as its source, so the shared image must stay alive after the
// source is deleted, and the copy's fields must not depend on the deleted object.
TEST_F(JavaClassTest, CopiesShareTheImageAndOutliveTheirSource) {
  Blank* source = new Blank;
  ASSERT_EQ(0u, realizeBytes(*source, pointImage()));
  source->field(0);
  JavaClass copy(*source);
  EXPECT_EQ(source->data(), copy.data());
  delete source;
  EXPECT_EQ("Point", std::string(copy.name()));
  EXPECT_EQ("public F x note:hi", std::string(copy.field(0)->asString()));
  EXPECT_EQ("public static F", std::string(copy.field(1)->asString()));
  EXPECT_EQ(" note:\\01z", std::string(copy.asString()));
  EXPECT_EQ(pointImage(), bytesOf(copy));
}

TEST_F(JavaClassTest, CloneCopiesTheConsolidatedImage) {
  Blank c;
  c.intern(new FieldInfo(&c, "count", "I"));
  // With null, clone makes a new object that the caller deletes; given an object, it fills that
  // one and returns it. The source has an unwritten field, so it is consolidated first, which
  // clears its mark.
  JavaClass* made = c.clone(nullptr);
  EXPECT_FALSE(c.needConsolidate());
  EXPECT_EQ(bytesOf(c), bytesOf(*made));
  EXPECT_TRUE(made->modified());
  EXPECT_EQ(1u, made->fieldsCount());
  Blank into;
  EXPECT_EQ(&into, c.clone(&into));
  EXPECT_EQ("I", std::string(into.field(0)->descriptorText()));
  delete made;
}

TEST_F(JavaClassTest, HeaderWordsAndLoadSize) {
  Blank c;
  EXPECT_EQ(0xCAFEBABEu, c.magic());
  EXPECT_EQ(3u, c.minorVersion());
  EXPECT_EQ(45u, c.majorVersion());
  ASSERT_EQ(0u, realizeBytes(c, pointImage()));
  // Changes the word in the image without disturbing the parsed parts: the fields still read as
  // before.
  c.magic(0x01234567u);
  EXPECT_EQ(0x01234567u, c.magic());
  EXPECT_EQ("public F x note:hi", std::string(c.field(0)->asString()));
  EXPECT_FALSE(c.swappable());
  EXPECT_EQ(347u, c.brand());
  JavaClass empty(static_cast<JtRegBlank*>(nullptr));
  EXPECT_EQ(120u, empty.loadSize());
  EXPECT_EQ(0u, empty.magic());
  EXPECT_EQ(0u, empty.accessFlags());
  EXPECT_EQ(nullptr, empty.thisClass());
  EXPECT_EQ(JavaClass::kCorrupt, empty.realize());
}

TEST(ClassFileEntries, TextsOfEntries) {
  Blank c;
  FieldInfo all(&c, "flags", "I");
  // 0x3FFF sets fourteen bits, but eleven words are printed, so three of the bits have no word of
  // their own.
  all.accessFlags(0x3FFF);
  EXPECT_EQ("public private protected published static virtual const final volatile transient typelinked I flags",
            std::string(all.asString()));
  FieldInfo unnamed(&c, nullptr, "[3I");
  unnamed.accessFlags(0);
  EXPECT_EQ("[3I", std::string(unnamed.asString()));
  // Equality takes in the access flags: a new FieldInfo starts as public, while this one has had
  // its flags cleared. The name counts too, as the "n" below shows.
  EXPECT_FALSE(unnamed == FieldInfo(&c, nullptr, "[3I"));
  unnamed.accessFlags(FieldInfo::kPublic);
  EXPECT_TRUE(unnamed == FieldInfo(&c, nullptr, "[3I"));
  EXPECT_FALSE(unnamed == FieldInfo(&c, "n", "[3I"));
  unnamed.accTransient(true);
  EXPECT_TRUE(unnamed.accTransient());
  unnamed.accTransient(false);
  EXPECT_EQ(FieldInfo::kPublic, unnamed.accessFlags());

  CONSTANT_Utf8_info* name = new CONSTANT_Utf8_info(&c, String("bytes"));
  String value;
  // Added one character at a time, because a literal passed as a C string would end at the zero
  // byte.
  value += static_cast<char>(0);
  value += static_cast<char>(200);
  value += 'A';
  AttribInfo attribute(&c, name, value);
  name->purge();
  // An unprintable byte becomes a backslash and its two halves, each written as '0' plus the
  // value. 200 is 0xC8, so 12 gives '<' and 8 gives '8'. The 'A' after it is the plain letter.
  EXPECT_EQ("bytes:\\00\\<8A", std::string(attribute.asString()));
  AttribInfo bare(&c, attribute.name(), String());
  EXPECT_EQ("bytes", std::string(bare.asString()));
  // Equal although one has a value and the other was given none: attributes compare by name.
  EXPECT_TRUE(bare == attribute);

  EXPECT_EQ("-7", std::string(CONSTANT_Integer_info(&c, -7).asString()));
  EXPECT_EQ("1.500000", std::string(CONSTANT_Float_info(&c, 1.5f).asString()));
  // Both halves have all bits set, which is -1 when the 64 bits are read as a signed number.
  EXPECT_EQ("-1", std::string(CONSTANT_Long_info(&c, LongLong(0xFFFFFFFFu, 0xFFFFFFFFu)).asString()));
  EXPECT_EQ(nullptr, CONSTANT_info::make(&c, 2));
}

TEST_F(JavaClassTest, FieldEditsInternTheirTexts) {
  Blank c;
  c.intern(new FieldInfo(&c, "n", "I"));
  FieldInfo* field = c.field(0);
  field->name("count");
  field->descriptor("[2I");
  // Null takes the name away and leaves the field with its descriptor alone. "n", "I" and "count"
  // then have no user, so consolidation drops them and the pool size is 2: slot 0 and "[2I".
  field->name(nullptr);
  EXPECT_EQ(nullptr, field->name());
  EXPECT_EQ("[2I", std::string(field->descriptorText()));
  EXPECT_TRUE(c.needConsolidate());
  ASSERT_EQ(0u, c.consolidate());
  // Only "[2I" is left in the pool.
  EXPECT_EQ(2u, c.poolSize());
  Blank loaded;
  ASSERT_EQ(0u, realizeBytes(loaded, bytesOf(c)));
  EXPECT_EQ("public [2I", std::string(loaded.field(0)->asString()));
}

}  // namespace
