// Property text files beside a scene file: includes in place, a node text that names a file, files too short
// to count, include cycles, and the folder the names are taken from.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "maxsdk/interface.h"
#include "property_file.h"
#include "props_testing.h"
#include "user_props.h"

namespace {

using PropsTesting::SceneNodeText;

// Checks which key and value pairs a node gets when its text names property files, and which
// messages that logs. A test first writes its files into the temporary folder, then has the
// fixture write a scene of one node there, open it and parse the node with a new manager. The
// pairs come back flattened to one "key=value" line each, so that order and duplicates count in
// the comparison. The scene stays open after the call, which lets a test load files directly by
// names relative to the scene's folder. Messages pile up over calls until they are cleared.
std::string pairsOf(const UDPBuffer& buffer) {
  std::string text;
  for (uint32_t i = 0; i < buffer.count(); ++i) {
    text += std::string(buffer.key(i)) + "=" + std::string(buffer.value(i)) + "\n";
  }
  return text;
}

// Members are destroyed in reverse order, so the scene goes before the folder its file lies in.
class PropertyFileTest : public ::testing::Test {
 protected:
  // The pairs of the node of a scene of that one node, written in the folder (or a sub-folder) and opened.
  std::string pairsOfNode(const std::string& text, const std::string& sceneFile = "level.gltf") {
    PropsTesting::writeGltf(folder_.file(sceneFile), {SceneNodeText{"Door", text}});
    // The old scene is closed before the next is built. Assigning alone would destroy the old one
    // after the new one had been opened.
    host_.reset();
    host_ = std::make_unique<PropsTesting::HostScene>(folder_.file(sceneFile));
    // A manager keeps the buffer of a node it has parsed, so a new one for each call makes sure
    // the text is read afresh.
    UserPropMgr manager;
    return pairsOf(*manager.buffer(host_->node("Door")));
  }

