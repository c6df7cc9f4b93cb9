// The field-descriptor parser: base types and type names, the layout it walks in both models, counts taken
// from fields, and the errors of bad descriptors.
#include "jkstore/jdparser.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "jdparser_test_support.h"
#include "jkstore/class_descriptions.h"
#include "jkstore/dstream.h"
#include "jkstore/generic_packing.h"
#include "jkstore/jdparser_context.h"
#include "jkstore/meta_object.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using StoreTest::LogCapture;

using JdpTest::describeClass;
using JdpTest::FieldEntry;

// One callback of a walk: the operation, its offset and its count.
struct Op {
  // The type code from the descriptor, such as 'I' for an int.
  int op;
  unsigned int offset;
  // Above 1 only where a run of bytes is handed over in one callback.
  unsigned int count;
  bool operator==(const Op& other) const { return op == other.op && offset == other.offset && count == other.count; }
};

// Carries the list through the walk. The callback gets nothing but the context, so the results
// have to travel in it.
struct RecordingContext : JDParserContext {
  std::vector<Op> ops;
};

// The cast holds only because each walk that uses this callback is given a RecordingContext. The
// offset is asked of the parser during the call, when it still stands at the start of the item,
// and the 0 returned lets the walk go on.
unsigned int record(int op, const char*, const void*, unsigned int count, JDParserContext* context) {
  static_cast<RecordingContext*>(context)->ops.push_back({op, context->parser()->dataOffset(), count});
  return 0;
}

struct Walk {
  std::vector<Op> ops;
  unsigned int size;
  unsigned int alignment;
  unsigned int result;
};

// Without data only the layout is walked, which is enough for classes with no counts taken from
// fields. Size and alignment are read after parse(), because they build up during the walk.
Walk walk(JtMetaObject* meta, JDLayout layout, void* data = nullptr) {
  RecordingContext context;
  JDParser parser(meta, data, record, &context);
  parser.layout(layout);
  unsigned int result = parser.parse();
  return {context.ops, parser.dataOffset(), parser.objAlignment(), result};
}

// The canonical model has 4-byte pointers, which is what baseTypeSize gives for '*'. Only the host
// layout makes them 8. All other types have the same size in both, the 4-byte J and j included.
TEST(JDParserTypes, SizesAlignmentsAndTheirErrors) {
  LogCapture log;
  const struct {
    char code;
    unsigned int size;
  } kTypes[] = {{'B', 1}, {'b', 1}, {'Z', 1}, {'S', 2}, {'s', 2}, {'I', 4}, {'i', 4},
                {'J', 4}, {'j', 4}, {'F', 4}, {'D', 8}, {'K', 8}, {'k', 8}, {'*', 4}};
  for (const auto& type : kTypes) {
    EXPECT_EQ(JDParser::baseTypeSize(type.code), type.size) << type.code;
    EXPECT_EQ(JDParser::baseTypeAlignment(type.code), type.size) << type.code;
    EXPECT_EQ(JDParser::typeSize(type.code, JDLayout::host), type.code == '*' ? 8u : type.size) << type.code;
  }
  EXPECT_TRUE(log.errors->lines.empty());
  // Unknown codes give size 0 but alignment 1, a value that is still harmless to round by. Each of
  // the three calls logs one error.
  EXPECT_EQ(JDParser::baseTypeSize('&'), 0u);
  EXPECT_EQ(JDParser::baseTypeSize('p'), 0u);
  EXPECT_EQ(JDParser::baseTypeAlignment('p'), 1u);
  EXPECT_EQ(log.errors->lines.size(), 3u);
  EXPECT_TRUE(LogCapture::mentions(log.errors->lines, "unexpected term in descriptor p."));
  // 'L' counts as a base type here, while '*' does not, even though baseTypeSize knows its size.
  for (char code : std::string("BbDSsIiJjFZKkL")) EXPECT_TRUE(JDParser::isBaseType(code)) << code;
  for (char code : std::string("*&@[(Vp")) EXPECT_FALSE(JDParser::isBaseType(code)) << code;
}

