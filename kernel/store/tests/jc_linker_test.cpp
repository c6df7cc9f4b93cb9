// The class linker and loader: type names of descriptors, template maps and instances, typelinked fields and
// the names kept for counts, the alignment recorded by linking an index, and class files brought into a
// mounted volume (with the names that may not become file names).
#include "jkstore/jc_linker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "jkstore/dstream.h"
#include "jkstore/field_info.h"
#include "jkstore/generic_packing.h"
#include "jkstore/jc_loader.h"
#include "jkstore/jdparser.h"
#include "jkstore/jdparser_context.h"
#include "jkstore/meta_object.h"
#include "jkstore/oid.h"
#include "jkstore/store_state.h"
#include "jkwheels/ra_media.h"
#include "store_files_support.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using StoreTest::LogCapture;

const unsigned int kCreatable = 4;

// One row for makeClass, used for fields and for methods alike. access is added to
// FieldInfo::kPublic, so 0 means a plain public member.
struct Field {
  const char* name;
  const char* descriptor;
  uint32_t access;
};

// A class description with these fields (and methods), consolidated, in no index.
JtMetaObject* makeClass(const char* name, const std::vector<Field>& fields, const char* signature = nullptr,
                        const char* parents = nullptr, const std::vector<Field>& methods = {}) {
  // The name, the parents, the members and the signature are all set on the blank description
  // before consolidate() closes it, so a test that changes the class afterwards has to consolidate
  // it again.
  JtMetaObject* meta = new JtMetaObject;
  meta->buildBlank();
  meta->thisClass(String(name));
  // A list of descriptors in one text, such as "LJclRoot; LT;", where a template parameter can
  // stand as a parent too. Null leaves the class without one.
  if (parents) meta->superClass(String(parents));
  for (const Field& field : fields) {
    // Members are interned in the order of the list, and the tests count on it: row i of the list
    // is field(i) of the class until linking drops something.
    FieldInfo* info = new FieldInfo(meta, field.name, field.descriptor);
    info->accessFlags(FieldInfo::kPublic | field.access);
    meta->intern(info);
  }
  for (const Field& method : methods) {
    FieldInfo* info = new FieldInfo(meta, method.name, method.descriptor);
    info->accessFlags(FieldInfo::kPublic | method.access);
    meta->internMethod(info);
  }
  // The signature keeps its angle brackets, as in "<class T>", and is what makes the class a
  // template. Without one the linker refuses to fill a template map from the class.
  if (signature) meta->setProperty("signature", String(signature), meta);
  meta->consolidate();
  return meta;
}

// The size is passed explicitly so that a text with a NUL inside is copied whole and not cut at
// the NUL.
std::string text(const String& value) { return std::string(static_cast<const char*>(value), value.size()); }

std::string descriptorOf(const JtOIDRef<JtMetaObject>& meta, unsigned int field) {
  return text(meta->field(field)->descriptorText());
}

std::string nameOf(const JtOIDRef<JtMetaObject>& meta, unsigned int field) {
  return text(meta->field(field)->nameText());
}

// The descriptor that a typelinked field should have: head runs up to and including the 'L', and
// the text of the class's OID takes the place of the class name and its closing ';'. For
// "[(n)LJclFoo;" the head is "[(n)L".
std::string linkedTo(const char* head, const JtOIDRefBase& meta) { return head + text(meta.oid().asText()); }

// Prefix signs move behind the name in the order they are read, so "&*b" gives "unsigned char&*",
// while '@' wraps the name in JtOIDRef<>. The classes true and false become 1 and 0, and a plain
// number passes through, which covers template arguments that are values.
TEST(JCLinkerNames, TypeNamesOfDescriptors) {
  const struct {
    const char* descriptor;
    const char* name;
  } kCases[] = {
      {"I", "int"},
      {"*I", "int*"},
      {"&*b", "unsigned char&*"},
      {"@LFoo;", "JtOIDRef<Foo>"},
      {"*@LFoo;", "JtOIDRef<Foo>*"},
      {"LVec<LFoo;,I>;", "Vec<Foo,int>"},
      {"LMap<LVec<s,D>;,LPair<i,S>;>;", "Map<Vec<unsigned short,double>,Pair<unsigned int,short>>"},
      {"LFlag<Ltrue;>;", "Flag<1>"},
      {"LFlags<Lfalse;,Ltrue;>;", "Flags<0,1>"},
      {"LArr<LFoo;,16>;", "Arr<Foo,16>"},
      {"123", "123"},
      {"Lfalse;", "0"},
  };
  LogCapture log;
  for (const auto& entry : kCases) {
    EXPECT_EQ(text(JCLinker::trueClassName(String(entry.descriptor))), entry.name) << entry.descriptor;
  }
  // Checked before the failing names below, which add lines to the same capture.
  EXPECT_TRUE(log.errors->lines.empty());

  // J and Z are base types to JDParser but have no name here. One unknown argument empties the
  // whole name, so "LVec<Z>;" does not come back as a partial "Vec<>".
  EXPECT_EQ(JCLinker::trueClassName(String("J")).size(), 0u);
  EXPECT_TRUE(LogCapture::mentions(log.errors->lines, "trueClassName, unknown type J"));
  EXPECT_EQ(JCLinker::trueClassName(String("LVec<Z>;")).size(), 0u);
  EXPECT_TRUE(LogCapture::mentions(log.errors->lines, "trueClassName, unknown type Z"));
}

