// XML documents: JML containers and their versions, parsing without entities from outside or nests of them,
// long texts, the document node, and writing that replaces a file only once the new one is complete.
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>

#include "jserverhelpers/xml_document.h"
#include "xml_test_support.h"

namespace {

using XmlTest::LogCapture;
using XmlTest::textOf;
using XmlTest::writeText;
using XmlWrap::XmlDocument;
using XmlWrap::XmlJObjectsDocument;
using XmlWrap::XmlNode;
using XmlWrap::XmlNodeIterator;

// Document handles do not free their tree when they go, so the fixture collects them and frees the
// contents at the end. Copies share one tree, so each tree belongs in the list only once.
class XmlDocumentTest : public ::testing::Test {
 protected:
  XmlJObjectsDocument parsed(const std::string& text) {
    writeText(folder_.file("in.xml"), text);
    XmlJObjectsDocument document = XmlJObjectsDocument::createFromFile(folder_.file("in.xml").c_str());
    // Handles of refused files are added as well, so deleteContent() is also called on empty ones.
    documents_.push_back(document);
    return document;
  }
  ~XmlDocumentTest() override {
    for (XmlDocument& document : documents_) document.deleteContent();
  }

  // The folder gives its entries in no fixed order, so the tests compare either the number of
  // names or a list with a single name.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    DIR* dir = opendir(folder_.path().c_str());
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return names;
  }

  XmlTest::TempFolder folder_;
  LogCapture log_;
  std::vector<XmlDocument> documents_;
};