TEST(JDParserTypes, DataAsString) {
  unsigned char byte = 200;
  int32_t minusThree = -3;
  uint32_t big = 4000000000u;
  float half = 0.5f;
  double quarter = 0.25;
  uint64_t wide = 0x100000007ull;
  bool yes = true;
  int16_t shortValue = -7;
  // The same byte read both ways: 200 unsigned, and 200 - 256 = -56 signed.
  EXPECT_STREQ(JDParser::dataAsString('b', reinterpret_cast<char*>(&byte)), "200");
  EXPECT_STREQ(JDParser::dataAsString('B', reinterpret_cast<char*>(&byte)), "-56");
  EXPECT_STREQ(JDParser::dataAsString('I', reinterpret_cast<char*>(&minusThree)), "-3");
  EXPECT_STREQ(JDParser::dataAsString('J', reinterpret_cast<char*>(&minusThree)), "-3");
  EXPECT_STREQ(JDParser::dataAsString('i', reinterpret_cast<char*>(&big)), "4000000000");
  EXPECT_STREQ(JDParser::dataAsString('S', reinterpret_cast<char*>(&shortValue)), "-7");
  EXPECT_STREQ(JDParser::dataAsString('F', reinterpret_cast<char*>(&half)), "0.500000");
  EXPECT_STREQ(JDParser::dataAsString('D', reinterpret_cast<char*>(&quarter)), "0.250000");
  EXPECT_STREQ(JDParser::dataAsString('K', reinterpret_cast<char*>(&wide)), "7");
  EXPECT_STREQ(JDParser::dataAsString('Z', reinterpret_cast<char*>(&yes)), "true");
  // A pointer has no printable value and gives an empty text, not null.
  EXPECT_STREQ(JDParser::dataAsString('*', reinterpret_cast<char*>(&big)), "");
  // Two spaces for each level.
  EXPECT_STREQ(JDParser::indent(3), "      ");
}

TEST(JDParserTypes, TypeNamesToDescriptors) {
  // The second number changes what the same "int" becomes: 1 gives i, 8 gives J and 5 gives s.
  // qualBaseToJava below reads such qualifiers from the words themselves.
  EXPECT_STREQ(JDParser::baseToJava("int", 1), "i");
  EXPECT_STREQ(JDParser::baseToJava("int", 8), "J");
  EXPECT_STREQ(JDParser::baseToJava("int", 5), "s");
  EXPECT_STREQ(JDParser::baseToJava("char", 0), "B");
  EXPECT_STREQ(JDParser::baseToJava("__int64", 1), "k");
  EXPECT_STREQ(JDParser::baseToJava("1", 0), "Ltrue;");
  EXPECT_STREQ(JDParser::baseToJava("0", 0), "Lfalse;");
  // A name that is no base type gives an empty text, which tells the caller to treat it as a
  // class.
  EXPECT_STREQ(JDParser::baseToJava("Foo", 0), "");
  EXPECT_STREQ(JDParser::qualBaseToJava("unsigned short int"), "s");
  EXPECT_STREQ(JDParser::qualBaseToJava("unsigned char"), "b");
  EXPECT_STREQ(JDParser::qualBaseToJava("long int"), "J");
  EXPECT_STREQ(JDParser::qualBaseToJava("unsigned long int"), "j");
  // The reverse of the linker's type names: spaces between arguments are dropped, the value 1
  // becomes the class true, and nested lists are converted from the inside as well. In the outer
  // name "::" turns into '_', while the argument keeps it.
  const struct {
    const char* name;
    const char* descriptor;
  } kClasses[] = {
      {"Vec<int,float>", "LVec<I,F>;"},
      {"double", "D"},
      {"Foo", "LFoo;"},
      {"ns::Box<ns::Foo, unsigned int>", "Lns_Box<Lns::Foo;,i>;"},
      {"Map<Vec<int>,bool>", "LMap<LVec<I>;,Z>;"},
      {"Flag<1>", "LFlag<Ltrue;>;"},
  };
  for (const auto& entry : kClasses) EXPECT_STREQ(JDParser::classToJava(entry.name), entry.descriptor) << entry.name;
}

TEST(JDParserLayout, CanonicalModel) {
  JtMetaObject* byteInt = describeClass("JdpByteInt", nullptr, {{"b", "B", 0}, {"i", "I", 0}});
  // The int needs a 4-byte boundary, so three bytes of padding follow the byte, and the size is 8
  // and not 5.
  Walk first = walk(byteInt, JDLayout::canonical);
  EXPECT_EQ(first.ops, (std::vector<Op>{{'B', 0, 1}, {'I', 4, 1}}));
  EXPECT_EQ(first.size, 8u);
  EXPECT_EQ(first.alignment, 4u);
  EXPECT_TRUE(byteInt->nonAtomic());

  Walk second = walk(describeClass("JdpDoubleByte", nullptr, {{"d", "D", 0}, {"b", "B", 0}}), JDLayout::canonical);
  EXPECT_EQ(second.ops, (std::vector<Op>{{'D', 0, 1}, {'B', 8, 1}}));
  // The fields end at 9, and the size is rounded up to the class's alignment of 8, which gives 16.
  EXPECT_EQ(second.size, 16u);

  // The storable parent takes the first 16 bytes, so the class's own field starts there.
  Walk storable = walk(describeClass("JdpStored", "LJtStorable<JdpStored>;", {{"i", "I", 0}}), JDLayout::canonical);
  EXPECT_EQ(storable.ops, (std::vector<Op>{{'I', 16, 1}}));
  EXPECT_EQ(storable.size, 20u);

  // Three bytes come as one callback with count 3, while ints and shorts come one by one. The
  // bytes end at 15, so the 2 by 3 grid starts at 16 and its six shorts end at 28.
  Walk arrays =
      walk(describeClass("JdpArrays", nullptr, {{"ints", "[3I", 0}, {"bytes", "[3B", 0}, {"grid", "[2[3S", 0}}),
           JDLayout::canonical);
  EXPECT_EQ(arrays.ops, (std::vector<Op>{{'I', 0, 1},
                                         {'I', 4, 1},
                                         {'I', 8, 1},
                                         {'B', 12, 3},
                                         {'S', 16, 1},
                                         {'S', 18, 1},
                                         {'S', 20, 1},
                                         {'S', 22, 1},
                                         {'S', 24, 1},
                                         {'S', 26, 1}}));
  EXPECT_EQ(arrays.size, 28u);
}