// Template maps filled from parameter texts, read back through expandTemplates.
TEST(JCLinkerTemplateMap, ParametersArgumentsAndDefaults) {
  // The parameters are given bare here, without the angle brackets that a class's signature
  // property has. The probe is then expanded with the map made from parameters and instance.
  const struct {
    const char* parameters;
    const char* instance;
    const char* probe;
    const char* expanded;
  } kCases[] = {
      {"class T", "Box<LFoo;>", "LT;", "LFoo;"},
      {"class T,class U", "Pair<LFoo;,I>", "LU;", "I"},
      {"class T, class U", "Pair<LFoo;,I>", "LT;LU;", "LFoo;I"},
      {"class T", "Box<LVec<I,F>;>", "LT;", "LVec<I,F>;"},
      {"class T,class U", "Pair<LMap<I,F>;,LBar;>", "LU;", "LBar;"},
      // Defaults: both written forms give the label 'LT;'; a default may use the parameters before it.
      {"class T=LFoo;", "Box<>", "LT;", "LFoo;"},
      {"LT;=LFoo;", "Box<>", "LT;", "LFoo;"},
      {"class T=I", "Box<LBar;>", "LT;", "LBar;"},
      {"class T,class U=LVec<LT;>;", "Pair<LFoo;>", "LU;", "LVec<LFoo;>;"},
      {"class T,class U=LT;", "Pair<LFoo;>", "[(n)LU;", "[(n)LFoo;"},
  };
  LogCapture log;
  for (const auto& entry : kCases) {
    // A filled map stays in its linker and serves later calls, so each row gets a linker of its
    // own and can't pass on the arguments of the row before.
    JCLinker linker;
    ASSERT_EQ(linker.createTemplateMap(String(entry.parameters), String(entry.instance)), 0u) << entry.parameters;
    String probe(entry.probe);
    // expandTemplates rewrites its argument in place, and its result is only a flag.
    EXPECT_TRUE(linker.expandTemplates(probe)) << entry.parameters;
    EXPECT_EQ(text(probe), entry.expanded) << entry.parameters;
  }
  EXPECT_TRUE(log.errors->lines.empty());

  // With no map filled yet, even a text that names a parameter gives false.
  JCLinker linker;
  String untouched("LT;");
  EXPECT_FALSE(linker.expandTemplates(untouched));
  ASSERT_EQ(linker.createTemplateMap(String("class T"), String("Box<LFoo;>")), 0u);
  // The flag does not say that the text changed: "LOther;" gives true and stays as it was. In
  // these rows it is true where the text names a class and false for "[3I", which names none.
  const struct {
    const char* text;
    bool held;
    const char* expanded;
  } kTexts[] = {
      {"*LT;", true, "*LFoo;"},
      {"LVec<LT;>;", true, "LVec<LFoo;>;"},
      {"(LT;I)V", true, "(LFoo;I)V"},
      {"LOther;", true, "LOther;"},
      {"[3I", false, "[3I"},
  };
  for (const auto& entry : kTexts) {
    String probe(entry.text);
    EXPECT_EQ(linker.expandTemplates(probe), entry.held) << entry.text;
    EXPECT_EQ(text(probe), entry.expanded) << entry.text;
  }

  // Three ways to give too few arguments when no default fills the gap: one missing out of two, an
  // empty list, and no list at all. Each must fail as a whole and not leave a parameter without a
  // value.
  const char* const kShort[][2] = {{"class T,class U", "Pair<LFoo;>"}, {"class T", "Box<>"}, {"class T", "Box"}};
  for (const auto& entry : kShort) {
    EXPECT_EQ(linker.createTemplateMap(String(entry[0]), String(entry[1])), JCLinker::kFailure) << entry[1];
    EXPECT_TRUE(LogCapture::mentions(log.errors->lines,
                                     std::string("createTemplateMap, ") + entry[1] + " template instance class mismatch."));
  }
}

