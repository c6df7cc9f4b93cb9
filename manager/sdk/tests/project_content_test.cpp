// Project files: a project with files, data and preference blocks holding nested bags is written exactly as
// the golden file and read back whole; the reader's refusals, each with its text and nothing recorded; and
// how it reads entries: missing attributes, Property types, later and second "Project" elements, order
// numbers, and two spellings of one file name.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "jemanager/project_content.h"
#include "jemanager/property_bag_xml.h"
#include "jkit_testing/log_capture.h"
#include "jkit_testing/program_location.h"
#include "jserverhelpers/xml_document.h"

namespace {

using JEditor::ProjectContent;
using JEditor::ProjectFileEntry;
using JEditor::PropertyBag;
using JEditor::PropertyBagIterator;
using Utils::Ref;

// Reads the whole file as raw bytes, so a comparison with the golden file is exact. A file that
// can't be opened gives an empty string and no error, so a caller has to check for that itself.
std::string readFile(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  std::ostringstream text;
  text << stream.rdbuf();
  return text.str();
}

// The bag as one line: key=text for strings, key{...} for nested bags, in iteration order.
std::string describe(const Ref<PropertyBag>& bag) {
  // Calls itself for nested bags, so a bag inside a bag reads as outer{inner{k=v}}. Nothing is
  // sorted here: the text follows the iterator, which lets the tests check the bag's own order as
  // well as its values.
  std::string line;
  for (Ref<PropertyBagIterator> entry = bag->iterator(); entry->valid(); entry->next()) {
    if (!line.empty()) line += ' ';
    line += entry->key().toStdString();
    if (entry->item()->isBag())
      line += "{" + describe(entry->bag()) + "}";
    else
      line += "=" + entry->stringValue().toStdString();
  }
  return line;
}

// Gives each entry as order:name[bag] with a space after it, the last one included. Expected texts
// therefore end in a space, as in "0:kept.j[] ", and a list without entries gives an empty string.
std::string describe(const std::vector<ProjectFileEntry>& entries) {
  std::string line;
  for (const ProjectFileEntry& entry : entries) {
    line += std::to_string(entry.order) + ":" + entry.name.toStdString() + "[" + describe(entry.data) + "] ";
  }
  return line;
}

// Sets strings only; callers add doubles, colours and nested bags to the result afterwards.
Ref<PropertyBag> bagOf(std::initializer_list<std::pair<const char*, const char*>> entries) {
  Ref<PropertyBag> bag = PropertyBag::create();
  for (const auto& entry : entries) bag->setString(entry.first, entry.second);
  return bag;
}

// A project whose names and values hold "&", "<" and letters outside ASCII.
ProjectContent sampleProject() {
  // Files and data share one run of order numbers, here 0, 1 and 2, while preferences carry -1.
  // The reader numbers entries the same way, so what is written can be compared with what is read,
  // order included.
  ProjectContent content;
  content.name = QString::fromUtf8("Caves & <Tunnels> of H\xc3\xb6hle");
  content.description = QString::fromUtf8("Two levels\nand a schema \xe2\x80\x94 \"draft\"");
  Ref<PropertyBag> camera = bagOf({{"Name", "Cam & <1>"}, {"PosX", "1.5"}});
  // The keys go in as b, B, a: two differ only in case and none are in sorted order. Reading them
  // back shows that case is kept and that the order comes from the keys, not from insertion.
  Ref<PropertyBag> level = bagOf({{"b", "low"}, {"B", "upper"}, {"a", "\xc3\xa9t\xc3\xa9"}});
  level->setBag("Camera", camera);
  content.files.push_back({0, QString::fromUtf8("levels/H\xc3\xb6hle & Co.j"), level});
  content.files.push_back({1, QStringLiteral("schemas/game.jgs"), PropertyBag::create()});
  Ref<PropertyBag> screen = PropertyBag::create();
  screen->setDouble("Aspect", 4.0 / 3.0);
  screen->setColour("Background", Maths::Color4b(0, 0, 0));
  screen->setBag("Size", bagOf({{"Width", "640"}, {"Height", "480"}}));
  content.data.push_back({2, QStringLiteral("vesk/core/screen"), screen});
  Ref<PropertyBag> grid = bagOf({{"Snap", "yes"}});
  Ref<PropertyBag> spacing = bagOf({{"X", "0.25"}});
  // An empty nested bag and, below, an empty string value are the two cases a writer could easily
  // drop; both have to come back from the file.
  spacing->setBag("Empty", PropertyBag::create());
  grid->setBag("Spacing", spacing);
  grid->setString("Label", "");
  content.prefs.push_back({-1, QStringLiteral("Core/Grid_Snap"), grid});
  return content;
}

// Gives each test a new temporary folder, so files of the same name in different tests never meet.
class ProjectFile : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/jemanager-project-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    dir_ = pattern;
  }
  void TearDown() override {
    // The result is ignored on purpose: only the refusal test makes this file, and for the others
    // the call simply fails.
    chmod(path("unreadable.jep").c_str(), 0644);
    ASSERT_EQ(system(("rm -rf '" + dir_ + "'").c_str()), 0);
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  QString qpath(const std::string& name) const { return QString::fromStdString(path(name)); }

  // Writes the document and reads it; the reader's verdict, with its error and content.
  bool read(const std::string& document, ProjectContent& content, QString& error) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the reader opens the file. Opening it also empties the file, so a test can call this
    // repeatedly with different documents.
    std::ofstream(path("read.jep"), std::ios::binary) << document;
    return JEditor::readProjectContent(qpath("read.jep"), content, error);
  }

  // A document of the root "JEditor" with one "Project" of version 1.1 holding the children given.
  static std::string project(const std::string& children) {
    // The children go in as they are, so special characters in them must already be escaped.
    return "<?xml version=\"1.0\"?>\n<JEditor><Project version=\"1.1\">" + children + "</Project></JEditor>\n";
  }

  std::string dir_;
};