TEST_F(XmlDocumentTest, ContainerVersionsAreAcceptedUpToMajorOneWhateverTheMinor) {
  struct Case {
    const char* attributes;
    bool valid;
    unsigned int major, minor;
  };
  // An absent attribute reads as 0, so a container without versions is accepted as 0.0. Version
  // 2.7 is refused for its major number alone, since 1.7 passes.
  const Case cases[] = {
      {R"( majorVer="1" minorVer="7")", true, 1, 7},
      {R"( majorVer="0" minorVer="3")", true, 0, 3},
      {"", true, 0, 0},
      {R"( minorVer="4")", true, 0, 4},
      {R"( majorVer="2" minorVer="7")", false, 2, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    log_.clear();
    XmlJObjectsDocument document = parsed(std::string("<JObjects") + c.attributes + "><Zone/></JObjects>");
    EXPECT_EQ(document.valid(), c.valid);
    EXPECT_EQ(document.validVersion(), c.valid);
    // A refused version can still be read, and so can the root below: only valid() and
    // validVersion() turn false.
    EXPECT_EQ(document.majorVer(), c.major);
    EXPECT_EQ(document.minorVer(), c.minor);
    EXPECT_EQ(std::string(document.docRoot().getName()), "JObjects");
    // The two sides are compared for equality, so the message must appear for the refused case and
    // must be absent for the others.
    EXPECT_EQ(log_.errorMentions("XML document version '2.7' is higher than '1.0'"), !c.valid);
    EXPECT_EQ(log_.errors->lines.size(), c.valid ? 0u : 1u);
  }
}

TEST_F(XmlDocumentTest, AnotherRootIsRefusedAndSuchADocumentIsNotWritten) {
  XmlJObjectsDocument document = parsed(R"(<Project majorVer="1" minorVer="0"/>)");
  EXPECT_FALSE(document.valid());
  // Unlike a container whose version is too high, one with another root does not give its root out
  // at all.
  EXPECT_FALSE(document.docRoot().valid());
  EXPECT_TRUE(log_.errorMentions("XML document root 'Project' is not 'JObjects'"));
  // Writing an invalid document returns 0 and touches no file, while a write that was tried and
  // failed returns -1.
  EXPECT_EQ(document.writeToFile(folder_.file("out.xml").c_str(), true), 0);
  EXPECT_TRUE(log_.errorMentions("Invalid XmlDocument"));
  EXPECT_EQ(access(folder_.file("out.xml").c_str(), F_OK), -1);
}

TEST_F(XmlDocumentTest, UnreadableAndMalformedFilesGiveEmptyHandles) {
  EXPECT_FALSE(XmlDocument::createFromFile(folder_.file("missing.xml").c_str()).valid());
  EXPECT_FALSE(XmlDocument::createFromFile(nullptr).valid());
  EXPECT_FALSE(parsed("<JObjects><Zone></JObjects>").valid());
  EXPECT_FALSE(parsed("").valid());
  XmlJObjectsDocument empty;
  EXPECT_FALSE(empty.valid());
  EXPECT_EQ(empty.writeToFile(folder_.file("out.xml").c_str(), false), 0);
  EXPECT_FALSE(XmlDocument().createDocNode("Project", nullptr).valid());
  EXPECT_TRUE(log_.errorMentions("Invalid XmlDocument"));
}

TEST_F(XmlDocumentTest, EntitiesAreNeitherSubstitutedNorFetched) {
  // The file exists and is readable, so if its text is absent below, that is because the entity
  // was not fetched, not because there was nothing to fetch.
  writeText(folder_.file("secret"), "secret text");
  XmlJObjectsDocument document = parsed("<!DOCTYPE JObjects [<!ENTITY secret SYSTEM \"" + folder_.file("secret") +
                                        "\">]><JObjects><Zone>&secret;</Zone></JObjects>");
  // The declaration alone does not make the document invalid; only the outside text stays out.
  ASSERT_TRUE(document.valid());
  Utils::String text;
  document.docRoot().findChildElement("Zone").getElement(text);
  EXPECT_EQ(std::string(text).find("secret text"), std::string::npos);
}

TEST_F(XmlDocumentTest, EntitiesThatNameEntitiesAreRefusedAndLongTextsRead) {
  std::string declarations = "<!DOCTYPE JObjects [<!ENTITY a \"aaaaaaaaaa\">";
  // Each level names the previous one ten times: "a" has 10 characters, "b" would have 100, and
  // "k" would have 10 to the power of 11. The error names "b" because it is the first entity whose
  // value refers to another.
  for (char level = 'b'; level <= 'k'; ++level) {
    std::string references;
    for (int copy = 0; copy < 10; ++copy) references += std::string("&") + static_cast<char>(level - 1) + ";";
    declarations += std::string("<!ENTITY ") + level + " \"" + references + "\">";
  }
  EXPECT_FALSE(parsed(declarations + "]><JObjects><Zone>&k;</Zone></JObjects>").valid());
  EXPECT_TRUE(log_.errorMentions("XML entity 'b' names another entity"));

  // Twelve million characters of plain text are accepted, although they are far more than the
  // 1048576 bytes allowed for expanded entities: that bound does not apply to text written out in
  // the document.
  const std::string text(12000000, 'x');
  XmlJObjectsDocument document = parsed("<JObjects><Zone>" + text + "</Zone></JObjects>");
  ASSERT_TRUE(document.valid());
  Utils::String read;
  document.docRoot().findChildElement("Zone").getElement(read);
  EXPECT_EQ(read.size(), text.size());
}

// Many references to one long entity: 130 KB of document that would expand to a gigabyte.
TEST_F(XmlDocumentTest, EntityReferencesExpandingPastTheBoundAreRefusedWithTheReason) {
  const std::string references = [] {
    std::string text;
    for (int copy = 0; copy < 10000; ++copy) text += "&a;";
    return text;
  }();
  // The entity names no other entity, so only the bound on size can refuse it. Each run of
  // references stands for 10000 times 100000 bytes, and the eleventh reference already passes
  // 1048576. The references stand both in an attribute and in an element's text, as entities
  // expand in either place.
  const std::string bomb = "<!DOCTYPE JObjects [<!ENTITY a \"" + std::string(100000, 'A') +
                           "\">]><JObjects><Clip name=\"" + references + "\"><data>" + references +
                           "</data></Clip></JObjects>";
  EXPECT_FALSE(parsed(bomb).valid());
  EXPECT_TRUE(log_.errorMentions("XML entities expand to more than 1048576 bytes"));

  log_.clear();
  std::string parameterReferences;
  for (int copy = 0; copy < 10000; ++copy) parameterReferences += "%p;";
  // The entity's value is an XML comment, which may stand in the document type any number of
  // times, so the declarations stay well formed and only the expanded size is at issue.
  const std::string parameterBomb = "<!DOCTYPE JObjects [<!ENTITY % p \"<!--" + std::string(100000, 'A') + "-->\">" +
                                    parameterReferences + "]><JObjects><Zone/></JObjects>";
  EXPECT_FALSE(parsed(parameterBomb).valid()) << "parameter entities expand in the document type";
  EXPECT_TRUE(log_.errorMentions("XML entities expand to more than 1048576 bytes"));

  log_.clear();
  XmlJObjectsDocument modest = parsed("<!DOCTYPE JObjects [<!ENTITY a \"" + std::string(1000, 'A') +
                                      "\">]><JObjects><Zone>&a;&a;&a;</Zone></JObjects>");
  ASSERT_TRUE(modest.valid());
  Utils::String text;
  modest.docRoot().findChildElement("Zone").getElement(text);
  // Three references to 1000 characters stay within the bound and are read expanded in full, so
  // entities declared inside the document still work.
  EXPECT_EQ(std::string(text), std::string(3000, 'A'));
  EXPECT_FALSE(log_.errorMentions("XML entit"));
}

TEST_F(XmlDocumentTest, ANewContainerIsWrittenIndentedByTwoSpacesOrOnOneLine) {
  XmlJObjectsDocument document = XmlJObjectsDocument::create();
  documents_.push_back(document);
  ASSERT_TRUE(document.valid());
  // A node leads back to the handle it was reached through, not just to the shared tree.
  EXPECT_EQ(document.docRoot().document(), &document);
  XmlNode zone = document.docRoot().addElement("Zone");
  zone.addAttr("name", "hall");
  zone.addElement("box").addElement("x", 1.5f);
  const std::string indented = folder_.file("indented.jml");
  const std::string flat = folder_.file("flat.jml");
  const int indentedSize = document.writeToFile(indented.c_str(), true);
  const int flatSize = document.writeToFile(flat.c_str(), false);
  const std::string expected =
      "<?xml version=\"1.0\"?>\n"
      "<JObjects majorVer=\"1\" minorVer=\"0\">\n"
      "  <Zone name=\"hall\">\n"
      "    <box>\n"
      "      <x>1.500000</x>\n"
      "    </box>\n"
      "  </Zone>\n"
      "</JObjects>\n";
  EXPECT_EQ(textOf(indented), expected);
  // The count returned is in bytes and covers the XML declaration and the final newline, which the
  // flat form below has too.
  EXPECT_EQ(indentedSize, static_cast<int>(expected.size()));
  EXPECT_EQ(textOf(flat),
            "<?xml version=\"1.0\"?>\n<JObjects majorVer=\"1\" minorVer=\"0\"><Zone name=\"hall\"><box>"
            "<x>1.500000</x></box></Zone></JObjects>\n");
  EXPECT_EQ(flatSize, static_cast<int>(textOf(flat).size()));
  // Only the two results may be in the folder: nothing used on the way to writing them is left
  // behind.
  EXPECT_EQ(entries().size(), 2u);
  EXPECT_TRUE(log_.errors->lines.empty());
}

// Megabytes of text reach the file whole, in order, and the count returned is the file's size.
TEST_F(XmlDocumentTest, ADocumentOfMegabytesIsWrittenWhole) {
  XmlJObjectsDocument document(1, 0);
  documents_.push_back(document);
  XmlNode root = document.docRoot();
  std::string bytes(3u << 20, 0);
  // The product is shifted before the cast keeps its low eight bits: index 0 gives 0, index 1
  // gives 7919 >> 5 = 247 and index 2 gives 494, cut to 238. The data thus holds zero bytes and
  // bytes above 127, which could not stand in XML as plain text.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 >> 5);
  root.addElement("data", reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned>(bytes.size()));
  // Multiples of 3 are written as 7 and the others as themselves. 49999 is not a multiple of 3, so
  // the last element holds its own index, which the check on the last value relies on.
  for (unsigned int i = 0; i < 50000; ++i) root.addElement("n", i % 3 ? i : 7u);
  const std::string path = folder_.file("large.jml");
  const int written = document.writeToFile(path.c_str(), true);
  EXPECT_EQ(written, static_cast<int>(textOf(path).size()));
  XmlJObjectsDocument read = XmlJObjectsDocument::createFromFile(path.c_str());
  documents_.push_back(read);
  ASSERT_TRUE(read.valid());
  unsigned char* decoded = nullptr;
  unsigned int size = 0;
  // The decoded bytes come in a new array that the caller must release with delete[].
  ASSERT_TRUE(read.docRoot().findChildElement("data").getElement(&decoded, size));
  EXPECT_TRUE(size == bytes.size() && std::memcmp(bytes.data(), decoded, size) == 0);
  delete[] decoded;
  unsigned int count = 0;
  unsigned int last = 0;
  for (XmlNodeIterator children(read.docRoot()); children.current().valid(); children.next()) {
    // Only elements named "n" whose number can be read are counted, so the "data" element is
    // passed over and does not disturb the last value.
    if (children.current().getName() == "n" && children.current().getElement(last)) ++count;
  }
  EXPECT_EQ(count, 50000u);
  EXPECT_EQ(last, 49999u);
}

TEST_F(XmlDocumentTest, ACopiedContainerReachesItsRootThroughTheCopy) {
  XmlJObjectsDocument original(1, 0);
  // Only the original goes into the list: the two copies share its tree, which would otherwise be
  // freed more than once.
  documents_.push_back(original);
  XmlJObjectsDocument copy(original);
  XmlJObjectsDocument assigned;
  assigned = original;
  // The copy needs a root that points back to the copy. Copying the members as they are would
  // leave it pointing to the original, which may be gone before the copy.
  EXPECT_EQ(copy.docRoot().document(), &copy);
  EXPECT_EQ(assigned.docRoot().document(), &assigned);
  EXPECT_EQ(copy.docRoot().xmlNode(), original.docRoot().xmlNode());
  EXPECT_EQ(copy.xmlDoc(), original.xmlDoc());
}

TEST_F(XmlDocumentTest, TheDocumentNodeReplacesEveryTopLevelNode) {
  // The result is kept as a plain XmlDocument, for which the root "Old" is acceptable; as a
  // JObjects container the same file would be refused.
  XmlDocument document = parsed("<!-- settings --><?app x?><Old/><!-- end -->");
  ASSERT_TRUE(document.valid());
  XmlNode root = document.createDocNode("JEditorSettings", "on");
  ASSERT_TRUE(root.valid());
  EXPECT_EQ(std::string(document.docRoot().getName()), "JEditorSettings");
  const std::string path = folder_.file("settings.xml");
  document.writeToFile(path.c_str(), false);
  EXPECT_EQ(textOf(path), "<?xml version=\"1.0\"?>\n<JEditorSettings>on</JEditorSettings>\n");
}

// Writes past the limit fail (with the signal ignored), as they would on a full disk.
class FileSizeLimit {
 public:
  // The signal is ignored before the limit is lowered, because by default the first write past the
  // limit would end the process. Only the soft limit changes, so it can be raised again without
  // special rights. Both settings hold for the whole process, so an object of this class should
  // live only around the write under test.
  explicit FileSizeLimit(rlim_t bytes) {
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  // The limit is lifted before the old handler returns, so no write can meet the limit with the
  // signal active.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_;
  sighandler_t previousHandler_;
};

TEST_F(XmlDocumentTest, AFailedWriteLeavesTheOldFileAndNoNewOne) {
  const std::string path = folder_.file("scene.jml");
  writeText(path, "old content\n");
  XmlJObjectsDocument document = XmlJObjectsDocument::create();
  documents_.push_back(document);
  // Each element takes at least 36 bytes, so 200 of them make over 7000 bytes and are sure to pass
  // the limit of 512.
  for (int i = 0; i < 200; ++i) document.docRoot().addElement("Group").addAttr("name", "a group of the scene");
  {
    FileSizeLimit limit(512);
    EXPECT_EQ(document.writeToFile(path.c_str(), true), -1);
  }
  EXPECT_EQ(textOf(path), "old content\n");
  // The unfinished new file must be gone as well, not just kept from replacing the old one.
  EXPECT_EQ(entries(), std::vector<std::string>{"scene.jml"});
  EXPECT_EQ(document.writeToFile(folder_.file("missing/scene.jml").c_str(), true), -1);
}

TEST_F(XmlDocumentTest, AReplacedFileKeepsItsPermissionsAndALinkStaysALink) {
  const std::string target = folder_.file("target.jml");
  const std::string link = folder_.file("link.jml");
  writeText(target, "old");
  // The mode is set explicitly because the one a new file gets depends on the umask of the
  // process.
  chmod(target.c_str(), 0640);
  // The link's target is relative and is therefore looked up in the folder of the link.
  ASSERT_EQ(symlink("target.jml", link.c_str()), 0);
  XmlJObjectsDocument document = XmlJObjectsDocument::create();
  documents_.push_back(document);
  const int written = document.writeToFile(link.c_str(), false);
  ASSERT_GT(written, 0);
  struct stat info;
  // lstat() looks at the link itself and stat() at the file behind it. Had the new file replaced
  // the link, the first would report a regular file and the target would keep its old content.
  ASSERT_EQ(lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(static_cast<int>(info.st_size), written);
  // The declaration and its newline are 22 characters long.
  EXPECT_EQ(textOf(target).substr(0, 22), "<?xml version=\"1.0\"?>\n");
  EXPECT_EQ(entries().size(), 2u);
}

TEST_F(XmlDocumentTest, PathsMaySeparateFoldersWithABackslash) {
  XmlJObjectsDocument document = XmlJObjectsDocument::create();
  documents_.push_back(document);
  // The string holds a single backslash, which is an ordinary character in file names on this
  // platform. Taken literally, the path would name a file beside the folder, and the folder would
  // stay empty.
  const std::string path = folder_.path() + "\\back.jml";
  EXPECT_GT(document.writeToFile(path.c_str(), false), 0);
  EXPECT_EQ(entries(), std::vector<std::string>{"back.jml"});
  // Reading has to treat the path in the same way as writing, or the file just written would not
  // be found.
  XmlJObjectsDocument read = XmlJObjectsDocument::createFromFile(path.c_str());
  documents_.push_back(read);
  EXPECT_TRUE(read.valid());
}

}  // namespace