// A creatable volume mounted in a folder of the test's own, which is also the current folder (class files
// are read from there).
class JCLinkerTest : public ::testing::Test {
 protected:
  // The store state is one object shared by the whole process, so whatever a test mounts in it has
  // to be detached again before the next test starts.
  JCLinkerTest() : state_(JtStoreState::theStoreState()) {
    // With a null buffer getcwd allocates the text itself, hence the free() once it is copied. If
    // it fails, "." stands in, which makes the later chdir back do nothing.
    char* previous = getcwd(nullptr, 0);
    previousDir_ = previous ? previous : ".";
    free(previous);
    // Class files get a folder one level below the temporary one. That leaves room for a file
    // outside the class folder, "../JclOutside.class", that is still inside the test's own folder.
    EXPECT_EQ(mkdir(folder_.file("classes").c_str(), 0700), 0);
    EXPECT_EQ(chdir(folder_.file("classes").c_str()), 0);
    // The volume file lies beside the class folder, not in it, so rmdir on the class folder is not
    // held up by it. The high bit of the result marks a failure.
    const unsigned int result =
        state_.attachVol(folder_.file("classes.j").c_str(), kCreatable, 1, kCreatable, &volume_);
    EXPECT_EQ(result & 0x80000000u, 0u);
    // EXPECT does not end the constructor, so a failed mount still reaches this line with volume_
    // null.
    index_ = volume_ ? volume_->index() : nullptr;
    // Errors and warnings are read from log_. Info lines, which report imports, need a recorder of
    // their own, and the logger it replaces is kept for the destructor.
    previousInfo_ = Utils::Log::theLog()->logger(Utils::MessageClass::Info);
    Utils::Log::theLog()->setLogger(Utils::MessageClass::Info, infos_);
  }
  ~JCLinkerTest() override {
    // The logger is shared by the process as well, so the earlier one goes back before infos_ is
    // destroyed with the fixture.
    Utils::Log::theLog()->setLogger(Utils::MessageClass::Info, previousInfo_);
    while (state_.nVols() > 0) state_.detatchVol(state_.findVolume(1));
    // The order matters from here on: leave the folder, remove the files written into it, then
    // remove the folder itself, because rmdir takes only an empty one.
    EXPECT_EQ(chdir(previousDir_.c_str()), 0);
    for (const std::string& file : written_) unlink(file.c_str());
    rmdir(folder_.file("classes").c_str());
  }

  // The reference is taken before the class is interned and is the one handed back, so a test can
  // compare it with what the index finds by name.
  JtOIDRef<JtMetaObject> store(JtMetaObject* meta) {
    const JtOIDRef<JtMetaObject> reference = meta->self();
    EXPECT_TRUE(index_->intern(reference, JtMetaObject::classKnownMeta())) << text(meta->name());
    return reference;
  }

  // Writes the class as a class file (`where` is a path relative to the class folder).
  void writeClassFile(JtMetaObject* meta, const std::string& where) {
    // The class goes to disk only and is not put in the index, so a later lookup can find it only
    // by reading the file. A path with "../" lands in the folder above.
    const std::string path = folder_.file("classes/" + where);
    RAMedia media(String(path.c_str()));
    EXPECT_EQ(meta->writeClass(media), 0u) << where;
    written_.push_back(path);
  }

  // For content that writeClass would not produce, such as a damaged class file.
  void writeBytes(const std::string& where, const std::string& bytes) {
    const std::string path = folder_.file("classes/" + where);
    // Binary mode and the string's own length keep every byte, NULs included. The stream is a
    // temporary, so the file is closed and complete when the statement ends.
    std::ofstream(path, std::ios::binary) << bytes;
    written_.push_back(path);
  }

  JtStoreState& state_;
  StoreTest::StoreResolverInstalled resolver_;
  // Members outlive the destructor's body, which still asks this folder for paths while it cleans
  // up.
  StoreTest::TempFolder folder_;
  std::string previousDir_;
  // Full paths of the files to remove, those outside the class folder included.
  std::vector<std::string> written_;
  JtVolume* volume_ = nullptr;
  // Taken from volume_ and not released here. It is usable only while the volume stays mounted.
  OIDIndex* index_ = nullptr;
  Utils::Ref<StoreTest::RecordingLogger> infos_ = new StoreTest::RecordingLogger;
  Utils::Ref<Utils::Logger> previousInfo_;
  LogCapture log_;
};

// Two steps on one linker: createTemplateMap binds T to LJclFoo;, then cloneTemplate copies the
// template and expands its texts with that map. The template itself must come out unchanged, since
// further instances are made from it.
TEST_F(JCLinkerTest, ATemplateInstanceTakesItsArgumentsAndLosesTheSignature) {
  const JtOIDRef<JtMetaObject> foo = store(makeClass("JclFoo", {{"i", "I", 0}}));
  // The parent list "LJclRoot; LT;" becomes "LJclRoot; LJclFoo;", so both classes have to be in
  // the index for the instance to have its parents.
  store(makeClass("JclRoot", {{"b", "B", 0}}));
  const JtOIDRef<JtMetaObject> box =
      store(makeClass("JclBox",
                      {{"value", "LT;", 0}, {"next", "*LT;", 0}, {"count", "I", 0}, {"shared", "LT;", FieldInfo::kStatic}},
                      "<class T>", "LJclRoot; LT;", {{"get", "(LT;)V", FieldInfo::kVirtual}}));

  JCLinker linker(*index_);
  // The map must be filled before the clone is made, and with the same instance name, as
  // cloneTemplate is given no arguments apart from that name.
  ASSERT_EQ(linker.createTemplateMap(box, String("JclBox<LJclFoo;>")), 0u);
  const JtOIDRef<JtMetaObject> instance = linker.cloneTemplate(box, String("JclBox<LJclFoo;>"));
  ASSERT_TRUE(instance.valid());
  EXPECT_EQ(text(instance->name()), "JclBox<LJclFoo;>");
  // Without the signature the copy no longer counts as a template, so it can be linked and laid
  // out like an ordinary class.
  EXPECT_EQ(instance->getProperty("signature").size(), 0u);
  EXPECT_FALSE(instance->isTemplate());
  EXPECT_EQ(descriptorOf(instance, 0), "LJclFoo;");
  EXPECT_EQ(descriptorOf(instance, 1), "*LJclFoo;");
  EXPECT_EQ(descriptorOf(instance, 2), "I");
  // A static field is no part of an object, and its descriptor keeps the parameter.
  EXPECT_EQ(descriptorOf(instance, 3), "LT;");
  EXPECT_EQ(text(instance->method(0)->descriptorText()), "(LJclFoo;)V");
  EXPECT_EQ(text(instance->superClassName()), "LJclRoot; LJclFoo;");
  EXPECT_FALSE(instance->needConsolidate());

  // The test does not store the instance: cloneTemplate has interned it, under an OID hashed from
  // its fingerprint.
  EXPECT_TRUE(instance.isInterned());
  EXPECT_EQ(index_->findClassByName(String("JclBox<LJclFoo;>")), instance);
  EXPECT_TRUE(instance.oid() == OID::hash(instance->fingerprint(), OID::kMetaSpace));
  // The template still has its signature and its unexpanded field.
  EXPECT_EQ(text(box->getProperty("signature")), "<class T>");
  EXPECT_EQ(descriptorOf(box, 0), "LT;");
  EXPECT_TRUE(foo.valid());
  EXPECT_TRUE(log_.errors->lines.empty());
}