TEST_F(ProjectFile, IsWrittenAsTheGoldenFileAndReadsBackToTheSameContent) {
  const ProjectContent written = sampleProject();
  // The writer returns the number of bytes written, or -1 on failure; the count is checked against
  // the golden file's size below.
  const int bytes = JEditor::writeProjectContent(qpath("sample.jep"), written);
  const std::string golden = readFile(std::string(JEMANAGER_TEST_DATA) + "/sample.jep");
  // Guards against a missing golden file, which readFile gives as empty text.
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(bytes, static_cast<int>(golden.size()));
  EXPECT_EQ(readFile(path("sample.jep")), golden);

  ProjectContent read;
  QString error;
  ASSERT_TRUE(JEditor::readProjectContent(qpath("sample.jep"), read, error)) << error.toStdString();
  EXPECT_EQ(read.name, written.name);
  EXPECT_EQ(read.description, written.description);
  EXPECT_EQ(describe(read.files), describe(written.files));
  EXPECT_EQ(describe(read.data), describe(written.data));
  EXPECT_EQ(describe(read.prefs), describe(written.prefs));
  EXPECT_FALSE(read.duplicatesDropped);
  // The comparisons above would also pass if both sides lost the same thing, so one bag is checked
  // against fixed text. Capitals sort before small letters: B, Camera, a, b.
  EXPECT_EQ(describe(read.files[0].data),
            "B=upper Camera{Name=Cam & <1> PosX=1.5} a=\xc3\xa9t\xc3\xa9 b=low");
  // A name may separate its folders with either kind of slash.
  ProjectContent again;
  ASSERT_TRUE(JEditor::readProjectContent(qpath("sample.jep").replace(QLatin1Char('/'), QLatin1Char('\\')), again, error))
      << error.toStdString();
  EXPECT_EQ(again.name, written.name);
}