TEST(JDParserLayout, PointersReferencesAndEmbeddedClassesInBothModels) {
  // Described first, so that the walk of JdpOuter can find it by name.
  describeClass("JdpInner", nullptr, {{"d", "D", 0}, {"b", "B", 0}});
  JtMetaObject* outer = describeClass("JdpOuter", nullptr,
                                      {{"b", "B", 0},
                                       {"p", "*I", 0},
                                       {"r", "@LJdpOuter;", 0},
                                       {"inner", "LJdpInner;", 0},
                                       {"f", "(I)V", FieldInfo::kTransient},
                                       {"i", "I", 0}});
  // The pointer, the reference and the function pointer take up room but cause no callback. The
  // embedded class is 16 bytes long, padding included, so from 16 it ends at 32. The function
  // pointer fills 32 to 36 and the int follows.
  Walk canonical = walk(outer, JDLayout::canonical);
  EXPECT_EQ(canonical.ops, (std::vector<Op>{{'B', 0, 1}, {'D', 16, 1}, {'B', 24, 1}, {'I', 36, 1}}));
  EXPECT_EQ(canonical.size, 40u);
  // With 8-byte pointers the pointer lies at 8, the reference at 16 and the embedded class at 24
  // to 40. The function pointer moves the int to 48, and its end at 52 is rounded up to 56.
  Walk host = walk(outer, JDLayout::host);
  EXPECT_EQ(host.ops, (std::vector<Op>{{'B', 0, 1}, {'D', 24, 1}, {'B', 32, 1}, {'I', 48, 1}}));
  EXPECT_EQ(host.size, 56u);
  EXPECT_EQ(host.alignment, 8u);
}

TEST(JDParserLayout, CountsFromFields) {
  LogCapture log;
  JtMetaObject* counted = describeClass("JdpCounted", nullptr, {{"n", "I", 0}, {"values", "[(n)I", 0}});
  // The count of 5 gives one callback for n and five for the values. The walk ends at 6 * 4 = 24
  // bytes and leaves the last two ints alone.
  int32_t object[8] = {5, 1, 2, 3, 4, 5, 0, 0};
  RecordingContext context;
  JDParser parser(counted, object, record, &context);
  EXPECT_EQ(parser.parse(), 0u);
  EXPECT_EQ(context.ops.size(), 6u);
  EXPECT_TRUE(parser.variableSize());
  EXPECT_EQ(parser.dataOffset(), 24u);

  // A negative count must stop the walk and not be taken as a huge unsigned one.
  object[0] = -1;
  RecordingContext negativeContext;
  JDParser negative(counted, object, record, &negativeContext);
  EXPECT_EQ(negative.parse(), JDParser::kFailure);
  EXPECT_TRUE(LogCapture::mentions(log.errors->lines, "JDParse, negative array size -1"));

  // A count can be read only from a field that the walk has already passed. Here the array comes
  // first, so the reference fails with two errors.
  JtMetaObject* forward = describeClass("JdpForward", nullptr, {{"values", "[(n)I", 0}, {"n", "I", 0}});
  RecordingContext forwardContext;
  JDParser forwardParser(forward, object, record, &forwardContext);
  EXPECT_EQ(forwardParser.parse(), JDParser::kFailure);
  EXPECT_TRUE(LogCapture::mentions(log.errors->lines, "scalarFieldValue, forward data refernence"));
  EXPECT_TRUE(LogCapture::mentions(log.errors->lines, "JDParse, unable to locate field ref n"));

  // A count field behind padding is read where it lies.
  JtMetaObject* padded =
      describeClass("JdpPaddedCount", nullptr, {{"tag", "B", 0}, {"n", "I", 0}, {"values", "[(n)S", 0}});
  // The count of 4 lies at offset 4. Reading it right behind the tag, at offset 1, would pick up
  // the 0xAA padding and give a wrong number of shorts.
  unsigned char bytes[16] = {9, 0xAA, 0xAA, 0xAA, 4, 0, 0, 0};
  RecordingContext paddedContext;
  JDParser paddedParser(padded, bytes, record, &paddedContext);
  EXPECT_EQ(paddedParser.parse(), 0u);
  EXPECT_EQ(paddedContext.ops,
            (std::vector<Op>{{'B', 0, 1}, {'I', 4, 1}, {'S', 8, 1}, {'S', 10, 1}, {'S', 12, 1}, {'S', 14, 1}}));

  // Unpacking, even without an object, takes the count from the stream.
  int32_t source[6] = {5, 1, 2, 3, 4, 5};
  DStream stream;
  {
    JDParserContext packContext(stream);
    JDParser packer(counted, source, genericPackOp, &packContext);
    ASSERT_EQ(packer.parse(), 0u);
  }
  JDParserContext measureContext(stream);
  measureContext.packing(false);
  // There is no object to read n from, so the walk can only know the 5 from the stream. That is
  // how the size of an object is found before there is memory for it.
  JDParser measure(counted, nullptr, genericUnpackOp, &measureContext);
  measure.layout(JDLayout::host);
  EXPECT_EQ(measure.parse(), 0u);
  EXPECT_EQ(measure.dataOffset(), 24u);
  // The values were read past as well, not just the count, so the stream stands ready for whatever
  // comes next.
  EXPECT_TRUE(stream.eof());

  // A number in the parentheses is the count itself, so no field is looked up: 4 * 4 = 16 bytes.
  JtMetaObject* literal = describeClass("JdpLiteral", nullptr, {{"values", "[(4)I", 0}});
  EXPECT_EQ(walk(literal, JDLayout::canonical).size, 16u);
}