// One row for each refusal: a class without a signature, a null reference, a signature that lacks
// its angle brackets, and an instance with one argument for two parameters. All give kFailure and
// differ only in the logged text.
TEST_F(JCLinkerTest, TemplateMapsNeedATemplateWithASignature) {
  const JtOIDRef<JtMetaObject> plain = store(makeClass("JclPlain", {{"i", "I", 0}}));
  const JtOIDRef<JtMetaObject> illegal = store(makeClass("JclIllegal", {{"i", "I", 0}}, "class T"));
  const JtOIDRef<JtMetaObject> pair = store(makeClass("JclPair", {{"a", "LT;", 0}, {"b", "LU;", 0}}, "<class T,class U>"));
  const struct {
    JtOIDRef<JtMetaObject> templateClass;
    const char* instance;
    const char* error;
  } kCases[] = {
      {plain, "JclPlain<I>", "createTemplateMap, class JclPlain<I> is not a template."},
      {JtOIDRef<JtMetaObject>(), "JclGone<I>", "createTemplateMap, class JclGone<I> is not a template."},
      {illegal, "JclIllegal<I>", "JCLinker, illegal template class T"},
      {pair, "JclPair<I>", "createTemplateMap, JclPair<I> template instance class mismatch."},
  };
  JCLinker linker(*index_);
  for (const auto& entry : kCases) {
    EXPECT_EQ(linker.createTemplateMap(entry.templateClass, String(entry.instance)), JCLinker::kFailure)
        << entry.instance;
    EXPECT_TRUE(LogCapture::mentions(log_.errors->lines, entry.error)) << entry.instance;
  }
}