TEST_F(ProjectFile, AFailedWriteIsReportedAndLeavesNoFile) {
  EXPECT_EQ(JEditor::writeProjectContent(qpath("missing-folder/a.jep"), sampleProject()), -1);
  EXPECT_FALSE(std::ifstream(path("missing-folder/a.jep")).good());
  // A folder already has the target name, so the file can't be opened for writing even though its
  // parent folder exists.
  ASSERT_EQ(mkdir(path("folder.jep").c_str(), 0755), 0);
  EXPECT_EQ(JEditor::writeProjectContent(qpath("folder.jep"), sampleProject()), -1);
}

TEST_F(ProjectFile, TheReaderRefusesWithItsTextAndRecordsNothing) {
  std::ofstream(path("unreadable.jep")) << project("");
  ASSERT_EQ(chmod(path("unreadable.jep").c_str(), 0), 0);
  ASSERT_EQ(mkdir(path("folder.jep").c_str(), 0755), 0);
  // Opening a pipe for reading normally waits until something opens it for writing, and nothing
  // here does. The reader has to refuse it by its kind before opening it, or this test would hang.
  ASSERT_EQ(mkfifo(path("pipe.jep").c_str(), 0644), 0);
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  snprintf(address.sun_path, sizeof address.sun_path, "%s", path("socket.jep").c_str());
  // Binding is what creates the socket's file in the folder; no connection is ever made to it.
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string full = project("<Name>n</Name>");
  const std::string file = path("read.jep");
  struct Case {
    std::string name;
    std::string document;  // written to read.jep when the name is that file
    std::string error;
  };
  // The cases run from the file itself, through XML that doesn't parse, to the root, the Project
  // element and its version. The cut document ends three characters into the closing Name tag.
  // Versions 2 and 10.0 show that the whole major number is compared: 10 is refused although it
  // begins with 1.
  std::vector<Case> cases = {
      {path("absent.jep"), "", "File doesn't exist."},
      {path("folder.jep"), "", path("folder.jep") + " is a directory"},
      {path("pipe.jep"), "", "File is not readable"},
      {path("socket.jep"), "", "File is not readable"},
      {file, "<JEditor><Project version=\"1.1\">", "Couldn't open project file '" + file + "'"},
      {file, full.substr(0, full.find("</Name>") + 3), "Couldn't open project file '" + file + "'"},
      {file, "", "Couldn't open project file '" + file + "'"},
      {file, "not xml at all", "Couldn't open project file '" + file + "'"},
      {file, "<JObjects><Project version=\"1.1\"/></JObjects>", "Document root was not 'JEditor'"},
      {file, "<JEditor><Projects version=\"1.1\"/><!-- Project --></JEditor>", "'Project' tag not found in project file."},
      {file, "<JEditor><Project/></JEditor>", "'version' attribute not found on 'Project' tag"},
      {file, "<JEditor><Project version=\"2.0\"/></JEditor>", "2.0 Project version does not match expected 1.1"},
      {file, "<JEditor><Project version=\"2\"/></JEditor>", "2 Project version does not match expected 1.1"},
      {file, "<JEditor><Project version=\"10.0\"/></JEditor>", "10.0 Project version does not match expected 1.1"},
  };
  // Root can read a file whatever its permission bits say, so this refusal can only be expected
  // for other users.
  if (geteuid() != 0) cases.push_back({path("unreadable.jep"), "", "File is not readable"});
  for (const Case& c : cases) {
    // The other names stand for things made above, or for a file that must stay absent, so nothing
    // may be written to them.
    if (c.name == file) std::ofstream(file, std::ios::binary | std::ios::trunc) << c.document;
    ProjectContent content;
    // The content starts filled and the error starts with a marker: a refusal must replace the
    // error but leave the content as it was.
    content.name = QStringLiteral("kept");
    content.files.push_back({0, QStringLiteral("kept.j"), PropertyBag::create()});
    QString error = QStringLiteral("untouched");
    // Keeps anything printed to stderr during the read, such as parser messages for the broken
    // documents, out of the test output. The captured text is dropped, but it must be fetched
    // before the next round can start a capture.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(JEditor::readProjectContent(QString::fromStdString(c.name), content, error)) << c.document;
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(error.toStdString(), c.error) << c.document;
    EXPECT_EQ(content.name, QStringLiteral("kept"));
    EXPECT_EQ(describe(content.files), "0:kept.j[] ");
  }
  close(listener);
}