  PropsTesting::TemporaryFolder folder_;
  // The scene last opened, the current one.
  std::unique_ptr<PropsTesting::HostScene> host_;
  PropsTesting::Messages messages_;
};

TEST_F(PropertyFileTest, AFileLineReadsTheFilesPairsInItsPlace) {
  // Mixes a comment line, both separators and two kinds of line end; none of it may show in the
  // pairs.
  folder_.write("door.txt", "# the door\nlightable = yes\r\ncollider: no\r\n");
  EXPECT_EQ(pairsOfNode("file = door.txt\nvisible = no"), "lightable=yes\ncollider=no\nvisible=no\n");
  EXPECT_EQ(messages_.lines(),
            std::vector<std::string>{"info|exporter|Node Door: Reading User Properties text file 'door.txt'"});
  // The key is matched whatever its case and with either separator, and the file's pairs land
  // between those of the lines around it.
  EXPECT_EQ(pairsOfNode("visible = no\nFILE: door.txt\nx = 1"), "visible=no\nlightable=yes\ncollider=no\nx=1\n");
}

TEST_F(PropertyFileTest, IgnoreBlocksBelongToTheirOwnText) {
  folder_.write("opens.txt", "a = 1\njignorestart\nb = 2");
  folder_.write("closes.txt", "jignoreend\nc = 3");
  // The block opened in the file hides b up to the end of that file only; the node's next line is
  // read again.
  EXPECT_EQ(pairsOfNode("file = opens.txt\nvisible = no"), "a=1\nvisible=no\n");
  // A file line inside an ignored block is not followed, so a = 1 does not appear.
  EXPECT_EQ(pairsOfNode("jignorestart\nfile = opens.txt\njignoreend\nd = 4"), "d=4\n");
  // An end marker with no open block in its own text does nothing and adds no pair.
  EXPECT_EQ(pairsOfNode("jignorestart\nx = 0\njignoreend\nfile = closes.txt\nd = 4"), "c=3\nd=4\n");
}

TEST_F(PropertyFileTest, ANodeTextOfOneFileNameReadsThatFile) {
  folder_.write("crate.txt", "visible = no\nfile = more.txt\n");
  folder_.write("more.txt", "lightable = no");
  EXPECT_EQ(pairsOfNode("crate.txt"), "visible=no\nlightable=no\n");
  // Blanks and a line end after the name do not stop the text from counting as one file name.
  EXPECT_EQ(pairsOfNode("crate.txt  \r\n"), "visible=no\nlightable=no\n");
  messages_.clear();
  // When the file cannot be opened the text is parsed as an ordinary line, and without a separator
  // that gives no pair. Both messages are information, not errors.
  EXPECT_EQ(pairsOfNode("nothing.txt"), "");
  const std::vector<std::string> expected = {
      "info|exporter|Could not open properties file 'nothing.txt' : [2]No such file or directory",
      "info|exporter|For 'Door', could not open 'nothing.txt' - parsing single line property as data not filename",
  };
  EXPECT_EQ(messages_.lines(), expected);
}

TEST_F(PropertyFileTest, FilesOfFewerThanTwoCharactersFail) {
  folder_.write("one.txt", "x");
  folder_.write("crlf.txt", "\r\n");
  folder_.write("lf.txt", "\n");
  folder_.write("empty.txt", "");
  folder_.write("two.txt", "ab");
  // "\r\n" counts as one character, since the carriage return before a line feed is dropped.
  for (const char* name : {"one.txt", "crlf.txt", "lf.txt", "empty.txt"}) {
    messages_.clear();
    EXPECT_EQ(pairsOfNode(std::string("file = ") + name + "\nvisible = no"), "visible=no\n") << name;
    EXPECT_EQ(messages_.lines().back(),
              std::string("error|exporter|Node Door: Problem with User Properties text file '") + name + "'");
    // The direct load finds the name through the scene that the call above left open. A failed
    // load leaves no text and a size of 0.
    PropertyFile file;
    EXPECT_FALSE(file.load(name)) << name;
    EXPECT_EQ(file.text, nullptr);
    EXPECT_EQ(file.size, 0u);
  }
  PropertyFile two;
  EXPECT_TRUE(two.load("two.txt"));
  EXPECT_STREQ(two.text, "ab");
  // Two bytes and one more for the ending zero.
  EXPECT_EQ(two.size, 3u);
}

TEST_F(PropertyFileTest, AFileReadsUpToAZeroByteAndKeepsLoneCarriageReturns) {
  // The zero byte is appended as a character, because a literal turned into a string would stop at
  // it.
  folder_.write("zero.txt", std::string("a = 1\r\nb = 2\r\r\n") + '\0' + "c = 3\n");
  // Called only to open a scene, so that the load below looks in the test's folder.
  pairsOfNode("");
  PropertyFile file;
  ASSERT_TRUE(file.load("zero.txt"));
  EXPECT_STREQ(file.text, "a = 1\nb = 2\r\n");
  // The size comes from the file and not from the text kept: 7 + 8 bytes for two lines, 1 for the
  // zero, 6 for the last line, plus 1 makes 23, while the text has 13 characters.
  EXPECT_EQ(file.size, 23u);
}

TEST_F(PropertyFileTest, AFileOnTheIncludeChainIsNotReadAgain) {
  folder_.write("self.txt", "a = 1\nfile = self.txt\nb = 2");
  // The second read is refused, yet the file goes on after its own include line, so b is still
  // read.
  EXPECT_EQ(pairsOfNode("file = self.txt\nz = 9"), "a=1\nb=2\nz=9\n");
  const std::vector<std::string> selfMessages = {
      "info|exporter|Node Door: Reading User Properties text file 'self.txt'",
      "info|exporter|Node Door: Reading User Properties text file 'self.txt'",
      "error|exporter|Node Door: Problem with User Properties text file 'self.txt'",
  };
  EXPECT_EQ(messages_.lines(), selfMessages);

  folder_.write("ping.txt", "p = 1\nfile = pong.txt\n");
  folder_.write("pong.txt", "q = 2\nfile = ping.txt\nr = 3\n");
  messages_.clear();
  // ping reads pong, pong is refused ping, and then both run to their ends: r comes from pong, z
  // from the node.
  EXPECT_EQ(pairsOfNode("file = ping.txt\nz = 9"), "p=1\nq=2\nr=3\nz=9\n");
  EXPECT_EQ(messages_.lines().back(), "error|exporter|Node Door: Problem with User Properties text file 'ping.txt'");
  // A node text that names a file is the first file of its chain.
  EXPECT_EQ(pairsOfNode("self.txt"), "a=1\nb=2\n");
}

TEST_F(PropertyFileTest, IncludesNestSixteenDeep) {
  // Twenty files, each naming the next, are more than the limit, so the chain is cut by depth and
  // not by a missing file.
  for (int n = 1; n <= 20; ++n) {
    folder_.write("d" + std::to_string(n) + ".txt",
                  "k" + std::to_string(n) + " = " + std::to_string(n) + "\nfile = d" + std::to_string(n + 1) + ".txt");
  }
  std::string expected;
  for (int n = 1; n <= 16; ++n) expected += "k" + std::to_string(n) + "=" + std::to_string(n) + "\n";
  // d1 to d16 give their pairs and d17 is refused; z shows that the node's own text still goes on.
  EXPECT_EQ(pairsOfNode("file = d1.txt\nz = 0"), expected + "z=0\n");
  EXPECT_EQ(messages_.lines().back(), "error|exporter|Node Door: Problem with User Properties text file 'd17.txt'");
}

TEST_F(PropertyFileTest, NamesAreTakenFromTheScenesFolder) {
  // The folder holds the scene file's name: the folder is the path up to its last separator.
  folder_.write("level.gltf.parts/props/door.txt", "visible = no");
  // The same relative name holds the opposite value in the outer folder, so the answer tells which
  // folder was used. Cutting the path at the first "level.gltf" would give yes.
  folder_.write("props/door.txt", "visible = yes");
  EXPECT_EQ(pairsOfNode("file = props\\door.txt", "level.gltf.parts/level.gltf"), "visible=no\n");
  // A leading separator is dropped, so the name stays within the scene's folder instead of
  // starting at the root.
  EXPECT_EQ(pairsOfNode("file = /props/door.txt", "level.gltf.parts/level.gltf"), "visible=no\n");
  // A name from a Windows-made scene finds the file whatever its case.
  EXPECT_EQ(pairsOfNode("file = PROPS\\Door.TXT"), "visible=yes\n");
  EXPECT_EQ(std::string(GetCOREInterface()->GetCurFileName()), "level.gltf");
  // The name ends at the line end, and the blank before it is trimmed.
  EXPECT_EQ(std::string(PropertyFile::pathOf("props/door.txt \n more")), folder_.path() + "/props/door.txt");
}

// Uses no fixture, as the test needs the state in which no scene is open.
TEST(PropertyFileWithoutScene, KeepsNamesRelative) {
  EXPECT_EQ(GetCOREInterface(), nullptr);
  EXPECT_EQ(std::string(PropertyFile::pathOf("//etc/passwd")), "etc/passwd");
  // Only leading separators are removed; the backslash inside the name stays.
  EXPECT_EQ(std::string(PropertyFile::pathOf("\\props\\a.txt")), "props\\a.txt");
}

}  // namespace