// Linking replaces class names in descriptors by OIDs and drops field names, except where a count
// such as "(n)" still has to find its field by name. Transient fields and fields with a classID of
// their own are passed over, name and all. A class that can't be found costs the field its name
// but leaves the descriptor readable.
TEST_F(JCLinkerTest, LinkingTypelinksFieldsAndKeepsOnlyTheNamesOfCountFields) {
  const JtOIDRef<JtMetaObject> foo = store(makeClass("JclFoo", {{"i", "I", 0}}));
  store(makeClass("JclBox", {{"value", "LT;", 0}, {"size", "I", 0}}, "<class T>"));
  JtMetaObject* holderClass = makeClass("JclHolder", {{"n", "I", 0},
                                                      {"data", "[(n)LJclFoo;", 0},
                                                      {"Len", "I", 0},
                                                      {"more", "*(Len)LJclFoo;", 0},
                                                      {"rows", "I", 0},
                                                      {"grid", "[2[(rows)I", 0},
                                                      {"cached", "LJclFoo;", FieldInfo::kTransient},
                                                      {"tagged", "LJclFoo;", 0},
                                                      {"missing", "LJclMissing;", 0},
                                                      {"none", "LJclNone<I>;", 0},
                                                      {"box", "LJclBox<LJclFoo;>;", 0}});
  // Field 7 is "tagged". The property is added after makeClass has consolidated the class, so it
  // is consolidated again before it is stored.
  holderClass->field(7)->setProperty("classID", foo.oid().asText(), holderClass);
  holderClass->consolidate();
  const JtOIDRef<JtMetaObject> holder = store(holderClass);

  JCLinker linker(*index_);
  // True says that the class was changed.
  EXPECT_TRUE(linker.link(holder));
  // Expected state by field index. "n", "Len" and "rows" keep their names because "[(n)", "*(Len)"
  // and "[2[(rows)" refer to them. "grid" loses its name but is not typelinked, as its elements
  // are ints.
  const struct {
    const char* name;
    std::string descriptor;
    bool typelinked;
  } kFields[] = {
      {"n", "I", false},
      {"", linkedTo("[(n)L", foo), true},
      {"Len", "I", false},
      {"", linkedTo("*(Len)L", foo), true},
      {"rows", "I", false},
      {"", "[2[(rows)I", false},
      {"cached", "LJclFoo;", false},
      {"tagged", "LJclFoo;", false},
      {"", "LJclMissing;", false},
      {"", "LJclNone<I>;", false},
      {"", "", true},
  };
  ASSERT_EQ(holder->fieldsCount(), 11u);
  // The last row is left out: its descriptor holds the OID of an instance that exists only after
  // linking, so it is checked below.
  for (unsigned int i = 0; i < 10; ++i) {
    EXPECT_EQ(nameOf(holder, i), kFields[i].name) << i;
    EXPECT_EQ(descriptorOf(holder, i), kFields[i].descriptor) << i;
    EXPECT_EQ(holder->field(i)->accTypeLinked(), kFields[i].typelinked) << i;
  }
  EXPECT_FALSE(holder->needConsolidate());
  // Classes that can't be found are warnings and do not stop the fields after them from being
  // linked.
  EXPECT_TRUE(LogCapture::mentions(log_.warnings->lines, "Link can't find class JclMissing"));
  EXPECT_TRUE(LogCapture::mentions(log_.warnings->lines, "Link can't find template JclNone"));

  // The instance that a field named was made, interned and linked in the same pass.
  const JtOIDRef<JtMetaObject> instance = index_->findClassByName(String("JclBox<LJclFoo;>"));
  ASSERT_TRUE(instance.valid());
  EXPECT_EQ(descriptorOf(holder, 10), linkedTo("L", instance));
  EXPECT_TRUE(holder->field(10)->accTypeLinked());
  // The instance's own field went from LT; to LJclFoo; when it was cloned and then to the OID of
  // JclFoo when it was linked.
  EXPECT_EQ(descriptorOf(instance, 0), linkedTo("L", foo));
  EXPECT_EQ(nameOf(instance, 0), "");

  // A second pass finds nothing to change, even though two fields still name missing classes.
  EXPECT_FALSE(linker.link(holder));
  // A classID on the class itself, not on a field, keeps the linker away from all of it: the
  // result is false, and name and descriptor stay.
  const JtOIDRef<JtMetaObject> identified =
      store(makeClass("JclIdentified", {{"f", "LJclFoo;", 0}}, nullptr, nullptr, {}));
  JtProtector<JtMetaObject> identifiedPin(identified.demand());
  identifiedPin->setProperty("classID", foo.oid().asText(), &*identifiedPin);
  EXPECT_FALSE(linker.link(identified));
  EXPECT_EQ(descriptorOf(identified, 0), "LJclFoo;");
  EXPECT_EQ(nameOf(identified, 0), "f");
}

// An embedded class may take a count from the object that encloses it, also from deeper down: here the parent
// of a class embedded two deep, and an instance of a template embedded two deep that is not made yet. The
// enclosing class keeps those fields' names, and its objects still walk after linking.
TEST_F(JCLinkerTest, LinkingKeepsTheNamesOfCountsThatNestedClassesReferTo) {
  // The class has no field "width" of its own, so the count can only come from an object around
  // it.
  store(makeClass("JclCells", {{"cells", "[(width)I", 0}}));
  store(makeClass("JclRow", {{"tag", "I", 0}}, nullptr, "LJclCells;"));
  const JtOIDRef<JtMetaObject> middle = store(makeClass("JclMiddle", {{"row", "LJclRow;", 0}}));
  store(makeClass("JclBox", {{"items", "[(depth)LT;", 0}}, "<class T>"));
  // JclBox<I> is only named here. Linking the table has to make it before it can see that its
  // items depend on "depth".
  store(makeClass("JclWrap", {{"box", "LJclBox<I>;", 0}}));
  // "extra" is the control: no count refers to it, so it must lose its name while "width" and
  // "depth" beside it keep theirs.
  const JtOIDRef<JtMetaObject> table = store(makeClass("JclTable", {{"width", "I", 0},
                                                                    {"depth", "I", 0},
                                                                    {"extra", "I", 0},
                                                                    {"middle", "LJclMiddle;", 0},
                                                                    {"wrap", "LJclWrap;", 0}}));
  // Layout walks made as the classes are stored cannot size the instance that linking is yet to make.
  EXPECT_TRUE(
      LogCapture::mentions(log_.errors->lines, "JDParser, can't find referenced class LJclBox<I>; from JclWrap"));
  // Those errors are expected, and clearing them lets the check at the end cover just the linking
  // and the two walks.
  log_.errors->lines.clear();

  JCLinker linker(*index_);
  // The middle class is linked first, so the table reaches the row through a typelinked field.
  EXPECT_TRUE(linker.link(middle));
  EXPECT_TRUE(middle->field(0)->accTypeLinked());
  EXPECT_TRUE(linker.link(table));
  EXPECT_EQ(nameOf(table, 0), "width");
  EXPECT_EQ(nameOf(table, 1), "depth");
  // Only names that a count uses survive. The two embedded fields are found through their OIDs and
  // no longer need one.
  EXPECT_EQ(nameOf(table, 2), "");
  EXPECT_EQ(nameOf(table, 3), "");
  EXPECT_EQ(nameOf(table, 4), "");
  // Linked again, the table finds its embedded classes through their typelinked fields.
  EXPECT_FALSE(linker.link(table));
  EXPECT_EQ(nameOf(table, 0), "width");
  EXPECT_EQ(nameOf(table, 1), "depth");
  const JtOIDRef<JtMetaObject> wrap = index_->findClassByName(String("JclWrap"));
  // True here shows that linking the table looked into JclWrap for counts but left JclWrap's own
  // field to be linked.
  EXPECT_TRUE(linker.link(wrap));
  EXPECT_TRUE(wrap->field(0)->accTypeLinked());

  JtProtector<JtMetaObject> tablePin(table.demand());
  // The width of 2 gives two cells and the depth of 1 gives one item. With width, depth, extra and
  // the row's tag that makes 4 + 2 + 1 = 7 ints, the 28 bytes the walk must end at.
  int32_t object[7] = {2, 1, 5, 7, 8, 9, 4};
  DStream stream;
  {
    JDParserContext context(stream);
    JDParser walk(&*tablePin, object, genericPackOp, &context);
    ASSERT_EQ(walk.parse(), 0u);
    EXPECT_EQ(walk.dataOffset(), sizeof object);
  }
  // The copy starts as zeros, so a count taken from it before its field was unpacked would be 0
  // and the walk would end short.
  int32_t copy[7] = {0, 0, 0, 0, 0, 0, 0};
  JDParserContext context(stream);
  // The second context reads the same stream that the first one filled, and must be switched from
  // packing before the walk starts.
  context.packing(false);
  JDParser walk(&*tablePin, copy, genericUnpackOp, &context);
  ASSERT_EQ(walk.parse(), 0u);
  for (unsigned int i = 0; i < 7; ++i) EXPECT_EQ(copy[i], object[i]) << i;
  // The message is evaluated only when the check fails, so lines[0] is not touched while the list
  // is empty.
  EXPECT_TRUE(log_.errors->lines.empty()) << log_.errors->lines[0];
}