TEST_F(ProjectFile, OlderMajorsAndAnyMinorAreRead) {
  // Only the major number decides, and anything up to 1 is accepted: 1.9 and 1.x pass on their 1.
  // Text without a leading number passes too, and so does an empty attribute, whereas a missing
  // one is refused in the test above.
  for (const char* version : {"1.1", "1.0", "1.9", "1.x", "0.5", "1", "0", "x.y", ""}) {
    ProjectContent content;
    QString error;
    EXPECT_TRUE(read("<JEditor><Project version=\"" + std::string(version) + "\"><Name>n</Name></Project></JEditor>",
                     content, error))
        << version << ": " << error.toStdString();
    EXPECT_EQ(content.name, QStringLiteral("n"));
  }
  EXPECT_EQ(JEditor::projectMajorVersion(QStringLiteral("3.1.4")), 3u);
  EXPECT_EQ(JEditor::projectMajorVersion(QStringLiteral("7")), 7u);
  // A negative major gives 0 rather than wrapping round to a huge unsigned number, which would be
  // refused as too new.
  EXPECT_EQ(JEditor::projectMajorVersion(QStringLiteral("-2.0")), 0u);
}

TEST_F(ProjectFile, AnInvalidEntryStopsTheReadThoughEarlierEntriesWereFine) {
  // One valid entry of each kind comes before the bad one, so there is something that could
  // wrongly be left in the content.
  const std::string good = "<Name>n</Name><File filename=\"a.j\"/><Data type=\"d\"/><Prefs type=\"p\"/>";
  struct Case {
    const char* entry;
    const char* error;
  };
  for (const Case& c : {Case{"<File name=\"b.j\"/>", "Invalid Project file entry"},
                        Case{"<Data name=\"x\"/>", "Invalid Project data entry"},
                        Case{"<Prefs name=\"x\"/>", "Invalid Project prefs entry"}}) {
    JkitTesting::LogCapture capture;
    ProjectContent content;
    content.name = QStringLiteral("kept");
    QString error;
    EXPECT_FALSE(read(project(good + c.entry + "<File filename=\"c.j\"/>"), content, error));
    EXPECT_EQ(error.toStdString(), c.error);
    EXPECT_EQ(content.name, QStringLiteral("kept"));
    // The entries before the bad one must not show up either, so the reader may hand over its
    // result only once the whole document has been accepted.
    EXPECT_TRUE(content.files.empty() && content.data.empty() && content.prefs.empty());
    // Only the file entry logs this error. Comparing the two booleans also checks that the data
    // and preference cases don't log it.
    const bool logged = capture.errorMentions("Project file tag missing 'filename' attribute");
    EXPECT_EQ(logged, std::string(c.error) == "Invalid Project file entry") << c.error;
  }
}