TEST(JDParserLayout, CountsOfAnEnclosingObject) {
  // The row has no "width", so the parser has to look for it in the object around it. There it is
  // 3, and the three bytes at offset 1 come as one run.
  describeClass("JdpRow", nullptr, {{"cells", "[(width)B", 0}});
  JtMetaObject* grid = describeClass("JdpGrid", nullptr, {{"width", "b", 0}, {"row", "LJdpRow;", 0}});
  unsigned char object[8] = {3, 7, 8, 9, 0, 0, 0, 0};
  RecordingContext context;
  JDParser parser(grid, object, record, &context);
  EXPECT_EQ(parser.parse(), 0u);
  EXPECT_EQ(context.ops, (std::vector<Op>{{'b', 0, 1}, {'B', 1, 3}}));
}

TEST(JDParserErrors, BadDescriptors) {
  LogCapture log;
  const struct {
    const char* descriptor;
    const char* message;
  } kCases[] = {
      {"V", "Void member of JdpBad0"},
      {"Q", "unexpected term in descriptor Q."},
      {"[x", "unexpected term in descriptor [x."},
      {"LJdpMissing;", "JDParser, can't find referenced class LJdpMissing; from JdpBad3"},
      {"[(n", "unexpected term in descriptor [(n."},
  };
  // The index becomes part of the class name, and two of the messages contain it (JdpBad0 and
  // JdpBad3), so the rows can't be reordered without changing them.
  for (unsigned int i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
    std::string name = "JdpBad" + std::to_string(i);
    JtMetaObject* meta = describeClass(name.c_str(), nullptr, {{"f", kCases[i].descriptor, 0}});
    EXPECT_EQ(walk(meta, JDLayout::canonical).result, JDParser::kFailure) << kCases[i].descriptor;
    EXPECT_TRUE(LogCapture::mentions(log.errors->lines, kCases[i].message)) << kCases[i].descriptor;
  }
  // A missing parent fails the walk just like a missing field class, but the text goes to the
  // warnings.
  JtMetaObject* orphan = describeClass("JdpOrphan", "LJdpNoParent;", {{"i", "I", 0}});
  EXPECT_EQ(walk(orphan, JDLayout::canonical).result, JDParser::kFailure);
  EXPECT_TRUE(LogCapture::mentions(log.warnings->lines, "Failed to locate meta information for LJdpNoParent;"));

  // A function pointer that is not marked transient is reported but does not fail the walk. It
  // takes 4 bytes, which puts the int at 4, and the field is marked transient afterwards, so
  // walking changes the class description here.
  JtMetaObject* function = describeClass("JdpFunction", nullptr, {{"f", "(I)V", 0}, {"i", "I", 0}});
  Walk walked = walk(function, JDLayout::canonical);
  EXPECT_EQ(walked.result, 0u);
  EXPECT_EQ(walked.ops, (std::vector<Op>{{'I', 4, 1}}));
  EXPECT_TRUE(LogCapture::mentions(log.errors->lines, "Non transient function pointer: (I)V in JdpFunction"));
  EXPECT_TRUE(function->field(0)->accTransient());
}

}  // namespace