// link() without an argument goes through the whole index. Besides typelinking it drops static
// fields and most methods, and it records an "alignment" property for classes whose size does not
// depend on data.
TEST_F(JCLinkerTest, LinkingAnIndexTrimsClassesAndRecordsTheAlignmentOfFixedSizes) {
  const JtOIDRef<JtMetaObject> foo = store(makeClass("JclFoo", {{"i", "I", 0}}));
  const JtOIDRef<JtMetaObject> wide = store(makeClass("JclWide", {{"b", "B", 0}, {"d", "D", 0}}));
  // The length of "v" changes with "n", so no alignment is recorded for this class.
  const JtOIDRef<JtMetaObject> counted = store(makeClass("JclCounted", {{"n", "I", 0}, {"v", "[(n)I", 0}}));
  const JtOIDRef<JtMetaObject> box = store(makeClass("JclBox", {{"value", "LT;", 0}}, "<class T>"));
  // The static field comes first on purpose: once it is trimmed, "s" moves from index 1 to index
  // 0.
  const JtOIDRef<JtMetaObject> holder =
      store(makeClass("JclHolder", {{"shared", "I", FieldInfo::kStatic}, {"s", "S", 0}, {"foo", "LJclFoo;", 0}},
                      nullptr, nullptr,
                      {{"~JclHolder", "()V", 0},
                       {"draw", "()V", FieldInfo::kVirtual},
                       {"size", "()I", FieldInfo::kVirtual},
                       {"name", "()V", 0}}));
  // A virtual destructor is the first virtual method: it alone stays, and still gives the virtual table.
  const JtOIDRef<JtMetaObject> shape =
      store(makeClass("JclShape", {{"x", "F", 0}}, nullptr, nullptr,
                      {{"~JclShape", "()V", FieldInfo::kVirtual}, {"draw", "()V", FieldInfo::kVirtual}}));
  JtProtector<JtMetaObject> holderPin(holder.demand());
  unsigned int sizeBefore = 0;
  {
    // With no object, no operation and no context the walk only measures. The short takes bytes 0
    // to 2 and JclFoo starts at 4, so the size is 8.
    JDParser walk(&*holderPin, nullptr, nullptr, nullptr);
    EXPECT_EQ(walk.parse(), 0u);
    sizeBefore = walk.dataOffset();
  }

  JCLinker linker(*index_);
  EXPECT_TRUE(linker.link());
  EXPECT_EQ(text(foo->getProperty("alignment")), "4");
  EXPECT_EQ(text(wide->getProperty("alignment")), "8");
  EXPECT_EQ(counted->getProperty("alignment").size(), 0u);
  // A template has no layout until its parameters are known. It gets no alignment and keeps its
  // names and descriptors for the instances to come.
  EXPECT_EQ(box->getProperty("alignment").size(), 0u);
  EXPECT_TRUE(box->isTemplate());
  EXPECT_EQ(descriptorOf(box, 0), "LT;");
  EXPECT_EQ(nameOf(box, 0), "value");
  EXPECT_EQ(text(holder->getProperty("alignment")), "4");
  EXPECT_TRUE(holder.modified());

  ASSERT_EQ(holder->fieldsCount(), 2u);
  EXPECT_EQ(descriptorOf(holder, 0), "S");
  EXPECT_EQ(descriptorOf(holder, 1), linkedTo("L", foo));
  // Of the four methods the destructor and the first virtual one, "draw", stay. The second virtual
  // "size" and the plain "name" go.
  ASSERT_EQ(holder->methodsCount(), 2u);
  EXPECT_EQ(text(holder->method(0)->nameText()), "~JclHolder");
  EXPECT_EQ(text(holder->method(1)->nameText()), "draw");
  EXPECT_EQ(nameOf(counted, 0), "n");
  ASSERT_EQ(shape->methodsCount(), 1u);
  EXPECT_EQ(text(shape->method(0)->nameText()), "~JclShape");
  EXPECT_TRUE(shape->hasVTable());
  EXPECT_EQ(text(shape->getProperty("alignment")), "4");

  // The typelinked field still walks to the same layout.
  JDParser walk(&*holderPin, nullptr, nullptr, nullptr);
  EXPECT_EQ(walk.parse(), 0u);
  // Neither the trimmed static field nor the OID in place of the class name may move anything,
  // since stored objects depend on the layout.
  EXPECT_EQ(walk.dataOffset(), sizeBefore);
}