TEST_F(ProjectFile, EntriesAreNumberedInDocumentOrderAndTheLastNameWins) {
  ProjectContent content;
  QString error;
  ASSERT_TRUE(read(project("text between<Name>first</Name><!-- c --><File filename=\"a.j\"/><?File x?>"
                           "<Data type=\"screen\"><Property><Attribute>k</Attribute><Value>v</Value></Property></Data>"
                           "<Prefs type=\"Core/Page\"/><Unknown/><File filename=\"b.jml\"/><Data type=\"other\"/>"
                           "<Name>second</Name><Description/>"),
                   content, error))
      << error.toStdString();
  EXPECT_EQ(content.name, QStringLiteral("second"));
  EXPECT_EQ(content.description, QString());
  // Files and data draw on one counter in document order: a.j is 0, screen 1, b.jml 2 and other 3.
  // Names, text, comments, unknown elements and preferences use up no number.
  EXPECT_EQ(describe(content.files), "0:a.j[] 2:b.jml[] ");
  EXPECT_EQ(describe(content.data), "1:screen[k=v] 3:other[] ");
  EXPECT_EQ(describe(content.prefs), "-1:Core/Page[] ");
}

TEST_F(ProjectFile, ALaterProjectElementIsFoundAndASecondIsIgnored) {
  ProjectContent content;
  QString error;
  // The second Project has version 9.0, which would be refused if it were looked at, so a
  // successful read shows that even its version is not checked.
  ASSERT_TRUE(read("<JEditor>\n  <!-- saved --><Settings/>\n  <Project version=\"1.0\"><Name>found</Name></Project>"
                   "<Project version=\"9.0\"><Name>ignored</Name><File filename=\"x.j\"/></Project></JEditor>",
                   content, error))
      << error.toStdString();
  EXPECT_EQ(content.name, QStringLiteral("found"));
  EXPECT_TRUE(content.files.empty());
  // Without any name or description they read as empty.
  ASSERT_TRUE(read(project(""), content, error));
  // The same content object held "found" from the read before, so a successful read must overwrite
  // old values even when the document has no Name.
  EXPECT_EQ(content.name, QString());
  EXPECT_EQ(content.description, QString());
}

TEST_F(ProjectFile, TwoSpellingsOfOneFileNameGiveOneEntryInTheFirstSpelling) {
  ProjectContent content;
  QString error;
  ASSERT_TRUE(read(project("<File filename=\"Levels/Level.J\"><Property><Attribute>k</Attribute><Value>1</Value>"
                           "</Property></File><File filename=\"levels/level.j\"/><File filename=\"LEVELS/LEVEL.J\"/>"
                           "<File filename=\"levels/other.j\"/>"),
                   content, error));
  // Names are compared without regard to case, and the first entry keeps its spelling and its
  // data. Dropped entries still use up their numbers: the two repeats were 1 and 2, so other.j is
  // 3.
  EXPECT_EQ(describe(content.files), "0:Levels/Level.J[k=1] 3:levels/other.j[] ");
  EXPECT_TRUE(content.duplicatesDropped);
  ASSERT_TRUE(read(project("<File filename=\"Level.J\"/><File filename=\"level.jml\"/>"), content, error));
  // The flag was true after the read before, so each read has to set it afresh. Level.J and
  // level.jml differ in their extension and count as two files.
  EXPECT_FALSE(content.duplicatesDropped);
}

TEST_F(ProjectFile, PropertiesReadByTheirTypeAndOnesLackingAChildAreSkipped) {
  ProjectContent content;
  QString error;
  ASSERT_TRUE(read(project(
                       "<File filename=\"f.j\">"
                       "<Property><Attribute>untyped</Attribute><Value>text</Value></Property>"
                       "<Property><Attribute type=\"String\">empty</Attribute><Value/></Property>"
                       "<Property><Attribute type=\"Number\">number</Attribute><Value>5</Value></Property>"
                       "<Property><Attribute type=\"PropBag\">bag</Attribute><Value>"
                       "<Property><Attribute>z</Attribute><Value>2</Value></Property>"
                       "<Property><Attribute type=\"PropBag\">deeper</Attribute><Value>"
                       "<Property><Attribute>w</Attribute><Value>a &amp; &lt;b&gt; &#xe9;</Value></Property>"
                       "</Value></Property></Value></Property>"
                       "<Property><Attribute>noValue</Attribute></Property>"
                       "<Property><Value>no attribute</Value></Property>"
                       "<Property><Value>second</Value><Attribute>reversed</Attribute></Property>"
                       "<Property><Attribute/><Value>empty key</Value></Property>"
                       "<Other><Attribute>x</Attribute><Value>y</Value></Other>"
                       "</File>"),
                   content, error))
      << error.toStdString();
  ASSERT_EQ(content.files.size(), 1u);
  // The empty key is kept and sorts first. A type other than String, here Number, is read as a
  // bag, and since its value holds only text and no Property, the bag is empty and the 5 is lost.
  // The entries lacking a Value or an Attribute, and the Other element, leave no trace, while the
  // order of the two children within a Property makes no difference.
  EXPECT_EQ(describe(content.files[0].data),
            "=empty key bag{deeper{w=a & <b> \xc3\xa9} z=2} empty= number{} reversed=second untyped=text");
}