// The file name is the class name with ".class" added. For a template instance the arguments are
// cut off first, so JclNone<I> looks for JclNone.class, the template, and a second warning names
// the class that couldn't be located.
TEST_F(JCLinkerTest, AMissingClassFileIsReportedByItsFileName) {
  JCLoader loader(index_);
  EXPECT_FALSE(loader.loadClass(String("JclAbsent")).valid());
  EXPECT_TRUE(LogCapture::mentions(log_.warnings->lines, "Can't find JclAbsent.class"));
  EXPECT_FALSE(loader.loadClass(String("JclNone<I>")).valid());
  EXPECT_TRUE(LogCapture::mentions(log_.warnings->lines, "Can't find JclNone.class"));
  EXPECT_TRUE(LogCapture::mentions(log_.warnings->lines, "JCLoader, Cannot locate class JclNone"));
  EXPECT_TRUE(infos_->lines.empty());
}

// The class is in no index beforehand, so loadClass has to read the file, intern the class and
// report it with an info line.
TEST_F(JCLinkerTest, AClassFileIsImportedIntoTheMountedVolume) {
  writeClassFile(makeClass("JclPoint", {{"x", "F", 0}, {"y", "F", 0}}), "JclPoint.class");
  JCLoader loader(index_);
  const JtOIDRef<JtMetaObject> point = loader.loadClass(String("JclPoint"));
  ASSERT_TRUE(point.valid());
  EXPECT_TRUE(LogCapture::mentions(infos_->lines, "Imported JclPoint.class"));
  EXPECT_EQ(state_.findVolume(point), volume_);
  EXPECT_EQ(index_->findClassByName(String("JclPoint")), point);
  // The fingerprint is the class name, an underscore and the codes of the fields, here F and F for
  // the two floats. The same layout therefore gives the same OID wherever it is imported.
  EXPECT_TRUE(point.oid() == OID::hash("JclPoint_FF", OID::kMetaSpace));
  ASSERT_EQ(point->fieldsCount(), 2u);
  EXPECT_EQ(nameOf(point, 1), "y");

  // Now the index has the class. The count of info lines stays at 1, which shows that the file was
  // not imported a second time.
  EXPECT_EQ(loader.findClass(String("JclPoint")), point);
  EXPECT_EQ(infos_->lines.size(), 1u);
}

TEST_F(JCLinkerTest, AnUnreadableClassFileIsNotImported) {
  // The length of 10 is given because the bytes contain NULs, and a string made from the literal
  // alone would end at the first one.
  writeBytes("JclBad.class", std::string("\xCA\xFE\xBA\xBE\0\3\0\x2D\x7F\xFF", 10));
  JCLoader loader(index_);
  EXPECT_FALSE(loader.loadClass(String("JclBad")).valid());
  EXPECT_TRUE(LogCapture::mentions(log_.warnings->lines, "Failed to import JclBad.class"));
  // A failed import must leave nothing behind under the class's name.
  EXPECT_FALSE(index_->findClassByName(String("JclBad")).valid());
  EXPECT_TRUE(infos_->lines.empty());
}