// XML 1.0 holds no control characters but tab, line feed and carriage return: written as they are they would
// make the file unreadable, so they are left out and the rest of each text stays.
TEST_F(ProjectFile, CharactersXmlCannotHoldAreLeftOutAndTheFileStaysReadable) {
  ProjectContent written;
  // The literal is split because a hex escape takes every hex digit that follows: written in one
  // piece, the b would join the escape and give the single character 0x1B.
  written.name = QString::fromUtf8("a\x01" "b\tc\r\nd");
  // U+FFFE is no control character, but XML 1.0 excludes it as well.
  written.description = QString(QChar(0xFFFE)) + QStringLiteral("text");
  written.files.push_back({0, QString::fromUtf8("f\x02.j"), bagOf({{"k\x03", "v\x04\x1f!"}})});
  JkitTesting::LogCapture capture;
  ASSERT_GT(JEditor::writeProjectContent(qpath("controls.jep"), written), 0);
  // The warning quotes the text as it is after the removal, so it begins with "ab".
  EXPECT_TRUE(capture.warningMentions("Characters that XML cannot hold were left out of 'ab"));
  ProjectContent read;
  QString error;
  ASSERT_TRUE(JEditor::readProjectContent(qpath("controls.jep"), read, error)) << error.toStdString();
  // An XML parser turns a plain carriage return and line feed into a line feed alone, so getting
  // both back means that the carriage return was written as a character reference.
  EXPECT_EQ(read.name, QStringLiteral("ab\tc\r\nd"));
  EXPECT_EQ(read.description, QStringLiteral("text"));
  // File names, keys and values are filtered as well as the name and description.
  EXPECT_EQ(describe(read.files), "0:f.j[k=v!] ");
}

TEST(PropertyBagXml, ABagIsWrittenInKeyOrderAndAnEmptyReferenceWritesNothing) {
  XmlWrap::XmlDocument document = XmlWrap::XmlDocument::create();
  XmlWrap::XmlNode root = document.createDocNode("Root", nullptr);
  Ref<PropertyBag> bag = bagOf({{"b", "1"}, {"a", "2"}, {"B", "3"}});
  JEditor::writePropertyBag(root, bag);
  // An empty reference must neither crash nor add a child; the list of exactly three keys below
  // confirms the latter.
  JEditor::writePropertyBag(root, Ref<PropertyBag>());
  std::vector<std::string> order;
  // Walks the XML nodes directly instead of reading the bag back, because the bag's own ordering
  // would hide the order in which the entries were written.
  for (XmlWrap::XmlNodeIterator children(root); children.current().valid(); children.next()) {
    Utils::String key;
    children.current().findChildElement("Attribute").getElement(key);
    order.push_back(static_cast<const char*>(key));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"B", "a", "b"}));
  EXPECT_EQ(describe(JEditor::readPropertyBag(root)), "B=3 a=2 b=1");
  // Comes last because root and the nodes reached from it are part of this document's content.
  document.deleteContent();
}

}  // namespace