TEST_F(JCLinkerTest, NamesThatWouldReadFilesOutsideTheClassFolderAreRefused) {
  // Each of these would open an existing class file if it were taken as a file name.
  writeClassFile(makeClass("JclOutside", {{"i", "I", 0}}), "../JclOutside.class");
  // Written without ".class", to match what a C file call would open for the name built below,
  // where everything behind the NUL is lost.
  writeClassFile(makeClass("JclCut", {{"i", "I", 0}}), "JclCut");
  String cut("JclCut");
  // The NUL is appended as a single character, since a literal passed as a char pointer would end
  // there and ".x" would be missing.
  cut += '\0';
  cut += ".x";
  // Parent folders with either slash, an absolute path, root prefixes in three spellings, a drive
  // letter, a bare "..", and the name with a NUL inside.
  const String kNames[] = {String("../JclOutside"),   String("..\\JclOutside"),    String(folder_.file("JclOutside").c_str()),
                           String("root:JclOutside"), String("$ROOT$/JclOutside"), String("$ROOT$JclOutside"),
                           String("C:JclOutside"),    String(".."),                cut};
  JCLoader loader(index_);
  for (const String& name : kNames) {
    EXPECT_FALSE(loader.loadClass(name).valid()) << text(name);
    // The cast ends at the NUL, so the last name is looked for in the log only up to "JclCut".
    EXPECT_TRUE(LogCapture::mentions(log_.warnings->lines,
                                     std::string("JCLoader, refused class file name ") + static_cast<const char*>(name)))
        << text(name);
  }
  EXPECT_TRUE(infos_->lines.empty());
  // A "Can't find" warning would mean that a file had been looked for. The refusal has to come
  // before that.
  EXPECT_FALSE(LogCapture::mentions(log_.warnings->lines, "Can't find"));
  EXPECT_FALSE(index_->findClassByName(String("JclOutside")).valid());
  EXPECT_FALSE(index_->findClassByName(String("JclCut")).valid());
}

TEST_F(JCLinkerTest, TheLoaderMakesTemplateInstancesAfterItsArgumentClasses) {
  // The template is already in the index while its argument class exists only as a file, so making
  // the instance forces the loader to import JclItem on the way.
  store(makeClass("JclBox", {{"value", "LT;", 0}, {"count", "S", 0}}, "<class T>"));
  writeClassFile(makeClass("JclItem", {{"i", "I", 0}}), "JclItem.class");
  JCLoader loader(index_);
  const JtOIDRef<JtMetaObject> instance = loader.loadClass(String("JclBox<LJclItem;>"));
  ASSERT_TRUE(instance.valid());
  EXPECT_TRUE(LogCapture::mentions(infos_->lines, "Imported JclItem.class"));
  EXPECT_EQ(index_->findClassByName(String("JclBox<LJclItem;>")), instance);
  // Loading expands the parameter but does not link: the descriptor still names the class and
  // holds no OID.
  EXPECT_EQ(descriptorOf(instance, 0), "LJclItem;");
  // Its meta OID comes from the whole layout, the argument class's fields included.
  EXPECT_STREQ(instance->rawFingerprint(), "IS");
  EXPECT_TRUE(instance.oid() == OID::hash("JclBox<LJclItem;>_IS", OID::kMetaSpace));

  const JtOIDRef<JtMetaObject> pair = store(makeClass("JclPair", {{"a", "LT;", 0}, {"b", "LU;", 0}}, "<class T,class U>"));
  // When the map can't be filled no instance is made, and the index stays without an entry for the
  // name.
  EXPECT_FALSE(loader.loadClass(String("JclPair<I>")).valid());
  EXPECT_TRUE(LogCapture::mentions(log_.errors->lines, "createTemplateMap, JclPair<I> template instance class mismatch."));
  EXPECT_FALSE(index_->findClassByName(String("JclPair<I>")).valid());
}

TEST_F(JCLinkerTest, TheWalkerAndTheLinkerAskTheLoaderForClassesTheIndexLacks) {
  writeClassFile(makeClass("JclPart", {{"d", "D", 0}}), "JclPart.class");
  writeClassFile(makeClass("JclOther", {{"b", "B", 0}}), "JclOther.class");
  JtMetaObject* user = makeClass("JclUser", {{"i", "I", 0}, {"part", "LJclPart;", 0}});
  // Holds a reference to the class for the rest of the test, while the walks below use the bare
  // pointer.
  const JtOIDRef<JtMetaObject> userRef = user->self();
  {
    // Without a loader the walk can't size the embedded class and fails, although its file is
    // there.
    JDParser walk(user, nullptr, nullptr, nullptr);
    EXPECT_NE(walk.parse() & 0x80000000u, 0u);
  }
  JCLoader loader(index_);
  JDParser walk(user, nullptr, nullptr, nullptr);
  // The loader is asked only during parse(), so it has to be set first.
  walk.loader(&loader);
  EXPECT_EQ(walk.parse(), 0u);
  // The int ends at 4, the double in JclPart needs an 8-byte boundary, so it lies at 8 and ends at
  // 16.
  EXPECT_EQ(walk.dataOffset(), 16u);
  EXPECT_TRUE(LogCapture::mentions(infos_->lines, "Imported JclPart.class"));

  JCLinker linker(*index_);
  // The same rule for the linker: with no loader it sees the index alone, and the file is ignored.
  EXPECT_FALSE(linker.findClassByName("JclOther").valid());
  linker.loader(&loader);
  const JtOIDRef<JtMetaObject> other = linker.findClassByName("JclOther");
  ASSERT_TRUE(other.valid());
  EXPECT_EQ(linker.findClassByName("JclOther"), other);
  // One line for JclPart and one for JclOther. The repeated lookup was answered from the index.
  EXPECT_EQ(infos_->lines.size(), 2u);
}

}  // namespace
